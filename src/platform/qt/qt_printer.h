#pragma once
// The printer port over the one application-owned QPrinter. With a system printer the
// job is drawn into a PDF and handed to the print system, which must take it (a
// stopped service or a queue not accepting jobs is a failure); without one it writes a PDF (A4, 600 dpi, whole page printable) into
// "kvorela.pdf" in the working folder. The canvas takes twips at 56.7 per millimetre.

#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/file_replacement.h"
#include "platform/printer.h"

namespace durazid::platform::qt {

class PdfFileSink;

// The printer choice kept in "tiskalnik.DAT" between runs.
struct PrinterChoice {
  std::string printer;  // a system printer's name; empty = PDF
  std::string output;   // the PDF path when printing to a file
  std::string paper;    // page-size name such as "A4"
  bool operator==(const PrinterChoice&) const = default;
};

std::string printerChoicePath(const std::string& workingFolder);
// Null when the file is missing, unreadable or not a sane choice file.
std::optional<PrinterChoice> readPrinterChoice(const std::string& path);
// Temporary file and rename, every write and the flush checked first; on failure the
// file keeps its bytes, and false is returned with *error set (the file and why).
bool writePrinterChoice(const std::string& path, const PrinterChoice& choice, std::string* error);

// Whether a path names one of the program's own files in the working folder
// ("podatki.DAT", "tiskalnik.DAT", their backups and temporary files), also through a
// link (one pointing at nothing yet too), a roundabout path or a hard link.
bool isProgramFile(const std::string& path, const std::string& workingFolder);

// The printable rectangle of the paper as it lies, mm from its top-left corner: in
// landscape the portrait rectangle turned with the paper (a quarter turn clockwise,
// its left edge on top). paperMm is the portrait size; nothing printable gives a zero
// width or height.
QRectF printableArea(QSizeF paperMm, QMarginsF portraitMarginsMm, bool landscape);

// "Arial"/"arial CE" -> Liberation Sans (then DejaVu Sans), "MS Sans Serif" -> the
// system sans font; size and boldness kept.
QFont qtFont(const Font& font);

class QtPrinter : public Printer {
 public:
  // Applies the stored choice of the working folder, if any.
  explicit QtPrinter(std::string workingFolder);
  ~QtPrinter() override;
  QtPrinter(const QtPrinter&) = delete;
  QtPrinter& operator=(const QtPrinter&) = delete;

  // The application's printer, for the set-up dialog.
  QPrinter& qprinter() { return *printer_; }
  const std::string& workingFolder() const { return folder_; }
  // The printable rectangle in the orientation set, mm on the page as it lies.
  QRectF printableRect() const;
  // What "tiskalnik.DAT" would hold for the printer as it is now set.
  PrinterChoice currentChoice() const;
  bool printsToFile() const;
  // The check that keeps a print to a file off the program's own files (isProgramFile);
  // a check that throws refuses the print as one that says yes.
  using ProgramFileCheck = std::function<bool(const std::string& path, const std::string& workingFolder)>;
  void setProgramFileCheck(ProgramFileCheck check) { programFileCheck_ = std::move(check); }

  // PageCanvas
  void setLineWidth(int multiple) override;
  void setLineStyle(LineStyle style) override { style_ = style; }
  void line(double x1, double y1, double x2, double y2) override;
  void setFont(const Font& font) override;
  double text(double x, double y, std::string_view s) override;
  double lineHeight() const override;
  double textWidth(std::string_view s) const override;

  // Printer
  void setOrientation(int orientation) override;
  int orientation() const override;
  double printableWidth() const override;
  double printableHeight() const override;
  void newPage() override;
  void endDoc() override;
  void abortDoc() override;
  bool failed() const override { return !failure_.empty(); }
  std::string failure() const override { return failure_; }
  std::string outputFile() const override { return lastOutput_; }
  int pagesDelivered() const override { return delivered_; }

 private:
  void applyChoice(const std::optional<PrinterChoice>& choice);
  void usePdf(const std::string& path);
  // Begins the document or the pending page; false when the drawing must be dropped.
  bool beginDrawing();
  void fail(std::string text);
  // The job's PDF writer into `sink`, laid out as the printer's paper.
  void makeWriter(std::unique_ptr<PdfFileSink> sink, QPageLayout::Orientation turn);
  // Whether every write of the job so far went through; else the job fails now with
  // that write's reason, so that nothing more is drawn.
  bool writesHold();
  // Ends the job's file; the errno of its first failed step, 0 when it is whole.
  int finishFile();
  void dropSpool();
  double devicePerTwip() const;
  QPen pen() const;

  std::string folder_;
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> painter_;
  int orientation_ = 1;
  // For a system printer: the job's PDF on its way to the print system.
  std::string spoolPath_;
  // The job's PDF, into the spool file or the print file's replacement.
  std::unique_ptr<PdfFileSink> sink_;
  bool fileWhole_ = false;  // the finished file ended with the PDF trailer
  std::unique_ptr<QPdfWriter> writer_;
  QRectF jobRect_;  // the printable rectangle of the job in progress
  enum class Job { Idle, Drawing, Failed } job_ = Job::Idle;
  bool pagePending_ = false;
  int pagesBegun_ = 0;  // pages of the job in progress
  int delivered_ = 0;   // pages of the last ended job that came out
  int lineWidth_ = 1;
  LineStyle style_ = LineStyle::Solid;
  QFont font_;
  std::string failure_;
  std::string lastOutput_;
  ProgramFileCheck programFileCheck_ = isProgramFile;
  // For a print to a file: the file it replaces once whole, and the replacement that
  // the device writes meanwhile.
  QString finalOutput_;
  std::unique_ptr<FileReplacement> replacement_;
};

}  // namespace durazid::platform::qt
