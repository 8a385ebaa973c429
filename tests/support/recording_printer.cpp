/*
 * Implements the printer double's page queries and the state machine behind its drawing calls.
 * Each solid line or non-empty text goes through beginDrawing, which opens the document on a job's
 * first drawing, turns a pending page into a new RecordedPage, and applies the injected drawing or
 * page failures. record then appends an op only while a page is open and the job has not failed.
 * newPage only marks the next page pending. endDoc and abortDoc log themselves, settle what was
 * delivered and reset every job flag, so the next drawing starts a new job.
 */
#include "support/recording_printer.h"

#include <algorithm>
#include <cmath>

namespace durazid::test {

using platform::LineStyle;

namespace {

// Matches the line in either direction: an op from (0,0) to (10,5) matches a=(10,5), b=(0,0)
// through the second clause.
bool sameLine(const PrintOp& op, double ax, double ay, double bx, double by, double tol) {
  auto near = [tol](double a, double b) { return std::abs(a - b) <= tol; };
  return (near(op.x1, ax) && near(op.y1, ay) && near(op.x2, bx) && near(op.y2, by)) ||
         (near(op.x1, bx) && near(op.y1, by) && near(op.x2, ax) && near(op.y2, ay));
}

bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so the two bytes of "é"
// count once.
std::size_t codePoints(std::string_view s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::vector<PrintOp> RecordedPage::lines() const {
  std::vector<PrintOp> out;
  for (const auto& op : ops)
    if (op.kind == PrintOp::Kind::Line && op.style == LineStyle::Solid) out.push_back(op);
  return out;
}

std::vector<PrintOp> RecordedPage::hiddenLines() const {
  std::vector<PrintOp> out;
  for (const auto& op : ops)
    if (op.kind == PrintOp::Kind::Line && op.style != LineStyle::Solid) out.push_back(op);
  return out;
}

std::vector<PrintOp> RecordedPage::texts() const {
  std::vector<PrintOp> out;
  for (const auto& op : ops)
    if (op.kind == PrintOp::Kind::Text) out.push_back(op);
  return out;
}

bool RecordedPage::hasLine(double ax, double ay, double bx, double by, double tol) const {
  return std::any_of(ops.begin(), ops.end(), [&](const PrintOp& op) {
    return op.kind == PrintOp::Kind::Line && op.style == LineStyle::Solid &&
           sameLine(op, ax, ay, bx, by, tol);
  });
}

// A line counts once even with both ends outside; tol widens the box on every side, so with
// right=100 and tol=0.01 an end at 100.005 is inside.
int RecordedPage::linesOutside(double left, double top, double right, double bottom, double tol) const {
  auto inside = [&](double x, double y) {
    return x >= left - tol && x <= right + tol && y >= top - tol && y <= bottom + tol;
  };
  int n = 0;
  for (const auto& op : lines())
    if (!inside(op.x1, op.y1) || !inside(op.x2, op.y2)) ++n;
  return n;
}

RecordingPrinter::RecordingPrinter(double portraitWidth, double portraitHeight)
    : portraitWidth_(portraitWidth), portraitHeight_(portraitHeight) {}

void RecordingPrinter::setPrintableSize(double portraitWidth, double portraitHeight) {
  portraitWidth_ = portraitWidth;
  portraitHeight_ = portraitHeight;
}

double RecordingPrinter::modelLineHeight(const platform::Font& f) { return 23.0 * f.size; }

double RecordingPrinter::modelTextWidth(const platform::Font& f, std::string_view s) {
  // Three code points at size 12, bold, give 3 * 12 * 11 = 396 twips.
  return static_cast<double>(codePoints(s)) * f.size * (f.bold ? 11.0 : 10.0);
}

void RecordingPrinter::setLineWidth(int multiple) {
  // The stored width is clamped to 1..10 but the log keeps the requested value, so setLineWidth(0)
  // logs "setLineWidth 0" while lineWidth() is 1.
  lineWidth_ = std::clamp(multiple, 1, 10);
  calls_.push_back("setLineWidth " + std::to_string(multiple));
}

void RecordingPrinter::setLineStyle(LineStyle style) { style_ = style; }

void RecordingPrinter::line(double x1, double y1, double x2, double y2) {
  // Non-finite ends are dropped before anything else, so they never open a document or count as a
  // drawing.
  if (!finite(x1, y1) || !finite(x2, y2)) return;
  PrintOp op;
  op.kind = PrintOp::Kind::Line;
  op.x1 = x1;
  op.y1 = y1;
  op.x2 = x2;
  op.y2 = y2;
  op.lineWidth = lineWidth_;
  op.style = style_;
  op.font = font_;
  // An invisible line prints nothing: it neither opens a page nor counts as a drawing,
  // but it is kept on an open page so a test can see the dash pattern.
  if (style_ == LineStyle::Solid && !beginDrawing()) return;
  record(std::move(op));
}

void RecordingPrinter::setFont(const platform::Font& font) {
  font_ = font;
  PrintOp op;
  op.kind = PrintOp::Kind::Font;
  op.font = font;
  op.lineWidth = lineWidth_;
  record(std::move(op));
}

double RecordingPrinter::text(double x, double y, std::string_view s) {
  // The next baseline is returned even for dropped text; a non-finite y counts as 0, and y=100 at
  // size 10 gives 100 + 230 = 330.
  const double next = (std::isfinite(y) ? y : 0) + lineHeight();
  if (!finite(x, y)) return next;
  PrintOp op;
  op.kind = PrintOp::Kind::Text;
  op.x1 = op.x2 = x;
  op.y1 = op.y2 = y;
  op.lineWidth = lineWidth_;
  op.style = style_;
  op.font = font_;
  op.text = std::string(s);
  // Empty text skips beginDrawing: it opens nothing and is not counted, but record still keeps it
  // on an already open page.
  if (!s.empty() && !beginDrawing()) return next;
  record(std::move(op));
  return next;
}

double RecordingPrinter::lineHeight() const { return modelLineHeight(font_); }

double RecordingPrinter::textWidth(std::string_view s) const { return modelTextWidth(font_, s); }

void RecordingPrinter::setOrientation(int orientation) {
  // Any value but 1 becomes 2, which swaps width and height in printableWidth and printableHeight.
  orientation_ = orientation == 1 ? 1 : 2;
  calls_.push_back("setOrientation " + std::to_string(orientation));
}

double RecordingPrinter::printableWidth() const {
  // calls_ is mutable so that these const queries are logged too.
  calls_.push_back("printableWidth");
  return orientation_ == 1 ? portraitWidth_ : portraitHeight_;
}

double RecordingPrinter::printableHeight() const {
  calls_.push_back("printableHeight");
  return orientation_ == 1 ? portraitHeight_ : portraitWidth_;
}

void RecordingPrinter::newPage() {
  calls_.push_back("newPage");
  // Outside an open page this only logs, so repeated newPage calls leave no empty pages.
  if (open_ && pageOpen_) {
    pageOpen_ = false;
    pagePending_ = true;
  }
}

void RecordingPrinter::endDoc() {
  calls_.push_back("endDoc");
  delivered_ = 0;
  lastOutput_.clear();
  if (open_) {
    ++ended_;
    // A job that already failed while drawing keeps its first failure text.
    if (failEnd_ && !jobFailed_) fail("injected failure at the end of the document");
    if (!failed_) {
      // A failed job delivers nothing; the output path is reported only when at least one page was
      // drawn.
      delivered_ = static_cast<int>(pages_.size());
      if (!pages_.empty()) lastOutput_ = outputPath_;
    }
  } else {
    // A job that drew nothing made no document and did not fail.
    clearFailure();
  }
  open_ = pageOpen_ = pagePending_ = jobFailed_ = false;
}

void RecordingPrinter::abortDoc() {
  calls_.push_back("abortDoc");
  if (open_) {
    ++aborted_;
    // Aborting with no open document only resets the flags.
    pages_.clear();
  }
  lastOutput_.clear();
  delivered_ = 0;
  open_ = pageOpen_ = pagePending_ = jobFailed_ = false;
}

bool RecordingPrinter::beginDrawing() {
  // Once a job fails, every later drawing is dropped until endDoc or abortDoc resets jobFailed_.
  if (jobFailed_) return false;
  if (!open_) {
    open_ = true;
    pages_.clear();
    clearFailure();
    lastOutput_.clear();
    drawings_ = 0;
    pageOpen_ = false;
    pagePending_ = true;
  }
  ++drawings_;
  // The failing drawing is counted too: with failAtDrawing(3), the first two drawings are recorded
  // and the third fails.
  if (failDrawing_ > 0 && drawings_ == failDrawing_) {
    jobFailed_ = true;
    fail("injected failure at drawing " + std::to_string(drawings_));
    return false;
  }
  if (!pageOpen_) {
    // With failAtPage(2), the first drawing after the first newPage fails, and the job keeps page
    // 1.
    const int page = static_cast<int>(pages_.size()) + 1;
    if (failPage_ > 0 && page == failPage_) {
      jobFailed_ = true;
      fail("injected failure at page " + std::to_string(page));
      return false;
    }
    pages_.emplace_back();
    pageOpen_ = true;
    pagePending_ = false;
  }
  return true;
}

void RecordingPrinter::fail(std::string ownText) {
  failed_ = true;
  // Any set reason, even "", replaces the double's own text.
  failure_ = reason_ ? *reason_ : std::move(ownText);
}

void RecordingPrinter::clearFailure() {
  failed_ = false;
  failure_.clear();
}

void RecordingPrinter::record(PrintOp op) {
  // Font changes and invisible lines made before the first drawing, or between newPage and the
  // next drawing, are dropped here.
  if (open_ && pageOpen_ && !jobFailed_) pages_.back().ops.push_back(std::move(op));
}

}  // namespace durazid::test
