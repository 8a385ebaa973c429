// A print to a file replaces the old file only when it is whole; a file that cannot be
// made is named with the system's reason.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "model/file_calls.h"
#include "platform/qt/qt_printer.h"
#include "support/ended_process.h"
#include "support/failing_disk.h"
#include "support/file_age.h"

namespace durazid::platform::qt {
namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

int pdfPages(const QString& pdf) {
  QProcess p;
  p.start("pdfinfo", {pdf});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return -1;
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return -1;
}

// The files of a folder, hidden ones included.
QStringList filesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
}

// A working folder whose printer writes `output` (relative to the folder).
void choosePdf(const QString& folder, const QString& output) {
  writeFile(QDir(folder).filePath("tiskalnik.DAT"), "printer=\noutput=" + output.toUtf8() + "\n");
}

void drawPage(QtPrinter& printer, double y) { printer.line(1000, y, 5000, y); }

// The old PDF stays where it was, byte for byte, until the new one is whole; then the
// new one takes its name, with the old one's mode.
TEST(PrinterOutputFile, AWholePrintReplacesTheOldFileOnlyAtTheEnd) {
  QTemporaryDir dir;
  choosePdf(dir.path(), "kvorela.pdf");
  const QString pdf = dir.filePath("kvorela.pdf");
  writeFile(pdf, "the last good print\n");
  ASSERT_TRUE(QFile::setPermissions(pdf, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  QtPrinter printer(dir.path().toStdString());
  ASSERT_TRUE(printer.printsToFile());

  drawPage(printer, 1000);
  ASSERT_FALSE(printer.failed()) << printer.failure();
  // While the job runs it writes a file of its own beside the old one.
  const QString pid = QString::number(::getpid());
  const QStringList during = filesIn(dir.path());
  ASSERT_EQ(during.size(), 3) << during.join(' ').toStdString();
  EXPECT_TRUE(during[1].startsWith("kvorela.pdf.tmp-" + pid + "-")) << during.join(' ').toStdString();
  EXPECT_EQ(readAll(pdf), "the last good print\n");
  printer.newPage();
  drawPage(printer, 2000);
  EXPECT_EQ(readAll(pdf), "the last good print\n");
  printer.endDoc();

  ASSERT_FALSE(printer.failed()) << printer.failure();
  EXPECT_EQ(printer.outputFile(), QFileInfo(pdf).absoluteFilePath().toStdString());
  EXPECT_EQ(pdfPages(pdf), 2);
  EXPECT_EQ(filesIn(dir.path()), QStringList({"kvorela.pdf", "tiskalnik.DAT"}));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(pdf).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The printer still names the file, for the next job and for "Tiskalnik".
  EXPECT_EQ(printer.currentChoice().output, pdf.toStdString());

  // The next job replaces it again.
  drawPage(printer, 1000);
  printer.endDoc();
  ASSERT_FALSE(printer.failed()) << printer.failure();
  EXPECT_EQ(pdfPages(pdf), 1);
  EXPECT_EQ(filesIn(dir.path()), QStringList({"kvorela.pdf", "tiskalnik.DAT"}));
}

// However a print fails part way, the last good file stays as it was and nothing of
// the failed job is left; a print that then succeeds lands under the name.
TEST(PrinterOutputFile, AFailedPrintLeavesTheOldFileAsItWas) {
  struct Case {
    const char* what;
    bool fullFilesystem;
    // Runs the job; the printer's failure is expected to start with `told` ("" when the
    // caller discards the job itself), and to give `reason` when one is named.
    std::function<void(QtPrinter&, const QString& pdf)> job;
    std::string told;
    std::string reason = "";
  };
  const std::string fileFailure = "Kvorele ni bilo mogoče shraniti v datoteko: ";
  const Case cases[] = {
      {"the job is discarded after the first page", false,
       [](QtPrinter& p, const QString&) {
         drawPage(p, 1000);
         p.newPage();
         drawPage(p, 2000);
         p.abortDoc();
       },
       ""},
      {"writing stops after the first page", false,
       [](QtPrinter& p, const QString&) {
         drawPage(p, 1000);
         p.newPage();
         test::WriteLimit stop(600);
         for (int page = 0; page < 3; ++page) {
           drawPage(p, 2000);
           p.text(1000, 3000, "Durazid");
           p.newPage();
         }
         p.endDoc();
       },
       fileFailure, "datoteka je prevelika"},
      {"the disk is full", true,
       [](QtPrinter& p, const QString&) {
         drawPage(p, 1000);
         p.newPage();
         drawPage(p, 2000);
         p.endDoc();
       },
       fileFailure, "na disku ni dovolj prostora"},
      {"a folder takes the file's name before the end", false,
       [](QtPrinter& p, const QString& pdf) {
         drawPage(p, 1000);
         p.newPage();
         // The rename at the end is refused; the folder holds what the old name held.
         ASSERT_TRUE(QFile::rename(pdf, pdf + ".saved"));
         ASSERT_TRUE(QDir().mkdir(pdf));
         ASSERT_TRUE(QFile::rename(pdf + ".saved", pdf + "/inside"));
         drawPage(p, 2000);
         p.endDoc();
       },
       fileFailure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::SmallFilesystem disk;
    QTemporaryDir scratch;
    // Without mount rights every step of the write fails as on a full disk.
    const bool injected = c.fullFilesystem && !disk.mounted();
    if (injected) {
      std::cout << "note: " << c.what
                << ": no filesystem could be mounted; ENOSPC injected at every step of the write\n";
      RecordProperty("fullDisk", "injected ENOSPC");
    }
    const QString folder = c.fullFilesystem && !injected ? QString::fromStdString(disk.path()) : scratch.path();
    choosePdf(folder, "kvorela.pdf");
    const QString pdf = QDir(folder).filePath("kvorela.pdf");
    const QByteArray old = "%PDF-1.4 the last good print\n%%EOF\n";
    writeFile(pdf, old);
    QtPrinter printer(folder.toStdString());
    ASSERT_TRUE(printer.printsToFile());
    const QStringList before = filesIn(folder);
    if (injected) {
      setFileFault([](FileStep) { return ENOSPC; });
    } else if (c.fullFilesystem) {
      ASSERT_TRUE(disk.fill());
    }

    c.job(printer, pdf);
    setFileFault({});
    EXPECT_EQ(printer.outputFile(), "");
    if (c.told.empty()) {
      EXPECT_FALSE(printer.failed()) << printer.failure();
    } else {
      EXPECT_TRUE(printer.failed());
      const std::string named = c.told + QFileInfo(pdf).absoluteFilePath().toStdString() + " (";
      EXPECT_EQ(printer.failure().rfind(named, 0), 0u) << printer.failure();
      if (!c.reason.empty()) { EXPECT_EQ(printer.failure(), named + c.reason + ")"); }
    }
    const bool movedAside = QFileInfo(pdf).isDir();
    EXPECT_EQ(readAll(movedAside ? pdf + "/inside" : pdf), old);
    QStringList after = filesIn(folder);
    after.removeAll(".filler");
    EXPECT_EQ(after, before);
    if (movedAside) { EXPECT_EQ(filesIn(pdf), QStringList({"inside"})); }

    // With room again, the next print lands under its name.
    if (movedAside) { ASSERT_TRUE(QDir(pdf).removeRecursively()); }
    if (c.fullFilesystem && !injected) { ASSERT_TRUE(QFile::remove(QDir(folder).filePath(".filler"))); }
    drawPage(printer, 1000);
    printer.endDoc();
    EXPECT_FALSE(printer.failed()) << printer.failure();
    EXPECT_EQ(pdfPages(pdf), 1);
    EXPECT_EQ(filesIn(folder), QStringList({"kvorela.pdf", "tiskalnik.DAT"}));
  }
}

// A file that cannot be made is a file error, named with its path and the system's
// reason; it is not an unreachable printer.
TEST(PrinterOutputFile, AFileThatCannotBeMadeIsNamedWithItsReason) {
  struct Case {
    const char* what;
    QString output;  // relative to the working folder
    std::function<void(const QString& folder)> make;
    std::string reason;
    bool needsMount;        // a filesystem of its own
    bool notAsSuperuser;    // the superuser writes into a read-only folder
  };
  const Case cases[] = {
      {"the path is a folder", "kvorela.pdf", [](const QString& f) { ASSERT_TRUE(QDir(f).mkdir("kvorela.pdf")); },
       "na tem mestu je mapa", false, false},
      {"the folder does not exist", "manjka/kvorela.pdf", [](const QString&) {}, "mapa ne obstaja", false, false},
      {"a part of the path is a file", "datoteka/kvorela.pdf",
       [](const QString& f) { writeFile(QDir(f).filePath("datoteka"), "x"); }, "del poti ni mapa", false, false},
      {"the folder is not writable", "zaklenjena/kvorela.pdf",
       [](const QString& f) {
         ASSERT_TRUE(QDir(f).mkdir("zaklenjena"));
         ASSERT_TRUE(QFile::setPermissions(QDir(f).filePath("zaklenjena"), QFile::ReadOwner | QFile::ExeOwner));
       },
       "dostop ni dovoljen", false, true},
      {"the filesystem is read-only", "kvorela.pdf", [](const QString&) {}, "datotečni sistem je samo za branje",
       true, false},
  };
  std::string skippedNeedingMount;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.notAsSuperuser && ::geteuid() == 0) continue;
    test::SmallFilesystem disk;
    QTemporaryDir scratch;
    if (c.needsMount && !disk.mounted()) {
      // The file is refused when it is made, a step that no injected fault reaches.
      skippedNeedingMount = c.what;
      continue;
    }
    const QString folder = c.needsMount ? QString::fromStdString(disk.path()) : scratch.path();
    choosePdf(folder, c.output);
    c.make(folder);
    if (c.needsMount) { ASSERT_TRUE(disk.makeReadOnly()); }
    QtPrinter printer(folder.toStdString());
    ASSERT_TRUE(printer.printsToFile());
    drawPage(printer, 1000);
    printer.endDoc();
    EXPECT_TRUE(printer.failed());
    EXPECT_EQ(printer.failure(), "Kvorele ni bilo mogoče shraniti v datoteko: " +
                                     QDir(folder).absoluteFilePath(c.output).toStdString() + " (" + c.reason + ")");
    EXPECT_EQ(printer.outputFile(), "");
    QFile::setPermissions(QDir(folder).filePath("zaklenjena"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  if (!skippedNeedingMount.empty())
    GTEST_SKIP() << skippedNeedingMount << ": no filesystem of its own could be mounted (the other cases ran)";
}

// A print killed before its file took the old one's place leaves its temporary file;
// the next start removes it, beside the chosen file and beside a link's target, and
// nothing else.
TEST(PrinterOutputFile, StartUpRemovesTheTemporaryFilesOfAKilledPrint) {
  const std::string dead = std::to_string(test::endedProcessId());
  const std::string alive = std::to_string(::getppid());
  struct Case {
    const char* what;
    QString output;  // the chosen file, relative to the working folder
    QString linkTo;  // when the chosen name is a link: its target
    QString where;   // the folder of the temporary files, relative to the working folder
    QString name;    // the file they belong to
  } cases[] = {
      {"kvorela.pdf in the working folder", "kvorela.pdf", "", ".", "kvorela.pdf"},
      {"a chosen file elsewhere", "drugje/izpis.pdf", "", "drugje", "izpis.pdf"},
      {"a chosen name that is a link", "povezava.pdf", "cilj/prava.pdf", "cilj", "prava.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QDir folder(dir.path());
    ASSERT_TRUE(folder.mkpath("drugje"));
    ASSERT_TRUE(folder.mkpath("cilj"));
    choosePdf(dir.path(), c.output);
    if (!c.linkTo.isEmpty()) {
      ASSERT_EQ(::symlink(QFile::encodeName(c.linkTo).constData(),
                          QFile::encodeName(folder.filePath(c.output)).constData()), 0);
    }
    const QDir where(folder.filePath(c.where));
    const std::string name = c.name.toStdString();
    const std::string stale[] = {temporaryFileName(name, std::stoll(dead), 0), name + ".tmp-" + dead + "-7"};
    const std::string kept[] = {name + ".tmp-" + alive + "-1", name + ".tmp-" + dead, name + ".tmp-x-1",
                                "drugo.pdf.tmp-" + dead + "-1", name + ".bak"};
    for (const auto& n : stale) writeFile(where.filePath(QString::fromStdString(n)), "half a print");
    for (const auto& n : kept) writeFile(where.filePath(QString::fromStdString(n)), "keep");
    // The killed print is long past: only the names decide here.
    auto age = [&](const std::string& n) {
      return test::setAge(QFile::encodeName(where.filePath(QString::fromStdString(n))).toStdString(), test::kLongAgo);
    };
    for (const auto& n : stale) ASSERT_TRUE(age(n)) << n;
    for (const auto& n : kept) ASSERT_TRUE(age(n)) << n;
    QtPrinter printer(dir.path().toStdString());
    ASSERT_TRUE(printer.printsToFile());
    for (const auto& n : stale) EXPECT_FALSE(QFileInfo::exists(where.filePath(QString::fromStdString(n)))) << n;
    for (const auto& n : kept) EXPECT_EQ(readAll(where.filePath(QString::fromStdString(n))), "keep") << n;
  }
}

// The check that keeps a print off the program's own files refuses when it fails
// itself: the print does not go ahead and the old file keeps its bytes.
TEST(PrinterOutputFile, ACheckThatFailsRefusesThePrint) {
  QTemporaryDir dir;
  choosePdf(dir.path(), "kvorela.pdf");
  const QString pdf = dir.filePath("kvorela.pdf");
  writeFile(pdf, "old");
  QtPrinter printer(dir.path().toStdString());
  printer.setProgramFileCheck([](const std::string&, const std::string&) -> bool {
    throw std::filesystem::filesystem_error("check", std::make_error_code(std::errc::io_error));
  });
  drawPage(printer, 1000);
  printer.endDoc();
  EXPECT_TRUE(printer.failed());
  EXPECT_EQ(printer.failure(),
            "Kvorele ni mogoče shraniti v datoteko programa: " + QFileInfo(pdf).absoluteFilePath().toStdString());
  EXPECT_EQ(printer.outputFile(), "");
  EXPECT_EQ(readAll(pdf), "old");
  EXPECT_EQ(filesIn(dir.path()), QStringList({"kvorela.pdf", "tiskalnik.DAT"}));
}

}  // namespace
}  // namespace durazid::platform::qt
