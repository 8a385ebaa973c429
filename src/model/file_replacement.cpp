#include "model/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "model/file_calls.h"
#include "model/file_reasons.h"
#include "model/temporary_files.h"

namespace durazid {

namespace {

std::atomic<unsigned> gTempCounter{0};

// Closes a descriptor that only reads, whatever way its scope ends.
struct Closer {
  int fd = -1;
  ~Closer() {
    if (fd >= 0) ::close(fd);
  }
};

// The end of the chain of links from `file` as the file a save writes, as a careful
// editor does; false (with *why) where the walk stopped on an error.
bool resolveLinks(const std::filesystem::path& file, std::filesystem::path& target, std::string* why) {
  int err = 0;
  target = linkEnd(file, &err);
  if (err != 0 && why) *why = fileErrorText(err, target);
  return err == 0;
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
  if (changeMode(fd, mode) != 0) return std::nullopt;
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

// The new bytes of a file written into: held in memory, or in a finished file read
// through its descriptor, a block at a time.
struct NewBytes {
  const std::string* memory = nullptr;
  int fd = -1;
  std::size_t size = 0;

  // Writes the bytes [from, to) into `out` at their own offset; false with errno set.
  bool copy(int out, std::size_t from, std::size_t to) const {
    if (from >= to) return true;
    if (::lseek(out, static_cast<off_t>(from), SEEK_SET) < 0) return false;
    if (memory) return writeAllBytes(out, memory->data() + from, to - from);
    char block[65536];
    for (std::size_t at = from; at < to;) {
      const ssize_t n = ::pread(fd, block, std::min(sizeof block, to - at), static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) errno = EIO;  // shorter than it was
        return false;
      }
      if (!writeAllBytes(out, block, static_cast<std::size_t>(n))) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  }
};

// How a write into a file ended: the errno of the first failed step (0 when the file
// holds the new bytes), and whether the old bytes are still whole.
struct WriteIntoEnd {
  int err = 0;
  bool oldKept = true;
};

// Cuts the file `fd` back to `length` where a failed reservation or write grew it past
// its old end; the old bytes were not touched.
void cutBack(int fd, std::size_t length) {
  struct stat after {};
  if (::fstat(fd, &after) == 0 && static_cast<std::size_t>(after.st_size) > length &&
      truncateFile(fd, static_cast<off_t>(length)) != 0) {
    // Only bytes past the old end are there; the old ones are whole.
  }
}

// Puts `bytes` into the file `fd` itself (which it closes), for a file that is written
// into rather than replaced. The filesystem must have room for the whole new file (a
// copy-on-write one needs new blocks where they overwrite the file's own), and that room
// is taken in the file first, so that a full disk, a quota or a size limit leaves the
// old bytes as they were; then they are written over the old ones, the file is cut to
// their length and flushed to disk. `old` is the file as it was: written by its owner,
// it keeps its mode.
WriteIntoEnd writeInto(int fd, const NewBytes& bytes, const struct stat& old) {
  WriteIntoEnd end;
  auto failed = [&](bool oldKept) {
    if (end.err == 0) end.err = errno != 0 ? errno : EIO;
    end.oldKept = oldKept;
  };
  struct stat now {};
  const std::size_t newSize = bytes.size;
  std::size_t oldSize = 0;
  if (::fstat(fd, &now) != 0) {
    failed(true);
  } else {
    oldSize = static_cast<std::size_t>(now.st_size);
    if (roomFor(fd, static_cast<off_t>(newSize)) != 0) failed(true);
  }
  // Without a reservation of the filesystem's own (EOPNOTSUPP, EINVAL) or of the C
  // library's, which must read a file open for writing only (EBADF), the file is written
  // without one, below.
  bool reserved = false;
  if (end.err == 0) {
    if (reserveRoom(fd, static_cast<off_t>(newSize)) == 0) {
      reserved = true;
    } else if (errno != EOPNOTSUPP && errno != EINVAL && errno != EBADF) {
      failed(true);
      // A reservation that failed part way may have grown the file.
      cutBack(fd, oldSize);
    }
  }
  // Where the filesystem cannot reserve room, the part beyond the old end is written
  // first, over no old byte: it takes its room, or fails and is cut away again.
  if (end.err == 0 && !reserved && newSize > oldSize && !bytes.copy(fd, oldSize, newSize)) {
    failed(true);
    cutBack(fd, oldSize);
  }
  // From here on the old bytes go.
  if (end.err == 0 && !bytes.copy(fd, 0, reserved ? newSize : std::min(oldSize, newSize))) failed(false);
  if (end.err == 0 && truncateFile(fd, static_cast<off_t>(newSize)) != 0) failed(false);
  if (end.err == 0 && syncFile(fd) != 0) failed(false);
  // A write by a process that may not keep set-id bits clears them; the owner may set
  // them again (another user may not, and their write is to clear them). The print is
  // made whether or not the mode can be restored.
  if (end.err == 0 && ::fstat(fd, &now) == 0 && now.st_uid == ::geteuid() &&
      (now.st_mode & 07777) != (old.st_mode & 07777) && changeMode(fd, old.st_mode & 07777) != 0) {
    // The print stands, with the mode the kernel left it.
  }
  if (closeFile(fd) != 0 && end.err == 0) failed(false);
  return end;
}

// The reason of a write into a file that failed: where the old bytes began to go, the
// user must not take the file for the old one.
std::string writeIntoText(const WriteIntoEnd& end, const std::filesystem::path& file) {
  std::string text = fileErrorText(end.err, file);
  if (!end.oldKept) text += std::string("; ") + kOldBytesLostText;
  return text;
}

// Opens the file `target` itself for writing into it, when it is still the regular file
// `old` was; -1 with *why otherwise. Read and write: where the filesystem cannot reserve
// room of its own, the C library reserves it by reading and writing each block.
int openInPlace(const std::filesystem::path& target, const struct stat& old, std::string& why) {
  constexpr int kFlags = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  int fd = openFile(target.c_str(), O_RDWR | kFlags, 0, FileStep::OpenExisting);
  // A file this user may write but not read is still written into.
  if (fd < 0 && errno == EACCES) fd = openFile(target.c_str(), O_WRONLY | kFlags, 0, FileStep::OpenExisting);
  if (fd < 0) {
    why = fileErrorText(errno, target);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = fileErrorText(errno);
  } else if (!S_ISREG(st.st_mode)) {
    why = kNotRegularText;
  } else if (st.st_dev != old.st_dev || st.st_ino != old.st_ino) {
    why = kAnotherFileText;
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

// Makes a written temporary file durable and closes it: its mode again (a write by a
// process that may not keep set-id bits clears them), the flush to disk, the close. The
// errno of the first failed step, 0 when it is whole; `bytesFd` gets a descriptor that
// still reads it (closed on exec), for where its bytes must go elsewhere.
int finishTemporary(int fd, const std::optional<mode_t>& mode, int& bytesFd) {
  int err = 0;
  if (mode && changeMode(fd, *mode) != 0) err = errno;
  if (err == 0 && syncFile(fd) != 0) err = errno;
  if (err == 0 && (bytesFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0)) < 0) err = errno;
  if (closeFile(fd) != 0 && err == 0) err = errno;
  return err;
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

std::filesystem::path linkEnd(const std::filesystem::path& file, int* err) {
  if (err) *err = 0;
  std::filesystem::path p = file;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
      if (err && errno != ENOENT) *err = errno;
      return p;
    }
    if (!S_ISLNK(st.st_mode)) return p;
    std::error_code ec;
    const std::filesystem::path next = std::filesystem::read_symlink(p, ec);
    if (ec) {
      if (err) *err = ec.value();
      return p;
    }
    if (next.is_absolute()) {
      p = next;
    } else {
      // From the link's folder as the system finds it, so ".." leaves that folder.
      const std::filesystem::path from = std::filesystem::canonical(p.parent_path().empty() ? "." : p.parent_path(), ec);
      p = (ec ? p.parent_path() : from) / next;
    }
  }
  if (err) *err = ELOOP;
  return p;
}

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
  if (ok && !writeAllBytes(fd, bytes.data(), bytes.size())) {
    ok = false;
    err = errno;
  }
  // Once more after the writes: a write by a process that may not keep set-id bits
  // clears them.
  if (ok && mode && changeMode(fd, *mode) != 0) {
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
  bool ok = changeMode(out, st.st_mode & 0777) == 0;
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

const std::filesystem::path& FileReplacement::temporary() const {
  static const std::filesystem::path none;
  const ByRename* way = std::get_if<ByRename>(&way_);
  return way ? way->temp : none;
}

bool FileReplacement::beginIntoFile() {
  IntoFile way;
  way.fd = openInPlace(target_, *old_, error_);
  if (way.fd < 0) return false;
  way_ = std::move(way);
  return true;
}

bool FileReplacement::begin(const std::filesystem::path& file) {
  abandon();
  error_.clear();
  try {
    if (!prepareReplacement(file, target_, old_, &error_)) return false;
    // A second name would keep the old bytes after a rename: written into.
    if (old_ && old_->st_nlink > 1) return beginIntoFile();
    ByRename way;
    way.fd = createTemporary(target_, old_ ? 0600 : 0666, way.temp);
    if (way.fd < 0) {
      const int err = errno;
      // A folder that takes no new file, or has no room or inode left for one: written
      // into, where there is a file.
      if (old_ && (err == EACCES || err == EPERM || err == ENOSPC || err == EDQUOT)) return beginIntoFile();
      error_ = fileErrorText(err, target_);
      return false;
    }
    way_ = std::move(way);
    ByRename& byRename = std::get<ByRename>(way_);
    if (old_) {
      bool ownerKept = false;
      byRename.mode = keepAttributes(byRename.fd, *old_, &ownerKept);
      const int err = errno;
      // An owner or group that the new file cannot have: written into, where it may be.
      if (!ownerKept) {
        std::string why;
        const int in = openInPlace(target_, *old_, why);
        if (in >= 0) {
          const std::optional<struct stat> old = old_;
          abandon();
          old_ = old;
          way_ = IntoFile{in, {}};
          return true;
        }
      }
      if (!byRename.mode) {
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
  if (ByRename* way = std::get_if<ByRename>(&way_)) return writeAllBytes(way->fd, data, size, step);
  IntoFile* into = std::get_if<IntoFile>(&way_);
  if (!into) {
    errno = EBADF;
    return false;
  }
  try {
    into->bytes.append(static_cast<const char*>(data), size);
  } catch (...) {
    errno = ENOMEM;
    return false;
  }
  return true;
}

bool FileReplacement::commit() {
  bool ok = false;
  try {
    if (ByRename* way = std::get_if<ByRename>(&way_)) {
      ok = commitByRename(*way);
    } else if (IntoFile* into = std::get_if<IntoFile>(&way_)) {
      ok = commitIntoFile(*into);
    } else {
      error_ = kMissingFileText;
    }
  } catch (...) {
    error_ = fileErrorText(ENOMEM);
  }
  abandon();
  return ok;
}

bool FileReplacement::commitIntoFile(IntoFile& way) {
  const WriteIntoEnd end = writeInto(std::exchange(way.fd, -1), NewBytes{&way.bytes, -1, way.bytes.size()}, *old_);
  if (end.err != 0) error_ = writeIntoText(end, target_);
  return end.err == 0;
}

bool FileReplacement::commitByRename(ByRename& way) {
  Closer bytes;  // reads the finished temporary file, wherever its name went
  if (const int err = finishTemporary(std::exchange(way.fd, -1), way.mode, bytes.fd)) {
    error_ = fileErrorText(err, way.temp);
    return false;
  }
  // The name must still hold this file: something else put there meanwhile (a pipe, a
  // link, another file) is not moved into place. The bytes go through a new temporary
  // file instead.
  struct stat own {};
  for (int attempt = 0;; ++attempt) {
    struct stat named {};
    if (::fstat(bytes.fd, &own) != 0) {
      error_ = fileErrorText(errno);
      return false;
    }
    if (::lstat(way.temp.c_str(), &named) == 0 && named.st_dev == own.st_dev && named.st_ino == own.st_ino) break;
    way.temp.clear();  // not this print's any more: left where it is
    if (attempt == 3) {
      error_ = fileErrorText(EEXIST);
      return false;
    }
    const int fd = createTemporary(target_, old_ ? 0600 : 0666, way.temp);
    if (fd < 0) {
      way.temp.clear();
      error_ = fileErrorText(errno, target_);
      return false;
    }
    int err = 0;
    if (old_ && !(way.mode = keepAttributes(fd, *old_))) err = errno;
    const NewBytes finished{nullptr, bytes.fd, static_cast<std::size_t>(own.st_size)};
    if (err == 0 && !finished.copy(fd, 0, finished.size)) err = errno;
    int copyFd = -1;
    if (err == 0) {
      err = finishTemporary(fd, way.mode, copyFd);
    } else {
      ::close(fd);
    }
    if (err != 0) {
      if (copyFd >= 0) ::close(copyFd);
      error_ = fileErrorText(err);
      return false;
    }
    ::close(std::exchange(bytes.fd, copyFd));
  }
  if (renameFile(way.temp.c_str(), target_.c_str()) == 0) {
    way.temp.clear();
    syncFolderOf(target_);
    return true;
  }
  const int err = errno;
  // A file that a rename may not replace (a mount point, a sticky folder): the finished
  // bytes go into it.
  if (!old_ || !(err == EBUSY || err == EXDEV || err == EPERM || err == EACCES)) {
    error_ = fileErrorText(err, target_);
    return false;
  }
  const int in = openInPlace(target_, *old_, error_);
  if (in < 0) return false;
  const WriteIntoEnd end = writeInto(in, NewBytes{nullptr, bytes.fd, static_cast<std::size_t>(own.st_size)}, *old_);
  if (end.err != 0) error_ = writeIntoText(end, target_);
  return end.err == 0;
}

void FileReplacement::abandon() {
  if (ByRename* way = std::get_if<ByRename>(&way_)) {
    if (way->fd >= 0) ::close(way->fd);
    if (!way->temp.empty()) ::unlink(way->temp.c_str());
  } else if (IntoFile* into = std::get_if<IntoFile>(&way_)) {
    if (into->fd >= 0) ::close(into->fd);
  }
  way_ = std::monostate{};
  old_.reset();
}

}  // namespace durazid
