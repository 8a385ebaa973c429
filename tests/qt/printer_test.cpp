// The printer port, through the real QPrinter into PDF, checked with poppler's tools.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/qt/qt_printer.h"
#include "support/recording_printer.h"

namespace durazid::platform::qt {
namespace {

constexpr double twipsPerMm = 56.7;

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A working folder whose stored choice sends the printer to PDF, whatever printers the
// machine has: no test ever reaches a real printer.
struct PdfFolder {
  QTemporaryDir dir;
  explicit PdfFolder(const QByteArray& choice = "printer=\n") {
    writeFile(dir.filePath("tiskalnik.DAT"), choice);
  }
  std::string path() const { return dir.path().toStdString(); }
  QString pdf() const { return dir.filePath("kvorela.pdf"); }
};

std::optional<QString> runTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return std::nullopt;
  return QString::fromUtf8(p.readAllStandardOutput());
}

QString run(const QString& program, const QStringList& args) {
  return runTool(program, args).value_or(QString());
}

int pdfPages(const QString& pdf) {
  const QString info = run("pdfinfo", {pdf});
  for (const QString& line : info.split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return -1;
}

// Page 1 rendered grey at 600 dpi.
struct Raster {
  int width = 0, height = 0;
  QByteArray pixels;
  int at(int x, int y) const { return static_cast<unsigned char>(pixels[y * width + x]); }
  bool dark(int x, int y) const { return at(x, y) < 128; }
};

std::optional<Raster> render600(const QString& pdf, const QString& prefix) {
  if (!runTool("pdftoppm", {"-r", "600", "-gray", "-f", "1", "-l", "1", "-singlefile", pdf, prefix}))
    return std::nullopt;
  QFile f(prefix + ".pgm");
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray all = f.readAll();
  // P5 header: magic, width, height, maxval, one whitespace, then the bytes.
  QList<QByteArray> fields;
  qsizetype pos = 0;
  while (fields.size() < 4 && pos < all.size()) {
    while (pos < all.size() && QChar(all[pos]).isSpace()) ++pos;
    const qsizetype start = pos;
    while (pos < all.size() && !QChar(all[pos]).isSpace()) ++pos;
    fields.push_back(all.mid(start, pos - start));
  }
  if (fields.size() < 4 || fields[0] != "P5") return std::nullopt;
  Raster r;
  r.width = fields[1].toInt();
  r.height = fields[2].toInt();
  r.pixels = all.mid(pos + 1);
  if (r.pixels.size() < qsizetype(r.width) * r.height) return std::nullopt;
  return r;
}

double pxToMm(double px) { return px * 25.4 / 600.0; }
int mmToPx(double mm) { return static_cast<int>(mm / 25.4 * 600.0); }

using Script = std::function<void(Printer&)>;

void sheet(Printer& p, double y) { p.line(1000, y, 5000, y); }

struct JobCase {
  const char* what;
  Script script;
  int pages;
};

const std::vector<JobCase>& jobCases() {
  static const std::vector<JobCase> cases = {
      {"three sheets, a page advance after each",
       [](Printer& p) {
         for (int i = 0; i < 3; ++i) {
           sheet(p, 1000 + i * 100);
           p.newPage();
         }
         p.endDoc();
       },
       3},
      {"an empty job", [](Printer& p) { p.endDoc(); }, 0},
      {"a page advance before the first drawing",
       [](Printer& p) {
         p.newPage();
         sheet(p, 1000);
         p.endDoc();
       },
       1},
      {"two advances in a row make one page break",
       [](Printer& p) {
         sheet(p, 1000);
         p.newPage();
         p.newPage();
         sheet(p, 2000);
         p.endDoc();
       },
       2},
      {"invisible lines only print nothing",
       [](Printer& p) {
         p.setLineStyle(LineStyle::Invisible);
         sheet(p, 1000);
         p.newPage();
         sheet(p, 1000);
         p.endDoc();
       },
       0},
      {"text alone makes a page; an empty text does not",
       [](Printer& p) {
         p.setFont(Font{"Arial", 12, true});
         p.text(1000, 1000, "PRIKLJUČEK");
         p.newPage();
         p.text(1000, 1000, "");
         p.endDoc();
       },
       1},
  };
  return cases;
}

// The double and the real printer agree on when pages exist.
TEST(PrinterJobs, PagesExistOnlyWhereSomethingWasDrawn) {
  for (const auto& c : jobCases()) {
    SCOPED_TRACE(c.what);
    test::RecordingPrinter rec;
    c.script(rec);
    EXPECT_EQ(static_cast<int>(rec.pages().size()), c.pages);
    EXPECT_EQ(rec.pagesDelivered(), c.pages);
    EXPECT_FALSE(rec.failed());

    PdfFolder folder;
    QtPrinter printer(folder.path());
    ASSERT_TRUE(printer.printsToFile());
    c.script(printer);
    EXPECT_FALSE(printer.failed()) << printer.failure();
    EXPECT_EQ(printer.pagesDelivered(), c.pages);
    if (c.pages == 0) {
      EXPECT_FALSE(QFile::exists(folder.pdf()));
      EXPECT_EQ(printer.outputFile(), "");
    } else {
      EXPECT_EQ(pdfPages(folder.pdf()), c.pages);
      EXPECT_EQ(printer.outputFile(), QFileInfo(folder.pdf()).absoluteFilePath().toStdString());
    }
  }
}

TEST(PrinterScale, LinesPrintAtFullSizeAndInPlace) {
  PdfFolder folder;
  QtPrinter printer(folder.path());
  printer.setOrientation(1);
  printer.setLineWidth(1);
  // 10206 twips = 180 mm, from 20 mm / 30 mm off the page's top-left corner.
  const double x0 = 20 * twipsPerMm, y0 = 30 * twipsPerMm, len = 10206;
  printer.line(x0, y0, x0 + len, y0);                      // across
  printer.line(x0 + 10 * twipsPerMm, y0 + 10 * twipsPerMm,  // down, away from the first
               x0 + 10 * twipsPerMm, y0 + 10 * twipsPerMm + len);
  printer.endDoc();
  ASSERT_FALSE(printer.failed()) << printer.failure();

  const auto r = render600(folder.pdf(), folder.dir.filePath("page"));
  ASSERT_TRUE(r) << "pdftoppm failed";
  // A4 at 600 dpi.
  EXPECT_NEAR(r->width, 4961, 2);
  EXPECT_NEAR(r->height, 7016, 2);

  // Horizontal: dark columns in a band around the line's row.
  const int row = mmToPx(30);
  int left = r->width, right = -1;
  for (int y = row - 4; y <= row + 4; ++y)
    for (int x = 0; x < r->width; ++x)
      if (r->dark(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(right, left);
  EXPECT_NEAR(pxToMm(right - left + 1), 180.0, 0.1);
  EXPECT_NEAR(pxToMm(left), 20.0, 0.1);

  // Vertical: dark rows in a band around the line's column.
  const int col = mmToPx(30);
  int top = r->height, bottom = -1;
  for (int x = col - 4; x <= col + 4; ++x)
    for (int y = mmToPx(35); y < r->height; ++y)
      if (r->dark(x, y)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(bottom, top);
  EXPECT_NEAR(pxToMm(bottom - top + 1), 180.0, 0.1);
  EXPECT_NEAR(pxToMm(top), 40.0, 0.1);
}

TEST(PrinterScale, LineWidthIsAMultipleOfTheDeviceLine) {
  PdfFolder folder;
  QtPrinter printer(folder.path());
  printer.setLineWidth(5);
  printer.line(20 * twipsPerMm, 30 * twipsPerMm, 100 * twipsPerMm, 30 * twipsPerMm);
  printer.endDoc();
  const auto r = render600(folder.pdf(), folder.dir.filePath("page"));
  ASSERT_TRUE(r);
  int thick = 0;
  const int x = mmToPx(60);
  for (int y = mmToPx(30) - 20; y <= mmToPx(30) + 20; ++y) thick += r->dark(x, y);
  EXPECT_NEAR(thick, 5, 1);
}

TEST(PrinterText, TopLeftAnchoredAndMeasuredInTwips) {
  PdfFolder folder;
  QtPrinter printer(folder.path());
  printer.setFont(Font{"Arial", 12, false});
  const double lh = printer.lineHeight();
  // 12 pt is 240 twips; the line spacing of a sans font is a little more.
  EXPECT_GT(lh, 240);
  EXPECT_LT(lh, 320);
  EXPECT_GT(printer.textWidth("WWWW"), printer.textWidth("iiii"));
  EXPECT_NEAR(printer.textWidth("HHHH"), 4 * printer.textWidth("H"), 1);

  const double x = 50 * twipsPerMm, y = 50 * twipsPerMm;
  EXPECT_NEAR(printer.text(x, y, "HHH"), y + lh, 1e-9);
  printer.endDoc();
  const auto r = render600(folder.pdf(), folder.dir.filePath("page"));
  ASSERT_TRUE(r);
  int left = r->width, top = r->height, bottom = -1;
  for (int py = mmToPx(45); py < mmToPx(60); ++py)
    for (int px = mmToPx(45); px < mmToPx(80); ++px)
      if (r->dark(px, py)) {
        left = std::min(left, px);
        top = std::min(top, py);
        bottom = std::max(bottom, py);
      }
  ASSERT_GE(bottom, top);
  const double lhMm = lh / twipsPerMm;
  // The ink starts just right of and below the anchor and stays within one line.
  EXPECT_GE(pxToMm(left), 50.0 - 0.05);
  EXPECT_LT(pxToMm(left), 51.0);
  EXPECT_GE(pxToMm(top), 50.0 - 0.05);
  EXPECT_LT(pxToMm(top), 50.0 + 0.4 * lhMm);
  EXPECT_LT(pxToMm(bottom), 50.0 + lhMm);
}

TEST(PrinterText, FontsMapToInstalledFamilies) {
  struct Case {
    Font font;
    QString family;
  } cases[] = {
      {{"Arial", 12, true}, "Liberation Sans"},
      {{"arial CE", 10, false}, "Liberation Sans"},
  };
  for (const auto& c : cases) {
    const QFont f = qtFont(c.font);
    EXPECT_EQ(QFontInfo(f).family(), c.family) << c.font.name;
    EXPECT_EQ(f.bold(), c.font.bold);
    EXPECT_DOUBLE_EQ(f.pointSizeF(), c.font.size);
  }
  // A size that cannot be drawn falls back to the picture box's default.
  EXPECT_GT(qtFont(Font{"Arial", std::numeric_limits<double>::quiet_NaN(), false}).pointSizeF(), 0);
  EXPECT_GT(qtFont(Font{"MS Sans Serif", 0, false}).pointSizeF(), 0);
}

TEST(PrinterPage, LandscapeSwapsThePrintableSize) {
  PdfFolder folder;
  QtPrinter printer(folder.path());
  printer.setOrientation(1);
  EXPECT_EQ(printer.orientation(), 1);
  // A4, whole page printable.
  EXPECT_NEAR(printer.printableWidth(), 210 * twipsPerMm, 0.5);
  EXPECT_NEAR(printer.printableHeight(), 297 * twipsPerMm, 0.5);
  printer.setOrientation(2);
  EXPECT_EQ(printer.orientation(), 2);
  EXPECT_NEAR(printer.printableWidth(), 297 * twipsPerMm, 0.5);
  EXPECT_NEAR(printer.printableHeight(), 210 * twipsPerMm, 0.5);
  printer.setOrientation(7);  // anything but 1 is landscape
  EXPECT_EQ(printer.orientation(), 2);

  // The page really comes out lying.
  printer.line(1000, 1000, 2000, 1000);
  printer.endDoc();
  const QString info = run("pdfinfo", {folder.pdf()});
  const auto sizeLine = info.split('\n').filter("Page size:");
  ASSERT_FALSE(sizeLine.isEmpty());
  const QStringList parts = sizeLine.first().split(' ', Qt::SkipEmptyParts);  // Page size: W x H pts
  ASSERT_GE(parts.size(), 5);
  EXPECT_GT(parts[2].toDouble(), parts[4].toDouble());
}

TEST(PrinterFailure, UnwritableOutputIsReportedAndClearedByTheNextJob) {
  QTemporaryDir dir;
  const QString missing = dir.filePath("no-such-folder/kvorela.pdf");
  writeFile(dir.filePath("tiskalnik.DAT"), "printer=\noutput=" + missing.toUtf8() + "\n");
  QtPrinter printer(dir.path().toStdString());
  ASSERT_TRUE(printer.printsToFile());
  printer.line(1000, 1000, 2000, 1000);
  EXPECT_TRUE(printer.failed());
  EXPECT_NE(printer.failure().find("no-such-folder"), std::string::npos) << printer.failure();
  printer.newPage();
  printer.line(1000, 1000, 2000, 1000);  // dropped, no crash
  printer.endDoc();
  EXPECT_TRUE(printer.failed());  // still readable after the end
  EXPECT_EQ(printer.outputFile(), "");
  EXPECT_EQ(printer.pagesDelivered(), 0);
  EXPECT_FALSE(QFile::exists(missing));

  // A job that draws nothing does not fail.
  printer.endDoc();
  EXPECT_FALSE(printer.failed());
  EXPECT_EQ(printer.failure(), "");
}

// A file that could not be written whole (the disk is full) is no saved pattern.
TEST(PrinterFailure, AFileNotWrittenWholeIsAFailure) {
  if (!QFileInfo::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to stand for a full disk";
  QTemporaryDir dir;
  writeFile(dir.filePath("tiskalnik.DAT"), "printer=\noutput=/dev/full\n");
  QtPrinter printer(dir.path().toStdString());
  ASSERT_TRUE(printer.printsToFile());
  printer.line(1000, 1000, 2000, 1000);
  printer.endDoc();
  EXPECT_TRUE(printer.failed());
  EXPECT_NE(printer.failure().find("/dev/full"), std::string::npos) << printer.failure();
  EXPECT_EQ(printer.outputFile(), "");
}

TEST(PrinterFailure, AbortDiscardsTheDocument) {
  PdfFolder folder;
  QtPrinter printer(folder.path());
  printer.line(1000, 1000, 2000, 1000);
  printer.newPage();
  printer.line(1000, 1000, 2000, 1000);
  printer.abortDoc();
  EXPECT_FALSE(QFile::exists(folder.pdf()));
  EXPECT_EQ(printer.outputFile(), "");
  EXPECT_EQ(printer.pagesDelivered(), 0);
  // The printer is usable again afterwards.
  printer.line(1000, 1000, 2000, 1000);
  printer.endDoc();
  EXPECT_EQ(pdfPages(folder.pdf()), 1);
  EXPECT_EQ(printer.pagesDelivered(), 1);
}

// Drawing stops at the failure, and the failed job delivers nothing, as a print file
// or a spool file is kept whole or not at all.
TEST(PrinterFailure, InjectedFailuresOfTheDoubleStopDrawingAndDeliverNothing) {
  struct Case {
    const char* what;
    int failPage, failDrawing;
    int pagesDrawn;
  } cases[] = {
      {"third of five pages", 3, 0, 2},
      {"first page", 1, 0, 0},
      {"fourth drawing (second line of page 2)", 0, 4, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::RecordingPrinter rec;
    rec.failAtPage(c.failPage);
    rec.failAtDrawing(c.failDrawing);
    for (int page = 0; page < 5; ++page) {
      sheet(rec, 1000);
      sheet(rec, 2000);
      rec.newPage();
    }
    EXPECT_TRUE(rec.failed());
    EXPECT_FALSE(rec.failure().empty());
    rec.endDoc();
    EXPECT_TRUE(rec.failed());
    EXPECT_EQ(static_cast<int>(rec.pages().size()), c.pagesDrawn);
    EXPECT_EQ(rec.pagesDelivered(), 0);
    EXPECT_EQ(rec.outputFile(), "");
  }
}

TEST(PrinterChoiceFile, RoundTripAndDefaults) {
  QTemporaryDir dir;
  const std::string path = printerChoicePath(dir.path().toStdString());
  EXPECT_EQ(QFileInfo(QString::fromStdString(path)).fileName(), "tiskalnik.DAT");
  EXPECT_FALSE(readPrinterChoice(path));  // missing

  const PrinterChoice c{"", "/tmp/izpis čšž.pdf", "A5"};
  std::string error;
  ASSERT_TRUE(writePrinterChoice(path, c, &error)) << error;
  EXPECT_EQ(readPrinterChoice(path), c);
  // No temporary file is left behind.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"tiskalnik.DAT"});

  struct Case {
    const char* what;
    QByteArray text;
    std::optional<PrinterChoice> expected;
  } cases[] = {
      {"unknown keys ignored, CRLF, blanks", "colour=red\r\n printer = Laser 1 \r\npaper=A4\r\n",
       PrinterChoice{"Laser 1", "", "A4"}},
      {"no printer key", "paper=A4\n", std::nullopt},
      {"empty file", "", std::nullopt},
      {"binary junk", QByteArray("\0\1\2=\xff\n", 6), std::nullopt},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    writeFile(QString::fromStdString(path), k.text);
    EXPECT_EQ(readPrinterChoice(path), k.expected);
  }

  // A folder in the file's place, and an oversized file, read as no choice.
  QTemporaryDir other;
  QDir(other.path()).mkdir("tiskalnik.DAT");
  EXPECT_FALSE(readPrinterChoice(printerChoicePath(other.path().toStdString())));
  writeFile(QString::fromStdString(path), "printer=\n" + QByteArray(100 * 1024, '#'));
  EXPECT_FALSE(readPrinterChoice(path));

  // A write that cannot succeed says where.
  EXPECT_FALSE(writePrinterChoice(dir.filePath("missing/tiskalnik.DAT").toStdString(), c, &error));
  EXPECT_NE(error.find("missing"), std::string::npos);
}

TEST(PrinterChoiceFile, AppliedAtConstruction) {
  // Stored PDF output and paper.
  QTemporaryDir dir;
  const QString out = dir.filePath("izpis.pdf");
  writeFile(dir.filePath("tiskalnik.DAT"), "printer=\noutput=" + out.toUtf8() + "\npaper=A5\n");
  QtPrinter printer(dir.path().toStdString());
  ASSERT_TRUE(printer.printsToFile());
  printer.setOrientation(1);
  EXPECT_NEAR(printer.printableWidth(), 148 * twipsPerMm, 0.5);
  EXPECT_NEAR(printer.printableHeight(), 210 * twipsPerMm, 0.5);
  EXPECT_EQ(printer.currentChoice(), (PrinterChoice{"", out.toStdString(), "A5"}));
  printer.line(1000, 1000, 2000, 1000);
  printer.endDoc();
  EXPECT_EQ(printer.outputFile(), out.toStdString());
  EXPECT_EQ(pdfPages(out), 1);

  // A relative output path lies in the working folder; an unknown paper keeps A4.
  QTemporaryDir rel;
  writeFile(rel.filePath("tiskalnik.DAT"), "printer=\noutput=sub.pdf\npaper=Z99\n");
  QtPrinter relative(rel.path().toStdString());
  EXPECT_EQ(relative.currentChoice().output, rel.filePath("sub.pdf").toStdString());
  EXPECT_EQ(relative.currentChoice().paper, "A4");
}

TEST(PrinterChoiceFile, WithoutPrintersTheDefaultIsKvorelaPdfInTheFolder) {
  QTemporaryDir dir;
  // An unknown printer counts as no choice.
  writeFile(dir.filePath("tiskalnik.DAT"), "printer=No Such Printer 4711\n");
  QtPrinter printer(dir.path().toStdString());
  if (!printer.printsToFile()) GTEST_SKIP() << "this machine has a system printer";
  EXPECT_EQ(printer.currentChoice(),
            (PrinterChoice{"", QDir(dir.path()).absoluteFilePath("kvorela.pdf").toStdString(), "A4"}));
  EXPECT_EQ(printer.qprinter().resolution(), 600);
  EXPECT_TRUE(printer.qprinter().fullPage());
}

}  // namespace
}  // namespace durazid::platform::qt

namespace durazid::platform::qt {
namespace {

// The print to a file never lands on the program's own files, whatever way the path
// names them (a roundabout path, a symbolic link, a hard link, a link to a name not yet
// there); the file keeps its bytes and the refusal names the path.
TEST(PrinterFailure, NeverWritesOverTheProgramsOwnFiles) {
  enum class Make { Nothing, SymLink, HardLink };
  struct Case {
    const char* what;
    QString output;     // relative to the working folder
    QString hit;        // the file that must keep its bytes ("" none)
    Make make;          // how `output` is made to name `linkTo`
    QString linkTo;     // a symbolic link's target as written, or the hard link's file
    QString mustStayAbsent;  // a program file that must not come into being
  } cases[] = {
      {"the settings file", "podatki.DAT", "podatki.DAT", Make::Nothing, "", ""},
      {"the printer choice", "tiskalnik.DAT", "tiskalnik.DAT", Make::Nothing, "", ""},
      {"the settings backup", "podatki.DAT.bak", "podatki.DAT.bak", Make::Nothing, "", ""},
      {"a temporary settings file", "podatki.DAT.tmp-77-3", "podatki.DAT.tmp-77-3", Make::Nothing, "", ""},
      {"a printer choice temporary", "tiskalnik.DAT.aB1234", "tiskalnik.DAT.aB1234", Make::Nothing, "", ""},
      {"a roundabout path", "sub/../podatki.DAT", "podatki.DAT", Make::Nothing, "", ""},
      {"a link to the settings", "link.pdf", "podatki.DAT", Make::SymLink, "podatki.DAT", ""},
      {"a settings file not yet there", "podatki.DAT", "", Make::Nothing, "", "podatki.DAT"},
      {"a hard link to the settings", "hard.pdf", "podatki.DAT", Make::HardLink, "podatki.DAT", ""},
      {"a hard link to the printer choice", "hard.pdf", "tiskalnik.DAT", Make::HardLink, "tiskalnik.DAT", ""},
      {"a hard link to the settings backup", "sub/hard.pdf", "podatki.DAT.bak", Make::HardLink,
       "podatki.DAT.bak", ""},
      {"a link to a hard link of the settings", "link.pdf", "podatki.DAT", Make::SymLink, "sub/hard.pdf", ""},
      {"a hard link to the file a linked settings file names", "hard.pdf", "elsewhere/real.dat",
       Make::HardLink, "elsewhere/real.dat", ""},
      {"a link to a settings file not yet there", "link.pdf", "", Make::SymLink, "podatki.DAT", "podatki.DAT"},
      {"a relative link through .. to a settings file not yet there", "sub/link.pdf", "", Make::SymLink,
       "../podatki.DAT", "podatki.DAT"},
      {"a link to a temporary name not yet there", "link.pdf", "", Make::SymLink, "tiskalnik.DAT.tmp-1-1",
       "tiskalnik.DAT.tmp-1-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QDir folder(dir.path());
    ASSERT_TRUE(folder.mkdir("sub"));
    ASSERT_TRUE(folder.mkdir("elsewhere"));
    if (c.hit == "elsewhere/real.dat") {  // the settings file is a link to a file elsewhere
      ASSERT_EQ(::symlink("elsewhere/real.dat", QFile::encodeName(folder.filePath("podatki.DAT")).constData()), 0);
    }
    writeFile(folder.filePath("tiskalnik.DAT"), "printer=\noutput=" + c.output.toUtf8() + "\n");
    if (!c.hit.isEmpty() && c.hit != "tiskalnik.DAT") writeFile(folder.filePath(c.hit), "kept bytes\n");
    if (c.linkTo == "sub/hard.pdf") {
      ASSERT_EQ(::link(QFile::encodeName(folder.filePath(c.hit)).constData(),
                       QFile::encodeName(folder.filePath("sub/hard.pdf")).constData()), 0);
    }
    const QByteArray out = QFile::encodeName(folder.filePath(c.output));
    if (c.make == Make::SymLink) {
      ASSERT_EQ(::symlink(QFile::encodeName(c.linkTo).constData(), out.constData()), 0);
    } else if (c.make == Make::HardLink) {
      ASSERT_EQ(::link(QFile::encodeName(folder.filePath(c.linkTo)).constData(), out.constData()), 0);
    }
    const QByteArray choiceBytes = [&] {
      QFile f(folder.filePath("tiskalnik.DAT"));
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QtPrinter printer(dir.path().toStdString());
    ASSERT_TRUE(printer.printsToFile());
    printer.line(1000, 1000, 2000, 1000);
    EXPECT_TRUE(printer.failed());
    printer.endDoc();
    EXPECT_TRUE(printer.failed());
    const std::string refusal = printer.failure();
    EXPECT_EQ(refusal.rfind("Kvorele ni mogoče shraniti v datoteko programa: ", 0), 0u) << refusal;
    const std::string named = "/" + QFileInfo(c.output).fileName().toStdString();
    EXPECT_EQ(refusal.substr(refusal.size() - std::min(refusal.size(), named.size())), named) << refusal;
    EXPECT_EQ(printer.outputFile(), "");
    if (!c.hit.isEmpty() && c.hit != "tiskalnik.DAT") {
      QFile f(folder.filePath(c.hit));
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), "kept bytes\n");
    }
    QFile choice(folder.filePath("tiskalnik.DAT"));
    ASSERT_TRUE(choice.open(QIODevice::ReadOnly));
    EXPECT_EQ(choice.readAll(), choiceBytes);
    if (!c.mustStayAbsent.isEmpty()) {
      EXPECT_FALSE(QFileInfo(folder.filePath(c.mustStayAbsent)).exists());
    }
  }

  // Other names of an ordinary file, and a link to an ordinary name not yet there, are
  // printed to as usual. A file with a second hard name is written into, so that name
  // gets the new print too.
  struct Ordinary {
    const char* what;
    Make make;
    QString target;  // the file the printed name is linked to
    QString lands;   // the file the PDF must land in
  } ordinary[] = {
      {"a hard link to an ordinary file", Make::HardLink, "mine.pdf", "out.pdf"},
      {"a link to an ordinary name not yet there", Make::SymLink, "sub/new.pdf", "sub/new.pdf"},
  };
  for (const auto& o : ordinary) {
    SCOPED_TRACE(o.what);
    QTemporaryDir dir;
    const QDir folder(dir.path());
    ASSERT_TRUE(folder.mkdir("sub"));
    writeFile(folder.filePath("podatki.DAT"), "kept bytes\n");
    writeFile(folder.filePath("tiskalnik.DAT"), "printer=\noutput=out.pdf\n");
    const QByteArray out = QFile::encodeName(folder.filePath("out.pdf"));
    if (o.make == Make::HardLink) {
      writeFile(folder.filePath(o.target), "old\n");
      ASSERT_EQ(::link(QFile::encodeName(folder.filePath(o.target)).constData(), out.constData()), 0);
    } else {
      ASSERT_EQ(::symlink(QFile::encodeName(o.target).constData(), out.constData()), 0);
    }
    QtPrinter printer(dir.path().toStdString());
    printer.line(1000, 1000, 2000, 1000);
    printer.endDoc();
    EXPECT_FALSE(printer.failed()) << printer.failure();
    EXPECT_EQ(pdfPages(folder.filePath(o.lands)), 1);
    if (o.make == Make::HardLink) {
      QFile other(folder.filePath(o.target));
      ASSERT_TRUE(other.open(QIODevice::ReadOnly));
      QFile landed(folder.filePath(o.lands));
      ASSERT_TRUE(landed.open(QIODevice::ReadOnly));
      EXPECT_EQ(other.readAll(), landed.readAll());
    }
  }

  // Names that only look alike are ordinary files.
  for (const QString name : {"podatki.dat", "moj-podatki.DAT", "tiskalnik.pdf"}) {
    SCOPED_TRACE(name.toStdString());
    QTemporaryDir dir;
    writeFile(dir.filePath("tiskalnik.DAT"), "printer=\noutput=" + name.toUtf8() + "\n");
    QtPrinter printer(dir.path().toStdString());
    printer.line(1000, 1000, 2000, 1000);
    printer.endDoc();
    EXPECT_FALSE(printer.failed()) << printer.failure();
    EXPECT_EQ(pdfPages(dir.filePath(name)), 1);
  }
}

}  // namespace
}  // namespace durazid::platform::qt

namespace durazid::platform::qt {
namespace {

QString pdfInfoField(const QString& pdf, const QString& field) {
  for (const QString& line : run("pdfinfo", {pdf}).split('\n'))
    if (line.startsWith(field + ':')) return line.mid(field.size() + 1).trimmed();
  return {};
}

// The queue and a PDF reader name the job.
TEST(PrinterJobs, JobsCarryTheProgramsTitle) {
  PdfFolder folder;
  QtPrinter printer(folder.path());
  for (int job = 0; job < 2; ++job) {  // also the job after the first
    printer.line(1000, 1000, 2000, 1000);
    printer.endDoc();
    ASSERT_FALSE(printer.failed()) << printer.failure();
    EXPECT_EQ(pdfInfoField(folder.pdf(), "Title"), "Durazid - kvorela");
  }
  EXPECT_EQ(printer.qprinter().docName(), "Durazid - kvorela");
}

}  // namespace
}  // namespace durazid::platform::qt

namespace durazid::platform::qt {
namespace {

// The paper as it lies in each orientation carries its own printable rectangle: the
// portrait one, turned with the paper (a quarter turn clockwise: the left edge on top).
TEST(PrinterPage, ThePrintableRectangleTurnsWithThePaper) {
  const QSizeF a4(210, 297);
  struct Case {
    const char* what;
    QMarginsF portrait;  // left, top, right, bottom
    bool landscape;
    QRectF expected;
  } cases[] = {
      {"long edges 6.35, short edges 12.7, portrait", {6.35, 12.7, 6.35, 12.7}, false,
       {6.35, 12.7, 197.3, 271.6}},
      {"long edges 6.35, short edges 12.7, landscape", {6.35, 12.7, 6.35, 12.7}, true,
       {12.7, 6.35, 271.6, 197.3}},
      {"every edge different, portrait", {5, 10, 15, 20}, false, {5, 10, 190, 267}},
      {"every edge different, landscape", {5, 10, 15, 20}, true, {20, 5, 267, 190}},
      {"no margins, landscape", {0, 0, 0, 0}, true, {0, 0, 297, 210}},
      {"margins wider than the paper leave nothing", {150, 0, 150, 0}, false, {150, 0, 0, 297}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QRectF r = printableArea(a4, c.portrait, c.landscape);
    EXPECT_NEAR(r.x(), c.expected.x(), 1e-9);
    EXPECT_NEAR(r.y(), c.expected.y(), 1e-9);
    EXPECT_NEAR(r.width(), c.expected.width(), 1e-9);
    EXPECT_NEAR(r.height(), c.expected.height(), 1e-9);
  }
}

// A printer whose unprintable edges differ (a double: the PDF device given the margins
// of such a printer) reports, and prints into, the turned rectangle in landscape.
TEST(PrinterPage, LandscapeUsesThePapersTurnedMargins) {
  struct Case {
    int orientation;
    double width, height;  // printable, mm
    double left, top;      // where the printable area begins on the page as it lies, mm
  } cases[] = {
      {1, 197.3, 271.6, 6.35, 12.7},
      {2, 271.6, 197.3, 12.7, 6.35},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    PdfFolder folder;
    QtPrinter printer(folder.path());
    printer.qprinter().setFullPage(false);
    ASSERT_TRUE(printer.qprinter().setPageMargins(QMarginsF(6.35, 12.7, 6.35, 12.7), QPageLayout::Millimeter));
    printer.setOrientation(c.orientation);
    EXPECT_NEAR(printer.printableWidth(), c.width * twipsPerMm, 0.5);
    EXPECT_NEAR(printer.printableHeight(), c.height * twipsPerMm, 0.5);

    // A frame just inside the printable area: its corner lands where the area begins,
    // and its far edges stay on the paper.
    const double w = printer.printableWidth(), h = printer.printableHeight();
    printer.line(0, 0, w, 0);
    printer.line(0, 0, 0, h);
    printer.endDoc();
    ASSERT_FALSE(printer.failed()) << printer.failure();
    const auto r = render600(folder.pdf(), folder.dir.filePath("page"));
    ASSERT_TRUE(r);
    int left = r->width, top = r->height, right = -1, bottom = -1;
    for (int y = 0; y < r->height; ++y)
      for (int x = 0; x < r->width; ++x)
        if (r->dark(x, y)) {
          left = std::min(left, x);
          top = std::min(top, y);
          right = std::max(right, x);
          bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, left);
    EXPECT_NEAR(pxToMm(left), c.left, 0.1);
    EXPECT_NEAR(pxToMm(top), c.top, 0.1);
    EXPECT_NEAR(pxToMm(right + 1), c.left + c.width, 0.15);
    EXPECT_NEAR(pxToMm(bottom + 1), c.top + c.height, 0.15);
  }
}

}  // namespace
}  // namespace durazid::platform::qt
