#include "model/file_calls.h"

#include <fcntl.h>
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
    if (const int e = injected(step)) {
      errno = e;
      return false;
    }
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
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

int openFile(const char* path, int flags, mode_t mode) {
  if (const int e = injected(FileStep::Open)) {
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
  if (length <= 0) return 0;
  int err;
  do {
    err = ::posix_fallocate(fd, 0, length);
  } while (err == EINTR);
  if (err == 0) return 0;
  errno = err;
  return -1;
}

}  // namespace durazid
