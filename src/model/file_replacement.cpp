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
#include <utility>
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
// Whether the file now has both.
bool keepOwner(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return true;
  if (changeOwner(fd, old.st_uid, old.st_gid) == 0) return true;
  if (now.st_gid != old.st_gid && changeOwner(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // The file stays this user's, as any new file of theirs.
  }
  return false;
}

// The old file's mode as the new file `now` may have it: set-uid only where the owner
// is the old one, set-gid only where the group is.
mode_t keptMode(const struct stat& old, const struct stat& now) {
  mode_t mode = old.st_mode & 07777;
  if (now.st_uid != old.st_uid) mode &= ~static_cast<mode_t>(S_ISUID);
  if (now.st_gid != old.st_gid) mode &= ~static_cast<mode_t>(S_ISGID);
  return mode;
}

// The old file's owner, group and mode on the new file `fd`: the mode it was given, or
// nullopt (errno set) when it cannot be set. The mode comes last: a change of owner
// clears the set-id bits. `ownerKept` tells whether owner and group are the old ones.
std::optional<mode_t> keepAttributes(int fd, const struct stat& old, bool* ownerKept = nullptr) {
  const bool kept = keepOwner(fd, old);
  if (ownerKept) *ownerKept = kept;
  struct stat now {};
  if (::fstat(fd, &now) != 0) return std::nullopt;
  const mode_t mode = keptMode(old, now);
  if (::fchmod(fd, mode) != 0) return std::nullopt;
  return mode;
}

// A new temporary file beside `final`, named after it; -1 on failure (errno set).
int createTemporary(const std::filesystem::path& final, mode_t mode, std::filesystem::path& temp) {
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = final.parent_path() /
           temporaryFileName(final.filename().string(), ::getpid(), gTempCounter.fetch_add(1));
    fd = openFile(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  return fd;
}

// Writes the bytes [from, to) of `bytes` into `fd` at their own offset; false with
// errno set.
bool writeAt(int fd, const std::string& bytes, std::size_t from, std::size_t to) {
  if (from >= to) return true;
  if (::lseek(fd, static_cast<off_t>(from), SEEK_SET) < 0) return false;
  return writeAllBytes(fd, bytes.data() + from, to - from);
}

// Puts `bytes` into the file `fd` itself (which it closes), for a file that is written
// into rather than replaced: the room of the new bytes is taken first, so a full disk,
// a quota or a size limit leaves the old bytes as they were; then they are written over
// the old ones, the file is cut to their length and flushed to disk. `old` is the file
// as it was: written by its owner, it keeps its mode. The errno of the first failed
// step, 0 when the file holds the bytes.
int writeInto(int fd, const std::string& bytes, const struct stat& old) {
  struct stat now {};
  int err = ::fstat(fd, &now) == 0 ? 0 : errno;
  const std::size_t oldSize = err == 0 ? static_cast<std::size_t>(now.st_size) : 0;
  if (err == 0 && reserveRoom(fd, static_cast<off_t>(bytes.size())) != 0) {
    err = errno;
    // Where the filesystem cannot reserve room, the part beyond the old end is written
    // first, over no old byte: it takes the room, or fails and is cut away again. Only
    // then are the old bytes written over (a file's own blocks need no new room).
    if (err == EOPNOTSUPP || err == EINVAL) err = 0;
  }
  if (err == 0 && bytes.size() > oldSize && !writeAt(fd, bytes, oldSize, bytes.size())) {
    err = errno;
    if (truncateFile(fd, static_cast<off_t>(oldSize)) != 0) {
      // Only bytes past the old end were written; the old ones are whole.
    }
  } else if (err != 0) {
    // A reservation that failed part way may have grown the file past its old end.
    struct stat after {};
    if (::fstat(fd, &after) == 0 && static_cast<std::size_t>(after.st_size) > oldSize &&
        truncateFile(fd, static_cast<off_t>(oldSize)) != 0) {
    }
  }
  if (err == 0 && !writeAt(fd, bytes, 0, std::min(oldSize, bytes.size()))) err = errno;
  if (err == 0 && truncateFile(fd, static_cast<off_t>(bytes.size())) != 0) err = errno;
  // A write by a process that may not keep set-id bits clears them; the owner may set
  // them again (another user may not, and their write is to clear them).
  if (err == 0 && ::fstat(fd, &now) == 0 && now.st_uid == ::geteuid() &&
      (now.st_mode & 07777) != (old.st_mode & 07777) && ::fchmod(fd, old.st_mode & 07777) != 0)
    err = errno;
  if (err == 0 && syncFile(fd) != 0) err = errno;
  if (closeFile(fd) != 0 && err == 0) err = errno;
  return err;
}

// Opens the file `target` itself for writing, when it is still the file `old` was and
// a regular file; -1 (errno set) otherwise.
int openInPlace(const std::filesystem::path& target, const struct stat& old) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != old.st_dev || st.st_ino != old.st_ino) {
    ::close(fd);
    errno = ENOENT;
    return -1;
  }
  return fd;
}

// The bytes of the file `fd` from its start.
bool readWhole(int fd, std::string& bytes) {
  bytes.clear();
  char buf[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    bytes.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
}

// Makes the rename of a file into `final`'s folder durable; a failure here loses
// nothing already written.
void syncFolderOf(const std::filesystem::path& final) {
  const std::filesystem::path folder = final.parent_path();
  int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// Makes the written temporary file durable and puts it in place of `final`; on any
// failure the temporary file is removed and `final` stays as it was.
bool commitTemporary(int fd, bool ok, int err, const std::filesystem::path& temp,
                     const std::filesystem::path& final, std::string* why) {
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
  }
  if (!ok) {
    ::unlink(temp.c_str());
    if (why) *why = fileErrorText(err, temp);
    return false;
  }
  syncFolderOf(final);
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
  std::optional<mode_t> mode;
  if (existing && !(mode = keepAttributes(fd, *existing))) {
    ok = false;
    err = errno;
  }
  if (ok && !writeAll(fd, bytes)) {
    ok = false;
    err = errno;
  }
  // Once more after the writes: a write by a process that may not keep set-id bits
  // clears them.
  if (ok && mode && ::fchmod(fd, *mode) != 0) {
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
    } else if (!writeAllBytes(out, buf, static_cast<std::size_t>(n))) {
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

bool FileReplacement::beginInPlace(int fd, const struct stat& old) {
  fd_ = fd;
  old_ = old;
  inPlace_ = true;
  begun_ = true;
  return true;
}

bool FileReplacement::begin(const std::filesystem::path& file) {
  abandon();
  error_.clear();
  try {
    std::optional<struct stat> existing;
    if (!prepareReplacement(file, target_, existing, &error_)) return false;
    // A second name would keep the old bytes after a rename: written into.
    if (existing && existing->st_nlink > 1) {
      const int in = openInPlace(target_, *existing);
      if (in >= 0) return beginInPlace(in, *existing);
      error_ = fileErrorText(errno, target_);
      return false;
    }
    std::filesystem::path temp;
    const int fd = createTemporary(target_, existing ? 0600 : 0666, temp);
    if (fd < 0) {
      const int err = errno;
      // A folder that takes no new file: written into.
      if (existing && (err == EACCES || err == EPERM)) {
        const int in = openInPlace(target_, *existing);
        if (in >= 0) return beginInPlace(in, *existing);
      }
      error_ = fileErrorText(err, target_);
      return false;
    }
    temp_ = temp;
    fd_ = fd;
    begun_ = true;
    if (existing) {
      old_ = existing;
      bool ownerKept = false;
      mode_ = keepAttributes(fd, *existing, &ownerKept);
      const int err = errno;
      // An owner or group that the new file cannot have: written into, where it may be.
      if (!ownerKept) {
        const int in = openInPlace(target_, *existing);
        if (in >= 0) {
          abandon();
          old_ = existing;
          return beginInPlace(in, *existing);
        }
      }
      if (!mode_) {
        error_ = fileErrorText(err);
        abandon();
        return false;
      }
    }
    return true;
  } catch (...) {
    error_ = fileErrorText(ENOMEM);
    abandon();
    return false;
  }
}

bool FileReplacement::write(const void* data, std::size_t size, FileStep step) {
  if (!begun_) {
    errno = EBADF;
    return false;
  }
  if (!inPlace_) return writeAllBytes(fd_, data, size, step);
  try {
    pending_.append(static_cast<const char*>(data), size);
  } catch (...) {
    errno = ENOMEM;
    return false;
  }
  return true;
}

bool FileReplacement::commit() {
  if (!begun_) {
    error_ = kMissingFileText;
    return false;
  }
  bool ok = false;
  try {
    if (inPlace_) {
      const int err = writeInto(std::exchange(fd_, -1), pending_, *old_);
      if (err != 0) error_ = fileErrorText(err, target_);
      ok = err == 0;
    } else {
      ok = commitThroughTemporary();
    }
  } catch (...) {
    error_ = fileErrorText(ENOMEM);
  }
  abandon();
  return ok;
}

bool FileReplacement::commitThroughTemporary() {
  int err = 0;
  if (mode_ && ::fchmod(fd_, *mode_) != 0) err = errno;
  if (err == 0 && syncFile(fd_) != 0) err = errno;
  // Kept open for reading: the bytes may still have to go elsewhere.
  const int bytesFd = ::dup(fd_);
  if (bytesFd < 0 && err == 0) err = errno;
  if (closeFile(std::exchange(fd_, -1)) != 0 && err == 0) err = errno;
  struct Closer {
    int fd;
    ~Closer() {
      if (fd >= 0) ::close(fd);
    }
  } closer{bytesFd};
  if (err != 0) {
    error_ = fileErrorText(err, temp_);
    return false;
  }
  // The name must still hold this file: something else put there meanwhile (a pipe, a
  // link, another file) is not moved into place. The bytes go through a new temporary
  // file instead.
  for (int attempt = 0;; ++attempt) {
    struct stat named {}, own {};
    if (::fstat(bytesFd, &own) != 0) {
      error_ = fileErrorText(errno);
      return false;
    }
    if (::lstat(temp_.c_str(), &named) == 0 && named.st_dev == own.st_dev && named.st_ino == own.st_ino) break;
    temp_.clear();  // not this print's any more: left where it is
    std::string bytes;
    if (attempt == 3 || !readWhole(bytesFd, bytes)) {
      error_ = fileErrorText(attempt == 3 ? EEXIST : errno);
      return false;
    }
    std::filesystem::path temp;
    const int fd = createTemporary(target_, old_ ? 0600 : 0666, temp);
    if (fd < 0) {
      error_ = fileErrorText(errno, target_);
      return false;
    }
    temp_ = temp;
    bool ok = !old_ || (mode_ = keepAttributes(fd, *old_)).has_value();
    ok = ok && writeAllBytes(fd, bytes.data(), bytes.size());
    if (ok && mode_ && ::fchmod(fd, *mode_) != 0) ok = false;
    if (ok && syncFile(fd) != 0) ok = false;
    err = errno;
    if (::dup3(fd, bytesFd, O_CLOEXEC) < 0) ok = false;
    if (closeFile(fd) != 0 && ok) {
      ok = false;
      err = errno;
    }
    if (!ok) {
      error_ = fileErrorText(err);
      return false;
    }
  }
  if (renameFile(temp_.c_str(), target_.c_str()) == 0) {
    temp_.clear();
    syncFolderOf(target_);
    return true;
  }
  err = errno;
  // A file that a rename may not replace (a mount point, a sticky folder): the finished
  // bytes go into it.
  if (old_ && (err == EBUSY || err == EXDEV || err == EPERM || err == EACCES)) {
    std::string bytes;
    if (!readWhole(bytesFd, bytes)) {
      error_ = fileErrorText(errno);
      return false;
    }
    const int in = openInPlace(target_, *old_);
    err = in < 0 ? errno : writeInto(in, bytes, *old_);
  }
  if (err != 0) error_ = fileErrorText(err, target_);
  return err == 0;
}

void FileReplacement::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  pending_.clear();
  pending_.shrink_to_fit();
  old_.reset();
  mode_.reset();
  begun_ = false;
  inPlace_ = false;
}

std::string temporaryFilePrefix(const std::string& name) {
  // Room for ".tmp-" and two numbers of up to 10 digits within a 255-byte name.
  constexpr std::size_t kMaxKept = 255 - 5 - 10 - 1 - 10;
  const std::size_t limit = std::min(name.size(), kMaxKept);
  std::size_t keep = limit;
  // Never cut a UTF-8 character in two: back up to its start, at most three bytes. A
  // name that is not UTF-8 (a one-byte encoding) has no such start there and is cut at
  // the limit, so that it keeps a prefix of its own.
  auto continues = [&](std::size_t i) { return (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80; };
  while (keep < name.size() && keep > 0 && limit - keep < 3 && continues(keep)) --keep;
  if (keep < name.size() && continues(keep)) keep = limit;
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
