#pragma once
// A child process that runs as an ordinary user: uid and gid 65534 when this process is
// the superuser (who passes every permission check), else this process's own user.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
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
    end.output = "no pipe";
    return end;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    end.output = "no child";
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

// Runs the program `args[0]` with the arguments `args` and this process's environment
// plus `env` ("NAME=value") as the ordinary user, its standard output as the report.
// Exit status 127 when it could not be started.
inline ChildEnd runProgramAsOrdinaryUser(const std::vector<std::string>& args, const std::vector<std::string>& env,
                                         std::chrono::seconds limit) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> envStrings(env);
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  return runAsOrdinaryUser(
      [&](int reportFd) {
        if (::dup2(reportFd, STDOUT_FILENO) < 0) return 127;
        ::execve(argv[0], argv.data(), envp.data());
        return 127;
      },
      limit);
}

}  // namespace durazid::test
