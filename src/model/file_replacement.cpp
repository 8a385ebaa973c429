#include "model/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <limits>
#include <optional>
#include <vector>

#include "model/file_calls.h"

namespace durazid {

namespace {

std::string errnoText(int e) { return fileErrorText(e); }

bool writeAll(int fd, const std::string& bytes) { return writeAllBytes(fd, bytes.data(), bytes.size()); }

std::atomic<unsigned> gTempCounter{0};

constexpr const char* kNotRegularText = "to ni navadna datoteka";
constexpr const char* kReadOnlyText = "datoteka je samo za branje";
constexpr const char* kMissingFileText = "datoteka ne obstaja";

// The end of the chain of symbolic links from `file` (relative targets taken from
// each link's folder): the file a save writes, as a careful editor does. It need not
// exist yet.
bool resolveLinks(const std::filesystem::path& file, std::filesystem::path& target, std::string* why) {
  target = file;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
      if (errno == ENOENT) return true;
      if (why) *why = fileErrorText(errno, target);
      return false;
    }
    if (!S_ISLNK(st.st_mode)) return true;
    std::error_code ec;
    const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) {
      if (why) *why = fileErrorText(ec.value(), target);
      return false;
    }
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  if (why) *why = errnoText(ELOOP);
  return false;
}

// Why the user may not change the file (an errno), 0 when it may. Root passes every
// access check, so for root a file without any write permission still counts as
// read-only.
int notWritable(const std::filesystem::path& file, const struct stat& st) {
  if (accessFile(file.c_str(), W_OK) != 0) return errno;
  if (::geteuid() == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
  return 0;
}

// Gives the new file `fd` the old file's owner and group where this process may: an
// ordinary user cannot give a file away but may keep its group. Never fails a save.
void keepOwner(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0 || (now.st_uid == old.st_uid && now.st_gid == old.st_gid)) return;
  if (::fchown(fd, old.st_uid, old.st_gid) == 0 || now.st_gid == old.st_gid) return;
  if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // The file stays this user's, as any new file of theirs.
  }
}

// The old file's owner, group and mode on the new file `fd`; false (errno set) when the
// mode cannot be set. The mode comes last: a change of owner clears the set-id bits.
bool keepAttributes(int fd, const struct stat& old) {
  keepOwner(fd, old);
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// A new temporary file beside `final`, named after it; -1 on failure (errno set).
int createTemporary(const std::filesystem::path& final, mode_t mode, std::filesystem::path& temp) {
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = final.parent_path() /
           temporaryFileName(final.filename().string(), ::getpid(), gTempCounter.fetch_add(1));
    fd = openFile(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  return fd;
}

// Copies the bytes of `from` into the file `to` itself (truncated, written, flushed to
// disk, each checked), for a file that a rename cannot replace.
bool copyInPlace(const std::filesystem::path& from, const std::filesystem::path& to, std::string* why) {
  const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) {
    if (why) *why = fileErrorText(errno, from);
    return false;
  }
  const int out = ::open(to.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (out < 0) {
    if (why) *why = fileErrorText(errno, to);
    ::close(in);
    return false;
  }
  struct stat st {};
  std::string reason;
  if (::fstat(out, &st) != 0) {
    reason = fileErrorText(errno);
  } else if (!S_ISREG(st.st_mode)) {
    reason = kNotRegularText;
  } else if (::ftruncate(out, 0) != 0) {
    reason = fileErrorText(errno);
  }
  char buf[65536];
  while (reason.empty()) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0) {
      if (errno != EINTR) reason = fileErrorText(errno);
    } else if (n == 0) {
      break;
    } else if (!writeAllBytes(out, buf, static_cast<std::size_t>(n))) {
      reason = fileErrorText(errno);
    }
  }
  ::close(in);
  if (reason.empty() && syncFile(out) != 0) reason = fileErrorText(errno);
  if (closeFile(out) != 0 && reason.empty()) reason = fileErrorText(errno);
  if (!reason.empty() && why) *why = reason;
  return reason.empty();
}

// Makes the written temporary file durable and puts it in place of `final`; on any
// failure the temporary file is removed and `final` stays as it was. With
// `copyWhenStuck`, a file that cannot be renamed over (a mount point) gets the bytes
// written into it instead, and cannot then be kept whole.
bool commitTemporary(int fd, bool ok, int err, const std::filesystem::path& temp,
                     const std::filesystem::path& final, std::string* why, bool copyWhenStuck = false) {
  if (ok && syncFile(fd) != 0) {
    ok = false;
    err = errno;
  }
  if (closeFile(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && renameFile(temp.c_str(), final.c_str()) != 0) {
    ok = false;
    err = errno;
    if (copyWhenStuck && (err == EBUSY || err == EXDEV)) {
      const bool copied = copyInPlace(temp, final, why);
      ::unlink(temp.c_str());
      return copied;
    }
  }
  if (!ok) {
    ::unlink(temp.c_str());
    if (why) *why = fileErrorText(err, temp);
    return false;
  }
  // Make the rename itself durable; a failure here loses nothing already written.
  const std::filesystem::path folder = final.parent_path();
  int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

// Whether `target` may be replaced: nothing there yet, or a regular file the user may
// write. `existing` is filled when there is a file.
bool mayReplace(const std::filesystem::path& target, std::optional<struct stat>& existing,
                std::string* why) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    if (why) *why = fileErrorText(errno, target);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    if (why) *why = S_ISDIR(st.st_mode) ? fileErrorText(EISDIR) : kNotRegularText;
    return false;
  }
  // A file on a read-only filesystem is named as such, not as a read-only file.
  if (const int err = notWritable(target, st)) {
    if (why) *why = err == EACCES || err == EPERM ? kReadOnlyText : fileErrorText(err, target);
    return false;
  }
  existing = st;
  return true;
}

}  // namespace

// The file a save of `file` replaces (the end of its links), when it may be replaced.
bool prepareReplacement(const std::filesystem::path& file, std::filesystem::path& target,
                   std::optional<struct stat>& existing, std::string* why) {
  return resolveLinks(file, target, why) && mayReplace(target, existing, why);
}

// Writes `bytes` in place of `target` through a temporary file and a rename; the
// file's owner, group (where this process may set them) and mode are kept (a private
// file never becomes readable to others meanwhile).
bool writeReplacement(const std::filesystem::path& target, const std::string& bytes,
                      const std::optional<struct stat>& existing, std::string* why) {
  std::filesystem::path temp;
  const int fd = createTemporary(target, existing ? 0600 : 0666, temp);
  if (fd < 0) {
    if (why) *why = fileErrorText(errno, target);
    return false;
  }
  bool ok = true;
  int err = 0;
  if (existing && !keepAttributes(fd, *existing)) {
    ok = false;
    err = errno;
  }
  if (ok && !writeAll(fd, bytes)) {
    ok = false;
    err = errno;
  }
  // Once more after the writes: a write by a process that may not keep set-id bits
  // clears them.
  if (ok && existing && ::fchmod(fd, existing->st_mode & 07777) != 0) {
    ok = false;
    err = errno;
  }
  return commitTemporary(fd, ok, err, temp, target, why);
}

bool replaceByCopy(const std::filesystem::path& source, const std::filesystem::path& backup,
                   std::string* why) {
  const int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) {
    if (why) *why = fileErrorText(errno, source);
    return false;
  }
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    if (why) *why = kNotRegularText;
    return false;
  }
  std::filesystem::path temp;
  const int out = createTemporary(backup, 0600, temp);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    if (why) *why = fileErrorText(err, backup);
    return false;
  }
  bool ok = ::fchmod(out, st.st_mode & 0777) == 0;
  int err = ok ? 0 : errno;
  char buf[65536];
  while (ok) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      err = errno;
    } else if (n == 0) {
      break;
    } else if (!writeAll(out, std::string(buf, static_cast<std::size_t>(n)))) {
      ok = false;
      err = errno;
    }
  }
  ::close(in);
  return commitTemporary(out, ok, err, temp, backup, why);
}


std::string fileErrorText(int err) {
  switch (err) {
    case EACCES:
    case EPERM: return "dostop ni dovoljen";
    case ENOSPC: return "na disku ni dovolj prostora";
    case EDQUOT: return "na disku ni dovolj prostora";
    case EFBIG: return "datoteka je prevelika";
    case EROFS: return "datotečni sistem je samo za branje";
    case ENOENT: return "mapa ne obstaja";
    case ENOTDIR: return "del poti ni mapa";
    case EISDIR: return "na tem mestu je mapa";
    case ELOOP: return "preveč simbolnih povezav";
    case ENAMETOOLONG: return "ime je predolgo";
    case EIO: return "napaka pri branju ali pisanju na disk";
    case EMFILE:
    case ENFILE: return "odprtih je preveč datotek";
    case ENOMEM: return "ni dovolj pomnilnika";
    default: return "sistemska napaka " + std::to_string(err);
  }
}

std::string fileErrorText(int err, const std::filesystem::path& file) {
  if (err != ENOENT) return fileErrorText(err);
  // Missing is the file where its folder is there, else the folder.
  const std::filesystem::path folder = file.parent_path();
  struct stat st {};
  const bool folderThere = ::stat(folder.empty() ? "." : folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  return folderThere ? kMissingFileText : fileErrorText(err);
}

bool replaceFile(const std::filesystem::path& file, const std::string& bytes, std::string* why) {
  try {
    std::filesystem::path target;
    std::optional<struct stat> existing;
    return prepareReplacement(file, target, existing, why) && writeReplacement(target, bytes, existing, why);
  } catch (...) {
    if (why) *why = fileErrorText(ENOMEM);
    return false;
  }
}

FileReplacement::~FileReplacement() { abandon(); }

namespace {

// Whether the writer may write into `target` itself: still the file `existing` was,
// a regular file, and it opens for writing.
bool writableInPlace(const std::filesystem::path& target, const struct stat& existing) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == existing.st_dev &&
                    st.st_ino == existing.st_ino;
  ::close(fd);
  return same;
}

}  // namespace

bool FileReplacement::begin(const std::filesystem::path& file) {
  abandon();
  error_.clear();
  inPlace_ = false;
  mode_.reset();
  try {
    std::optional<struct stat> existing;
    if (!prepareReplacement(file, target_, existing, &error_)) return false;
    std::filesystem::path temp;
    const int fd = createTemporary(target_, existing ? 0600 : 0666, temp);
    if (fd < 0) {
      const int err = errno;
      // A folder that takes no new file: the writer writes into the file itself.
      if (existing && (err == EACCES || err == EPERM) && writableInPlace(target_, *existing)) {
        temp_ = target_;
        inPlace_ = true;
        return true;
      }
      error_ = fileErrorText(err, target_);
      return false;
    }
    temp_ = temp;
    // Closed again: the writer opens the file by its name.
    const bool modeKept = !existing || keepAttributes(fd, *existing);
    if (existing) mode_ = existing->st_mode & 07777;
    const int err = errno;
    if (::close(fd) != 0 || !modeKept) {
      error_ = fileErrorText(modeKept ? errno : err);
      abandon();
      return false;
    }
    return true;
  } catch (...) {
    error_ = fileErrorText(ENOMEM);
    abandon();
    return false;
  }
}

bool FileReplacement::commit() {
  if (temp_.empty()) {
    error_ = kMissingFileText;
    return false;
  }
  if (inPlace_) {
    // Written into the file itself: only made durable.
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int err = fd < 0 ? errno : 0;
    if (fd >= 0 && syncFile(fd) != 0) err = errno;
    if (fd >= 0 && closeFile(fd) != 0 && err == 0) err = errno;
    temp_.clear();
    if (err != 0) error_ = fileErrorText(err, target_);
    return err == 0;
  }
  const int fd = ::open(temp_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error_ = fileErrorText(errno, temp_);
    abandon();
    return false;
  }
  bool ok = true;
  int err = 0;
  if (mode_ && ::fchmod(fd, *mode_) != 0) {
    ok = false;
    err = errno;
  }
  // The temporary file is gone after this, renamed or removed.
  ok = commitTemporary(fd, ok, err, temp_, target_, &error_, true);
  temp_.clear();
  return ok;
}

void FileReplacement::abandon() {
  if (temp_.empty()) return;
  // In place the file is the target itself and stays.
  if (!inPlace_) ::unlink(temp_.c_str());
  temp_.clear();
}

std::string temporaryFilePrefix(const std::string& name) {
  // Room for ".tmp-" and two numbers of up to 10 digits within a 255-byte name.
  constexpr std::size_t kMaxKept = 255 - 5 - 10 - 1 - 10;
  std::size_t keep = std::min(name.size(), kMaxKept);
  // Never cut a UTF-8 character in two.
  while (keep < name.size() && keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return name.substr(0, keep) + ".tmp-";
}

std::string temporaryFileName(const std::string& name, long long pid, unsigned n) {
  return temporaryFilePrefix(name) + std::to_string(pid) + "-" + std::to_string(n);
}

namespace {

// Whether the file at `path`, a temporary file of process `pid`, is surely abandoned:
// a regular file (not followed if a link) of this user, not written for
// kStaleTemporaryFileAge, whose process is gone. Only the time of the last write is
// judged: the change time also moves with renames and permission changes, which say
// nothing about a save, and a test cannot set it.
bool abandonedTemporary(const std::filesystem::path& path, long long pid) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
  const auto written = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(st.st_mtim.tv_sec)));
  // A time in the future (another computer's clock) is not old.
  if (std::chrono::system_clock::now() - written < kStaleTemporaryFileAge) return false;
  // This process has begun no save yet, so a file with its id was left by an earlier
  // process that had the same id (as a container's program often has).
  if (pid == ::getpid()) return true;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The stale temporary files of `names` in `folder` (see removeStaleTemporaryFiles).
void removeStaleIn(const std::filesystem::path& folder, const std::vector<std::string>& names) {
  // Digits only, no sign, no leading zero, at most `maxDigits`.
  auto number = [](std::string_view t, std::size_t maxDigits, unsigned long long& value) {
    if (t.empty() || t.size() > maxDigits || (t[0] == '0' && t.size() > 1)) return false;
    for (char c : t)
      if (c < '0' || c > '9') return false;
    return std::from_chars(t.data(), t.data() + t.size(), value).ec == std::errc();
  };
  try {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
      if (ec) return;
      const std::string name = it->path().filename().string();
      for (const std::string& own : names) {
        const std::string prefix = temporaryFilePrefix(own);
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        const std::size_t dash = rest.find('-');
        unsigned long long pid = 0, n = 0;
        if (dash == std::string_view::npos || !number(rest.substr(0, dash), 10, pid) ||
            !number(rest.substr(dash + 1), 10, n) || pid == 0 ||
            pid > static_cast<unsigned long long>(std::numeric_limits<pid_t>::max()) ||
            n > std::numeric_limits<unsigned>::max())
          continue;
        // Only a file of a save that cannot finish any more.
        if (abandonedTemporary(it->path(), static_cast<long long>(pid))) ::unlink(it->path().c_str());
      }
    }
  } catch (...) {
    // A folder that cannot be listed leaves its files as they are.
  }
}

}  // namespace

void removeStaleTemporaryFiles(const std::filesystem::path& folder, const std::vector<std::string>& names) {
  try {
    removeStaleIn(folder, names);
    // A file that is a link is saved at its target, with its temporary files beside it.
    for (const std::string& name : names) {
      std::filesystem::path target;
      const std::filesystem::path file = folder / name;
      if (!resolveLinks(file, target, nullptr) || target == file) continue;
      removeStaleIn(target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path(),
                    {target.filename().string()});
    }
  } catch (...) {
  }
}

}  // namespace durazid
