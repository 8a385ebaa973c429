// A print whose file cannot be written to the end says why, at whatever step the system
// refuses: the print file keeps its old bytes, the job's files are gone, and a system
// printer gets no job.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <iostream>
#include <optional>
#include <string>

#include "model/file_calls.h"
#include "platform/qt/qt_printer.h"
#include "qt/print_file_support.h"
#include "qt/private_cups.h"
#include "support/failing_disk.h"
#include "support/injected_faults.h"

namespace durazid::platform::qt {
namespace {

const std::string kFileFailure = "Kvorele ni bilo mogoče shraniti v datoteko: ";
const std::string kSpoolFailure = "Začasne datoteke za tiskanje ni bilo mogoče zapisati: ";
const std::string kFullDisk = "na disku ni dovolj prostora";
const std::string kTooBig = "datoteka je prevelika";
constexpr int kPages = 8;

// Fails the `n`-th time (from 1) that `step` is taken, with `err`; counts the times.
struct StepFault {
  FileStep step;
  int err;
  int n = 1;
  int seen = 0;
  FileFault fault() {
    return [this](FileStep s) {
      if (s != step) return 0;
      return ++seen == n ? err : 0;
    };
  }
};

using namespace print_files;

// The files of the spool folder (the tests' working folders lie there too).
QStringList spoolFiles(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

// Pages of many lines and some text: a PDF of some tens of kilobytes, more than the
// writer holds back before its first write.
void printLongJob(QtPrinter& p) {
  for (int page = 0; page < kPages; ++page) {
    for (int i = 0; i < 300; ++i) p.line(100 + i * 37 % 9000, 100 + i * 53, 9000 - i * 29 % 8000, 15000 - i * 41);
    p.text(1000, 1000, "PRIKLJUČEK " + std::to_string(page + 1));
    p.newPage();
  }
  p.endDoc();
}

// A working folder that prints into "kvorela.pdf", which holds an older print.
struct PrintFolder {
  QTemporaryDir dir;
  const QByteArray old = "%PDF-1.4 the last good print\n%%EOF\n";
  PrintFolder() {
    writeFile(dir.filePath("tiskalnik.DAT"), "printer=\noutput=kvorela.pdf\n");
    writeFile(pdf(), old);
  }
  QString pdf() const { return dir.filePath("kvorela.pdf"); }
  std::string told(const std::string& reason) const {
    return kFileFailure + QFileInfo(pdf()).absoluteFilePath().toStdString() + " (" + reason + ")";
  }
  // Nothing of the failed job is left and the old print is as it was.
  void expectUntouched() const {
    EXPECT_EQ(readAll(pdf()), old);
    EXPECT_EQ(filesIn(dir.path()), QStringList({"kvorela.pdf", "tiskalnik.DAT"}));
  }
  // Without the fault the same job replaces the file.
  void expectNextJobLands(QtPrinter& printer) const {
    printLongJob(printer);
    EXPECT_FALSE(printer.failed()) << printer.failure();
    EXPECT_EQ(pdfPages(pdf()), kPages);
    EXPECT_EQ(printer.pagesDelivered(), kPages);
    EXPECT_EQ(filesIn(dir.path()), QStringList({"kvorela.pdf", "tiskalnik.DAT"}));
  }
};

// A full disk is named as such whether the system says so at a write, at the last push
// of what the writer held back, at the close or at the flush to disk.
TEST(PrinterWriteFailure, AFullDiskAtAnyStepOfThePrintFileIsNamed) {
  struct Case {
    const char* what;
    FileStep step;
    int err;
    int n;
    std::string reason;
  } cases[] = {
      {"the first write", FileStep::Write, ENOSPC, 1, kFullDisk},
      {"a later write", FileStep::Write, ENOSPC, 2, kFullDisk},
      {"the last push of the buffer", FileStep::Flush, ENOSPC, 1, kFullDisk},
      {"the close", FileStep::Close, ENOSPC, 1, kFullDisk},
      {"the flush to disk", FileStep::Sync, ENOSPC, 1, kFullDisk},
      {"a file-size limit at the last push", FileStep::Flush, EFBIG, 1, kTooBig},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PrintFolder folder;
    QtPrinter printer(folder.dir.path().toStdString());
    ASSERT_TRUE(printer.printsToFile());
    StepFault fault{c.step, c.err, c.n};
    {
      test::FaultScope scope(fault.fault());
      printLongJob(printer);
    }
    ASSERT_GE(fault.seen, c.n) << "the job never reached the step";
    EXPECT_TRUE(printer.failed());
    EXPECT_EQ(printer.failure(), folder.told(c.reason));
    EXPECT_EQ(printer.outputFile(), "");
    EXPECT_EQ(printer.pagesDelivered(), 0);
    folder.expectUntouched();
    folder.expectNextJobLands(printer);
  }
}

// A quota that runs out is a full disk to the user.
TEST(PrinterWriteFailure, AFullQuotaReadsAsAFullDisk) {
  PrintFolder folder;
  QtPrinter printer(folder.dir.path().toStdString());
  StepFault fault{FileStep::Write, EDQUOT};
  {
    test::FaultScope scope(fault.fault());
    printLongJob(printer);
  }
  ASSERT_EQ(fault.seen, 1);
  EXPECT_EQ(printer.failure(), folder.told(kFullDisk));
  folder.expectUntouched();
}

// A limit on the size of a file the program may write stops the print with its reason,
// and the program goes on (SIGXFSZ ignored).
TEST(PrinterWriteFailure, AFileSizeLimitStopsThePrintWithItsReason) {
  struct Case {
    const char* what;
    rlim_t limit;
  } cases[] = {
      {"no byte may be written", 0},
      {"the limit falls in the last push", 4096},
      {"the limit falls after the first write", 20000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PrintFolder folder;
    QtPrinter printer(folder.dir.path().toStdString());
    {
      test::WriteLimit stop(c.limit);
      ASSERT_TRUE(stop.ok());
      printLongJob(printer);
    }
    EXPECT_TRUE(printer.failed());
    EXPECT_EQ(printer.failure(), folder.told(kTooBig));
    EXPECT_EQ(printer.outputFile(), "");
    EXPECT_EQ(printer.pagesDelivered(), 0);
    folder.expectUntouched();
    folder.expectNextJobLands(printer);
    EXPECT_GT(QFileInfo(folder.pdf()).size(), static_cast<qint64>(c.limit) + 16 * 1024)
        << "the job is too small to run past the limit";
  }
}

using test_cups::PrivateCups;

// The job's PDF on its way to the print system is a file like any other: a full disk
// or a size limit there is named with the file, and the print system gets no job.
TEST_F(PrivateCups, ASpoolFileThatCannotBeWrittenGivesItsReason) {
  auto work = folderChoosingTheQueue();
  QtPrinter printer(work->path().toStdString());
  ASSERT_FALSE(printer.printsToFile()) << "the private queue was not found";
  struct Case {
    const char* what;
    std::optional<FileStep> step;  // else writes stop at a size limit
    std::string reason;
  } cases[] = {
      {"the first write", FileStep::Write, kFullDisk},
      {"the last push of the buffer", FileStep::Flush, kFullDisk},
      {"the close", FileStep::Close, kFullDisk},
      {"the flush to disk", FileStep::Sync, kFullDisk},
      {"a file-size limit", std::nullopt, kTooBig},
  };
  const QString spoolFolder = QDir::tempPath();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = jobCount();
    StepFault fault{c.step.value_or(FileStep::Write), ENOSPC};
    {
      std::optional<test::FaultScope> scope;
      std::optional<test::WriteLimit> stop;
      if (c.step) {
        scope.emplace(fault.fault());
      } else {
        stop.emplace(4096);
        ASSERT_TRUE(stop->ok());
      }
      printLongJob(printer);
    }
    if (c.step) { ASSERT_EQ(fault.seen, 1) << "the job never reached the step"; }
    EXPECT_TRUE(printer.failed());
    const std::string told = printer.failure();
    const std::string start = kSpoolFailure + QDir(spoolFolder).filePath("durazid-").toStdString();
    const std::string end = ".pdf (" + c.reason + ")";
    EXPECT_EQ(told.rfind(start, 0), 0u) << told;
    EXPECT_TRUE(told.size() > end.size() && told.compare(told.size() - end.size(), end.size(), end) == 0) << told;
    EXPECT_EQ(jobCount(), before);
    EXPECT_EQ(printer.pagesDelivered(), 0);
    EXPECT_EQ(spoolFiles(spoolFolder), QStringList());
  }
  // Without the fault the job goes in.
  const int before = jobCount();
  printLongJob(printer);
  EXPECT_FALSE(printer.failed()) << printer.failure();
  EXPECT_EQ(jobCount(), before + 1);
  EXPECT_EQ(printer.pagesDelivered(), kPages);
  EXPECT_EQ(spoolFiles(spoolFolder), QStringList());
}

// The spool folder on a disk that is really full, where this process may mount one;
// elsewhere the first write fails as there.
TEST_F(PrivateCups, ASpoolFolderOnAFullDiskIsNamed) {
  auto work = folderChoosingTheQueue();
  QtPrinter printer(work->path().toStdString());
  ASSERT_FALSE(printer.printsToFile()) << "the private queue was not found";
  test::SmallFilesystem disk;
  const bool real = disk.mounted();
  const QString spoolFolder = real ? QString::fromStdString(disk.path()) : QDir::tempPath();
  const QByteArray tmpdir = qgetenv("TMPDIR");
  StepFault fault{FileStep::Write, ENOSPC};
  const int before = jobCount();
  {
    std::optional<test::FaultScope> scope;
    if (real) {
      ASSERT_TRUE(disk.fill());
      qputenv("TMPDIR", spoolFolder.toUtf8());
    } else {
      test::note("no filesystem could be mounted; ENOSPC injected at the spool file's first write");
      scope.emplace(fault.fault());
    }
    printLongJob(printer);
    qputenv("TMPDIR", tmpdir);
  }
  if (!real) { EXPECT_EQ(fault.seen, 1); }
  EXPECT_TRUE(printer.failed());
  const std::string told = printer.failure();
  EXPECT_EQ(told.rfind(kSpoolFailure + QDir(spoolFolder).filePath("durazid-").toStdString(), 0), 0u) << told;
  EXPECT_NE(told.find(".pdf (" + kFullDisk + ")"), std::string::npos) << told;
  EXPECT_EQ(jobCount(), before);
  QStringList left = spoolFiles(spoolFolder);
  left.removeAll(".filler");
  EXPECT_EQ(left, QStringList());
}

}  // namespace
}  // namespace durazid::platform::qt
