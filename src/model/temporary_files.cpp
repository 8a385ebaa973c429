#include "model/temporary_files.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <string_view>

#include "model/file_replacement.h"

namespace durazid {

std::string temporaryFilePrefix(const std::string& name) {
  // Room for ".tmp-" and two numbers of up to 10 digits within a 255-byte name.
  constexpr std::size_t kMaxKept = 255 - 5 - 10 - 1 - 10;
  const std::size_t limit = std::min(name.size(), kMaxKept);
  std::size_t keep = limit;
  // Never cut a UTF-8 character in two: back up to its start, at most three bytes. A
  // name that is not UTF-8 (a one-byte encoding) has no such start there and is cut at
  // the limit, so that it keeps a prefix of its own.
  auto continues = [&](std::size_t i) { return (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80; };
  while (keep < name.size() && keep > 0 && limit - keep < 3 && continues(keep)) --keep;
  if (keep < name.size() && continues(keep)) keep = limit;
  return name.substr(0, keep) + ".tmp-";
}

std::string temporaryFileName(const std::string& name, long long pid, unsigned n) {
  return temporaryFilePrefix(name) + std::to_string(pid) + "-" + std::to_string(n);
}

namespace {

// Whether the file at `path`, a temporary file of process `pid`, is surely abandoned:
// a regular file (not followed if a link) of this user, not written for
// kStaleTemporaryFileAge, whose process is gone. Only the time of the last write is
// judged: the change time also moves with renames and permission changes, which say
// nothing about a save, and a test cannot set it.
bool abandonedTemporary(const std::filesystem::path& path, long long pid) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
  const auto written = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(st.st_mtim.tv_sec)));
  // A time in the future (another computer's clock) is not old.
  if (std::chrono::system_clock::now() - written < kStaleTemporaryFileAge) return false;
  // This process has begun no save yet, so a file with its id was left by an earlier
  // process that had the same id (as a container's program often has).
  if (pid == ::getpid()) return true;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The stale temporary files of `names` in `folder` (see removeStaleTemporaryFiles).
void removeStaleIn(const std::filesystem::path& folder, const std::vector<std::string>& names) {
  // Digits only, no sign, no leading zero, at most `maxDigits`.
  auto number = [](std::string_view t, std::size_t maxDigits, unsigned long long& value) {
    if (t.empty() || t.size() > maxDigits || (t[0] == '0' && t.size() > 1)) return false;
    for (char c : t)
      if (c < '0' || c > '9') return false;
    return std::from_chars(t.data(), t.data() + t.size(), value).ec == std::errc();
  };
  try {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
      if (ec) return;
      const std::string name = it->path().filename().string();
      for (const std::string& own : names) {
        const std::string prefix = temporaryFilePrefix(own);
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        const std::size_t dash = rest.find('-');
        unsigned long long pid = 0, n = 0;
        if (dash == std::string_view::npos || !number(rest.substr(0, dash), 10, pid) ||
            !number(rest.substr(dash + 1), 10, n) || pid == 0 ||
            pid > static_cast<unsigned long long>(std::numeric_limits<pid_t>::max()) ||
            n > std::numeric_limits<unsigned>::max())
          continue;
        // Only a file of a save that cannot finish any more.
        if (abandonedTemporary(it->path(), static_cast<long long>(pid))) ::unlink(it->path().c_str());
      }
    }
  } catch (...) {
    // A folder that cannot be listed leaves its files as they are.
  }
}

}  // namespace

void removeStaleTemporaryFiles(const std::filesystem::path& folder, const std::vector<std::string>& names) {
  try {
    removeStaleIn(folder, names);
    // A file that is a link is saved at its target, with its temporary files beside it.
    for (const std::string& name : names) {
      const std::filesystem::path file = folder / name;
      int err = 0;
      const std::filesystem::path target = linkEnd(file, &err);
      if (err != 0 || target == file) continue;
      removeStaleIn(target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path(),
                    {target.filename().string()});
    }
  } catch (...) {
  }
}

}  // namespace durazid
