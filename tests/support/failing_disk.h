#pragma once
// Writes that fail part way, as on a full disk: a small filesystem of its own (where
// this process may mount one) and a limit on how far a write may go into a file.

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

namespace durazid::test {

// A 64 KiB tmpfs on a fresh folder (or one of the tmpfs `options` given, such as a
// count of inodes), unmounted at the end; mounted() is false where the process may not
// mount (not the superuser).
class SmallFilesystem {
 public:
  explicit SmallFilesystem(const char* options = "size=64k,mode=0755") {
    char folder[] = "/tmp/durazid-fs-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return;
    path_ = folder;
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options) == 0;
  }
  ~SmallFilesystem() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    if (!path_.empty()) ::rmdir(path_.c_str());
  }
  SmallFilesystem(const SmallFilesystem&) = delete;
  SmallFilesystem& operator=(const SmallFilesystem&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& path() const { return path_; }

  // Takes every free block: afterwards no write finds room.
  bool fill() {
    const std::string filler = path_ + "/.filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    char block[512] = {};
    int err = 0;
    for (;;) {
      if (::write(fd, block, sizeof block) < 0) {
        err = errno;
        break;
      }
    }
    // The last partial block too.
    while (::write(fd, block, 1) == 1) {
    }
    ::close(fd);
    return err == ENOSPC;
  }

  // The filesystem becomes read-only, its files as they are.
  bool makeReadOnly() {
    return ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::string path_;
  bool mounted_ = false;
};

// While it lives, no write reaches beyond `bytes` into a regular file: the write that
// would fails (EFBIG), as a disk that fills up stops it. Restores the limit at the end.
class WriteLimit {
 public:
  explicit WriteLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    handler_ = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not the end of the process
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~WriteLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, handler_);
  }
  WriteLimit(const WriteLimit&) = delete;
  WriteLimit& operator=(const WriteLimit&) = delete;
  bool ok() const { return ok_; }

 private:
  rlimit old_{};
  void (*handler_)(int) = SIG_DFL;
  bool ok_ = false;
};

}  // namespace durazid::test
