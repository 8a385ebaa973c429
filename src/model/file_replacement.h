#pragma once
// The careful writer: a file replaced by new bytes through a temporary file beside it
// and a rename, so that the old file stays whole until the new one is; links followed,
// owner, group and mode kept. Serves the settings files and the print.

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace durazid {

// Why a file could not be written, as the program's messages say it: the system's
// reason for the error number `err` in Slovenian; a number without its own text reads
// "sistemska napaka <err>". A full disk and a used-up quota both read "na disku ni
// dovolj prostora".
std::string fileErrorText(int err);
// The same for an error about `file`: a missing file whose folder is there is named as
// the missing file, not as a missing folder.
std::string fileErrorText(int err, const std::filesystem::path& file);

// Replaces `file` by `bytes` as saveSettingsFile saves (temporary file, every write,
// the flush to disk and the close checked, then the rename; links followed, the mode
// kept, and the owner and group where this process may set them; a read-only file or
// one that is not a regular file refused), without a backup.
// On failure the old file keeps its bytes, no temporary file is left and *why (when
// given) says why.
bool replaceFile(const std::filesystem::path& file, const std::string& bytes, std::string* why);

// A file replaced by what another writer puts into a temporary file beside it (named
// by temporaryFileName), under the rules of replaceFile: begin() makes the empty
// temporary file, the writer fills it by its name, commit() flushes it to disk and
// renames it over the file. Until then, and whatever fails, the old file keeps its
// bytes; an uncommitted temporary file is removed by abandon() or the destructor.
//
// Where the file cannot be replaced but may be written, it is written in place, and
// there its old bytes cannot be kept whole:
// - the folder takes no new file (EACCES, EPERM) but the file exists: begin() goes in
//   place, temporary() is the file itself (the writer truncates it as it opens it),
//   commit() only flushes it to disk, and abandon() and the destructor leave it;
// - the rename at commit() cannot be done (the file is a mount point: EBUSY, EXDEV):
//   the temporary file's bytes are copied into the file, then the temporary file goes.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  bool begin(const std::filesystem::path& file);
  const std::filesystem::path& temporary() const { return temp_; }
  // Whether begin() found the file must be written in place (see above).
  bool inPlace() const { return inPlace_; }
  bool commit();
  void abandon();
  // Why begin() or commit() failed (fileErrorText's words).
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path target_, temp_;
  std::string error_;
  bool inPlace_ = false;
  // The old file's mode, set again at the end: a write by a process that may not keep
  // set-id bits clears them.
  std::optional<unsigned> mode_;
};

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

// For the settings file, which reads the old file before it replaces it: the file a
// save of `file` writes (the end of its links), when it may be replaced; `existing` is
// filled when there is a file.
bool prepareReplacement(const std::filesystem::path& file, std::filesystem::path& target,
                        std::optional<struct stat>& existing, std::string* why);
// Writes `bytes` in place of `target` (prepared as above) through a temporary file and a
// rename, keeping the old file's owner, group and mode.
bool writeReplacement(const std::filesystem::path& target, const std::string& bytes,
                      const std::optional<struct stat>& existing, std::string* why);
// Replaces `file` by a copy of `source`'s bytes, with `source`'s permission bits, through
// a temporary file and a rename.
bool replaceByCopy(const std::filesystem::path& source, const std::filesystem::path& file, std::string* why);

}  // namespace durazid
