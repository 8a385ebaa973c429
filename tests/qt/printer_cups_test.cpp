// The printer against a real print system: the private cupsd of private_cups.h.
#include <gtest/gtest.h>
#include <cups/cups.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/qt/qt_printer.h"
#include "platform/qt/qt_printer_setup.h"
#include "qt/print_dialog_probe.h"
#include "qt/private_cups.h"

namespace durazid::platform::qt {
namespace {

constexpr double twipsPerMm = 56.7;
using test_cups::kQueue;
using test_cups::PrivateCups;

QString pdfInfo(const QString& pdf, const QString& field) {
  QProcess p;
  p.start("pdfinfo", {pdf});
  if (!p.waitForFinished(30000)) return {};
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
    if (line.startsWith(field + ':')) return line.mid(field.size() + 1).trimmed();
  return {};
}

TEST_F(PrivateCups, TheJobGoesInAndComesOutWholeWithItsTitle) {
  auto folder = folderChoosingTheQueue();
  QtPrinter printer(folder->path().toStdString());
  ASSERT_FALSE(printer.printsToFile()) << "the private queue was not found";
  ASSERT_EQ(printer.currentChoice().printer, kQueue);

  // The queue's unprintable edges, turned with the paper.
  printer.setOrientation(1);
  EXPECT_NEAR(printer.printableWidth(), 197.3 * twipsPerMm, 1);
  EXPECT_NEAR(printer.printableHeight(), 271.6 * twipsPerMm, 1);
  printer.setOrientation(2);
  EXPECT_NEAR(printer.printableWidth(), 271.6 * twipsPerMm, 1);
  EXPECT_NEAR(printer.printableHeight(), 197.3 * twipsPerMm, 1);

  const int before = jobCount();
  printTwoSheets(printer);
  ASSERT_FALSE(printer.failed()) << printer.failure();
  EXPECT_EQ(printer.outputFile(), "");
  EXPECT_EQ(jobCount(), before + 1);

  cups_job_t* jobs = nullptr;
  const int n = cupsGetJobs(&jobs, kQueue, 0, CUPS_WHICHJOBS_ALL);
  ASSERT_GT(n, 0);
  bool titled = false;
  for (int i = 0; i < n; ++i) titled = titled || std::string(jobs[i].title) == "Durazid - kvorela";
  cupsFreeJobs(n, jobs);
  EXPECT_TRUE(titled);

  ASSERT_TRUE(waitForOutput()) << "the job never reached the device";
  EXPECT_EQ(pdfInfo(output_, "Pages"), "2");
  EXPECT_EQ(pdfInfo(output_, "Title"), "Durazid - kvorela");
  EXPECT_TRUE(pdfInfo(output_, "Page size").startsWith("842 x 595")) << pdfInfo(output_, "Page size").toStdString();
  // Nothing of the job is left in the temporary folder.
  EXPECT_TRUE(QDir(QDir::tempPath()).entryList(QDir::Files).isEmpty());
}

TEST_F(PrivateCups, AJobThePrintSystemDoesNotTakeIsAFailureNamingThePrinter) {
  auto folder = folderChoosingTheQueue();
  QtPrinter printer(folder->path().toStdString());
  ASSERT_FALSE(printer.printsToFile()) << "the private queue was not found";

  struct Step {
    const char* what;
    std::function<void()> before;
    bool fails;
    std::string failure;  // the start of what the printer says, when it fails
  };
  const QString rejectTool = tool("cupsreject"), acceptTool = tool("cupsaccept");
  ASSERT_FALSE(rejectTool.isEmpty());
  ASSERT_FALSE(acceptTool.isEmpty());
  const Step steps[] = {
      {"the queue does not accept jobs", [&] { ASSERT_TRUE(admin(rejectTool, {kQueue})); }, true,
       std::string("Tiskalnik ") + kQueue + " ni sprejel tiskanja: "},
      {"accepting again, the next job goes in", [&] { ASSERT_TRUE(admin(acceptTool, {kQueue})); }, false, ""},
      {"the print service stopped", [&] { stopService(); }, true,
       std::string("Tiskalnik ") + kQueue + " ni dosegljiv."},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.before();
    const int before = service_ ? jobCount() : 0;
    printTwoSheets(printer);
    EXPECT_EQ(printer.failed(), step.fails) << printer.failure();
    if (step.fails) {
      EXPECT_EQ(printer.failure().rfind(step.failure, 0), 0u) << printer.failure();
      if (service_) {
        EXPECT_EQ(jobCount(), before);
      }
    } else {
      EXPECT_EQ(printer.failure(), "");
      EXPECT_EQ(jobCount(), before + 1);
    }
  }
  EXPECT_TRUE(QDir(QDir::tempPath()).entryList(QDir::Files).isEmpty());
}

// The job's PDF on its way to the print system is a local file: when it cannot be made
// the message names the file error, not an unreachable printer, and no job goes in.
TEST_F(PrivateCups, ASpoolFileThatCannotBeMadeIsAFileError) {
  auto folder = folderChoosingTheQueue();
  QtPrinter printer(folder->path().toStdString());
  ASSERT_FALSE(printer.printsToFile()) << "the private queue was not found";
  const QString temp = QDir::tempPath();
  ASSERT_TRUE(test_cups::writeText(QDir(temp).filePath("datoteka"), "x", QFile::ReadOwner | QFile::WriteOwner));
  struct Case {
    const char* what;
    QString folder;  // the temporary folder the job is given
    std::string told;
  } cases[] = {
      {"the temporary folder does not exist", QDir(temp).filePath("manjka"),
       "Začasne datoteke za tiskanje ni bilo mogoče ustvariti v mapi: " + QDir(temp).filePath("manjka").toStdString() +
           " (mapa ne obstaja)"},
      {"the temporary folder is a file", QDir(temp).filePath("datoteka"),
       "Začasne datoteke za tiskanje ni bilo mogoče ustvariti v mapi: " +
           QDir(temp).filePath("datoteka").toStdString() + " (del poti ni mapa)"},
  };
  const QByteArray tmpdir = qgetenv("TMPDIR");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = jobCount();
    qputenv("TMPDIR", c.folder.toUtf8());
    printTwoSheets(printer);
    qputenv("TMPDIR", tmpdir);
    EXPECT_TRUE(printer.failed());
    EXPECT_EQ(printer.failure(), c.told);
    EXPECT_EQ(jobCount(), before);
  }
  // With its folder back, the next job goes in.
  const int before = jobCount();
  printTwoSheets(printer);
  EXPECT_FALSE(printer.failed()) << printer.failure();
  EXPECT_EQ(jobCount(), before + 1);
  EXPECT_EQ(QDir(temp).entryList(QDir::Files), QStringList({"datoteka"}));
}

}  // namespace
}  // namespace durazid::platform::qt

namespace durazid::platform::qt {
namespace {

// On a system printer the dialog holds back the job and driver options too, and its
// file starts as "kvorela.pdf" in the working folder.
TEST_F(PrivateCups, TheDialogOffersOnlyWhatIsKept) {
  auto folder = folderChoosingTheQueue();
  QtPrinter printer(folder->path().toStdString());
  ASSERT_FALSE(printer.printsToFile()) << "the private queue was not found";
  QtPrinterSetup setup(printer);
  const test_probe::Offered seen = test_probe::lookAtTheDialog(setup);
  test_probe::expectOnlyWhatIsKept(seen);
  EXPECT_EQ(seen.fileName, QDir(folder->path()).absoluteFilePath("kvorela.pdf"));
}

// The printer's own papers, a borderless one included, come back at the next start.
TEST_F(PrivateCups, ThePrintersOwnPapersAreKept) {
  auto folder = folderChoosingTheQueue();
  QtPrinter printer(folder->path().toStdString());
  ASSERT_FALSE(printer.printsToFile()) << "the private queue was not found";
  struct Case {
    QString key;
    double width, height;  // printable, portrait, mm
  } cases[] = {
      {"A4.Borderless", 210, 297},
      {"A4", 197.3, 271.6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.toStdString());
    const QList<QPageSize> own = QPrinterInfo::printerInfo(kQueue).supportedPageSizes();
    const auto it = std::find_if(own.begin(), own.end(), [&](const QPageSize& p) { return p.key() == c.key; });
    ASSERT_NE(it, own.end());
    printer.qprinter().setPageSize(*it);  // as chosen in the dialog
    QtPrinterSetup setup(printer);
    ASSERT_TRUE(setup.store()) << setup.failure();

    QtPrinter next(folder->path().toStdString());
    EXPECT_EQ(next.currentChoice().paper, c.key.toStdString());
    next.setOrientation(1);
    EXPECT_NEAR(next.printableWidth() / twipsPerMm, c.width, 0.1);
    EXPECT_NEAR(next.printableHeight() / twipsPerMm, c.height, 0.1);
  }
}

}  // namespace
}  // namespace durazid::platform::qt
