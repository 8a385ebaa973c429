// A print to a file replaces the old file only when it is whole; a file that cannot be
// made is named with the system's reason.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/file_calls.h"
#include "platform/qt/qt_printer.h"
#include "qt/print_file_support.h"
#include "support/ended_process.h"
#include "support/failing_disk.h"
#include "support/injected_faults.h"
#include "support/file_age.h"
#include "support/ordinary_user.h"

namespace durazid::platform::qt {
namespace {

using namespace print_files;

// A working folder whose printer writes `output` (relative to the folder).
void choosePdf(const QString& folder, const QString& output) {
  writeFile(QDir(folder).filePath("tiskalnik.DAT"), "printer=\noutput=" + output.toUtf8() + "\n");
}

void drawPage(QtPrinter& printer, double y) { printer.line(1000, y, 5000, y); }

void printTwoPages(QtPrinter& printer) {
  drawPage(printer, 1000);
  printer.newPage();
  drawPage(printer, 2000);
  printer.endDoc();
}

// The path as the printer's messages give it.
std::string absolute(const QString& path) { return QFileInfo(path).absoluteFilePath().toStdString(); }

struct stat statOf(const QString& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st;
}

// ---- a print by an ordinary user ----
// The superuser may write into any folder, so these prints run in a child process as
// an ordinary user. The child starts this program afresh (a forked copy of a Qt program
// may not go on using Qt) and runs the one test below, which exists only there.

constexpr const char* kChildFolder = "DURAZID_CHILD_PRINT_FOLDER";  // the working folder
constexpr const char* kChildProbe = "DURAZID_CHILD_PRINT_PROBE";    // a folder to make a file in
constexpr const char* kReportTag = "child print: ";

// In the child: two pages printed in the working folder, and what came of them on
// standard output, one "key=value" a line.
class ChildPrint : public ::testing::Test {
 public:
  void TestBody() override {
    auto report = [](const char* key, const std::string& value) {
      std::cout << kReportTag << key << '=' << value << std::endl;
    };
    report("uid", std::to_string(::geteuid()));
    if (const QString probe = qEnvironmentVariable(kChildProbe); !probe.isEmpty()) {
      const QByteArray name = QFile::encodeName(QDir(probe).filePath("nova"));
      const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      report("probe", fd < 0 ? std::to_string(errno) : "made");
      if (fd >= 0) {
        ::close(fd);
        ::unlink(name.constData());
      }
    }
    QtPrinter printer(qEnvironmentVariable(kChildFolder).toStdString());
    ASSERT_TRUE(printer.printsToFile());
    printTwoPages(printer);
    report("failed", printer.failed() ? "1" : "0");
    report("failure", printer.failure());
    report("output", printer.outputFile());
  }
};

// Registered only in the child, so that a normal run neither runs nor skips it.
[[maybe_unused]] const bool kChildPrintRegistered =
    std::getenv(kChildFolder) != nullptr &&
    ::testing::RegisterTest("PrinterOutputFileChild", "Print", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test* { return new ChildPrint; }) != nullptr;

struct UserPrint {
  bool ran = false;     // false: the superuser could not become an ordinary user
  std::string problem;  // how the child failed, "" when it reported
  std::map<std::string, std::string> report;
  std::string value(const std::string& key) const {
    const auto it = report.find(key);
    return it == report.end() ? "(not reported)" : it->second;
  }
};

// The user the child prints as.
uid_t ordinaryUser() { return ::geteuid() == 0 ? test::kNobody : ::geteuid(); }

// Prints two pages in the working folder `folder` in a child process as an ordinary
// user (uid and gid 65534 for the superuser, else this process's user); the child
// first tries to make a file in `probe` when it is given.
UserPrint printAsOrdinaryUser(const QString& folder, const QString& probe = {}) {
  UserPrint print;
  char exe[PATH_MAX] = {};
  if (::readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) {
    print.problem = "this program's path is not known";
    return print;
  }
  const std::vector<std::string> args = {exe, "--gtest_filter=PrinterOutputFileChild.Print", "--gtest_output=",
                                         "--gtest_repeat=1"};
  std::vector<std::string> env = {std::string(kChildFolder) + "=" + QFile::encodeName(folder).toStdString()};
  if (!probe.isEmpty()) env.push_back(std::string(kChildProbe) + "=" + QFile::encodeName(probe).toStdString());
  constexpr int kSeconds = 60;
  const test::ChildEnd end = test::runProgramAsOrdinaryUser(args, env, std::chrono::seconds(kSeconds));
  print.ran = end.dropped;
  if (!end.notStarted.empty()) {
    print.problem = "no child could print as an ordinary user: " + end.notStarted;
    return print;
  }
  if (!end.dropped) return print;
  for (const QString& line : QString::fromStdString(end.output).split('\n')) {
    if (!line.startsWith(kReportTag)) continue;
    const QString item = line.mid(static_cast<qsizetype>(std::strlen(kReportTag)));
    const qsizetype eq = item.indexOf('=');
    if (eq > 0) print.report[item.left(eq).toStdString()] = item.mid(eq + 1).toStdString();
  }
  if (!end.ended) {
    print.problem = "the child printing as an ordinary user did not end within " + std::to_string(kSeconds) + " s";
  } else if (!end.exitedWith(0)) {
    print.problem = "the child printing as an ordinary user failed (wait status " + std::to_string(end.status) +
                    "):\n" + end.output;
  } else if (!print.report.count("output")) {
    print.problem = "the child printing as an ordinary user gave no report:\n" + end.output;
  }
  return print;
}

// Puts a folder's mode back at the end, so that it can be removed.
struct ModeBack {
  QString folder;
  ~ModeBack() { ::chmod(QFile::encodeName(folder).constData(), 0755); }
};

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
    // Without mount rights every step that puts bytes on the disk fails as on a full one.
    const bool injected = c.fullFilesystem && !disk.mounted();
    if (injected) {
      test::note(std::string(c.what) + ": no filesystem could be mounted; ENOSPC injected at the write, flush, "
                                       "sync and close");
    }
    const QString folder = c.fullFilesystem && !injected ? QString::fromStdString(disk.path()) : scratch.path();
    choosePdf(folder, "kvorela.pdf");
    const QString pdf = QDir(folder).filePath("kvorela.pdf");
    const QByteArray old = "%PDF-1.4 the last good print\n%%EOF\n";
    writeFile(pdf, old);
    QtPrinter printer(folder.toStdString());
    ASSERT_TRUE(printer.printsToFile());
    const QStringList before = filesIn(folder);
    std::optional<test::FaultScope> fault;
    std::set<FileStep> faulted;  // the steps the injected full disk failed
    if (injected) {
      // A full disk still lets the file be checked and made, empty, with its owner and
      // mode.
      fault.emplace([&faulted](FileStep s) {
        if (s == FileStep::Access || s == FileStep::Open || s == FileStep::Chown || s == FileStep::Mode) return 0;
        faulted.insert(s);
        return ENOSPC;
      });
    } else if (c.fullFilesystem) {
      ASSERT_TRUE(disk.fill());
    }

    c.job(printer, pdf);
    fault.reset();
    if (injected) {
      EXPECT_TRUE(faulted.count(FileStep::Write) || faulted.count(FileStep::Flush))
          << "the injected full disk never reached the write";
    }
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
    // A filesystem of its own, made read-only; where none can be mounted, making the
    // temporary file fails as it does there (EROFS, injected).
    bool readOnlyFilesystem;
    bool asOrdinaryUser;  // the superuser writes into a read-only folder
  };
  const Case cases[] = {
      {"the path is a folder", "kvorela.pdf", [](const QString& f) { ASSERT_TRUE(QDir(f).mkdir("kvorela.pdf")); },
       "na tem mestu je mapa", false, false},
      {"the folder does not exist", "manjka/kvorela.pdf", [](const QString&) {}, "mapa ne obstaja", false, false},
      {"a part of the path is a file", "datoteka/kvorela.pdf",
       [](const QString& f) { writeFile(QDir(f).filePath("datoteka"), "x"); }, "del poti ni mapa", false, false},
      {"the folder is not writable", "zaklenjena/kvorela.pdf",
       [](const QString& f) {
         const QString locked = QDir(f).filePath("zaklenjena");
         ASSERT_TRUE(QDir(f).mkdir("zaklenjena"));
         ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
         // The user's own folder, as it is where the user is no superuser.
         if (::geteuid() == 0) {
           ASSERT_EQ(::chown(QFile::encodeName(locked).constData(), test::kNobody, test::kNobody), 0);
         }
       },
       "dostop ni dovoljen", false, true},
      {"the filesystem is read-only", "kvorela.pdf", [](const QString&) {}, "datotečni sistem je samo za branje",
       true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::SmallFilesystem disk;
    QTemporaryDir scratch;
    const bool injected = c.readOnlyFilesystem && !disk.mounted();
    if (injected) {
      test::note(std::string(c.what) + ": no filesystem could be mounted; EROFS injected where the temporary file is made");
    }
    const QString folder = c.readOnlyFilesystem && !injected ? QString::fromStdString(disk.path()) : scratch.path();
    // The ordinary user reads the printer choice there.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    choosePdf(folder, c.output);
    c.make(folder);
    const ModeBack modeBack{QDir(folder).filePath("zaklenjena")};
    if (c.readOnlyFilesystem && !injected) { ASSERT_TRUE(disk.makeReadOnly()); }
    std::string failure, output;
    bool printedAsUser = false;
    if (c.asOrdinaryUser) {
      const UserPrint print = printAsOrdinaryUser(folder);
      if (print.ran) {
        printedAsUser = true;
        ASSERT_EQ(print.problem, "");
        EXPECT_EQ(print.value("uid"), std::to_string(ordinaryUser()));
        EXPECT_EQ(print.value("failed"), "1");
        failure = print.value("failure");
        output = print.value("output");
      } else {
        test::note(std::string(c.what) +
                   ": the superuser could not become an ordinary user here; EACCES injected where the temporary "
                   "file is made");
      }
    }
    if (!printedAsUser) {
      QtPrinter printer(folder.toStdString());
      ASSERT_TRUE(printer.printsToFile());
      std::optional<test::FaultScope> fault;
      if (injected) fault.emplace(FileStep::Open, EROFS);
      if (c.asOrdinaryUser) fault.emplace(FileStep::Open, EACCES);
      drawPage(printer, 1000);
      printer.endDoc();
      fault.reset();
      EXPECT_TRUE(printer.failed());
      failure = printer.failure();
      output = printer.outputFile();
    }
    EXPECT_EQ(failure, "Kvorele ni bilo mogoče shraniti v datoteko: " +
                           QDir(folder).absoluteFilePath(c.output).toStdString() + " (" + c.reason + ")");
    EXPECT_EQ(output, "");
    EXPECT_FALSE(QFileInfo(QDir(folder).filePath(c.output)).isFile());
  }
}

// The superuser's print over a file of another user gives the new file the old one's
// owner, group and mode (the set-id bits too, which a change of owner clears).
TEST(PrinterOutputFile, AReplacedPrintKeepsItsOwnerGroupAndMode) {
  const bool root = ::geteuid() == 0;
  for (const mode_t mode : {0640u, 02750u}) {
    SCOPED_TRACE(testing::Message() << std::oct << mode);
    QTemporaryDir dir;
    choosePdf(dir.path(), "kvorela.pdf");
    const QString pdf = dir.filePath("kvorela.pdf");
    writeFile(pdf, "the last good print\n");
    const QByteArray name = QFile::encodeName(pdf);
    if (root) { ASSERT_EQ(::chown(name.constData(), test::kNobody, test::kNobody), 0); }
    ASSERT_EQ(::chmod(name.constData(), mode), 0);
    const struct stat before = statOf(pdf);
    QtPrinter printer(dir.path().toStdString());
    ASSERT_TRUE(printer.printsToFile());
    printTwoPages(printer);
    ASSERT_FALSE(printer.failed()) << printer.failure();
    EXPECT_EQ(printer.outputFile(), absolute(pdf));
    EXPECT_EQ(pdfPages(pdf), 2);
    EXPECT_EQ(filesIn(dir.path()), QStringList({"kvorela.pdf", "tiskalnik.DAT"}));
    const struct stat after = statOf(pdf);
    EXPECT_NE(after.st_ino, before.st_ino);  // replaced whole, not written over
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, mode);
  }
  if (!root) GTEST_SKIP() << "not the superuser: a file of another owner cannot be made; only the mode was checked";
}

// A name the filesystem takes can be printed to, new and over an old file: the
// temporary file beside it has a name that fits, cut between characters.
TEST(PrinterOutputFile, AnOutputNameUpToTheLimitPrints) {
  const QString two = QString::fromUtf8("\xC4\x8D"), three = QString::fromUtf8("\xE2\x82\xAC"),
                four = QString::fromUtf8("\xF0\x9F\x98\x80");
  const struct Case {
    const char* what;
    QString name;
  } cases[] = {
      {"250 bytes", QString(246, 'a') + ".pdf"},
      {"255 bytes", QString(251, 'b') + ".pdf"},
      {"two-byte characters, 255 bytes", two.repeated(125) + "a.pdf"},
      {"three-byte characters, 255 bytes", three.repeated(83) + "ab.pdf"},
      {"four-byte characters, 255 bytes", four.repeated(62) + "abc.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = QFile::encodeName(c.name).toStdString();
    ASSERT_GE(name.size(), 250u);
    ASSERT_LE(name.size(), 255u);
    QTemporaryDir dir;
    choosePdf(dir.path(), c.name);
    const QString pdf = dir.filePath(c.name);
    QStringList names = {c.name, "tiskalnik.DAT"};
    names.sort();
    QtPrinter printer(dir.path().toStdString());
    ASSERT_TRUE(printer.printsToFile());
    for (int pages : {2, 1}) {  // a new file, then over the old one
      SCOPED_TRACE(pages);
      const std::optional<struct stat> before =
          QFileInfo::exists(pdf) ? std::optional<struct stat>(statOf(pdf)) : std::nullopt;
      drawPage(printer, 1000);
      // While the job runs it writes its temporary file beside the output.
      QStringList during = filesIn(dir.path());
      during.removeAll(c.name);
      during.removeAll("tiskalnik.DAT");
      ASSERT_EQ(during.size(), 1) << filesIn(dir.path()).join(' ').toStdString();
      const std::string temp = QFile::encodeName(during[0]).toStdString();
      EXPECT_LE(temp.size(), 255u);
      EXPECT_EQ(temp.rfind(temporaryFilePrefix(name), 0), 0u) << temp;
      if (pages == 2) {
        printer.newPage();
        drawPage(printer, 2000);
      }
      printer.endDoc();
      ASSERT_FALSE(printer.failed()) << printer.failure();
      // What "Kvorela je shranjena v datoteko: " names.
      EXPECT_EQ(printer.outputFile(), absolute(pdf));
      EXPECT_EQ(pdfPages(pdf), pages);
      QStringList after = filesIn(dir.path());
      after.sort();
      EXPECT_EQ(after, names);
      if (before) { EXPECT_NE(statOf(pdf).st_ino, before->st_ino); }
    }
  }
}

// Where the output's folder takes no new file from the user but the file may be
// written, the print goes into the file itself; a file the user may not write there is
// refused with the reason. Printed by an ordinary user.
TEST(PrinterOutputFile, AFolderThatTakesNoNewFileGetsThePrintIntoTheFile) {
  const bool root = ::geteuid() == 0;
  const std::string readOnly = "datoteka je samo za branje";
  const struct Case {
    const char* what;
    bool superusersFolder;  // else the user's, without write (0555)
    bool superusersFile;    // else the user's
    mode_t fileMode;
    std::string reason;     // why it is refused; "" when it prints
  } cases[] = {
      {"a folder of the user's without write", false, false, 0644, ""},
      {"a folder of the superuser's", true, false, 0600, ""},
      {"a read-only file", false, false, 0444, readOnly},
      {"a file of the superuser's", true, true, 0644, readOnly},
  };
  std::string unchecked;  // the cases that cannot be checked as this user, and why
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.superusersFile && !root) {
      unchecked += std::string(unchecked.empty() ? "" : "; ") + c.what +
                   ": not the superuser, so no file of another owner can be made";
      continue;
    }
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    choosePdf(dir.path(), "zaklenjena/izpis.pdf");
    const QString locked = dir.filePath("zaklenjena"), pdf = dir.filePath("zaklenjena/izpis.pdf");
    ASSERT_TRUE(QDir(dir.path()).mkdir("zaklenjena"));
    const ModeBack modeBack{locked};
    const QByteArray old = "%PDF-1.4 the last good print, longer than a line\n%%EOF\n";
    writeFile(pdf, old);
    if (root) {
      const uid_t fileOwner = c.superusersFile ? 0 : test::kNobody;
      const uid_t folderOwner = c.superusersFolder ? 0 : test::kNobody;
      ASSERT_EQ(::chown(QFile::encodeName(pdf).constData(), fileOwner, fileOwner), 0);
      ASSERT_EQ(::chown(QFile::encodeName(locked).constData(), folderOwner, folderOwner), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(pdf).constData(), c.fileMode), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), c.superusersFolder && root ? 0755 : 0555), 0);
    const struct stat before = statOf(pdf);

    const UserPrint print = printAsOrdinaryUser(dir.path(), locked);
    if (!print.ran) {
      unchecked += std::string(unchecked.empty() ? "" : "; ") + c.what +
                   ": the superuser could not become an ordinary user here";
      continue;
    }
    ASSERT_EQ(print.problem, "");
    EXPECT_EQ(print.value("uid"), std::to_string(ordinaryUser()));
    // The folder truly takes no new file from this user.
    EXPECT_EQ(print.value("probe"), std::to_string(EACCES));
    if (c.reason.empty()) {
      EXPECT_EQ(print.value("failed"), "0") << print.value("failure");
      EXPECT_EQ(print.value("output"), absolute(pdf));
      EXPECT_EQ(pdfPages(pdf), 2);
    } else {
      EXPECT_EQ(print.value("failed"), "1");
      EXPECT_EQ(print.value("failure"),
                "Kvorele ni bilo mogoče shraniti v datoteko: " + absolute(pdf) + " (" + c.reason + ")");
      EXPECT_EQ(print.value("output"), "");
      EXPECT_EQ(readAll(pdf), old);
    }
    // Written in place: the same file, with nothing beside it.
    const struct stat after = statOf(pdf);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, c.fileMode);
    EXPECT_EQ(filesIn(locked), QStringList({"izpis.pdf"}));
  }
  if (!unchecked.empty()) GTEST_SKIP() << "not checked: " << unchecked;
}

// Where a rename would give the print another owner (the old one is not this user's to
// give) or is refused by a sticky folder, the ordinary user's print goes into the file
// itself: the same file, its owner, group and mode kept.
TEST(PrinterOutputFile, APrintThatARenameWouldTakeFromItsOwnerGoesIntoTheFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "not the superuser: no file of another owner can be made";
  constexpr uid_t kOtherUser = 12345;
  const struct Case {
    const char* what;
    mode_t folderMode;
    uid_t fileOwner;
  } cases[] = {
      {"the superuser's file in a folder anyone may write", 0777, 0},
      {"another user's file in a sticky shared folder", 01777, kOtherUser},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    choosePdf(dir.path(), "skupna/kvorela.pdf");
    const QString shared = dir.filePath("skupna"), pdf = dir.filePath("skupna/kvorela.pdf");
    ASSERT_TRUE(QDir(dir.path()).mkdir("skupna"));
    const ModeBack modeBack{shared};
    writeFile(pdf, "%PDF-1.4 the last good print\n%%EOF\n");
    ASSERT_EQ(::chown(QFile::encodeName(pdf).constData(), c.fileOwner, c.fileOwner), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(pdf).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), c.folderMode), 0);
    const struct stat before = statOf(pdf);

    const UserPrint print = printAsOrdinaryUser(dir.path());
    if (!print.ran) GTEST_SKIP() << "the superuser could not become an ordinary user here";
    ASSERT_EQ(print.problem, "");
    EXPECT_EQ(print.value("uid"), std::to_string(test::kNobody));
    EXPECT_EQ(print.value("failed"), "0") << print.value("failure");
    EXPECT_EQ(print.value("output"), absolute(pdf));
    EXPECT_EQ(pdfPages(pdf), 2);
    const struct stat after = statOf(pdf);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, c.fileOwner);
    EXPECT_EQ(after.st_gid, c.fileOwner);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    EXPECT_EQ(filesIn(shared), QStringList({"kvorela.pdf"}));
  }
}

// A file that is a mount point cannot be renamed over: the print is written into it.
// The rename fails there as busy; that failure is also injected, which is all that
// runs where nothing can be mounted.
TEST(PrinterOutputFile, APrintOverAMountPointIsWrittenIntoIt) {
  QTemporaryDir dir;
  choosePdf(dir.path(), "kvorela.pdf");
  const QString pdf = dir.filePath("kvorela.pdf"), source = dir.filePath("drugje.pdf");
  const QByteArray old = "%PDF-1.4 the last good print\n%%EOF\n";
  writeFile(pdf, old);
  writeFile(source, "the mounted file");
  const QByteArray pdfName = QFile::encodeName(pdf);
  const bool mounted =
      ::mount(QFile::encodeName(source).constData(), pdfName.constData(), nullptr, MS_BIND, nullptr) == 0;
  const struct Unmount {
    const QByteArray& path;
    bool on;
    ~Unmount() {
      if (on) ::umount2(path.constData(), MNT_DETACH);
    }
  } unmount{pdfName, mounted};
  struct Case {
    const char* what;
    int err;  // the injected failure of the rename; 0 for the real mount point
  };
  std::vector<Case> cases = {{"a rename refused as busy, injected", EBUSY}};
  if (mounted) {
    cases.insert(cases.begin(), {"a bind-mounted file", 0});
  } else {
    test::note("no file could be bind-mounted here; only the injected rename failure (EBUSY) ran");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(pdf, old);
    const struct stat before = statOf(pdf);
    QtPrinter printer(dir.path().toStdString());
    ASSERT_TRUE(printer.printsToFile());
    std::optional<test::FaultScope> fault;
    if (c.err) fault.emplace(FileStep::Rename, c.err);
    printTwoPages(printer);
    fault.reset();
    ASSERT_FALSE(printer.failed()) << printer.failure();
    EXPECT_EQ(printer.outputFile(), absolute(pdf));
    EXPECT_EQ(pdfPages(pdf), 2);
    if (mounted) { EXPECT_EQ(readAll(source), readAll(pdf)); }  // the same file
    EXPECT_EQ(statOf(pdf).st_ino, before.st_ino);                 // written into, not replaced
    EXPECT_EQ(filesIn(dir.path()), QStringList({"drugje.pdf", "kvorela.pdf", "tiskalnik.DAT"}));
  }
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
