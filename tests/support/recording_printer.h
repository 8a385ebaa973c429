#pragma once
// A printer double that records what each page receives, so a test can assert exactly
// what was printed where. It behaves as the real printer does: the document begins with
// the first drawing, a page advance only takes effect when the next drawing arrives, and
// the printable size follows the orientation.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer.h"

namespace durazid::test {

struct PrintOp {
  enum class Kind { Line, Text, Font };
  Kind kind = Kind::Line;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // line ends; a text's top-left at (x1, y1)
  int lineWidth = 1;                       // line width multiple in force
  platform::LineStyle style = platform::LineStyle::Solid;
  platform::Font font;  // the font in force (text and font changes)
  std::string text;
};

struct RecordedPage {
  std::vector<PrintOp> ops;

  std::vector<PrintOp> lines() const;         // solid lines only
  std::vector<PrintOp> hiddenLines() const;   // invisible-style lines issued on the page
  std::vector<PrintOp> texts() const;
  // A solid line between a and b (either direction) within tol twips.
  bool hasLine(double ax, double ay, double bx, double by, double tol = 0.01) const;
  // Solid lines with an end outside [left, right] x [top, bottom], tol twips of slack.
  int linesOutside(double left, double top, double right, double bottom, double tol = 0.01) const;
};

class RecordingPrinter : public platform::Printer {
 public:
  // Printable size in portrait, twips (default: A4, whole page).
  explicit RecordingPrinter(double portraitWidth = 11907, double portraitHeight = 16839.9);

  // Set-up by the test.
  void setPrintableSize(double portraitWidth, double portraitHeight);
  // The n-th page (1-based) of a job fails when its first drawing arrives.
  void failAtPage(int n) { failPage_ = n; }
  // The n-th drawing (1-based, solid line or non-empty text) of a job fails.
  void failAtDrawing(int n) { failDrawing_ = n; }
  // The end of the next job that drew something fails, as a full disk does: the
  // document is discarded (nothing delivered, no output file) and the job has failed.
  void failAtEnd(bool fail = true) { failEnd_ = fail; }
  // The reason the injected failures give, in place of the double's own "injected
  // failure at ..." texts; "" makes a failure that gives no reason.
  void failWithReason(std::string reason) { reason_ = std::move(reason); }
  // What outputFile() reports after a job that printed something.
  void setOutputPath(std::string path) { outputPath_ = std::move(path); }

  // What was recorded.
  // Pages drawn in the job in progress, or in the last one ended, a failed one up to its
  // failure (empty after abortDoc). A failed job delivers none of them, as the real
  // printer's file or spool file is kept whole or not at all.
  const std::vector<RecordedPage>& pages() const { return pages_; }
  int documentsEnded() const { return ended_; }      // endDoc calls that closed a document
  int documentsAborted() const { return aborted_; }
  bool documentOpen() const { return open_; }
  // Every call in order, e.g. "setOrientation 2", "printableWidth", "setLineWidth 3",
  // "newPage", "endDoc"; drawings are not listed here.
  const std::vector<std::string>& calls() const { return calls_; }
  int lineWidth() const { return lineWidth_; }
  const platform::Font& font() const { return font_; }

  // Font model: line height 23 twips per point; each character (UTF-8 code point)
  // 10 twips wide per point, 11 when bold.
  static double modelLineHeight(const platform::Font& f);
  static double modelTextWidth(const platform::Font& f, std::string_view s);

  // PageCanvas
  void setLineWidth(int multiple) override;
  void setLineStyle(platform::LineStyle style) override;
  void line(double x1, double y1, double x2, double y2) override;
  void setFont(const platform::Font& font) override;
  double text(double x, double y, std::string_view s) override;
  double lineHeight() const override;
  double textWidth(std::string_view s) const override;

  // Printer
  void setOrientation(int orientation) override;
  int orientation() const override { return orientation_; }
  double printableWidth() const override;
  double printableHeight() const override;
  void newPage() override;
  void endDoc() override;
  void abortDoc() override;
  bool failed() const override { return failed_; }
  std::string failure() const override { return failure_; }
  std::string outputFile() const override { return lastOutput_; }
  int pagesDelivered() const override { return delivered_; }

 private:
  // Opens the document or the pending page for a drawing; false when the job has
  // failed (now or earlier) and the drawing must be dropped.
  bool beginDrawing();
  void record(PrintOp op);  // appends to the open page, if any
  void fail(std::string ownText);
  void clearFailure();

  double portraitWidth_, portraitHeight_;
  int orientation_ = 1;
  int lineWidth_ = 1;
  platform::LineStyle style_ = platform::LineStyle::Solid;
  platform::Font font_;
  bool open_ = false, pageOpen_ = false, pagePending_ = false, jobFailed_ = false;
  int drawings_ = 0;
  int failPage_ = 0, failDrawing_ = 0;
  bool failEnd_ = false;
  int ended_ = 0, aborted_ = 0;
  int delivered_ = 0;
  std::vector<RecordedPage> pages_;
  mutable std::vector<std::string> calls_;
  bool failed_ = false;
  std::string failure_;
  std::optional<std::string> reason_;
  std::string outputPath_, lastOutput_;
};

}  // namespace durazid::test
