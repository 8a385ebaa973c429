// The print file's writer: written through the descriptor that made the temporary file,
// set-id bits only where owner and group stay, into the file itself where a replacement
// would lose what the old file was, and never at the old bytes' cost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "model/file_calls.h"
#include "model/file_replacement.h"
#include "support/ended_process.h"
#include "support/failing_disk.h"
#include "support/file_age.h"
#include "support/injected_faults.h"
#include "support/loop_filesystem.h"
#include "support/ordinary_user.h"
#include "support/pipe_watch.h"
#include "support/writer_checks.h"

namespace durazid {
namespace {

namespace fs = std::filesystem;
using test::kNobody;
using test::asOrdinaryUser;
using test::got;
using test::namesIn;
using test::put;
using test::Report;
using test::statOf;

constexpr gid_t kMember = 12345;  // a group the ordinary user is put in
constexpr uid_t kOtherUser = 12345;

// A print's bytes: `n` KiB that no two prints share.
std::string printBytes(int kib, char fill) { return "%PDF-1.4\n" + std::string(kib * 1024 - 15, fill) + "\n%%EOF\n"; }

// Writes `bytes` as the print does: begin, write, commit; "" or why it failed.
std::string print(const fs::path& file, const std::string& bytes) {
  FileReplacement r;
  if (!r.begin(file)) return "not begun: " + r.error();
  if (!r.write(bytes.data(), bytes.size())) return "not written: " + fileErrorText(errno);
  if (!r.commit()) return r.error();
  return "";
}

class Replacement : public test::ScratchFolderTest {
 protected:
  Replacement() : ScratchFolderTest("durazid-replacement-") {}
  bool root() const { return ::geteuid() == 0; }
};

// ---- the temporary file is written through its descriptor ----

// Whatever is put at the temporary file's name between begin() and the commit (a pipe,
// a link to another file, another file) neither holds the print up nor takes it: the
// whole print lands in the file, as a regular file, and the other file keeps its bytes.
TEST_F(Replacement, WhatIsPutAtTheTemporaryNameNeitherHangsNorTakesThePrint) {
  enum class Put { Pipe, SymbolicLink, HardLink, OtherFile };
  struct Case {
    const char* what;
    Put put;
    bool beforeTheWrites;  // else between the writes and the commit
  } cases[] = {
      {"a pipe before the writes", Put::Pipe, true},
      {"a pipe before the commit", Put::Pipe, false},
      {"a link to another file before the writes", Put::SymbolicLink, true},
      {"a link to another file before the commit", Put::SymbolicLink, false},
      {"a hard link to another file before the commit", Put::HardLink, false},
      {"another file before the commit", Put::OtherFile, false},
  };
  const std::string bytes = printBytes(40, 'n');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = dir_ / "kvorela.pdf", other = dir_ / "tuja.pdf";
    put(file, "old print");
    put(other, "someone else's file");
    ::chmod(file.c_str(), 0640);
    FileReplacement r;
    ASSERT_TRUE(r.begin(file)) << r.error();
    ASSERT_FALSE(r.inPlace());
    const fs::path temp = r.temporary();
    ASSERT_FALSE(temp.empty());
    auto replace = [&] {
      ASSERT_EQ(::unlink(temp.c_str()), 0);
      switch (c.put) {
        case Put::Pipe: ASSERT_EQ(::mkfifo(temp.c_str(), 0666), 0); break;
        case Put::SymbolicLink: ASSERT_EQ(::symlink(other.c_str(), temp.c_str()), 0); break;
        case Put::HardLink: ASSERT_EQ(::link(other.c_str(), temp.c_str()), 0); break;
        case Put::OtherFile: put(temp, "a stranger's bytes"); break;
      }
    };
    test::PipeWatch watch(temp, std::chrono::seconds(10));
    if (c.beforeTheWrites) replace();
    ASSERT_TRUE(r.write(bytes.data(), bytes.size() / 2));
    ASSERT_TRUE(r.write(bytes.data() + bytes.size() / 2, bytes.size() - bytes.size() / 2));
    if (!c.beforeTheWrites) replace();
    const bool committed = r.commit();
    EXPECT_TRUE(watch.finish()) << "the print waited on the pipe for 10 s";
    EXPECT_TRUE(committed) << r.error();
    const struct stat st = statOf(file);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(got(file), bytes);
    EXPECT_EQ(got(other), "someone else's file");
    // What was put there is not this print's to remove.
    fs::remove(temp);
    EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"kvorela.pdf", "tuja.pdf"}));
    fs::remove(other);
  }
}

// ---- set-id bits ----

// Drops CAP_CHOWN from this process's effective set; false where it cannot.
bool dropChownCapability() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  data[CAP_CHOWN / 32].effective &= ~(1u << (CAP_CHOWN % 32));
  return ::syscall(SYS_capset, &header, data) == 0;
}

// An ordinary user in the file's group over another owner's 6775 file: the print goes
// into the file (its owner stays, the write clears the set-id bits of another user's
// file), and a replaced settings file keeps the group and with it only set-gid.
TEST_F(Replacement, SetIdBitsStayOnlyWithTheirOwnerAndGroup) {
  if (!root()) GTEST_SKIP() << "needs the superuser to make a file of another owner for an ordinary user";
  ASSERT_EQ(::chown(dir_.c_str(), kNobody, kNobody), 0);
  const fs::path pdf = dir_ / "kvorela.pdf", dat = dir_ / "tiskalnik.DAT";
  for (const fs::path& p : {pdf, dat}) {
    put(p, "old");
    ASSERT_EQ(::chown(p.c_str(), 0, kMember), 0);
    ASSERT_EQ(::chmod(p.c_str(), 06775), 0);
  }
  const struct stat before = statOf(pdf);
  bool dropped = true;
  const std::string report = asOrdinaryUser(
      [&] {
        Report r;
        r.equal(print(pdf, "new print"), std::string(), "the print");
        std::string why;
        r.check(replaceFile(dat, "new choice", &why), "tiskalnik.DAT not written: " + why);
        return r.text;
      },
      dropped, {kNobody, kMember});
  if (!dropped) GTEST_SKIP() << "the superuser could not become an ordinary user here";
  EXPECT_EQ(report, "");
  EXPECT_EQ(got(pdf), "new print");
  const struct stat printed = statOf(pdf);
  EXPECT_EQ(printed.st_ino, before.st_ino);
  EXPECT_EQ(printed.st_uid, 0u);
  EXPECT_EQ(printed.st_gid, kMember);
  EXPECT_EQ(printed.st_mode & 06000, 0u) << std::oct << printed.st_mode;
  const struct stat saved = statOf(dat);
  EXPECT_EQ(got(dat), "new choice");
  EXPECT_EQ(saved.st_uid, kNobody);
  EXPECT_EQ(saved.st_gid, kMember);
  EXPECT_EQ(saved.st_mode & 07777, 02775u) << std::oct << saved.st_mode;
}

// The superuser without CAP_CHOWN over another owner's 4755 file: the print goes into
// the file, which stays that owner's with its mode; a replaced settings file becomes
// the superuser's without set-uid.
TEST_F(Replacement, TheSuperuserWhoCannotGiveAFileAwayKeepsNoSetUidOfTheirOwn) {
  if (!root()) GTEST_SKIP() << "needs the superuser to make a file of another owner";
  const fs::path pdf = dir_ / "kvorela.pdf", dat = dir_ / "tiskalnik.DAT";
  for (const fs::path& p : {pdf, dat}) {
    put(p, "old");
    ASSERT_EQ(::chown(p.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(p.c_str(), 04755), 0);
  }
  const struct stat before = statOf(pdf);
  auto body = [&]() -> std::string {
    Report r;
    r.equal(print(pdf, "new print"), std::string(), "the print");
    std::string why;
    r.check(replaceFile(dat, "new choice", &why), "tiskalnik.DAT not written: " + why);
    return r.text;
  };
  // A child of the superuser's that gives up CAP_CHOWN; where it cannot, fchown fails
  // as it would.
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    std::string report;
    if (!dropChownCapability()) {
      report = "(injected)";
      test::FaultScope fault(FileStep::Chown, EPERM);
      report += body();
    } else {
      report = body();
    }
    if (::write(pipeFds[1], report.data(), report.size()) < 0) ::_exit(2);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string report;
  char buf[512];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  bool ended = false;
  ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
    ended = ::waitpid(child, &status, WNOHANG) == child;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  ASSERT_TRUE(ended) << "the child without CAP_CHOWN did not end within 20 s";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  if (report.rfind("(injected)", 0) == 0) {
    test::note("CAP_CHOWN could not be dropped here; fchown was failed with EPERM instead");
    report.erase(0, 10);
  }
  EXPECT_EQ(report, "");
  EXPECT_EQ(got(pdf), "new print");
  const struct stat printed = statOf(pdf);
  EXPECT_EQ(printed.st_ino, before.st_ino);
  EXPECT_EQ(printed.st_uid, kNobody);
  EXPECT_EQ(printed.st_mode & 07777, 04755u) << std::oct << printed.st_mode;
  const struct stat saved = statOf(dat);
  EXPECT_EQ(got(dat), "new choice");
  EXPECT_EQ(saved.st_uid, 0u);
  EXPECT_EQ(saved.st_mode & 07777, 0755u) << std::oct << saved.st_mode;
}

// A file written into by its owner keeps its mode, set-id bits too (the write clears
// them for a process that may not keep them).
TEST_F(Replacement, AFileWrittenIntoByItsOwnerKeepsItsMode) {
  const fs::path locked = dir_ / "zaklenjena", pdf = locked / "kvorela.pdf";
  fs::create_directory(locked);
  put(pdf, "old print");
  if (root()) {
    ASSERT_EQ(::chown(pdf.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(locked.c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(::chmod(pdf.c_str(), 06775), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  const struct stat before = statOf(pdf);
  bool dropped = true;
  const std::string report = asOrdinaryUser(
      [&] {
        Report r;
        FileReplacement p;
        r.check(p.begin(pdf), "not begun: " + p.error());
        r.check(p.inPlace(), "not in place");
        r.check(p.write("new print", 9), "not written");
        r.check(p.commit(), "not committed: " + p.error());
        return r.text;
      },
      dropped);
  if (!dropped) GTEST_SKIP() << "the superuser could not become an ordinary user here";
  EXPECT_EQ(report, "");
  EXPECT_EQ(got(pdf), "new print");
  const struct stat after = statOf(pdf);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 06775u) << std::oct << after.st_mode;
}

// ---- into the file itself ----

// Where the new file could not be what the old one was, the print goes into the file:
// the same inode, owner, group and mode, every name of it with the new print.
TEST_F(Replacement, APrintGoesIntoTheFileWhereAReplacementWouldLoseSomething) {
  struct Case {
    const char* what;
    bool asOrdinaryUser;
    mode_t folderMode;
    uid_t owner;  // of the old file (as the superuser makes it)
    bool secondName;
    int renameErr;  // injected at the rename; 0 for none
  } cases[] = {
      {"an owner that cannot be kept", true, 0777, 0, false, 0},
      {"a second hard name", false, 0755, 0, true, 0},
      {"a sticky shared folder", true, 01777, kOtherUser, false, 0},
      {"a rename refused as not permitted", false, 0755, 0, false, EPERM},
      {"a rename refused as denied", false, 0755, 0, false, EACCES},
      {"a rename across filesystems", false, 0755, 0, false, EXDEV},
  };
  std::string skipped;  // the cases the running user cannot check
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.asOrdinaryUser && !root()) {
      skipped += std::string(c.what) + ": not the superuser, so no file of another owner can be made; ";
      continue;
    }
    const fs::path folder = dir_ / "skupna", pdf = folder / "kvorela.pdf", second = folder / "druga.pdf";
    fs::remove_all(folder);
    fs::create_directory(folder);
    put(pdf, "old print, longer than the new one");
    if (root()) { ASSERT_EQ(::chown(pdf.c_str(), c.owner, c.owner), 0); }
    ASSERT_EQ(::chmod(pdf.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    if (c.secondName) { ASSERT_EQ(::link(pdf.c_str(), second.c_str()), 0); }
    const struct stat before = statOf(pdf);
    std::string report;
    if (c.asOrdinaryUser) {
      bool dropped = true;
      report = asOrdinaryUser([&] { return print(pdf, "new print"); }, dropped);
      if (!dropped) {
        skipped += std::string(c.what) + ": the superuser could not become an ordinary user here; ";
        continue;
      }
    } else {
      std::optional<test::FaultScope> fault;
      if (c.renameErr) fault.emplace(FileStep::Rename, c.renameErr);
      report = print(pdf, "new print");
    }
    EXPECT_EQ(report, "");
    EXPECT_EQ(got(pdf), "new print");
    if (c.secondName) { EXPECT_EQ(got(second), "new print"); }
    const struct stat after = statOf(pdf);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    EXPECT_EQ(namesIn(folder), c.secondName ? (std::set<std::string>{"druga.pdf", "kvorela.pdf"})
                                            : (std::set<std::string>{"kvorela.pdf"}));
    ::chmod(folder.c_str(), 0755);
  }
  // The settings files stay temporary file and rename only.
  put(dir_ / "tiskalnik.DAT", "old choice");
  ASSERT_EQ(::link((dir_ / "tiskalnik.DAT").c_str(), (dir_ / "druga.DAT").c_str()), 0);
  std::string why;
  ASSERT_TRUE(replaceFile(dir_ / "tiskalnik.DAT", "new choice", &why)) << why;
  EXPECT_EQ(got(dir_ / "druga.DAT"), "old choice");
  if (!skipped.empty()) GTEST_SKIP() << "the other cases were checked; skipped " << skipped;
}

// A print written into the file that finds no room for itself, or meets a size limit,
// leaves the old bytes as they were and says why: into a file of a folder that takes no
// new file, and copied from its finished temporary file into a file that is a mount
// point. A real small disk where one can be mounted, else the failure injected.
TEST_F(Replacement, APrintWithoutRoomLeavesTheOldBytes) {
  const std::string oldBytes = printBytes(1, 'o');
  const std::string newBytes = printBytes(20, 'n');
  test::SmallFilesystem disk;
  if (!disk.mounted()) test::note("no small filesystem could be mounted here; the full disk was injected");
  std::string skipped;  // a case the running user cannot check

  // Takes `kib` KiB of the disk as another file.
  auto take = [&](int kib) {
    const fs::path filler = fs::path(disk.path()) / ".filler";
    put(filler, std::string(static_cast<std::size_t>(kib) * 1024, 'f'));
    return fs::file_size(filler) == static_cast<std::uintmax_t>(kib) * 1024;
  };

  {
    SCOPED_TRACE("a folder that takes no new file");
    const fs::path folder = disk.mounted() ? fs::path(disk.path()) : dir_ / "zaklenjena";
    if (!disk.mounted()) fs::create_directory(folder);
    const fs::path pdf = folder / "kvorela.pdf";
    put(pdf, oldBytes);
    if (root()) { ASSERT_EQ(::chown(pdf.c_str(), kNobody, kNobody), 0); }
    if (disk.mounted()) {
      ASSERT_TRUE(take(40));  // 64 KiB with 40 taken and a print of more than the rest
    } else {
      ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    }
    const std::string big = disk.mounted() ? printBytes(42, 'n') : newBytes;
    bool dropped = true;
    const std::string report = asOrdinaryUser(
        [&] {
          Report r;
          std::optional<test::FaultScope> fault;
          if (!disk.mounted()) fault.emplace(FileStep::Reserve, ENOSPC);
          FileReplacement p;
          r.check(p.begin(pdf), "not begun: " + p.error());
          r.check(p.inPlace(), "not in place");
          r.check(p.write(big.data(), big.size()), "not taken in");
          r.check(!p.commit(), "committed");
          r.equal(p.error(), std::string("na disku ni dovolj prostora"), "the reason");
          return r.text;
        },
        dropped);
    ::chmod(folder.c_str(), 0755);
    if (!dropped) {
      skipped = "the folder case: the superuser could not become an ordinary user here";
    } else {
      EXPECT_EQ(report, "");
      EXPECT_EQ(got(pdf), oldBytes);
      EXPECT_EQ(fs::file_size(pdf), oldBytes.size());
    }
    fs::remove(pdf);
    if (disk.mounted()) {
      fs::remove(fs::path(disk.path()) / ".filler");
    } else {
      fs::remove_all(folder);
    }
  }

  {
    SCOPED_TRACE("a file that is a mount point");
    const fs::path folder = disk.mounted() ? fs::path(disk.path()) : dir_;
    const fs::path pdf = folder / "kvorela.pdf", source = folder / "drugje.pdf";
    put(pdf, "");
    put(source, oldBytes);
    const bool bound = disk.mounted() && ::mount(source.c_str(), pdf.c_str(), nullptr, MS_BIND, nullptr) == 0;
    struct Unmount {
      const fs::path& p;
      bool on;
      ~Unmount() {
        if (on) ::umount2(p.c_str(), MNT_DETACH);
      }
    } unmount{pdf, bound};
    if (!bound) {
      test::note("no file could be bind-mounted on a small disk here; EBUSY at the rename and ENOSPC at the "
                 "reservation were injected");
      put(pdf, oldBytes);
    } else {
      // The finished temporary file fits (20 KiB), the new print beside it does not.
      ASSERT_TRUE(take(32));
    }
    std::optional<test::FaultScope> fault;
    if (!bound) {
      fault.emplace([](FileStep s) { return s == FileStep::Rename ? EBUSY : s == FileStep::Reserve ? ENOSPC : 0; });
    }
    FileReplacement p;
    ASSERT_TRUE(p.begin(pdf)) << p.error();
    EXPECT_FALSE(p.inPlace());
    ASSERT_TRUE(p.write(newBytes.data(), newBytes.size()));
    EXPECT_FALSE(p.commit());
    EXPECT_EQ(p.error(), "na disku ni dovolj prostora");
    fault.reset();
    EXPECT_EQ(got(pdf), oldBytes);
    std::set<std::string> left = namesIn(folder);
    left.erase(".filler");
    left.erase("lost+found");
    EXPECT_EQ(left, (std::set<std::string>{"drugje.pdf", "kvorela.pdf"}));
  }

  {
    // A limit on the size of a file is a real limit anywhere.
    SCOPED_TRACE("a file-size limit");
    const fs::path pdf = dir_ / "kvorela.pdf";
    put(pdf, oldBytes);
    ASSERT_EQ(::link(pdf.c_str(), (dir_ / "druga.pdf").c_str()), 0);  // written into
    FileReplacement p;
    ASSERT_TRUE(p.begin(pdf)) << p.error();
    ASSERT_TRUE(p.inPlace());
    ASSERT_TRUE(p.write(newBytes.data(), newBytes.size()));
    {
      test::WriteLimit limit(8192);
      ASSERT_TRUE(limit.ok());
      EXPECT_FALSE(p.commit());
    }
    EXPECT_EQ(p.error(), "datoteka je prevelika");
    EXPECT_EQ(got(pdf), oldBytes);
    EXPECT_EQ(got(dir_ / "druga.pdf"), oldBytes);
  }
  if (!skipped.empty()) GTEST_SKIP() << "the other cases were checked; skipped " << skipped;
}

// Where the filesystem cannot reserve room, the new bytes past the old end are written
// first: a failure there is cut away again and the old bytes stay.
TEST_F(Replacement, WithoutAReservationTheOldBytesAreWrittenOverOnlyOnceThereIsRoom) {
  const std::string oldBytes = printBytes(4, 'o'), newBytes = printBytes(12, 'n'), shorter = printBytes(2, 's');
  const fs::path pdf = dir_ / "kvorela.pdf";
  put(pdf, oldBytes);
  ASSERT_EQ(::link(pdf.c_str(), (dir_ / "druga.pdf").c_str()), 0);
  {
    // The write past the old end fails as on a full disk.
    test::FaultScope fault([](FileStep s) { return s == FileStep::Reserve ? EOPNOTSUPP : s == FileStep::Write ? ENOSPC : 0; });
    FileReplacement p;
    ASSERT_TRUE(p.begin(pdf)) << p.error();
    ASSERT_TRUE(p.write(newBytes.data(), newBytes.size()));
    EXPECT_FALSE(p.commit());
    EXPECT_EQ(p.error(), "na disku ni dovolj prostora");
  }
  EXPECT_EQ(got(pdf), oldBytes);
  for (const std::string* bytes : {&newBytes, &shorter}) {
    test::FaultScope fault(FileStep::Reserve, EOPNOTSUPP);
    EXPECT_EQ(print(pdf, *bytes), "");
    EXPECT_EQ(got(pdf), *bytes);
    EXPECT_EQ(got(dir_ / "druga.pdf"), *bytes);
  }
}

// Begins a print of `bytes` into `file` with `atBegin` failing its steps, writes it and
// commits it with `atCommit` failing its steps; "" or why it failed.
std::string printWithFaults(const fs::path& file, const std::string& bytes, FileFault atBegin,
                            FileFault atCommit, bool* inPlace = nullptr) {
  FileReplacement r;
  {
    std::optional<test::FaultScope> fault;
    if (atBegin) fault.emplace(std::move(atBegin));
    if (!r.begin(file)) return "not begun: " + r.error();
  }
  if (inPlace) *inPlace = r.inPlace();
  if (!r.write(bytes.data(), bytes.size())) return "not written: " + fileErrorText(errno);
  std::optional<test::FaultScope> fault;
  if (atCommit) fault.emplace(std::move(atCommit));
  if (!r.commit()) return r.error();
  return "";
}

// A filesystem without a reservation of its own (ext2): the C library reserves the room
// of a file by reading and writing a byte of each block, so a file written into must be
// open for reading too. A hard-linked file of many blocks takes a longer print and a
// shorter one.
TEST_F(Replacement, AFilesystemThatCannotReserveRoomTakesThePrintIntoTheFile) {
  test::LoopFilesystem disk("ext2", 8 << 20);
  if (!disk.mounted())
    GTEST_SKIP() << disk.problem()
                 << "; a filesystem without a reservation of its own stands injected in "
                    "WithoutAReservationTheOldBytesAreWrittenOverOnlyOnceThereIsRoom";
  const fs::path pdf = fs::path(disk.path()) / "kvorela.pdf", second = fs::path(disk.path()) / "druga.pdf";
  put(pdf, printBytes(64, 'o'));
  ASSERT_EQ(::link(pdf.c_str(), second.c_str()), 0);
  {
    // The filesystem truly has none: the C library's own way runs.
    const int fd = ::open(pdf.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fallocate(fd, 0, 0, 1 << 20), -1);
    EXPECT_EQ(errno, EOPNOTSUPP);
    ::close(fd);
  }
  const struct stat before = statOf(pdf);
  for (const std::string& bytes : {printBytes(200, 'n'), printBytes(16, 's')}) {
    SCOPED_TRACE(bytes.size());
    EXPECT_EQ(print(pdf, bytes), "");
    EXPECT_EQ(got(pdf), bytes);
    EXPECT_EQ(got(second), bytes);
    EXPECT_EQ(statOf(pdf).st_ino, before.st_ino);
  }
  EXPECT_EQ(namesIn(disk.path()), (std::set<std::string>{"druga.pdf", "kvorela.pdf", "lost+found"}));
}

// On a nearly full copy-on-write filesystem (btrfs) a file's own blocks need new room
// when they are overwritten, and a reservation over them takes none. A print into a
// hard-linked file there that has not the room of the whole print leaves the old bytes
// as they were; once the room is there, it goes in.
TEST_F(Replacement, ANearlyFullCopyOnWriteFilesystemKeepsTheOldBytesUntilTheWholePrintFits) {
  test::LoopFilesystem disk("btrfs", 128 << 20);
  if (!disk.mounted())
    GTEST_SKIP() << disk.problem()
                 << "; the room check stands injected in NoRoomForTheWholePrintLeavesTheOldBytesOnEveryWayIntoTheFile";
  const fs::path folder = disk.path(), pdf = folder / "kvorela.pdf", second = folder / "druga.pdf",
                 filler = folder / "polnilo";
  const std::string oldBytes = printBytes(2048, 'o'), newBytes = printBytes(2048, 'n');
  put(pdf, oldBytes);
  ASSERT_EQ(::link(pdf.c_str(), second.c_str()), 0);
  // Another file takes all but about 1 MiB of the room.
  ASSERT_TRUE(disk.fillLeaving(filler, 1 << 20)) << "the filler found no room";
  ASSERT_LT(disk.room(), newBytes.size());
  const struct stat before = statOf(pdf);

  EXPECT_EQ(print(pdf, newBytes), "na disku ni dovolj prostora");
  EXPECT_EQ(got(pdf), oldBytes);
  EXPECT_EQ(got(second), oldBytes);

  ASSERT_TRUE(fs::remove(filler));
  disk.sync();
  ASSERT_GT(disk.room(), newBytes.size());
  EXPECT_EQ(print(pdf, newBytes), "");
  EXPECT_EQ(got(pdf), newBytes);
  EXPECT_EQ(got(second), newBytes);
  EXPECT_EQ(statOf(pdf).st_ino, before.st_ino);
  EXPECT_EQ(namesIn(folder), (std::set<std::string>{"druga.pdf", "kvorela.pdf"}));
}

// On ext2, ext3 and ext4 the superuser may take the blocks kept back for them: a print
// into a file there goes in where only those blocks are left.
TEST_F(Replacement, TheSuperuserMayPrintIntoTheBlocksKeptBackForThem) {
  if (!root()) GTEST_SKIP() << "not the superuser: the blocks kept back are not this user's";
  test::LoopFilesystem disk("ext2", 8 << 20);
  if (!disk.mounted()) GTEST_SKIP() << disk.problem();
  const fs::path pdf = fs::path(disk.path()) / "kvorela.pdf", second = fs::path(disk.path()) / "druga.pdf";
  put(pdf, printBytes(16, 'o'));
  ASSERT_EQ(::link(pdf.c_str(), second.c_str()), 0);
  // Another file takes every block that an ordinary user may take.
  const int fd = ::open((fs::path(disk.path()) / "polnilo").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const std::string block(64 * 1024, 'f');
  for (int i = 0; i < 1000 && disk.room() > 0; ++i)
    ASSERT_GT(::write(fd, block.data(), std::min<unsigned long long>(block.size(), disk.room())), 0);
  ::close(fd);
  ASSERT_EQ(disk.room(), 0u);
  struct statvfs vfs {};
  ASSERT_EQ(::statvfs(disk.path().c_str(), &vfs), 0);
  const std::string bytes = printBytes(64, 'n');
  ASSERT_GT(static_cast<unsigned long long>(vfs.f_bfree) * vfs.f_frsize, 2 * bytes.size());
  EXPECT_EQ(print(pdf, bytes), "");
  EXPECT_EQ(got(pdf), bytes);
  EXPECT_EQ(got(second), bytes);
}

// Every way into the file checks the room of the whole print before an old byte goes:
// without it the old bytes stay and the reason is a full disk; a write that still fails
// after the check (another program took the room meanwhile) says that the old bytes are
// not kept.
TEST_F(Replacement, NoRoomForTheWholePrintLeavesTheOldBytesOnEveryWayIntoTheFile) {
  struct Case {
    const char* what;
    bool secondName;
    int openErr;    // the making of the temporary file fails so; 0 for none
    int renameErr;  // the rename fails so; 0 for none
  } cases[] = {
      {"a second hard name", true, 0, 0},
      {"a temporary file without room", false, ENOSPC, 0},
      {"a temporary file without quota", false, EDQUOT, 0},
      {"a rename refused", false, 0, EBUSY},
  };
  const std::string oldBytes = printBytes(4, 'o'), newBytes = printBytes(12, 'n');
  const fs::path pdf = dir_ / "kvorela.pdf", second = dir_ / "druga.pdf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::set<std::string> names =
        c.secondName ? std::set<std::string>{"druga.pdf", "kvorela.pdf"} : std::set<std::string>{"kvorela.pdf"};
    FileFault atBegin;
    if (c.openErr) atBegin = test::failAt(FileStep::Open, c.openErr);
    // At the commit: the rename refused, and `step` (where given) failed with ENOSPC.
    auto atCommit = [&c](std::optional<FileStep> step) -> FileFault {
      return [&c, step](FileStep s) { return s == FileStep::Rename && c.renameErr ? c.renameErr : s == step ? ENOSPC : 0; };
    };
    put(pdf, oldBytes);
    if (c.secondName) { ASSERT_EQ(::link(pdf.c_str(), second.c_str()), 0); }
    bool inPlace = false;
    EXPECT_EQ(printWithFaults(pdf, newBytes, atBegin, atCommit(FileStep::Room), &inPlace), "na disku ni dovolj prostora");
    EXPECT_EQ(inPlace, c.renameErr == 0);
    EXPECT_EQ(got(pdf), oldBytes);
    EXPECT_EQ(namesIn(dir_), names);

    // The check passes, the first write over the old bytes does not.
    EXPECT_EQ(printWithFaults(pdf, newBytes, atBegin, atCommit(FileStep::Write)),
              "na disku ni dovolj prostora; stara vsebina datoteke ni ohranjena");
    EXPECT_EQ(namesIn(dir_), names);

    // With room, the print goes in.
    put(pdf, oldBytes);
    EXPECT_EQ(printWithFaults(pdf, newBytes, atBegin, atCommit(std::nullopt)), "");
    EXPECT_EQ(got(pdf), newBytes);
    if (c.secondName) { EXPECT_EQ(got(second), newBytes); }
    EXPECT_EQ(namesIn(dir_), names);
    fs::remove(second);
  }
}

// A folder whose filesystem has no free inode (or a quota on the number of files) takes
// no temporary file: the print goes into the file, as the superuser and as an ordinary
// user, under the same room check. A tmpfs of three inodes where one can be mounted, else
// ENOSPC and EDQUOT injected where the temporary file is made.
TEST_F(Replacement, AFolderWithoutAFreeInodeTakesThePrintIntoTheFile) {
  test::SmallFilesystem disk("size=1m,nr_inodes=3,mode=0777");
  const bool real = disk.mounted();
  if (!real) test::note("no tmpfs could be mounted here; ENOSPC and EDQUOT were injected where the temporary file is made");
  const fs::path folder = real ? fs::path(disk.path()) : dir_, pdf = folder / "kvorela.pdf";
  const std::vector<int> errs = real ? std::vector<int>{0} : std::vector<int>{ENOSPC, EDQUOT};
  const std::string oldBytes = printBytes(4, 'o'), newBytes = printBytes(40, 'n');
  std::string skipped;
  for (const bool ordinary : {false, true}) {
    for (const int err : errs) {
      SCOPED_TRACE(std::string(ordinary ? "an ordinary user" : "this user") + ", " + (err ? fileErrorText(err) : "real"));
      put(pdf, oldBytes);
      ASSERT_EQ(::chmod(pdf.c_str(), 0666), 0);
      if (real) {
        put(folder / ".filler", "");
        // Truly no inode left.
        const int probe = ::open((folder / "probe").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_LT(probe, 0);
        ASSERT_EQ(errno, ENOSPC);
      }
      const struct stat before = statOf(pdf);
      auto body = [&] {
        Report r;
        bool inPlace = false;
        const FileFault open = err ? test::failAt(FileStep::Open, err) : FileFault();
        r.equal(printWithFaults(pdf, newBytes, open, {}, &inPlace), std::string(), "the print");
        r.check(inPlace, "not written into the file");
        r.equal(got(pdf), newBytes, "the printed bytes");
        // Where the room for the whole print is not there, the old bytes stay.
        put(pdf, oldBytes);
        r.equal(printWithFaults(pdf, newBytes, open, test::failAt(FileStep::Room, ENOSPC)),
                std::string("na disku ni dovolj prostora"), "the reason without room");
        r.equal(got(pdf), oldBytes, "the old bytes without room");
        return r.text;
      };
      if (ordinary) {
        bool dropped = true;
        const std::string report = asOrdinaryUser(body, dropped);
        if (!dropped) {
          skipped = "the ordinary user's case: the superuser could not become one here";
          continue;
        }
        EXPECT_EQ(report, "");
      } else {
        EXPECT_EQ(body(), "");
      }
      const struct stat after = statOf(pdf);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_uid, before.st_uid);
      EXPECT_EQ(after.st_mode & 07777, 0666u);
      fs::remove(folder / ".filler");
    }
  }
  if (real) {
    // A real disk without room as well: the old bytes stay.
    test::SmallFilesystem small("size=64k,nr_inodes=3,mode=0777");
    ASSERT_TRUE(small.mounted());
    const fs::path there = fs::path(small.path()) / "kvorela.pdf";
    put(there, oldBytes);
    put(fs::path(small.path()) / ".filler", std::string(40 * 1024, 'f'));
    EXPECT_EQ(print(there, newBytes), "na disku ni dovolj prostora");
    EXPECT_EQ(got(there), oldBytes);
  }
  if (!skipped.empty()) GTEST_SKIP() << "the other cases were checked; skipped " << skipped;
}

// ---- error paths ----

// A file written into is flushed to disk before its mode is set again, and a mode that
// cannot be set again does not undo a print that the file holds.
TEST_F(Replacement, AModeThatCannotBeSetAgainDoesNotUndoAMadePrint) {
  const fs::path pdf = dir_ / "kvorela.pdf", second = dir_ / "druga.pdf";
  put(pdf, "old print");
  ASSERT_EQ(::link(pdf.c_str(), second.c_str()), 0);
  if (root()) {
    ASSERT_EQ(::chown(pdf.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(dir_.c_str(), kNobody, kNobody), 0);
  }
  // Set-uid that the owner's own write clears, so that the mode must be set again.
  ASSERT_EQ(::chmod(pdf.c_str(), 04755), 0);
  bool dropped = true;
  const std::string report = asOrdinaryUser(
      [&] {
        Report r;
        std::vector<FileStep> steps;
        const std::string told = printWithFaults(pdf, "new print", {}, [&](FileStep s) {
          steps.push_back(s);
          return s == FileStep::Mode ? EPERM : 0;
        });
        r.equal(told, std::string(), "the print");
        r.equal(got(pdf), std::string("new print"), "the bytes");
        const auto sync = std::find(steps.begin(), steps.end(), FileStep::Sync);
        const auto mode = std::find(steps.begin(), steps.end(), FileStep::Mode);
        r.check(mode != steps.end(), "the mode was not set again");
        r.check(sync < mode, "the flush to disk came after the mode");
        return r.text;
      },
      dropped);
  if (!dropped) GTEST_SKIP() << "the superuser could not become an ordinary user here";
  EXPECT_EQ(report, "");
  EXPECT_EQ(got(second), "new print");
}

// Each step of the commit that fails gives its own reason, also for the new temporary
// file that takes the bytes where something else was put at the first one's name; the
// old file keeps its bytes and no temporary file is left.
TEST_F(Replacement, EveryFailedStepOfTheCommitGivesItsOwnReason) {
  struct Case {
    const char* what;
    bool pipeAtTheName;  // a pipe put at the temporary file's name before the commit
    FileStep step;
    int nth;  // the nth call of the step (from begin()) fails
    int err;
  } cases[] = {
      {"the mode set again", false, FileStep::Mode, 2, EPERM},
      {"the flush to disk", false, FileStep::Sync, 1, EIO},
      {"the close", false, FileStep::Close, 1, ENOSPC},
      {"the rename", false, FileStep::Rename, 1, EROFS},
      {"the new temporary file's making", true, FileStep::Open, 2, EMFILE},
      {"the new temporary file's mode", true, FileStep::Mode, 3, EPERM},
      {"the new temporary file's write", true, FileStep::Write, 2, EDQUOT},
      {"the new temporary file's flush", true, FileStep::Sync, 2, EIO},
      {"the new temporary file's close", true, FileStep::Close, 2, ENOSPC},
  };
  const fs::path pdf = dir_ / "kvorela.pdf";
  const std::string bytes = printBytes(8, 'n');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put(pdf, "old print");
    int calls = 0;
    test::FaultScope fault([&](FileStep s) { return s == c.step && ++calls == c.nth ? c.err : 0; });
    FileReplacement r;
    ASSERT_TRUE(r.begin(pdf)) << r.error();
    ASSERT_FALSE(r.inPlace());
    const fs::path temp = r.temporary();
    ASSERT_TRUE(r.write(bytes.data(), bytes.size()));
    if (c.pipeAtTheName) {
      ASSERT_EQ(::unlink(temp.c_str()), 0);
      ASSERT_EQ(::mkfifo(temp.c_str(), 0600), 0);
    }
    EXPECT_FALSE(r.commit());
    EXPECT_EQ(calls, c.nth) << "the failing step was not reached once";
    EXPECT_EQ(r.error(), fileErrorText(c.err));
    EXPECT_EQ(got(pdf), "old print");
    if (c.pipeAtTheName) fs::remove(temp);
    EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"kvorela.pdf"}));
  }
}

// The descriptor that still reads the finished temporary file is closed on exec: no
// program started meanwhile keeps the print open.
TEST_F(Replacement, TheDescriptorThatReadsThePrintIsClosedOnExec) {
  const fs::path pdf = dir_ / "kvorela.pdf";
  put(pdf, "old print");
  FileReplacement r;
  ASSERT_TRUE(r.begin(pdf)) << r.error();
  const fs::path temp = r.temporary();
  struct stat made {};
  ASSERT_EQ(::stat(temp.c_str(), &made), 0);
  ASSERT_TRUE(r.write("new print", 9));
  int seen = 0, inherited = 0;
  {
    // At the rename, the descriptors open on the temporary file.
    test::FaultScope look([&](FileStep s) {
      if (s != FileStep::Rename) return 0;
      for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(e.path().filename().string());
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_dev != made.st_dev || st.st_ino != made.st_ino) continue;
        ++seen;
        if ((::fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0) ++inherited;
      }
      return 0;
    });
    EXPECT_TRUE(r.commit()) << r.error();
  }
  EXPECT_GE(seen, 1) << "no descriptor read the temporary file at the rename";
  EXPECT_EQ(inherited, 0);
  EXPECT_EQ(got(pdf), "new print");
}

// A file to be written into that is no longer the file that begin() found is named for
// what is there now, and neither it nor the old file is touched; an open that fails
// gives its reason.
TEST_F(Replacement, AFileThatChangedBeforeItIsWrittenIntoIsNamedForWhatItIsNow) {
  const fs::path pdf = dir_ / "kvorela.pdf", other = dir_ / "tuja.pdf";
  enum class Put { OtherFile, Pipe, Folder, Nothing };
  struct Case {
    const char* what;
    Put put;
    std::string reason;
  } cases[] = {
      {"another file", Put::OtherFile, "na tem mestu je zdaj druga datoteka"},
      {"a pipe", Put::Pipe, "to ni navadna datoteka"},
      {"a folder", Put::Folder, "na tem mestu je mapa"},
      {"nothing", Put::Nothing, "datoteka ne obstaja"},
  };
  for (const Case& c : cases) {
    for (const bool atCommit : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (atCommit ? ", found at the refused rename" : ", found at begin()"));
      put(pdf, "old print");
      auto change = [&] {
        // Made before the old file goes, so that it cannot take the old one's inode.
        put(other, "someone else's file");
        fs::rename(other, pdf);
        switch (c.put) {
          case Put::OtherFile: break;
          case Put::Pipe:
            fs::remove(pdf);
            ::mkfifo(pdf.c_str(), 0666);
            break;
          case Put::Folder:
            fs::remove(pdf);
            fs::create_directory(pdf);
            break;
          case Put::Nothing: fs::remove(pdf); break;
        }
      };
      // Before the file is opened to be written into: where the temporary file is
      // refused (a folder that takes no new file), or the rename is.
      const FileStep when = atCommit ? FileStep::Rename : FileStep::Open;
      test::FaultScope fault([&](FileStep s) {
        if (s != when) return 0;
        change();
        return atCommit ? EBUSY : EACCES;
      });
      FileReplacement r;
      const bool begun = r.begin(pdf);
      if (atCommit) {
        ASSERT_TRUE(begun) << r.error();
        ASSERT_TRUE(r.write("new print", 9));
        EXPECT_FALSE(r.commit());
      } else {
        EXPECT_FALSE(begun);
      }
      EXPECT_EQ(r.error(), c.reason);
      if (c.put == Put::OtherFile) { EXPECT_EQ(got(pdf), "someone else's file"); }
      r.abandon();
      std::error_code ec;
      fs::remove_all(pdf, ec);
      EXPECT_TRUE(fs::is_empty(dir_)) << "a temporary file was left";
    }
  }
  // An open of the file itself that fails.
  put(pdf, "old print");
  ASSERT_EQ(::link(pdf.c_str(), other.c_str()), 0);
  {
    test::FaultScope fault(FileStep::OpenExisting, EMFILE);
    FileReplacement r;
    EXPECT_FALSE(r.begin(pdf));
    EXPECT_EQ(r.error(), "odprtih je preveč datotek");
  }
  EXPECT_EQ(got(pdf), "old print");
}

// A print copied from its finished temporary file into the file (where the rename is
// refused) is read a block at a time, not held whole in memory.
TEST_F(Replacement, APrintCopiedIntoTheFileIsNotHeldWholeInMemory) {
  const fs::path pdf = dir_ / "kvorela.pdf";
  put(pdf, "old print");
  constexpr std::size_t kChunk = 1 << 20, kChunks = 32;
  std::string chunk(kChunk, 'n');
  FileReplacement r;
  ASSERT_TRUE(r.begin(pdf)) << r.error();
  for (std::size_t i = 0; i < kChunks; ++i) {
    chunk[0] = static_cast<char>('A' + i);
    ASSERT_TRUE(r.write(chunk.data(), chunk.size()));
  }
  // The most memory this process held, from here on.
  auto kib = [](const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::strlen(field)));
    return -1LL;
  };
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5" << std::flush;  // the peak starts again at what is held now
  const bool measured = clear.good();
  const long long before = kib("VmRSS:");
  {
    test::FaultScope busy(FileStep::Rename, EBUSY);
    EXPECT_TRUE(r.commit()) << r.error();
  }
  const long long peak = kib("VmHWM:");
  ASSERT_EQ(fs::file_size(pdf), kChunk * kChunks);
  const std::string written = got(pdf);
  for (std::size_t i = 0; i < kChunks; ++i) {
    EXPECT_EQ(written[i * kChunk], static_cast<char>('A' + i)) << i;
    EXPECT_EQ(written[i * kChunk + 1], 'n') << i;
  }
  EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"kvorela.pdf"}));
  if (!measured || before < 0 || peak < 0) GTEST_SKIP() << "the peak of this process's memory cannot be read here";
  EXPECT_LT(peak - before, 8 * 1024) << "KiB more at the copy of a 32 MiB print";
}

// ---- the temporary name ----

// A long name in a one-byte encoding (Latin-2 "š" is 0xB9, a continuation byte in
// UTF-8) keeps a prefix of its own, and the cleaner takes only that name's files.
TEST_F(Replacement, AOneByteEncodedLongNameKeepsATemporaryNameOfItsOwn) {
  const std::string name(255, '\xB9');
  const std::string prefix = temporaryFilePrefix(name);
  EXPECT_EQ(prefix, std::string(229, '\xB9') + ".tmp-");
  EXPECT_LE(temporaryFileName(name, 4194304, 4294967295u).size(), 255u);

  const std::string dead = std::to_string(test::endedProcessId());
  const std::string stale = temporaryFileName(name, std::stoll(dead), 3);
  const std::vector<std::string> others = {".tmp-" + dead + "-1", "kvorela.pdf.tmp-" + dead + "-2",
                                           std::string(100, '\xB9') + ".tmp-" + dead + "-4"};
  put(dir_ / stale, "half a print");
  for (const std::string& o : others) put(dir_ / o, "keep");
  ASSERT_TRUE(test::setAge(dir_ / stale, test::kLongAgo));
  for (const std::string& o : others) ASSERT_TRUE(test::setAge(dir_ / o, test::kLongAgo));
  removeStaleTemporaryFiles(dir_, {name});
  EXPECT_FALSE(fs::exists(dir_ / stale));
  for (const std::string& o : others) EXPECT_EQ(got(dir_ / o), "keep") << o.size();

  // And the name prints.
  EXPECT_EQ(print(dir_ / name, "first"), "");
  EXPECT_EQ(print(dir_ / name, "second"), "");
  EXPECT_EQ(got(dir_ / name), "second");
}

}  // namespace
}  // namespace durazid
