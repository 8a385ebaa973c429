#pragma once
// Small file helpers of the writer tests, and a forked child that checks as an ordinary
// user what a write did.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/ordinary_user.h"

namespace durazid::test {

inline void put(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string got(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return "(unreadable)";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::set<std::string> namesIn(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

inline struct stat statOf(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st;
}

// Runs `body` in a child process as an ordinary user (uid and gid 65534 with the
// supplementary `groups` when this process is the superuser, else as itself) and gives
// back what it reports: "" when all it checks held. `dropped` is false when the
// superuser could not become another user.
inline std::string asOrdinaryUser(const std::function<std::string()>& body, bool& dropped,
                                  const std::vector<gid_t>& groups = {}) {
  const ChildEnd end = runAsOrdinaryUser(
      [&](int reportFd) {
        std::string report;
        try {
          report = body();
        } catch (const std::exception& e) {
          report = std::string("threw: ") + e.what();
        }
        if (!report.empty() && ::write(reportFd, report.data(), report.size()) < 0) return 2;
        return report.empty() ? 0 : 1;
      },
      std::chrono::seconds(20), groups);
  dropped = end.dropped;
  if (!end.notStarted.empty()) return "no child could write as an ordinary user: " + end.notStarted;
  if (!dropped) return "";
  if (!end.ended) return "the child writing as an ordinary user did not end within 20 s";
  if (!WIFEXITED(end.status)) return "the child ended by a signal";
  if (WEXITSTATUS(end.status) != 0 && end.output.empty()) return "the child failed without a report";
  return end.output;
}

// A fresh folder of its own for each test, open to an ordinary user (0755), removed with
// whatever the test left in it, also in folders it locked.
class ScratchFolderTest : public ::testing::Test {
 protected:
  explicit ScratchFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override {
    static int serial = 0;
    dir_ = std::filesystem::temp_directory_path() /
           (prefix_ + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ::chmod(dir_.c_str(), 0755);
  }
  void TearDown() override {
    std::error_code ec;
    ::chmod(dir_.c_str(), 0755);
    for (auto& e : std::filesystem::recursive_directory_iterator(dir_, ec))
      if (e.is_directory(ec) && !e.is_symlink(ec)) ::chmod(e.path().c_str(), 0755);
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;

 private:
  std::string prefix_;
};

// Collects what a child finds wrong, as its report.
struct Report {
  std::string text;
  template <class A, class B>
  void equal(const A& actual, const B& expected, const std::string& what) {
    if (!(actual == expected)) text += what + " is wrong; ";
  }
  void check(bool ok, const std::string& what) {
    if (!ok) text += what + "; ";
  }
};

}  // namespace durazid::test
