// A file-size limit (ulimit -f) below a file's size: the write fails as on a full disk,
// the program stays, says so and keeps the old files. A fresh process would be ended
// by SIGXFSZ at that write unless the program sets that aside at its start.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/app_fixture.h"
#include "shell/process_start.h"

namespace durazid::test {
namespace {

namespace fs = std::filesystem;

// The program's binary, built beside this test's.
fs::path programBinary() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path() / "durazid";
}

// The real program, started as a shell starts it under "ulimit -f 1" in a folder with
// a damaged podatki.DAT bigger than the limit: start-up saves the damaged bytes as the
// backup, and that write runs past the limit.
TEST(ProgramUnderAFileSizeLimit, StaysWhenAStartUpSaveRunsPastTheLimitAndKeepsTheFiles) {
  const fs::path program = programBinary();
  ASSERT_TRUE(fs::is_regular_file(program)) << "the program is not built at " << program;
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const fs::path folder = scratch.path().toStdString();
  const std::string damaged(3000, 'x');
  {
    std::ofstream out(folder / "podatki.DAT", std::ios::binary);
    out << damaged;
  }

  // Every file made in the folder, and whether it is gone again.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0) << std::strerror(errno);
  ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO), 0);

  // Everything the child needs is made before the fork: only exec-safe calls after it.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) env.emplace_back(*e);
  env.emplace_back("QT_QPA_PLATFORM=offscreen");
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  const rlimit limit{1024, 1024};

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // What a process started from a shell has: SIGXFSZ at its default, nothing blocked.
    ::signal(SIGXFSZ, SIG_DFL);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (::chdir(folder.c_str()) != 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    ::execve(path.c_str(), argv, envp.data());
    ::_exit(127);
  }

  // Until the save's file has come and gone again, or the program has ended.
  std::set<std::string> made, left;
  int status = 0;
  bool ended = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (::waitpid(child, &status, WNOHANG) == child) {
      ended = true;
      break;
    }
    if (!made.empty() && left.empty()) break;
    pollfd p{watch, POLLIN, 0};
    ::poll(&p, 1, 50);
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(at);
        const std::string name = ev->len ? ev->name : "";
        if (ev->mask & (IN_CREATE | IN_MOVED_TO)) {
          made.insert(name);
          left.insert(name);
        }
        if (ev->mask & (IN_DELETE | IN_MOVED_FROM)) left.erase(name);
        at += sizeof(inotify_event) + ev->len;
      }
    }
  }
  ::close(watch);
  const bool running = !ended;
  if (running) {
    ::kill(child, SIGTERM);
    bool reaped = false;
    for (int i = 0; i < 200 && !reaped; ++i) {
      reaped = ::waitpid(child, &status, WNOHANG) == child;
      if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!reaped) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
    }
  }

  EXPECT_FALSE(made.empty()) << "the program never began the start-up save";
  ASSERT_TRUE(running) << "the program ended at the start-up save: "
                       << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                               : "exit " + std::to_string(WEXITSTATUS(status)));
  EXPECT_TRUE(left.empty()) << "the failed save left " << *left.begin();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "ended by other than the test's SIGTERM";
  EXPECT_EQ(filesIn(folder), std::set<std::string>{"podatki.DAT"});
  EXPECT_EQ(readWholeFile(folder / "podatki.DAT"), damaged);
}

// While it lives, no write goes past `bytes` into a file, and SIGXFSZ is left as it is.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool ok() const { return ok_; }

 private:
  rlimit old_{};
  bool ok_ = false;
};

// The running program after the start-up that the entry point makes, in a process whose
// SIGXFSZ is at its default as a fresh one's is.
class FileSizeLimitTest : public AppFixture {
 protected:
  void SetUp() override {
    struct sigaction fresh {};
    fresh.sa_handler = SIG_DFL;
    ::sigemptyset(&fresh.sa_mask);
    ASSERT_EQ(::sigaction(SIGXFSZ, &fresh, &old_), 0);
    prepareProcessForWrites();
    AppFixture::SetUp();
  }
  void TearDown() override {
    AppFixture::TearDown();
    ::sigaction(SIGXFSZ, &old_, nullptr);
  }

  std::string where(const fs::path& file) const {
    return QFileInfo(QString::fromStdString(file.string())).absoluteFilePath().toStdString();
  }
  bool messageBegins(const std::string& text) const {
    for (const auto& m : messages_.messages)
      if (m.text.compare(0, text.size(), text) == 0) return true;
    return false;
  }

  struct sigaction old_ {};
};

TEST_F(FileSizeLimitTest, IzhodPastTheLimitSaysSoAndKeepsTheOldSettings) {
  ASSERT_TRUE(waitForDrawing());
  const std::string before = settingsBytes();
  ASSERT_FALSE(before.empty()) << "start-up wrote no podatki.DAT";
  typeInto("d1", "12,5");
  {
    FileSizeLimit limit(64);
    ASSERT_TRUE(limit.ok());
    clickButton("Izhod");
  }
  EXPECT_TRUE(messageBegins("Nastavitev ni bilo mogoče shraniti v datoteko: " + where(folder_ / "podatki.DAT") +
                            " (datoteka je prevelika)"))
      << (messages_.messages.empty() ? "no message" : messages_.messages.front().text);
  EXPECT_EQ(quitCalls_, 1);
  EXPECT_EQ(settingsBytes(), before);
  EXPECT_EQ(filesIn(folder_), (std::set<std::string>{"podatki.DAT", "tiskalnik.DAT"}));
}

TEST_F(FileSizeLimitTest, APrintPastTheLimitSaysSoAndKeepsTheOldFile) {
  ASSERT_TRUE(waitForDrawing());
  const fs::path pdf = folder_ / "kvorela.pdf";
  {
    std::ofstream out(pdf, std::ios::binary);
    out << "old";
  }
  const auto others = filesIn(folder_);
  {
    FileSizeLimit limit(1024);
    ASSERT_TRUE(limit.ok());
    clickButton("Natisni");
  }
  EXPECT_TRUE(messageShown("Kvorele ni bilo mogoče shraniti v datoteko: " + where(pdf) +
                           " (datoteka je prevelika)\nTiskanje ni uspelo. Natisnjenih listov: 0."))
      << (messages_.messages.empty() ? "no message" : messages_.messages.front().text);
  EXPECT_FALSE(window_->busy());
  EXPECT_EQ(readWholeFile(pdf), "old");
  EXPECT_EQ(filesIn(folder_), others);
}

// The limit stops the print after many whole sheets, but none of them came out: the
// print file was never made.
TEST_F(FileSizeLimitTest, APrintStoppedByTheLimitCountsNoSheet) {
  ASSERT_TRUE(waitForDrawing());
  developManySheets();
  const fs::path pdf = folder_ / "kvorela.pdf";
  const auto others = filesIn(folder_);
  constexpr rlim_t kLimit = 20 * 1024;
  {
    FileSizeLimit limit(kLimit);
    ASSERT_TRUE(limit.ok());
    clickButton("Natisni");
  }
  ASSERT_EQ(messages_.messages.size(), 1u);
  EXPECT_EQ(messages_.messages[0].text, "Kvorele ni bilo mogoče shraniti v datoteko: " + where(pdf) +
                                            " (datoteka je prevelika)\n"
                                            "Tiskanje ni uspelo. Natisnjenih listov: 0.");
  EXPECT_FALSE(window_->busy());
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_EQ(filesIn(folder_), others);

  // Without the limit every sheet comes out, in a file many times the limit: many whole
  // sheets had been written when it stopped the print.
  messages_.messages.clear();
  clickButton("Natisni");
  ASSERT_EQ(messages_.messages.size(), 1u);
  EXPECT_EQ(messages_.messages[0].text, "Kvorela je shranjena v datoteko: " + where(pdf));
  EXPECT_GT(fs::file_size(pdf), 5 * kLimit);
}

}  // namespace
}  // namespace durazid::test
