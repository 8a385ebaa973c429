/*
 * Each wrapper asks the test fault hook before making its system call: a non-zero answer becomes
 * errno and the call is skipped, so tests can fail any step without a full disk. The hook lives in
 * `gFault`, behind `gFaultMutex`, and is shared by every thread. `roomFor` compares the file's
 * byte count with the free blocks the filesystem reports. `reserveRoom` takes that room through
 * posix_fallocate.
 */
#include "model/file_calls.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

#include <cerrno>
#include <mutex>

namespace durazid {

namespace {

std::mutex gFaultMutex;
FileFault gFault;

// The errno a test wants `step` to fail with, 0 for none.
int injected(FileStep step) {
  // The hook runs while the lock is held, so `setFileFault` waits until any running hook call
  // returns.
  std::lock_guard<std::mutex> lock(gFaultMutex);
  return gFault ? gFault(step) : 0;
}

}  // namespace

void setFileFault(FileFault fault) {
  std::lock_guard<std::mutex> lock(gFaultMutex);
  gFault = std::move(fault);
}

bool writeAllBytes(int fd, const void* data, std::size_t size, FileStep step) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // The hook is asked before each chunk, so a test can fail a write after earlier chunks already
    // reached the file.
    if (const int e = injected(step)) {
      errno = e;
      return false;
    }
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // After a short write the loop goes on from the first byte not yet written.
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

int syncFile(int fd) {
  if (const int e = injected(FileStep::Sync)) {
    errno = e;
    return -1;
  }
  return ::fsync(fd);
}

int closeFile(int fd) {
  if (const int e = injected(FileStep::Close)) {
    ::close(fd);
    errno = e;
    return -1;
  }
  return ::close(fd);
}

int renameFile(const char* from, const char* to) {
  if (const int e = injected(FileStep::Rename)) {
    errno = e;
    return -1;
  }
  return ::rename(from, to);
}

int accessFile(const char* path, int mode) {
  if (const int e = injected(FileStep::Access)) {
    errno = e;
    return -1;
  }
  return ::access(path, mode);
}

int openFile(const char* path, int flags, mode_t mode, FileStep step) {
  if (const int e = injected(step)) {
    errno = e;
    return -1;
  }
  return ::open(path, flags, mode);
}

int changeOwner(int fd, uid_t owner, gid_t group) {
  if (const int e = injected(FileStep::Chown)) {
    errno = e;
    return -1;
  }
  return ::fchown(fd, owner, group);
}

int changeMode(int fd, mode_t mode) {
  if (const int e = injected(FileStep::Mode)) {
    errno = e;
    return -1;
  }
  return ::fchmod(fd, mode);
}

namespace {

// Whether this process may take the blocks that ext2, ext3 and ext4 keep back: the
// superuser, whom they are kept for unless the filesystem names another, and a process
// with CAP_SYS_RESOURCE.
bool usesReservedBlocks(int fd) {
  struct statfs fs {};
  // ext2, ext3 and ext4 share this superblock magic. Any other filesystem, or a failed fstatfs,
  // counts as having no reserve this process may use.
  if (::fstatfs(fd, &fs) != 0 || fs.f_type != EXT4_SUPER_MAGIC) return false;
  if (::geteuid() == 0) return true;
  // Version 3 of capget fills two 32-bit words. CAP_SYS_RESOURCE / 32 picks the word, and
  // CAP_SYS_RESOURCE % 32 picks the bit in it.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  return (data[CAP_SYS_RESOURCE / 32].effective & (1u << (CAP_SYS_RESOURCE % 32))) != 0;
}

}  // namespace

int roomFor(int fd, off_t length) {
  if (const int e = injected(FileStep::Room)) {
    errno = e;
    return -1;
  }
  // A filesystem that gives no count of its blocks (some network and user-space ones)
  // says nothing; the reservation still stands guard.
  struct statvfs vfs {};
  // A length of zero or less needs no room and is reported as fitting.
  if (length <= 0 || ::fstatvfs(fd, &vfs) != 0 || vfs.f_blocks == 0) return 0;
  const unsigned long long blocks = usesReservedBlocks(fd) ? vfs.f_bfree : vfs.f_bavail;
  // f_frsize is the unit that f_blocks, f_bfree and f_bavail count in; f_bsize stands in when it
  // is 0.
  const unsigned long long unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  // Rounds the needed blocks up: 5000 bytes in 4096-byte units need 2 blocks.
  if (blocks >= (static_cast<unsigned long long>(length) + unit - 1) / unit) return 0;
  errno = ENOSPC;
  return -1;
}

int truncateFile(int fd, off_t length) {
  if (const int e = injected(FileStep::Truncate)) {
    errno = e;
    return -1;
  }
  return ::ftruncate(fd, length);
}

int reserveRoom(int fd, off_t length) {
  if (const int e = injected(FileStep::Reserve)) {
    errno = e;
    return -1;
  }
  // posix_fallocate rejects a length of 0 with EINVAL, so an empty file succeeds here first.
  if (length <= 0) return 0;
  int err;
  do {
    // posix_fallocate returns its error number instead of setting errno; it is moved into errno
    // below.
    err = ::posix_fallocate(fd, 0, length);
  } while (err == EINTR);
  if (err == 0) return 0;
  errno = err;
  return -1;
}

}  // namespace durazid
