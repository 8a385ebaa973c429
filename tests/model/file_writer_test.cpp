// The careful file writer: owner, group and mode kept, long names, files written in
// place where they cannot be replaced, and the reasons it gives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "model/file_calls.h"
#include "model/settings_file.h"
#include "support/failing_disk.h"
#include "support/injected_faults.h"
#include "support/ordinary_user.h"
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
constexpr const char* kFullDisk = "na disku ni dovolj prostora";

class Writer : public test::ScratchFolderTest {
 protected:
  Writer() : ScratchFolderTest("durazid-writer-") {}
};

// Writes a FileReplacement as the print writes it: new bytes through write().
bool printTo(const fs::path& file, const std::string& bytes, std::string* why,
             FileReplacement* keep = nullptr) {
  FileReplacement own;
  FileReplacement& r = keep ? *keep : own;
  if (!r.begin(file)) {
    if (why) *why = r.error();
    return false;
  }
  if (!r.write(bytes.data(), bytes.size()) || !r.commit()) {
    if (why) *why = r.error();
    return false;
  }
  return true;
}

// ---- owner, group and mode ----

TEST_F(Writer, ReplacedFileKeepsItsOwnerGroupAndMode) {
  const bool root = ::geteuid() == 0;
  for (mode_t mode : {0644, 0600, 0664, 04755, 02750, 06775}) {
    for (bool print : {false, true}) {
      SCOPED_TRACE(testing::Message() << std::oct << mode << (print ? " print" : " replaceFile"));
      const fs::path file = dir_ / "izpis.pdf";
      fs::remove(file);
      put(file, "old bytes");
      if (root) { ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0); }
      ASSERT_EQ(::chmod(file.c_str(), mode), 0);
      const struct stat before = statOf(file);
      std::string why;
      if (print) {
        ASSERT_TRUE(printTo(file, "new bytes", &why)) << why;
      } else {
        ASSERT_TRUE(replaceFile(file, "new bytes", &why)) << why;
      }
      EXPECT_EQ(got(file), "new bytes");
      const struct stat after = statOf(file);
      EXPECT_NE(after.st_ino, before.st_ino);  // replaced, not written over
      EXPECT_EQ(after.st_uid, before.st_uid);
      EXPECT_EQ(after.st_gid, before.st_gid);
      EXPECT_EQ(after.st_mode & 07777, mode);
      EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"izpis.pdf"}));
    }
  }
  if (!root) GTEST_SKIP() << "not the superuser: a file of another owner cannot be made; only the mode was checked";
}

// An ordinary user cannot give a file away: the replaced file becomes theirs, keeps its
// group where they belong to it, and the save goes through either way.
TEST_F(Writer, OrdinaryUserKeepsTheGroupWhereTheyMay) {
  if (::geteuid() != 0) GTEST_SKIP() << "not the superuser: no file of another owner can be made";
  constexpr gid_t kMember = 12345, kStranger = 54321;
  ASSERT_EQ(::chown(dir_.c_str(), kNobody, kNobody), 0);
  struct Case {
    const char* what;
    gid_t group;
    mode_t mode;
    gid_t groupAfter;
  } cases[] = {
      {"a group the user belongs to", kMember, 0664, kMember},
      {"a group the user is not in", kStranger, 0666, kNobody},
  };
  for (const Case& c : cases) {
    for (bool print : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (print ? ", print" : ", replaceFile"));
      const fs::path file = dir_ / "tiskalnik.DAT";
      fs::remove(file);
      put(file, "old");
      ASSERT_EQ(::chown(file.c_str(), 0, c.group), 0);
      ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
      bool dropped = true;
      const std::string report = asOrdinaryUser(
          [&] {
            Report r;
            std::string why;
            const bool written = print ? printTo(file, "new", &why) : replaceFile(file, "new", &why);
            r.check(written, "not written: " + why);
            r.equal(got(file), std::string("new"), "the bytes");
            return r.text;
          },
          dropped, {kNobody, kMember});
      if (!dropped) GTEST_SKIP() << "the superuser could not become an ordinary user here";
      EXPECT_EQ(report, "");
      const struct stat after = statOf(file);
      // The print goes into a file whose owner it cannot keep.
      EXPECT_EQ(after.st_uid, print ? 0 : kNobody);
      EXPECT_EQ(after.st_gid, print ? c.group : c.groupAfter);
      EXPECT_EQ(after.st_mode & 07777, c.mode);
      EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"tiskalnik.DAT"}));
    }
  }
}

// ---- long names ----

std::string times(const std::string& piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

TEST_F(Writer, OutputNamesUpToTheLimitCanBeWritten) {
  const std::string two = "\xC4\x8D", three = "\xE2\x82\xAC", four = "\xF0\x9F\x98\x80";
  struct Case {
    const char* what;
    std::string name;
  } cases[] = {
      {"250 bytes", times("a", 246) + ".pdf"},
      {"255 bytes", times("b", 251) + ".pdf"},
      {"two-byte characters, 250 bytes", times(two, 125)},
      {"two-byte characters, 255 bytes", times(two, 127) + "a"},
      {"three-byte characters, 255 bytes", times(three, 85)},
      {"four-byte characters, 255 bytes", times(four, 63) + "abc"},
      {"four-byte characters off their step, 255 bytes", "ab" + times(four, 63) + "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_LE(c.name.size(), 255u);
    ASSERT_GE(c.name.size(), 250u);
    const fs::path file = dir_ / c.name;
    // The cut leaves whole characters only, and as many as fit.
    const std::string prefix = temporaryFilePrefix(c.name);
    ASSERT_GE(prefix.size(), 5u);
    const std::size_t kept = prefix.size() - 5;
    EXPECT_EQ(prefix.substr(kept), ".tmp-");
    EXPECT_EQ(c.name.compare(0, kept, prefix, 0, kept), 0);
    EXPECT_FALSE(kept < c.name.size() && isContinuation(c.name[kept]));
    EXPECT_GE(kept + 3, 255u - 5 - 10 - 1 - 10);
    EXPECT_LE(temporaryFileName(c.name, 4194304, 4294967295u).size(), 255u);

    std::string why;
    ASSERT_TRUE(replaceFile(file, "first", &why)) << why;  // a new file
    ASSERT_TRUE(replaceFile(file, "second", &why)) << why;  // over the old one
    EXPECT_EQ(got(file), "second");
    FileReplacement r;
    ASSERT_TRUE(r.begin(file)) << r.error();
    EXPECT_FALSE(r.inPlace());
    EXPECT_EQ(r.temporary().parent_path(), dir_);
    EXPECT_LE(r.temporary().filename().string().size(), 255u);
    EXPECT_EQ(r.temporary().filename().string().compare(0, prefix.size(), prefix), 0);
    ASSERT_TRUE(r.write("printed", 7));
    ASSERT_TRUE(r.commit()) << r.error();
    EXPECT_EQ(got(file), "printed");
    EXPECT_EQ(namesIn(dir_), (std::set<std::string>{c.name}));
    fs::remove(file);
  }
}

// ---- in place ----

// A folder that takes no new file holds a file the user may write: the print goes into
// the file itself; a file the user may not write is refused with its reason, and the
// settings files stay temporary file and rename only.
TEST_F(Writer, PrintIntoAFileOfAFolderThatTakesNoNewFile) {
  const fs::path locked = dir_ / "zaklenjena";
  fs::create_directory(locked);
  const fs::path file = locked / "izpis.pdf", readOnly = locked / "samo.pdf", dat = locked / "tiskalnik.DAT";
  put(file, "old print, longer than the new one");
  put(readOnly, "kept");
  put(dat, "printer choice");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  if (::geteuid() == 0) {
    for (const fs::path& p : {file, readOnly, dat}) ASSERT_EQ(::chown(p.c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  const std::set<std::string> names = namesIn(locked);

  bool dropped = true;
  const std::string report = asOrdinaryUser(
      [&] {
        Report r;
        // The folder truly takes nothing new for this user.
        const int probe = ::open((locked / "new").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        r.check(probe < 0 && errno == EACCES, "the folder took a new file");
        {
          FileReplacement p;
          const bool begun = p.begin(file);
          r.check(begun, "not begun: " + p.error());
          r.check(p.inPlace(), "not in place");
          r.equal(p.temporary(), fs::path(), "a temporary file");
          r.check(p.write("new print", 9), "not written");
          const bool committed = p.commit();
          r.check(committed, "not committed: " + p.error());
          r.equal(got(file), std::string("new print"), "the printed bytes");
        }
        {
          // A print given up in place leaves the file as it was.
          FileReplacement p;
          r.check(p.begin(file) && p.inPlace(), "not begun in place again");
          r.check(p.write("half", 4), "not written again");
          p.abandon();
          r.equal(got(file), std::string("new print"), "the file after abandon()");
          r.check(p.begin(file) && p.inPlace(), "not begun in place a third time");
          r.check(p.write("half again", 10), "not written a third time");
        }
        r.equal(got(file), std::string("new print"), "the file after the destructor");
        FileReplacement refused;
        r.check(!refused.begin(readOnly), "a read-only file was begun");
        r.equal(refused.error(), std::string("datoteka je samo za branje"), "the read-only reason");
        r.equal(got(readOnly), std::string("kept"), "the read-only file");
        FileReplacement missing;
        r.check(!missing.begin(locked / "nov.pdf"), "a new file was begun");
        r.equal(missing.error(), std::string("dostop ni dovoljen"), "the new file's reason");
        std::string why;
        r.check(!replaceFile(dat, "other", &why), "tiskalnik.DAT was written in place");
        r.equal(why, std::string("dostop ni dovoljen"), "tiskalnik.DAT's reason");
        r.equal(got(dat), std::string("printer choice"), "tiskalnik.DAT");
        return r.text;
      },
      dropped);
  if (!dropped) GTEST_SKIP() << "the superuser could not become an ordinary user here";
  EXPECT_EQ(report, "");
  EXPECT_EQ(namesIn(locked), names);
}

// A file that is a mount point cannot be renamed over: the print's bytes are copied
// into it and the temporary file goes; the settings files are not written so.
TEST_F(Writer, PrintOverAMountPointIsCopiedIntoIt) {
  const fs::path file = dir_ / "izpis.pdf", source = dir_ / "drugje.pdf";
  put(file, "old print, longer than the new one");
  put(source, "the mounted file");
  const bool mounted = ::mount(source.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) == 0;
  struct Unmount {
    const fs::path& p;
    bool on;
    ~Unmount() {
      if (on) ::umount2(p.c_str(), MNT_DETACH);
    }
  } unmount{file, mounted};
  struct Case {
    const char* what;
    int err;  // the injected failure of the rename; 0 for the real mount point
  };
  std::vector<Case> cases = {{"a rename refused as busy", EBUSY}, {"a rename across filesystems", EXDEV}};
  if (mounted) {
    cases.insert(cases.begin(), {"a bind-mounted file", 0});
  } else {
    test::note("no file could be bind-mounted here; the injected rename failures ran");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<test::FaultScope> fault;
    if (c.err) fault.emplace(test::failAt(FileStep::Rename, c.err));
    std::string why;
    ASSERT_TRUE(printTo(file, "new print", &why)) << why;
    EXPECT_EQ(got(file), "new print");
    if (mounted) {
      EXPECT_EQ(got(source), "new print");  // the same file
    }
    EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"drugje.pdf", "izpis.pdf"}));

    // podatki.DAT and tiskalnik.DAT stay temporary file and rename only.
    put(dir_ / "tiskalnik.DAT", "printer choice");
    std::optional<test::FaultScope> busy;
    if (!c.err) busy.emplace(test::failAt(FileStep::Rename, EBUSY));
    EXPECT_FALSE(replaceFile(dir_ / "tiskalnik.DAT", "other", &why));
    EXPECT_EQ(why, fileErrorText(c.err ? c.err : EBUSY));
    EXPECT_EQ(got(dir_ / "tiskalnik.DAT"), "printer choice");
    fs::remove(dir_ / "tiskalnik.DAT");
    put(file, "old print");
  }
  if (mounted) {
    // The real mount point refuses the rename of a settings file too.
    std::string why;
    EXPECT_FALSE(replaceFile(file, "other", &why));
    EXPECT_EQ(why, fileErrorText(EBUSY));
    EXPECT_EQ(got(file), "old print");
  }

  // A copy that fails once the old bytes began to go says why, and that the file is not
  // the old one any more, and leaves no temporary file.
  for (FileStep step : {FileStep::Write, FileStep::Sync, FileStep::Close}) {
    SCOPED_TRACE(static_cast<int>(step));
    // The temporary file is written, flushed and closed before the rename: the copy's
    // write, flush and close are the second ones.
    const int at = 2;
    test::FaultScope fault([step, at, n = 0](FileStep s) mutable {
      if (s == FileStep::Rename) return EBUSY;
      return s == step && ++n == at ? ENOSPC : 0;
    });
    FileReplacement r;
    ASSERT_TRUE(r.begin(file)) << r.error();
    ASSERT_TRUE(r.write("new print", 9));
    EXPECT_FALSE(r.commit());
    EXPECT_EQ(r.error(), std::string(kFullDisk) + "; stara vsebina datoteke ni ohranjena");
    EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"drugje.pdf", "izpis.pdf"}));
  }
}

// ---- reasons ----

TEST_F(Writer, AFullDiskOrQuotaIsNamedAtEveryStep) {
  struct Step {
    const char* what;
    FileStep step;
  } steps[] = {{"write", FileStep::Write}, {"flush to disk", FileStep::Sync}, {"close", FileStep::Close}};
  for (int err : {ENOSPC, EDQUOT}) {
    for (const Step& s : steps) {
      SCOPED_TRACE(std::string(s.what) + (err == ENOSPC ? ", ENOSPC" : ", EDQUOT"));
      const fs::path file = dir_ / "tiskalnik.DAT";
      put(file, "old");
      test::FaultScope fault(test::failAt(s.step, err));
      std::string why;
      EXPECT_FALSE(replaceFile(file, "new", &why));
      EXPECT_EQ(why, kFullDisk);
      EXPECT_FALSE(replaceFile(dir_ / "nova.DAT", "new", &why));
      EXPECT_EQ(why, kFullDisk);
      if (s.step != FileStep::Write) {  // the print's own bytes are its writer's
        EXPECT_FALSE(printTo(dir_ / "izpis.pdf", "new", &why));
        EXPECT_EQ(why, kFullDisk);
      }
      EXPECT_EQ(got(file), "old");
      EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"tiskalnik.DAT"}));
    }
    // A buffered writer's last push of its bytes.
    SCOPED_TRACE("flush of a buffered writer");
    const int fd = ::open((dir_ / "buffered").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    {
      test::FaultScope fault(test::failAt(FileStep::Flush, err));
      EXPECT_TRUE(writeAllBytes(fd, "abc", 3));
      errno = 0;
      EXPECT_FALSE(writeAllBytes(fd, "abc", 3, FileStep::Flush));
      EXPECT_EQ(fileErrorText(errno), kFullDisk);
    }
    ::close(fd);
    fs::remove(dir_ / "buffered");
  }

  test::SmallFilesystem disk;
  if (!disk.mounted()) {
    test::note("no small filesystem could be mounted here; only the injected full disk ran");
    return;
  }
  const fs::path file = fs::path(disk.path()) / "tiskalnik.DAT";
  put(file, "old");
  ASSERT_TRUE(disk.fill());
  std::string why;
  EXPECT_FALSE(replaceFile(file, std::string(4096, 'x'), &why));
  EXPECT_EQ(why, kFullDisk);
  EXPECT_EQ(got(file), "old");
  EXPECT_EQ(namesIn(disk.path()), (std::set<std::string>{".filler", "tiskalnik.DAT"}));
}

TEST_F(Writer, AReadOnlyFilesystemIsNamedAlsoOverAnOldFile) {
  const std::string readOnlyFs = "datotečni sistem je samo za branje";
  test::SmallFilesystem disk;
  if (disk.mounted()) {
    const fs::path folder = disk.path();
    put(folder / "izpis.pdf", "old");
    put(folder / "samo.pdf", "old");
    ASSERT_EQ(::chmod((folder / "samo.pdf").c_str(), 0444), 0);
    ASSERT_TRUE(disk.makeReadOnly());
    for (const char* name : {"izpis.pdf", "samo.pdf", "nova.pdf"}) {
      SCOPED_TRACE(name);
      std::string why;
      EXPECT_FALSE(replaceFile(folder / name, "new", &why));
      EXPECT_EQ(why, readOnlyFs);
      EXPECT_FALSE(printTo(folder / name, "new", &why));
      EXPECT_EQ(why, readOnlyFs);
    }
    EXPECT_EQ(got(folder / "izpis.pdf"), "old");
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"izpis.pdf", "samo.pdf"}));
  } else {
    test::note("no small filesystem could be mounted here; the read-only filesystem was injected");
    put(dir_ / "izpis.pdf", "old");
    test::FaultScope fault(test::failAt(FileStep::Access, EROFS));
    std::string why;
    EXPECT_FALSE(replaceFile(dir_ / "izpis.pdf", "new", &why));
    EXPECT_EQ(why, readOnlyFs);
    EXPECT_FALSE(printTo(dir_ / "izpis.pdf", "new", &why));
    EXPECT_EQ(why, readOnlyFs);
    EXPECT_EQ(got(dir_ / "izpis.pdf"), "old");
    EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"izpis.pdf"}));
  }
  // A file without write permission is still a read-only file.
  put(dir_ / "samo.pdf", "old");
  ASSERT_EQ(::chmod((dir_ / "samo.pdf").c_str(), 0444), 0);
  std::string why;
  EXPECT_FALSE(replaceFile(dir_ / "samo.pdf", "new", &why));
  EXPECT_EQ(why, "datoteka je samo za branje");
}

TEST_F(Writer, AMissingFileIsNotAMissingFolder) {
  EXPECT_EQ(fileErrorText(ENOENT, dir_ / "nič.pdf"), "datoteka ne obstaja");
  EXPECT_EQ(fileErrorText(ENOENT, dir_ / "manjka" / "nič.pdf"), "mapa ne obstaja");
  EXPECT_EQ(fileErrorText(EACCES, dir_ / "nič.pdf"), "dostop ni dovoljen");

  // The folder is missing.
  std::string why;
  EXPECT_FALSE(replaceFile(dir_ / "manjka" / "izpis.pdf", "new", &why));
  EXPECT_EQ(why, "mapa ne obstaja");
  EXPECT_FALSE(printTo(dir_ / "manjka" / "izpis.pdf", "new", &why));
  EXPECT_EQ(why, "mapa ne obstaja");

  // The print's temporary file went missing before the commit: its bytes, held by
  // their descriptor, still take the file's place.
  FileReplacement r;
  ASSERT_TRUE(r.begin(dir_ / "izpis.pdf")) << r.error();
  ASSERT_TRUE(r.write("new", 3));
  ASSERT_EQ(::unlink(r.temporary().c_str()), 0);
  EXPECT_TRUE(r.commit()) << r.error();
  EXPECT_EQ(got(dir_ / "izpis.pdf"), "new");
  fs::remove(dir_ / "izpis.pdf");
  // A commit with nothing begun.
  EXPECT_FALSE(r.commit());
  EXPECT_EQ(r.error(), "datoteka ne obstaja");
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST(FileErrorText, NoReasonIsLeftInEnglish) {
  EXPECT_EQ(fileErrorText(200), "sistemska napaka 200");
  EXPECT_EQ(fileErrorText(ENOSPC), kFullDisk);
  EXPECT_EQ(fileErrorText(EDQUOT), kFullDisk);
  // No errno reads as the system's English text.
  int numbered = 0;
  for (int e = 1; e < 134; ++e) {
    const std::string text = fileErrorText(e);
    EXPECT_NE(text, std::strerror(e)) << e;
    if (text == "sistemska napaka " + std::to_string(e)) ++numbered;
  }
  EXPECT_GT(numbered, 0);
}

TEST_F(Writer, AnErrorWithoutItsOwnTextIsNumbered) {
  put(dir_ / "tiskalnik.DAT", "old");
  test::FaultScope fault(test::failAt(FileStep::Write, 200));
  std::string why;
  EXPECT_FALSE(replaceFile(dir_ / "tiskalnik.DAT", "new", &why));
  EXPECT_EQ(why, "sistemska napaka 200");
  EXPECT_EQ(got(dir_ / "tiskalnik.DAT"), "old");
}

// The reasons the settings file gives when its defaults come from memory.
TEST_F(Writer, SettingsProblemsAreInSlovenian) {
  put(dir_ / kSettingsFileName, "damaged");
  fs::create_directory(dir_ / kSettingsBackupName);
  const SettingsLoad l = loadSettingsFile(dir_);
  EXPECT_EQ(l.source, SettingsSource::DefaultsInMemory);
  EXPECT_EQ(l.problem,
            "datoteka je poškodovana; privzete vrstice ni bilo mogoče zapisati: "
            "varnostne kopije ni bilo mogoče narediti: na tem mestu je mapa");
  fs::remove(dir_ / kSettingsBackupName);
  fs::remove(dir_ / kSettingsFileName);
  fs::create_directory(dir_ / kSettingsFileName);
  EXPECT_EQ(loadSettingsFile(dir_).problem, "to ni navadna datoteka");
}

}  // namespace
}  // namespace durazid
