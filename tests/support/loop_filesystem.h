#pragma once
// A real filesystem of a given kind (ext2, btrfs...) for one test: made in an image file,
// mounted on a loop device under a private temporary folder, and gone again however the
// test ends. Where it cannot be had (not the superuser, no mount rights, no loop device,
// no mkfs for the kind), problem() says why.

#include <fcntl.h>
#include <linux/loop.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace durazid::test {

class LoopFilesystem {
 public:
  // `type` as mount(2) names it, `bytes` the image's size.
  LoopFilesystem(const std::string& type, off_t bytes) {
    if (::geteuid() != 0) {
      problem_ = "not the superuser: no loop device can be set up";
      return;
    }
    const std::string mkfs = findProgram("mkfs." + type);
    if (mkfs.empty()) {
      problem_ = "no mkfs." + type + " here";
      return;
    }
    char folder[] = "/tmp/durazid-loop-XXXXXX";  // 0700: private to this user
    if (::mkdtemp(folder) == nullptr) {
      problem_ = std::string("no temporary folder: ") + std::strerror(errno);
      return;
    }
    folder_ = folder;
    image_ = folder_ + "/image";
    path_ = folder_ + "/mnt";
    if (::mkdir(path_.c_str(), 0755) != 0 || !makeImage(bytes)) return;
    const std::vector<std::string> args =
        type == "btrfs" ? std::vector<std::string>{mkfs, "-q", "-f", image_}
                        : std::vector<std::string>{mkfs, "-q", "-F", image_};
    if (!run(args, std::chrono::seconds(60))) return;
    if (!attachLoop()) return;
    if (::mount(device_.c_str(), path_.c_str(), type.c_str(), MS_NOSUID | MS_NODEV, nullptr) != 0) {
      problem_ = "no " + type + " could be mounted from " + device_ + ": " + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }

  ~LoopFilesystem() {
    if (mounted_) {
      // A busy mount (a file still open) is retried for at most a second, then let go.
      bool gone = false;
      for (int i = 0; i < 50 && !gone; ++i) {
        gone = ::umount2(path_.c_str(), 0) == 0 || errno == EINVAL;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (!gone) ::umount2(path_.c_str(), MNT_DETACH);
    }
    if (loopFd_ >= 0) {
      ::ioctl(loopFd_, LOOP_CLR_FD, 0);  // set to clear itself too, once unused
      ::close(loopFd_);
    }
    if (!folder_.empty()) {
      std::error_code ec;
      if (!mounted_ || !std::filesystem::is_directory(path_, ec) || std::filesystem::is_empty(path_, ec))
        std::filesystem::remove_all(folder_, ec);
    }
  }
  LoopFilesystem(const LoopFilesystem&) = delete;
  LoopFilesystem& operator=(const LoopFilesystem&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& problem() const { return problem_; }
  const std::string& path() const { return path_; }

  // The room the filesystem gives an ordinary user, in bytes.
  unsigned long long room() const {
    struct statvfs vfs {};
    if (::statvfs(path_.c_str(), &vfs) != 0) return 0;
    return static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
  }

  // Lets the file `filler` take all the room but about `spare` bytes (more where the
  // filesystem will not give its last blocks to one file), flushed so that the count
  // of free blocks tells it; false when it found no room.
  bool fillLeaving(const std::string& filler, unsigned long long spare) {
    const int fd = ::open(filler.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::syncfs(fd);
    bool taken = false;
    for (unsigned long long left = spare; !taken && left < spare + (16ull << 20); left += 256 << 10) {
      const unsigned long long free = room();
      if (free <= left) break;
      taken = ::posix_fallocate(fd, 0, static_cast<off_t>(free - left)) == 0;
    }
    ::syncfs(fd);
    ::close(fd);
    return taken;
  }

  // Flushes the filesystem, so that the count of free blocks is up to date.
  void sync() const {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::syncfs(fd);
    ::close(fd);
  }

 private:
  static std::string findProgram(const std::string& name) {
    std::vector<std::string> folders = {"/usr/sbin", "/sbin", "/usr/bin", "/bin"};
    if (const char* path = std::getenv("PATH")) {
      std::string all = path;
      for (std::size_t at = 0; at <= all.size();) {
        const std::size_t colon = std::min(all.find(':', at), all.size());
        if (colon > at) folders.push_back(all.substr(at, colon - at));
        at = colon + 1;
      }
    }
    for (const std::string& folder : folders) {
      const std::string candidate = folder + "/" + name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
  }

  bool makeImage(off_t bytes) {
    const int fd = ::open(image_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || ::ftruncate(fd, bytes) != 0) {
      problem_ = "no image file: " + std::string(std::strerror(errno));
      if (fd >= 0) ::close(fd);
      return false;
    }
    ::close(fd);
    return true;
  }

  // Runs a program with its output thrown away; false (with problem_) unless it ended
  // with 0 within `limit`.
  bool run(const std::vector<std::string>& args, std::chrono::seconds limit) {
    std::vector<char*> argv;
    std::vector<std::string> copies(args);
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
      problem_ = std::string("no child for ") + args[0] + ": " + std::strerror(errno);
      return false;
    }
    if (child == 0) {
      const int null = ::open("/dev/null", O_RDWR);
      if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
      }
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
      ended = ::waitpid(child, &status, WNOHANG) == child;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      problem_ = args[0] + " did not end within " + std::to_string(limit.count()) + " s";
      return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      problem_ = args[0] + " failed (status " + std::to_string(status) + ")";
      return false;
    }
    return true;
  }

  // A free loop device that reads and writes the image and lets itself go once unused.
  bool attachLoop() {
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (control < 0) {
      problem_ = std::string("no loop devices here: ") + std::strerror(errno);
      return false;
    }
    const int image = ::open(image_.c_str(), O_RDWR | O_CLOEXEC);
    int err = image < 0 ? errno : 0;
    // Another test may take the free device first: a few tries.
    for (int attempt = 0; attempt < 20 && image >= 0 && loopFd_ < 0; ++attempt) {
      const int n = ::ioctl(control, LOOP_CTL_GET_FREE);
      if (n < 0) {
        err = errno;
        break;
      }
      const std::string device = "/dev/loop" + std::to_string(n);
      const int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
      if (fd < 0) {
        err = errno;
        break;
      }
      loop_config config{};
      config.fd = static_cast<__u32>(image);
      config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
      if (::ioctl(fd, LOOP_CONFIGURE, &config) == 0) {
        loopFd_ = fd;
        device_ = device;
        break;
      }
      err = errno;
      ::close(fd);
      if (err != EBUSY) break;
    }
    if (image >= 0) ::close(image);
    ::close(control);
    if (loopFd_ < 0) problem_ = std::string("no loop device could be set up: ") + std::strerror(err);
    return loopFd_ >= 0;
  }

  std::string folder_, image_, path_, device_;
  std::string problem_;
  int loopFd_ = -1;
  bool mounted_ = false;
};

}  // namespace durazid::test
