// The print file's writer: written through the descriptor that made the temporary file,
// set-id bits only where owner and group stay, into the file itself where a replacement
// would lose what the old file was, and never at the old bytes' cost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.asOrdinaryUser && !root()) {
      test::note(std::string(c.what) + ": not the superuser, so no file of another owner can be made; skipped");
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
        test::note(std::string(c.what) + ": the superuser could not become an ordinary user here; skipped");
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
      test::note("the superuser could not become an ordinary user here; the folder case did not run");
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
