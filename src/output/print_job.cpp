/*
 * Prints the developed outline over a grid of sheets, one page per selected sheet, and reads the
 * user's page list. printSheets builds a PrintJob whose run rejects a sheet smaller than the DATA
 * box or a grid above kMaxSheets, turns the page list into selected sheet numbers, prints the
 * calibration marks, picks the sheet for the DATA block, then walks the cells in sheet order. For
 * each selected cell it writes the cursor in the context, which printSheetMarks, printDataBox and
 * plotClippedSegment read. shift_, pageHasContent_ and anythingDrawn_ decide the margin offset,
 * blank pages and whether the document is ended.
 */
#include "output/print_job.h"

#include "output/sheet_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace durazid {

namespace {

// Length of each arm of an L-shaped corner mark, in sheet twips; the layout correction factors are
// not applied to it.
constexpr double kCornerArm = 567;  // 10 mm, never corrected

const char* const kGridTooLargeMessage = "Kvorele ni bilo mogoče izračunati.";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Drops spaces, tabs and newlines anywhere in the text, so leadingNumber reads "1 2" as 12.
std::string withoutBlanks(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (!isBlank(c)) s.push_back(c);
  return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A typed text as a message shows it: its first 40 characters, then "..." when there
// was more, so the message box stays readable.
std::string forMessage(std::string_view text) {
  constexpr int kShown = 40;
  int chars = 0;
  // Counts characters by skipping UTF-8 continuation bytes, so the cut never splits a character. A
  // 41-character text returns its first 40 plus "..."; one of exactly 40 comes back whole.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
    if (chars == kShown) return std::string(text.substr(0, i)) + "...";
    ++chars;
  }
  return std::string(text);
}

// An item's number for a message: the whole number when it is of a sensible size,
// else the item as typed.
std::string itemForMessage(double rounded, std::string_view item) {
  // The 1e15 bound keeps the cast to long long in range and exact; NaN, infinity or a huge value
  // such as "1e400" falls back to the typed text.
  if (std::isfinite(rounded) && std::fabs(rounded) < 1e15)
    return std::to_string(static_cast<long long>(rounded));
  return forMessage(withoutBlanks(item));
}

struct Point {
  double x = 0, y = 0;
};

// Margin shift of everything printed on a sheet (margins named for portrait paper).
Point marginShift(const SheetLayout& layout, const PrintSettings& s) {
  // Portrait maps left and top margins to x and y; landscape uses the top margin across and the
  // right margin down.
  if (layout.pageOrientation == 1) return {s.marginLeft, s.marginTop};
  return {s.marginTop, s.marginRight};
}

class PrintJob {
 public:
  // Holds references into ctx, so the context must outlive the job.
  explicit PrintJob(PrintContext& ctx)
      : ctx_(ctx), p_(ctx.printer), layout_(ctx.layout), settings_(ctx.settings.print),
        options_(ctx.settings.options) {}

  PrintResult run();

 private:
  // Every stroke goes through here, which marks both the page and the whole document as having
  // content.
  void line(double x1, double y1, double x2, double y2) {
    // Settings that went bad (a non-finite margin or factor) never reach the paper.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
    p_.line(x1, y1, x2, y2);
    pageHasContent_ = anythingDrawn_ = true;
  }
  // Before anything is drawn, the printer's failure state is not consulted.
  bool printerFailed() const { return anythingDrawn_ && p_.failed(); }
  // The printer begins a page with its first drawing; a blank text begins one that
  // shows nothing.
  void openBlankPage() {
    p_.text(shift_.x, shift_.y, " ");
    pageHasContent_ = anythingDrawn_ = true;
  }

  // Ends the document; false when the job failed, before its end or at it (a full
  // disk, a lost job).
  bool endDocument() {
    // When nothing was drawn endDoc is not called, and the job counts as succeeded.
    if (!anythingDrawn_) return true;
    p_.endDoc();
    return !p_.failed();
  }

  void printCalibrationMarks();
  void findDataBoxSheet();
  void printSheet();
  void printSheetMarks();
  void printDataBox();
  void plotClippedSegment(double x1, double y1, double x2, double y2);

  PrintContext& ctx_;
  platform::Printer& p_;
  const SheetLayout& layout_;
  const PrintSettings& settings_;
  const PrintOptions& options_;
  Point shift_;
  // Empty when no sheet holds the box's centre; then no sheet prints the block.
  std::optional<PrintJobCursor> dataBoxSheet_;
  // pageHasContent_ is reset after each newPage; anythingDrawn_ is never reset.
  bool pageHasContent_ = false;
  bool anythingDrawn_ = false;
};

PrintResult PrintJob::run() {
  PrintResult result;
  const double w = layout_.sheetWidth, h = layout_.sheetHeight;
  // Checked before anything reaches the printer: NaN or infinite sizes fail the test, and so does
  // a sheet smaller than the 3300 x 2300 twips box.
  if (!std::isfinite(w) || !std::isfinite(h) || w < kDataBoxWidth || h < kDataBoxHeight) {
    result.failed = true;
    result.message = kSheetTooSmallMessage;
    return result;
  }
  const int rows = layout_.sheetRows, columns = layout_.sheetColumns;
  // The product is taken in long long so a grid such as 50000 x 50000, beyond int, is still
  // compared exactly.
  if (rows < 1 || columns < 1 || static_cast<long long>(rows) * columns > kMaxSheets) {
    result.failed = true;
    result.message = kGridTooLargeMessage;
    return result;
  }
  const int sheetCount = rows * columns;
  // clearPageList is copied before the validity check; parsePageList sets clearBox only on the
  // empty and lone-zero paths, which are valid.
  const PageSelection selection = parsePageList(ctx_.facts.pageList, sheetCount);
  result.clearPageList = selection.clearBox;
  if (!selection.valid) {
    result.failed = true;
    result.message = selection.message;
    return result;
  }
  // Index 0 is unused so sheet numbers index directly; an empty or zero list fills every slot with
  // true, otherwise only the listed numbers, already kept in 1..sheetCount, are set.
  std::vector<bool> selected(static_cast<std::size_t>(sheetCount) + 1, selection.all);
  for (int n : selection.sheets) selected[static_cast<std::size_t>(n)] = true;

  shift_ = marginShift(layout_, settings_);
  bool failed = false;
  bool ending = false;
  try {
    p_.setOrientation(layout_.pageOrientation == 1 ? 1 : 2);
    // The printer gets 1 for portrait and 2 for landscape, and a line width multiple kept within 1
    // to 10.
    p_.setLineWidth(std::clamp<int>(settings_.lineWidthMultiple, 1, 10));
    p_.setLineStyle(platform::LineStyle::Solid);
    if (options_.calibrationMarks) printCalibrationMarks();
    // A failure while printing the calibration marks stops the job before any sheet.
    failed = printerFailed();
    // Must run before the loop: printDataBox compares each cursor with the sheet found here.
    findDataBoxSheet();

    // Cells in sheet order: portrait column by column, each from the top row down;
    // landscape row by row from the bottom, each from the left.
    const bool portrait = layout_.pageOrientation == 1;
    // Example, portrait with 2 columns and 3 rows: sheet 1 is column 1 row 3 (the top), sheet 2 is
    // column 1 row 2, sheet 3 is column 1 row 1, sheet 4 is column 2 row 3.
    const int outer = portrait ? columns : rows;
    const int inner = portrait ? rows : columns;
    int sheetNumber = 1;
    for (int i = 1; i <= outer && !failed; ++i) {
      for (int j = 1; j <= inner && !failed; ++j, ++sheetNumber) {
        if (portrait) {
          ctx_.cursor.currentSheetColumn = i;
          ctx_.cursor.currentSheetRow = rows - j + 1;
        } else {
          ctx_.cursor.currentSheetRow = i;
          ctx_.cursor.currentSheetColumn = j;
        }
        // The cursor is set and, through the loop's increment, sheetNumber advances even for a
        // skipped sheet, so numbers stay tied to cells.
        if (!selected[static_cast<std::size_t>(sheetNumber)]) continue;
        printSheet();
        // Page n of a whole print is sheet n: a sheet that nothing falls on still gets
        // its page.
        if (!pageHasContent_) openBlankPage();
        // A sheet that failed is not counted and gets no newPage.
        if (printerFailed()) {
          failed = true;
          break;
        }
        ++result.sheetsPrinted;
        p_.newPage();
        pageHasContent_ = false;
      }
    }
    failed = failed || printerFailed();
    // Marks that a throw from here on must not abort the document.
    ending = true;
    if (!endDocument()) failed = true;
  } catch (...) {
    failed = true;
    // A job cut short is not ended as if it were whole.
    if (!ending) {
      try {
        // Its own throw is swallowed so the failure report below still runs.
        p_.abortDoc();
      } catch (...) {
      }
    }
  }
  if (failed) {
    result.failed = true;
    // Only the sheets that came out count, not those drawn before the failure.
    int delivered = 0;
    try {
      // Delivered pages are asked for only when something was drawn.
      if (anythingDrawn_) delivered = p_.pagesDelivered();
    } catch (...) {
    }
    // Example: 5 sheets counted and the printer reports 3 gives 3; a report of 7 still gives 5,
    // and a negative one 0.
    result.sheetsPrinted = std::clamp(delivered, 0, result.sheetsPrinted);
    // Why first, when the printer knows: a stopped service and a refused file call for
    // different remedies.
    std::string reason;
    try {
      if (p_.failed()) reason = p_.failure();
    } catch (...) {
    }
    // The printer's reason, when there is one, stands on its own line above the count.
    result.message = reason.empty() ? std::string() : reason + "\n";
    result.message +=
        "Tiskanje ni uspelo. Natisnjenih listov: " + std::to_string(result.sheetsPrinted) + ".";
    return result;
  }
  if (anythingDrawn_) {
    // The output file name is non-empty only for a print to file; only then is the user told where
    // it went.
    result.outputFile = p_.outputFile();
    if (!result.outputFile.empty())
      result.message = "Kvorela je shranjena v datoteko: " + result.outputFile;
  }
  return result;
}

// On paper relative to the printable area, without the user's margins; the sides and
// arms carry the correction factors, the offsets do not.
void PrintJob::printCalibrationMarks() {
  // The printable height serves as the figure's bottom, and shift_ is not added, so the marks
  // ignore the user's margins.
  const CalibrationFigure fig = calibrationFigure(layout_, p_.printableHeight());
  for (const CalibrationCorner* c : {&fig.topLeft, &fig.topRight, &fig.bottomRight, &fig.bottomLeft})
    for (const Stroke& s : {c->toCorner, c->fromCorner}) line(s.x1, s.y1, s.x2, s.y2);
}

// The one sheet that prints the DATA block: the first in sheet order whose area holds
// the box's centre (edges included, as whole twips).
void PrintJob::findDataBoxSheet() {
  const double w = layout_.sheetWidth, h = layout_.sheetHeight;
  // Centre and sheet edges are floored to whole twips before comparing, so a centre on a shared
  // edge lies in both sheets.
  const double cx = std::floor(ctx_.dataBox.x), cy = std::floor(ctx_.dataBox.y);
  std::optional<std::pair<int, PrintJobCursor>> best;
  for (int r = 1; r <= layout_.sheetRows; ++r) {
    const double b = layout_.layoutBottomY - h * (r - 1);
    if (!(std::floor(b - h) <= cy && cy <= std::floor(b))) continue;
    for (int c = 1; c <= layout_.sheetColumns; ++c) {
      if (!(std::floor(w * (c - 1)) <= cx && cx <= std::floor(w * c))) continue;
      const int n = sheetNumber(layout_, r, c);
      // The lowest sheet number wins. On a portrait joint between rows 1 and 2, row 2 above is
      // sheet 1, matching placeDataBox, which gives a joint point to the sheet above.
      if (!best || n < best->first) best = {{n, PrintJobCursor{r, c}}};
    }
  }
  if (best) dataBoxSheet_ = best->second;
}

void PrintJob::printSheet() {
  // Order on the page: sheet marks, DATA block, the outline, then the dashed mark lines when
  // markLinesShown allows.
  printSheetMarks();
  printDataBox();
  for (const PolylineRef& pl : drawnPolylines(ctx_.outline))
    for (int i = 0; i + 1 < pl.count; ++i)
      plotClippedSegment(pl.x[i], pl.y[i], pl.x[i + 1], pl.y[i + 1]);
  const PrintFacts& f = ctx_.facts;
  if (markLinesShown(f.patternType, f.holeMode, f.truncatedConeTopCutRotation)) {
    // Dashed: segments 2, 4, ... 28 stay invisible, so the first dash is two long.
    for (const PolylineRef& pl : markPolylines(ctx_.outline))
      for (int k = 0; k + 1 < pl.count; ++k) {
        if (!markSegmentVisible(k)) continue;
        plotClippedSegment(pl.x[k], pl.y[k], pl.x[k + 1], pl.y[k + 1]);
      }
  }
}

void PrintJob::printSheetMarks() {
  const double w = layout_.sheetWidth, h = layout_.sheetHeight;
  const int row = ctx_.cursor.currentSheetRow, col = ctx_.cursor.currentSheetColumn;
  const int rows = layout_.sheetRows, cols = layout_.sheetColumns;
  // Joints in the order left, right, bottom, top.
  const bool joint[4] = {cols > 1 && col > 1, cols > 1 && col < cols, rows > 1 && row > 1,
                         rows > 1 && row < rows};
  // Every mark is offset by the margin shift; the sheet spans 0..w across and 0..h down from its
  // top.
  auto seg = [&](double x1, double y1, double x2, double y2) {
    line(x1 + shift_.x, y1 + shift_.y, x2 + shift_.x, y2 + shift_.y);
  };
  // Each corner gets two arms of kCornerArm pointing along its two edges into the sheet.
  auto topLeft = [&] { seg(0, 0, 0, kCornerArm), seg(0, 0, kCornerArm, 0); };
  auto bottomLeft = [&] { seg(0, h, 0, h - kCornerArm), seg(0, h, kCornerArm, h); };
  auto topRight = [&] { seg(w, 0, w, kCornerArm), seg(w, 0, w - kCornerArm, 0); };
  auto bottomRight = [&] { seg(w, h, w, h - kCornerArm), seg(w, h, w - kCornerArm, h); };

  if (options_.sheetCorners == SheetMarks::All) {
    topLeft(), bottomLeft(), topRight(), bottomRight();
  } else if (options_.sheetCorners == SheetMarks::AtJoints) {
    if (joint[0]) topLeft(), bottomLeft();
    if (joint[1]) topRight(), bottomRight();
    if (joint[2]) bottomLeft(), bottomRight();
    if (joint[3]) topLeft(), topRight();
  }
  // Edges in the same left, right, bottom, top order as joint, so joint[e] belongs to edges[e];
  // row 1 is at the bottom, so a bottom joint exists only when row > 1.
  const Segment edges[4] = {{0, 0, 0, h}, {w, 0, w, h}, {0, h, w, h}, {0, 0, w, 0}};
  for (int e = 0; e < 4; ++e) {
    // Only All and AtJoints draw edges; any other setting leaves them out.
    const bool draw = options_.sheetEdges == SheetMarks::All ||
                      (options_.sheetEdges == SheetMarks::AtJoints && joint[e]);
    if (draw) seg(edges[e].x1, edges[e].y1, edges[e].x2, edges[e].y2);
  }
}

void PrintJob::printDataBox() {
  // Only the sheet chosen by findDataBoxSheet prints the block.
  if (!dataBoxSheet_ || dataBoxSheet_->currentSheetRow != ctx_.cursor.currentSheetRow ||
      dataBoxSheet_->currentSheetColumn != ctx_.cursor.currentSheetColumn)
    return;
  const double w = layout_.sheetWidth, h = layout_.sheetHeight;
  const int row = ctx_.cursor.currentSheetRow, col = ctx_.cursor.currentSheetColumn;
  // b is this row's bottom in preview units and b - h its top, so x0, y0 become the box's top-left
  // corner relative to the sheet, margin shift included.
  const double b = layout_.layoutBottomY - h * (row - 1);
  const double cx = ctx_.dataBox.x + shift_.x, cy = ctx_.dataBox.y + shift_.y;
  double x0 = cx - kDataBoxWidth / 2 - w * (col - 1);
  double y0 = cy - kDataBoxHeight / 2 - (b - h);

  platform::Font bold{kDataFontName, kDataFontSize, true};
  platform::Font regular{kDataFontName, kDataFontSize, false};
  p_.setFont(bold);
  const std::vector<DataLine> lines =
      dataBlockLines(ctx_.settings.patternTypeKey, ctx_.facts.holeMode,
                     options_.dataAsCircumferences, ctx_.facts.boxTexts);
  if (lines.empty()) return;

  // Measure the block and keep it on the sheet: it may be wider than the box.
  double width = 0, height = 0;
  // Bold lines are measured in the bold font and the rest in the regular one; width is the widest
  // line, height the sum of line heights.
  for (bool isBold : {true, false}) {
    p_.setFont(isBold ? bold : regular);
    for (const DataLine& l : lines)
      if (l.bold == isBold) {
        width = std::max(width, p_.textWidth(l.text));
        height += p_.lineHeight();
      }
  }
  // Pulls the block back so its right and bottom edges stay within the sheet; the max applied last
  // means the left and top edges win when the block is larger. Example: w 11000, shift 500, width
  // 3000, x0 9000 gives 8500.
  x0 = std::max(std::min(x0, shift_.x + w - width), shift_.x);
  y0 = std::max(std::min(y0, shift_.y + h - height), shift_.y);
  // Non-finite margins or measures leave the block out rather than send bad coordinates to the
  // printer.
  if (!std::isfinite(x0) || !std::isfinite(y0)) return;

  double y = y0;
  for (const DataLine& l : lines) {
    p_.setFont(l.bold ? bold : regular);
    // The printer returns the next line's y, so lines are stacked by its own advance.
    y = p_.text(x0, y, l.text);
    pageHasContent_ = anythingDrawn_ = true;
  }
}

void PrintJob::plotClippedSegment(double x1, double y1, double x2, double y2) {
  // Into this sheet's coordinates with the print correction, then cut to the sheet; a segment
  // wholly off the sheet is dropped.
  const Segment s = toSheetCoordinates(layout_, ctx_.cursor, {x1, y1, x2, y2});
  const std::optional<Segment> c = clipToSheet(s, layout_.sheetWidth, layout_.sheetHeight);
  if (!c) return;
  // Cast to single precision, as the preview also does.
  const float ax = static_cast<float>(c->x1 + shift_.x), ay = static_cast<float>(c->y1 + shift_.y);
  const float bx = static_cast<float>(c->x2 + shift_.x), by = static_cast<float>(c->y2 + shift_.y);
  // A piece of no length would print as a dot.
  if (ax == bx && ay == by) return;
  line(ax, ay, bx, by);
}

}  // namespace

PrintResult printSheets(PrintContext& ctx) {
  PrintJob job(ctx);
  return job.run();
}

double leadingNumber(std::string_view text, bool* consumedAll) {
  // Reads the number at the start of the blank-free text: optional sign, digits with an optional
  // fraction, then an exponent only if it has digits. "12abc" gives 12 and "1e" gives 1, both with
  // consumedAll false; "." or "-" give 0 with consumedAll false.
  const std::string s = withoutBlanks(text);
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) {
    if (consumedAll) *consumedAll = false;
    return 0;
  }
  std::size_t end = i;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t expStart = j;
    while (j < s.size() && isDigit(s[j])) ++j;
    if (j > expStart) end = j;
  }
  if (consumedAll) *consumedAll = end == s.size();
  // The sign is handled here because std::from_chars does not accept a leading '+'.
  std::size_t start = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    start = 1;
  }
  double value = 0;
  const auto [ptr, ec] = std::from_chars(s.data() + start, s.data() + end, value);
  (void)ptr;
  // On out-of-range std::from_chars leaves value unset, so it is set here: "1e400" gives HUGE_VAL,
  // "1e-400" gives 0.
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: which one tells the exponent's sign.
    const std::size_t e = s.find_first_of("eE", start);
    const bool tiny = e != std::string::npos && e + 1 < end && s[e + 1] == '-';
    value = tiny ? 0 : HUGE_VAL;
  } else if (ec != std::errc()) {
    value = 0;
  }
  return negative ? -value : value;
}

PageSelection parsePageList(const std::string& text, int sheetCount) {
  PageSelection sel;
  // Empty or blank text selects every sheet; clearBox is set only when there were blanks to empty
  // from the box.
  if (withoutBlanks(text).empty()) {
    sel.all = true;
    sel.clearBox = !text.empty();
    return sel;
  }
  bool whole = false;
  // The whole text's leading number decides first. "0", "00" or "-0" mean every sheet with the box
  // emptied; "abc" or "0,3", which start with zero but have more after it, are refused.
  if (leadingNumber(text, &whole) == 0) {
    if (whole) {  // a lone zero: every sheet, the box emptied
      sel.all = true;
      sel.clearBox = true;
    } else {
      sel.valid = false;
      sel.message = "Neveljaven seznam strani: " + forMessage(text);
    }
    return sel;
  }
  // The items between the commas; an empty one ("1,,2", "1,") makes the list invalid.
  std::vector<std::string_view> items;
  // Items are views into text, split at every comma including a trailing one.
  for (std::size_t from = 0;;) {
    const std::size_t comma = text.find(',', from);
    items.emplace_back(text.data() + from, (comma == std::string::npos ? text.size() : comma) - from);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  for (std::string_view item : items)
    if (withoutBlanks(item).empty()) {
      sel.valid = false;
      sel.message = "Neveljaven seznam strani: " + forMessage(text);
      return sel;
    }
  std::set<int> sheets;
  for (std::string_view item : items) {
    // Each item's leading number, rounded to nearest under the default rounding mode; trailing
    // text is ignored, so "3x" means 3 and "2.5" means 2.
    const double rounded = std::nearbyint(leadingNumber(item));
    // Written as a negated range test so NaN fails too.
    if (!(rounded >= 1 && rounded <= sheetCount)) {
      sel.valid = false;
      sel.message = "Lista " + itemForMessage(rounded, item) + " ni; listov je " +
                    std::to_string(sheetCount) + ".";
      return sel;
    }
    // The set sorts and drops duplicates: "3,1,3" selects sheets 1 and 3.
    sheets.insert(static_cast<int>(rounded));
  }
  sel.sheets.assign(sheets.begin(), sheets.end());
  return sel;
}

Segment toSheetCoordinates(const SheetLayout& layout, const PrintJobCursor& cursor,
                           const Segment& s) {
  // Landscape swaps the two correction factors.
  const bool portrait = layout.pageOrientation == 1;
  const double fx = portrait ? layout.layoutCorrectionX : layout.layoutCorrectionY;
  const double fy = portrait ? layout.layoutCorrectionY : layout.layoutCorrectionX;
  const double left = layout.sheetWidth * (cursor.currentSheetColumn - 1);
  // top is the sheet's top measured up from the grid's bottom, so outline y, which grows upward,
  // flips to grow downward from the sheet's top. Example: row 2, h 15000, y 20000 gives 10000.
  const double top = layout.sheetHeight * cursor.currentSheetRow;
  return {s.x1 * fx - left, top - s.y1 * fy, s.x2 * fx - left, top - s.y2 * fy};
}

std::optional<Segment> clipToSheet(const Segment& s, double width, double height) {
  // Strict comparisons mean a crossing is computed only when the ends lie on opposite sides of an
  // edge line, so no division by zero occurs. first holds crossings that replace end 1, second
  // those that replace end 2.
  const double x1 = s.x1, y1 = s.y1, x2 = s.x2, y2 = s.y2;
  // Crossings always from the unclipped ends.
  auto vertical = [&](double e) { return Point{e, y1 + (y2 - y1) * (e - x1) / (x2 - x1)}; };
  auto horizontal = [&](double e) { return Point{x1 + (x2 - x1) * (e - y1) / (y2 - y1), e}; };
  struct Candidates {
    std::optional<Point> across;  // crossing with a vertical edge line
    std::optional<Point> down;    // crossing with a horizontal edge line
  } first, second;
  if (x1 < 0 && x2 > 0) first.across = vertical(0);
  if (x1 > 0 && x2 < 0) second.across = vertical(0);
  if (y1 < 0 && y2 > 0) first.down = horizontal(0);
  if (y1 > 0 && y2 < 0) second.down = horizontal(0);
  if (x1 < width && x2 > width) second.across = vertical(width);
  if (x1 > width && x2 < width) first.across = vertical(width);
  if (y1 < height && y2 > height) second.down = horizontal(height);
  if (y1 > height && y2 < height) first.down = horizontal(height);

  // An end beyond two edges takes the crossing that lies on the border.
  auto resolve = [&](const Candidates& c, Point end) -> std::optional<Point> {
    // When an end lies beyond a vertical and a horizontal edge at once, the crossing that lands on
    // the border is kept; if neither does, the segment misses the sheet.
    if (c.across && c.down) {
      if (c.across->y >= 0 && c.across->y <= height) return c.across;
      if (c.down->x >= 0 && c.down->x <= width) return c.down;
      return std::nullopt;
    }
    if (c.across) return c.across;
    if (c.down) return c.down;
    return end;
  };
  // Example on a 100 x 100 sheet: (-50, 50) to (50, 50) gives first.across (0, 50) and keeps end
  // 2, so the result is (0, 50) to (50, 50).
  const std::optional<Point> a = resolve(first, {x1, y1});
  const std::optional<Point> b = resolve(second, {x2, y2});
  if (!a || !b) return std::nullopt;
  auto inside = [&](Point p) { return p.x >= 0 && p.x <= width && p.y >= 0 && p.y <= height; };
  // Ends on an edge count as inside; a segment wholly beyond one side yields no crossing, keeps
  // its ends and fails here.
  if (!inside(*a) || !inside(*b)) return std::nullopt;
  return Segment{a->x, a->y, b->x, b->y};
}

bool markLinesShown(PatternType type, bool holeMode, double truncatedConeTopCutRotation) {
  // The same rule the preview applies, so paper and screen show the dashed mark lines in the same
  // cases.
  return type == PatternType::NotchedCone ||
         (type == PatternType::TruncatedCone && !holeMode && truncatedConeTopCutRotation != 0) ||
         (type == PatternType::Elbow && !holeMode);
}

std::vector<DataLine> dataBlockLines(const std::string& key, bool hole, bool circumferences,
                                     const std::map<std::string, std::string>& texts) {
  auto box = [&](const char* name) {
    const auto it = texts.find(name);
    return it == texts.end() ? std::string() : it->second;
  };
  // label, circumference box / diameter box, unit; the label differs by mode for some.
  struct L {
    const char* circLabel;
    const char* circBox;
    const char* diamLabel;
    const char* diamBox;
    const char* unit;
  };
  // The title line is bold; each entry adds one regular line built from the circumference or
  // diameter label and box, and a box missing from texts contributes empty text.
  auto make = [&](const char* title, std::initializer_list<L> ls) {
    std::vector<DataLine> out{{title, true}};
    for (const L& l : ls) {
      // A null label, as in kEmpty, gives an empty spacer line.
      if (!l.circLabel) {
        out.push_back({"", false});
        continue;
      }
      out.push_back({circumferences ? std::string(l.circLabel) + box(l.circBox) + l.unit
                                    : std::string(l.diamLabel) + box(l.diamBox) + l.unit,
                     false});
    }
    return out;
  };
  constexpr L kEmpty{nullptr, nullptr, nullptr, nullptr, nullptr};
  auto same = [](const char* label, const char* b, const char* unit) {
    return L{label, b, label, b, unit};
  };

  if (key == "prikljucek")
    return make("PRIKLJUČEK",
                {{"O= ", "ooo1", "D= ", "ddd1", " mm"},
                 {"o= ", "o1", "d= ", "d1", " mm"},
                 same("l= ", "l1", " mm"),
                 same("Zamik= ", "zamik1", " mm  "),
                 same("Nagib= ", "gama1", "°"),
                 kEmpty,
                 hole ? L{"Razteg O= ", "raztegx11", "Razteg D= ", "dx11", " mm"}
                      : L{"Razteg o= ", "raztegx1", "Razteg d= ", "dx1", " mm"}});
  if (key == "koleno")
    return make("KOLENO", {{"o= ", "o2", "d= ", "d2", " mm"},
                           same("l= ", "l2", " mm"),
                           same("Nagib= ", "gama2", "°"),
                           kEmpty,
                           {"Razteg kvorele= ", "raztegx2", "Razteg d= ", "dx2", " mm"}});
  if (key == "reducirka")
    return make("REDUCIRKA", {{"o2= ", "oo3", "d2= ", "dd3", " mm"},
                              {"o1= ", "o3", "d1= ", "d3", " mm"},
                              same("l= ", "l3", " mm"),
                              kEmpty,
                              {"Razteg o= ", "raztegx3", "Razteg d= ", "dx3", " mm"}});
  if (key == "prirezanStozec") {
    std::vector<DataLine> out =
        make("PRIREZAN STOŽEC", {{"o2= ", "oo4", "d2= ", "dd4", " mm"},
                                 {"o1= ", "o4", "d1= ", "d4", " mm"},
                                 same("l= ", "l4", " mm"),
                                 hole ? kEmpty : L{"Razteg o= ", "raztegx4", "Razteg d= ", "dx4", " mm"}});
    // Index 4 follows the title and the o2, o1 and l lines, so the two angle lines come before the
    // stretch line.
    out.insert(out.begin() + 4,
               {{"Nagib_zg= " + box("gama4a") + "°" + "  Nagib_sp= " + box("gama4b") + "°", false},
                {"Zasuk med zg. in sp. prirezom= " + box("zasuk4") + "°", false}});
    return out;
  }
  if (key == "zarezanStozec") {
    std::vector<DataLine> out =
        make("ZAREZAN STOŽEC", {{"o2= ", "oo6", "d2= ", "dd6", " mm"},
                                {"o1= ", "o6", "d1= ", "d6", " mm"},
                                same("l= ", "l6", " mm"),
                                same("Zamik= ", "zamik6", " mm"),
                                kEmpty,
                                hole ? kEmpty : L{"Razteg o= ", "raztegx6", "Razteg d= ", "dx6", " mm"}});
    // Index 5 follows the title, o2, o1, l and Zamik, so the angle line comes before the spacer.
    out.insert(out.begin() + 5,
               {"Nagib= " + box("gama6a") + "°" + " / " + box("gama6b") + "°", false});
    return out;
  }
  if (key == "prikljucekReducirka")
    return make("PRIKLJUČEK & REDUCIRKA",
                {{"O= ", "ooo5", "D= ", "ddd5", " mm"},
                 {"o2= ", "oo5", "d2= ", "dd5", " mm"},
                 {"o1= ", "o5", "d1= ", "d5", " mm"},
                 same("l= ", "l5", " mm"),
                 same("Nagib= ", "gama5", "°"),
                 kEmpty,
                 hole ? L{"Razteg O= ", "raztegx55", "Razteg D= ", "dx55", " mm"}
                      : L{"Razteg o= ", "raztegx5", "Razteg d= ", "dx5", " mm"}});
  // An unknown key gives no lines, and printDataBox then prints nothing.
  return {};
}

// For each key that dataBlockLines knows, the boxes it reads in either mode; any other key gives
// an empty list.
std::vector<std::string> dataBlockBoxNames(const std::string& key) {
  if (key == "prikljucek")
    return {"ooo1", "ddd1", "o1", "d1", "l1", "zamik1", "gama1", "raztegx1", "dx1", "raztegx11", "dx11"};
  if (key == "koleno") return {"o2", "d2", "l2", "gama2", "raztegx2", "dx2"};
  if (key == "reducirka") return {"oo3", "dd3", "o3", "d3", "l3", "raztegx3", "dx3"};
  if (key == "prirezanStozec")
    return {"oo4", "dd4", "o4", "d4", "l4", "gama4a", "gama4b", "zasuk4", "raztegx4", "dx4"};
  if (key == "zarezanStozec")
    return {"oo6", "dd6", "o6", "d6", "l6", "zamik6", "gama6a", "gama6b", "raztegx6", "dx6"};
  if (key == "prikljucekReducirka")
    return {"ooo5", "ddd5", "oo5", "dd5", "o5", "d5", "l5", "gama5", "raztegx5", "dx5", "raztegx55", "dx55"};
  return {};
}

}  // namespace durazid
