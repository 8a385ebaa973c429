#pragma once
// A child process that runs as an ordinary user: uid and gid 65534 when this process is
// the superuser (who passes every permission check), else this process's own user.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace durazid::test {

inline constexpr uid_t kNobody = 65534;

// How a child ended.
struct ChildEnd {
  bool dropped = true;  // false: the superuser could not become the ordinary user
  bool ended = false;   // within the time given; else it was killed
  int status = 0;       // as waitpid gives it
  std::string output;   // what it wrote on its report descriptor
  std::string notStarted;  // why no child could be started; "" when one was

  bool exitedWith(int code) const { return ended && WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

// The exit status of a child that could not become the ordinary user.
inline constexpr int kNotDropped = 125;

// Forks a child that becomes the ordinary user (with the supplementary `groups` when
// this process is the superuser) and exits with what `body` returns; `body` gets the
// descriptor whose bytes come back as ChildEnd::output. Waits at most `limit`, then
// kills the child. In a process with threads `body` may only make async-signal-safe
// calls, as exec does (see runProgramAsOrdinaryUser).
inline ChildEnd runAsOrdinaryUser(const std::function<int(int reportFd)>& body, std::chrono::seconds limit,
                                  const std::vector<gid_t>& groups = {}) {
  ChildEnd end;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    end.notStarted = std::string("no pipe: ") + std::strerror(errno);
    return end;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    end.notStarted = std::string("no child: ") + std::strerror(errno);
    ::close(fds[0]);
    ::close(fds[1]);
    return end;
  }
  if (child == 0) {
    ::close(fds[0]);
    if (::geteuid() == 0 &&
        (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(kNotDropped);
    }
    ::_exit(body(fds[1]));
  }
  ::close(fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char buf[4096];
  while (!end.ended && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 50) > 0) {
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n > 0) end.output.append(buf, static_cast<std::size_t>(n));
    }
    end.ended = ::waitpid(child, &end.status, WNOHANG) == child;
  }
  if (!end.ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &end.status, 0);
  }
  // What is left in the pipe; a grandchild holding its end open does not hold this up.
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) end.output.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  end.dropped = !end.exitedWith(kNotDropped);
  return end;
}

// A copy of a program in a folder of its own that every user may enter and none but
// this one may change, removed with the object: the ordinary user may not reach the
// program where it was built (a clone in a home folder of mode 0700).
class ReachableCopy {
 public:
  explicit ReachableCopy(const std::string& program) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "durazid-program-XXXXXX").string();
    if (ec || ::mkdtemp(pattern.data()) == nullptr) {
      problem_ = "no folder for the program's copy: " + (ec ? ec.message() : std::strerror(errno));
      return;
    }
    folder_ = pattern;
    path_ = (fs::path(folder_) / fs::path(program).filename()).string();
    if (::chmod(folder_.c_str(), 0755) != 0 || !fs::copy_file(program, path_, ec) ||
        ::chmod(path_.c_str(), 0755) != 0) {
      problem_ = "the program could not be copied to " + path_ + ": " + (ec ? ec.message() : std::strerror(errno));
    }
  }
  ~ReachableCopy() {
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }
  ReachableCopy(const ReachableCopy&) = delete;
  ReachableCopy& operator=(const ReachableCopy&) = delete;

  const std::string& problem() const { return problem_; }  // "" when the copy is there
  const std::string& folder() const { return folder_; }
  const std::string& path() const { return path_; }

 private:
  std::string folder_, path_, problem_;
};

// Runs the program `args[0]` with the arguments `args` and this process's environment
// plus `env` ("NAME=value") as the ordinary user, its standard output as the report.
// Where that user is another one, it runs a ReachableCopy, in the copy's folder and
// with that folder as its home. Exit status 127 when it could not be started.
inline ChildEnd runProgramAsOrdinaryUser(const std::vector<std::string>& args, const std::vector<std::string>& env,
                                         std::chrono::seconds limit) {
  std::vector<std::string> argStrings(args), envStrings(env);
  std::optional<ReachableCopy> copy;
  if (::geteuid() == 0 && !argStrings.empty()) {
    copy.emplace(argStrings[0]);
    if (!copy->problem().empty()) {
      ChildEnd end;
      end.notStarted = copy->problem();
      return end;
    }
    argStrings[0] = copy->path();
    envStrings.push_back("HOME=" + copy->folder());
    envStrings.push_back("PWD=" + copy->folder());
  }
  // Everything the child needs is made before the fork; the first of a name counts.
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  std::vector<char*> argv, envp;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  const char* folder = copy ? copy->folder().c_str() : nullptr;
  return runAsOrdinaryUser(
      [&](int reportFd) {
        if (::dup2(reportFd, STDOUT_FILENO) < 0) return 127;
        if (folder && ::chdir(folder) != 0) return 127;
        ::execve(argv[0], argv.data(), envp.data());
        return 127;
      },
      limit);
}

}  // namespace durazid::test
