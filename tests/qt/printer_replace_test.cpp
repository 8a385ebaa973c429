// The print file through the printer: a failed write ends the print at once, nothing
// put at the temporary file's name takes or holds up the print, a file with a second
// name is written into, also on filesystems without a reservation of their own or with
// copy-on-write, and a print copied into a file finds its room before the old bytes go.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>

#include "model/file_calls.h"
#include "platform/qt/qt_printer.h"
#include "qt/print_file_support.h"
#include "support/failing_disk.h"
#include "support/injected_faults.h"
#include "support/loop_filesystem.h"
#include "support/pipe_watch.h"

namespace durazid::platform::qt {
namespace {

using namespace print_files;

const std::string kFileFailure = "Kvorele ni bilo mogoče shraniti v datoteko: ";

// A working folder whose printer writes `output` (relative to it, or absolute).
void choosePdf(const QString& folder, const QString& output) {
  writeFile(QDir(folder).filePath("tiskalnik.DAT"), "printer=\noutput=" + output.toUtf8() + "\n");
}

struct stat statOf(const QString& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st;
}

std::string told(const QString& pdf, const std::string& reason) {
  return kFileFailure + QFileInfo(pdf).absoluteFilePath().toStdString() + " (" + reason + ")";
}

// One sheet of many lines and a text: some kilobytes of PDF.
void drawSheet(QtPrinter& p, int sheet, int lines = 300) {
  for (int i = 0; i < lines; ++i) p.line(100 + i * 37 % 9000, 100 + i * 53 % 15000, 9000 - i * 29 % 8000, 15000 - i * 41 % 14000);
  p.text(1000, 1000, "PRIKLJUČEK " + std::to_string(sheet));
}

// The write that fails ends the print there: the call during which it failed, or the
// next line, text or page, fails the job with the write's reason, so that a job that
// looks at failed() after each sheet (as the print job does) draws no sheet after the
// one in progress, and no further write is tried.
TEST(PrinterReplace, AFailedWriteEndsThePrintAtOnce) {
  for (const int n : {1, 2, 4}) {
    SCOPED_TRACE(n);
    QTemporaryDir dir;
    choosePdf(dir.path(), "kvorela.pdf");
    const QString pdf = dir.filePath("kvorela.pdf");
    const QByteArray old = "%PDF-1.4 the last good print\n%%EOF\n";
    writeFile(pdf, old);
    QtPrinter printer(dir.path().toStdString());
    ASSERT_TRUE(printer.printsToFile());
    int writes = 0;
    test::FaultScope fault([&](FileStep s) { return s == FileStep::Write && ++writes == n ? ENOSPC : 0; });
    constexpr int kSheets = 200;
    int sheetsBegunAfter = 0;  // sheets begun once the write had failed
    int callsTakenAfter = 0;   // calls that left the printer going after the failed write
    int sheets = 0;
    auto call = [&](const auto& what) {
      const bool afterFailure = writes >= n;
      what();
      if (afterFailure && !printer.failed()) ++callsTakenAfter;
    };
    for (; sheets < kSheets && !printer.failed(); ++sheets) {
      if (writes >= n) ++sheetsBegunAfter;
      for (int i = 0; i < 300; ++i) call([&] { printer.line(100 + i * 37 % 9000, 100 + i * 53 % 15000, 9000, 15000 - i * 41 % 14000); });
      call([&] { printer.text(1000, 1000, "PRIKLJUČEK " + std::to_string(sheets + 1)); });
      call([&] { printer.newPage(); });
    }
    printer.endDoc();
    ASSERT_GE(writes, n) << "the job never reached the failing write";
    EXPECT_EQ(writes, n) << "writes were tried after the failed one";
    EXPECT_EQ(callsTakenAfter, 0);
    EXPECT_EQ(sheetsBegunAfter, 0);
    EXPECT_LT(sheets, kSheets);
    EXPECT_TRUE(printer.failed());
    EXPECT_EQ(printer.failure(), told(pdf, "na disku ni dovolj prostora"));
    EXPECT_EQ(readAll(pdf), old);
    EXPECT_EQ(filesIn(dir.path()), QStringList({"kvorela.pdf", "tiskalnik.DAT"}));
  }
}

// A pipe or a link put at the temporary file's name while the print runs neither holds
// the print up nor takes it: the print lands in the file, a regular file of two pages.
TEST(PrinterReplace, WhatIsPutAtTheTemporaryNameDoesNotTakeThePrint) {
  for (const bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "a pipe" : "a link to another file");
    QTemporaryDir dir;
    choosePdf(dir.path(), "kvorela.pdf");
    const QString pdf = dir.filePath("kvorela.pdf"), other = dir.filePath("tuja.pdf");
    writeFile(pdf, "old");
    writeFile(other, "someone else's file");
    QtPrinter printer(dir.path().toStdString());
    drawSheet(printer, 1);
    QStringList temps = filesIn(dir.path()).filter(".tmp-");
    ASSERT_EQ(temps.size(), 1) << filesIn(dir.path()).join(' ').toStdString();
    const QByteArray temp = QFile::encodeName(dir.filePath(temps[0]));
    ASSERT_EQ(::unlink(temp.constData()), 0);
    if (pipe) {
      ASSERT_EQ(::mkfifo(temp.constData(), 0666), 0);
    } else {
      ASSERT_EQ(::symlink(QFile::encodeName(other).constData(), temp.constData()), 0);
    }
    test::PipeWatch watch(temp.toStdString(), std::chrono::seconds(10));
    printer.newPage();
    drawSheet(printer, 2);
    printer.endDoc();
    EXPECT_TRUE(watch.finish()) << "the print waited on the pipe for 10 s";
    EXPECT_FALSE(printer.failed()) << printer.failure();
    EXPECT_TRUE(S_ISREG(statOf(pdf).st_mode));
    EXPECT_EQ(pdfPages(pdf), 2);
    EXPECT_EQ(readAll(other), "someone else's file");
  }
}

// A print file with a second hard name is written into: the same file, and the other
// name has the new print too.
TEST(PrinterReplace, AFileWithASecondNameIsWrittenInto) {
  QTemporaryDir dir;
  choosePdf(dir.path(), "kvorela.pdf");
  const QString pdf = dir.filePath("kvorela.pdf"), second = dir.filePath("druga.pdf");
  writeFile(pdf, "%PDF-1.4 the last good print, longer than a line or two of text\n%%EOF\n");
  ASSERT_EQ(::link(QFile::encodeName(pdf).constData(), QFile::encodeName(second).constData()), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(pdf).constData(), 0640), 0);
  const struct stat before = statOf(pdf);
  QtPrinter printer(dir.path().toStdString());
  drawSheet(printer, 1);
  printer.newPage();
  drawSheet(printer, 2);
  // Nothing beside it while the print runs.
  EXPECT_EQ(filesIn(dir.path()), QStringList({"druga.pdf", "kvorela.pdf", "tiskalnik.DAT"}));
  printer.endDoc();
  ASSERT_FALSE(printer.failed()) << printer.failure();
  EXPECT_EQ(pdfPages(pdf), 2);
  EXPECT_EQ(pdfPages(second), 2);
  const struct stat after = statOf(pdf);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(filesIn(dir.path()), QStringList({"druga.pdf", "kvorela.pdf", "tiskalnik.DAT"}));
}

// A print copied into a file that is a mount point, which finds no room beside its own
// finished temporary file, leaves the old print as it was and says why. On a small disk
// with the file bind-mounted where this process may mount; else the refused rename and
// the full disk are injected.
TEST(PrinterReplace, APrintCopiedIntoAMountPointWithoutRoomLeavesTheOldPrint) {
  constexpr int kSheets = 42;
  auto job = [](QtPrinter& p) {
    for (int sheet = 1; sheet <= kSheets; ++sheet) {
      drawSheet(p, sheet, 8);
      p.newPage();
    }
    p.endDoc();
  };
  // How big the job is.
  qint64 size = 0;
  {
    QTemporaryDir scratch;
    choosePdf(scratch.path(), "kvorela.pdf");
    QtPrinter printer(scratch.path().toStdString());
    job(printer);
    ASSERT_FALSE(printer.failed()) << printer.failure();
    size = QFileInfo(scratch.filePath("kvorela.pdf")).size();
  }
  constexpr qint64 kPage = 4096;
  const qint64 pages = (size + kPage - 1) / kPage;
  ASSERT_GE(pages, 3) << size;
  ASSERT_LE(pages, 12) << size;

  test::SmallFilesystem disk;
  QTemporaryDir work;
  const QString folder = disk.mounted() ? QString::fromStdString(disk.path()) : work.path();
  const QString pdf = QDir(folder).filePath("kvorela.pdf"), source = QDir(folder).filePath("drugje.pdf");
  const QByteArray old = "%PDF-1.4 the last good print\n%%EOF\n";
  writeFile(source, old);
  writeFile(pdf, disk.mounted() ? QByteArray() : old);
  const QByteArray pdfName = QFile::encodeName(pdf);
  const bool bound = disk.mounted() &&
                     ::mount(QFile::encodeName(source).constData(), pdfName.constData(), nullptr, MS_BIND, nullptr) == 0;
  const struct Unmount {
    const QByteArray& path;
    bool on;
    ~Unmount() {
      if (on) ::umount2(path.constData(), MNT_DETACH);
    }
  } unmount{pdfName, bound};
  std::optional<test::FaultScope> fault;
  if (bound) {
    // Of the disk's 16 pages the old print takes 1: the temporary file fits with one to
    // spare, the new print in the file beside it does not.
    writeFile(QDir(folder).filePath(".filler"), QByteArray((16 - 1 - pages - 1) * kPage, 'f'));
  } else {
    test::note("no file could be bind-mounted on a small disk here; EBUSY at the rename and ENOSPC at the "
               "reservation were injected");
    fault.emplace([](FileStep s) { return s == FileStep::Rename ? EBUSY : s == FileStep::Reserve ? ENOSPC : 0; });
  }
  choosePdf(work.path(), pdf);
  QtPrinter printer(work.path().toStdString());
  job(printer);
  fault.reset();
  EXPECT_TRUE(printer.failed());
  EXPECT_EQ(printer.failure(), told(pdf, "na disku ni dovolj prostora"));
  EXPECT_EQ(printer.outputFile(), "");
  EXPECT_EQ(readAll(pdf), old);
  QStringList left = filesIn(folder);
  left.removeAll(".filler");
  left.removeAll("tiskalnik.DAT");
  EXPECT_EQ(left, QStringList({"drugje.pdf", "kvorela.pdf"}));
}

// A print file with a second name on real filesystems: on ext2, which has no reservation
// of its own, the print goes into it; on a nearly full btrfs, where overwritten blocks
// need new room, a print bigger than the room left leaves the old print and says why.
// Where such a filesystem cannot be mounted, the test ends skipped with the reason (the
// writer's own tests inject both).
TEST(PrinterReplace, AHardLinkedPrintFileOnExt2AndOnANearlyFullBtrfs) {
  auto job = [](QtPrinter& p, int sheets) {
    for (int sheet = 1; sheet <= sheets; ++sheet) {
      drawSheet(p, sheet);
      if (sheet < sheets) p.newPage();
    }
    p.endDoc();
  };
  const QByteArray old = "%PDF-1.4 the last good print\n" + QByteArray(2 << 20, 'o') + "\n%%EOF\n";
  std::string skipped;
  struct Case {
    const char* type;
    int sheets;
  } cases[] = {{"ext2", 2}, {"btrfs", 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    test::LoopFilesystem disk(c.type, c.type == std::string("btrfs") ? 128 << 20 : 16 << 20);
    if (!disk.mounted()) {
      skipped += std::string(c.type) + ": " + disk.problem() + "; ";
      continue;
    }
    QTemporaryDir work;
    const QString folder = QString::fromStdString(disk.path());
    const QString pdf = QDir(folder).filePath("kvorela.pdf"), second = QDir(folder).filePath("druga.pdf");
    writeFile(pdf, old);
    ASSERT_EQ(::link(QFile::encodeName(pdf).constData(), QFile::encodeName(second).constData()), 0);
    const struct stat before = statOf(pdf);
    const bool full = c.type == std::string("btrfs");
    if (full) { ASSERT_TRUE(disk.fillLeaving(QFile::encodeName(QDir(folder).filePath("polnilo")).toStdString(), 256 << 10)); }
    const unsigned long long room = disk.room();
    choosePdf(work.path(), pdf);
    QtPrinter printer(work.path().toStdString());
    job(printer, c.sheets);
    if (full) {
      EXPECT_TRUE(printer.failed());
      EXPECT_EQ(printer.failure(), told(pdf, "na disku ni dovolj prostora"));
      EXPECT_EQ(readAll(pdf), old);
      EXPECT_EQ(readAll(second), old);
      // The print that did not fit: bigger than the room, smaller than the old one.
      QTemporaryDir scratch;
      choosePdf(scratch.path(), "kvorela.pdf");
      QtPrinter measure(scratch.path().toStdString());
      job(measure, c.sheets);
      ASSERT_FALSE(measure.failed()) << measure.failure();
      const qint64 size = QFileInfo(scratch.filePath("kvorela.pdf")).size();
      EXPECT_GT(static_cast<unsigned long long>(size), room);
      EXPECT_LT(size, old.size());
    } else {
      ASSERT_FALSE(printer.failed()) << printer.failure();
      EXPECT_EQ(pdfPages(pdf), c.sheets);
      EXPECT_EQ(pdfPages(second), c.sheets);
      EXPECT_EQ(statOf(pdf).st_ino, before.st_ino);
    }
  }
  if (!skipped.empty()) GTEST_SKIP() << "skipped " << skipped;
}

}  // namespace
}  // namespace durazid::platform::qt
