#pragma once
// The careful writer: a file replaced by new bytes through a temporary file beside it
// and a rename, so that the old file stays whole until the new one is; links followed,
// owner, group and mode kept. Serves the settings files and the print, which it writes
// into the file itself where a replacement would lose what the old file was.

#include <sys/stat.h>

#include <cstddef>

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/file_calls.h"
#include "model/file_reasons.h"
#include "model/temporary_files.h"

namespace durazid {

// Replaces `file` by `bytes` as saveSettingsFile saves (temporary file, every write,
// the flush to disk and the close checked, then the rename; links followed, the mode
// kept, and the owner and group where this process may set them, set-uid only where the
// owner stays and set-gid only where the group does; a read-only file or one that is
// not a regular file refused), without a backup.
// On failure the old file keeps its bytes, no temporary file is left and *why (when
// given) says why.
bool replaceFile(const std::filesystem::path& file, const std::string& bytes, std::string* why);

// A file replaced by what another writer gives it through write(), under the rules of
// replaceFile, or written into where a replacement would lose what the old file was.
// begin() chooses the way once:
// - by rename: the bytes go into a temporary file beside the file (named by
//   temporaryFileName), made with O_EXCL and written only through the descriptor that
//   made it, never opened again by its name; commit() flushes it to disk and renames it
//   over the file. A rename that commit() finds refused (a mount point, a sticky folder:
//   EBUSY, EXDEV, EPERM, EACCES) puts the finished temporary file's bytes into the file
//   itself, read through its descriptor;
// - into the file itself, where the new file could not be what the old one was: an
//   owner or group this process cannot give it, a second hard name, a folder that takes
//   no new file or has no room or inode left for one. The bytes wait in memory until
//   commit().
// Into the file itself, commit() first makes sure that the filesystem has room for the
// whole new file (a copy-on-write filesystem needs new blocks also where they overwrite
// the file's own) and takes that room in the file; only then are the old bytes written
// over and the file cut to the new length. Where the room cannot be had (a full disk or
// quota, a size limit) the old bytes stay as they were. A write that still fails once
// the old bytes began to go (another program took the room meanwhile) says so in its
// reason. Until commit(), and whatever fails before that last copy, the old file keeps
// its bytes; abandon() and the destructor give up an uncommitted file and remove its
// temporary file.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  bool begin(const std::filesystem::path& file);
  // Adds `size` bytes to the new file; false with errno set when they cannot be written.
  // `step` names the write for the file calls' faults (a buffered writer's last push is
  // FileStep::Flush).
  bool write(const void* data, std::size_t size, FileStep step = FileStep::Write);
  // The temporary file being written; empty when the bytes wait in memory.
  const std::filesystem::path& temporary() const;
  // Whether begin() chose to write into the file itself.
  bool inPlace() const { return std::holds_alternative<IntoFile>(way_); }
  bool commit();
  void abandon();
  // Why begin() or commit() failed (fileErrorText's words).
  const std::string& error() const { return error_; }

 private:
  // The new bytes in a temporary file that takes the file's place by rename.
  struct ByRename {
    int fd = -1;
    std::filesystem::path temp;
    // The mode the new file gets again after the writes: a write by a process that may
    // not keep set-id bits clears them.
    std::optional<mode_t> mode;
  };
  // The file itself, opened to be written into, and the new bytes, held until commit().
  struct IntoFile {
    int fd = -1;
    std::string bytes;
  };

  bool beginIntoFile();
  bool commitByRename(ByRename& way);
  bool commitIntoFile(IntoFile& way);

  std::filesystem::path target_;
  std::optional<struct stat> old_;  // the file as begin() found it; none for a new file
  std::variant<std::monostate, ByRename, IntoFile> way_;
  std::string error_;
};

// Where a chain of symbolic links from `file` ends (relative targets taken from each
// link's folder as the system finds it), also when its last link points at nothing yet:
// a write creates that file. `err` (when given) gets 0, or the errno that stopped the
// walk there (ELOOP for too many links).
std::filesystem::path linkEnd(const std::filesystem::path& file, int* err = nullptr);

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
