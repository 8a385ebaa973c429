#pragma once
// The temporary files that the careful writer makes beside the file it replaces, and
// the start-up's removal of those that a killed save left behind.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace durazid {

// The temporary file that a save of `name` writes before its rename:
// "<name>.tmp-<pid>-<n>", where <name> loses its end when the whole would not fit in
// 255 bytes (cut between characters), so a file that can be named has a temporary one.
std::string temporaryFileName(const std::string& name, long long pid, unsigned n);
// What every temporary file of `name` begins with: "<name, cut as above>.tmp-".
std::string temporaryFilePrefix(const std::string& name);

// How long a temporary file must have gone unwritten before start-up may remove it: a
// save still running elsewhere (another user, a container, another computer on a shared
// folder, where its process id says nothing) keeps writing or renames it sooner.
inline constexpr std::chrono::minutes kStaleTemporaryFileAge{10};

// Removes from `folder` the temporary files, of the form temporaryFileName gives, of
// the files `names` that a save killed before its rename left behind: regular files of
// this user, not written for kStaleTemporaryFileAge, whose process no longer runs or
// that carry this process's id (call it before this process saves anything); for a name
// that is a symbolic link, also beside the file it leads to, where its saves write.
// Nothing else is touched. Never throws.
void removeStaleTemporaryFiles(const std::filesystem::path& folder, const std::vector<std::string>& names);

}  // namespace durazid
