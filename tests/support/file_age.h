#pragma once
// Files that look as if they were last written some time ago.

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

namespace durazid::test {

// Sets the access and modification times of `path` (of a link itself, not its target)
// `age` before now; a negative age puts them into the future. True when it could.
inline bool setAge(const std::filesystem::path& path, std::chrono::seconds age) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  now.tv_sec -= static_cast<time_t>(age.count());
  const timespec times[2] = {now, now};
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Old enough that start-up counts the file as abandoned when nothing else holds it back.
inline constexpr std::chrono::hours kLongAgo{1};

}  // namespace durazid::test
