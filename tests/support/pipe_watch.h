#pragma once
// A bound on a wait that a pipe put in a file's place could make endless.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace durazid::test {

// Opens a pipe at `path` both ways after `limit` unless told the work is done, so that
// nothing blocked on it waits longer; finish() says whether it had to.
class PipeWatch {
 public:
  PipeWatch(std::filesystem::path path, std::chrono::seconds limit)
      : path_(std::move(path)), thread_([this, limit] {
          std::unique_lock<std::mutex> lock(m_);
          if (cv_.wait_for(lock, limit, [this] { return done_; })) return;
          hung_ = true;
          const int fd = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
          if (fd >= 0) ::close(fd);
        }) {}
  ~PipeWatch() { finish(); }
  // The work ended; true when it did so without the pipe's help.
  bool finish() {
    {
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    return !hung_;
  }

 private:
  std::filesystem::path path_;
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::atomic<bool> hung_{false};
  std::thread thread_;
};

}  // namespace durazid::test
