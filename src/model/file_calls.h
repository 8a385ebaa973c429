#pragma once
// The system calls that write the program's files, in one place, so that a test can
// make any step fail as a full disk does (where it cannot fill a real one).

#include <sys/types.h>

#include <cstddef>
#include <functional>

namespace durazid {

// The steps of writing a file, in their order (Rename puts a temporary file in place;
// Access is the check that a file may be written; Open makes the temporary file and
// OpenExisting opens a file to write into it; Chown gives the new file the old file's
// owner and group, Mode its mode; Room asks the filesystem whether the new bytes fit,
// Reserve takes their room in a file written into, Truncate cuts it to their length).
enum class FileStep { Write, Flush, Close, Sync, Rename, Access, Open, Chown, Reserve, Truncate, OpenExisting, Mode, Room };

// Writes all `size` bytes (EINTR retried, short writes continued); false with errno
// set on failure. `step` tells a fault which step this is: a buffered writer's final
// push of its bytes is Flush.
bool writeAllBytes(int fd, const void* data, std::size_t size, FileStep step = FileStep::Write);
// fsync(2) and close(2); -1 with errno set on failure. The descriptor is closed
// whatever the result.
int syncFile(int fd);
int closeFile(int fd);
// rename(2) and access(2); -1 with errno set on failure.
int renameFile(const char* from, const char* to);
int accessFile(const char* path, int mode);
// open(2); -1 with errno set on failure. `step` is Open for a file to be made,
// OpenExisting for one to be written into.
int openFile(const char* path, int flags, mode_t mode, FileStep step = FileStep::Open);

// fchown(2), fchmod(2), ftruncate(2); -1 with errno set on failure.
int changeOwner(int fd, uid_t owner, gid_t group);
int changeMode(int fd, mode_t mode);
int truncateFile(int fd, off_t length);
// Whether the filesystem of `fd` has `length` bytes free for this process (fstatvfs(2):
// the blocks an ordinary user may take, with the superuser's reserve on the ext
// filesystems for a process that may use it): 0 when it has, or when the filesystem
// tells nothing of its room; -1 with errno ENOSPC when it has not.
int roomFor(int fd, off_t length);
// Takes the room of the first `length` bytes of the file (posix_fallocate(3)); -1 with
// errno set on failure, EOPNOTSUPP where the filesystem cannot reserve room.
int reserveRoom(int fd, off_t length);

// For tests: while set, every step asks `fault` first; a non-zero answer is the errno
// that step fails with, as if the system had said so. An empty function ends it.
using FileFault = std::function<int(FileStep)>;
void setFileFault(FileFault fault);

}  // namespace durazid
