#pragma once
// The steps of a save at which the disk or the kernel can fail it. Each is
// checked and gives the errno it failed with; the tests reach every one of
// them through the seams below, as a full disk, a lost write or a kill
// there would.
// - A write writes every byte or fails: a short write goes on from where it
//   stopped, and one that makes no progress is EIO.
// - No write goes past the process's file-size limit (RLIMIT_FSIZE): it
//   fails with EFBIG before a byte is written, where the kernel would write
//   up to the limit and then stop, or kill the process (SIGXFSZ).
// - A flush to disk (fsync) and a close report what the disk lost.
#include "FileError.h"

#include <chrono>
#include <functional>
#include <string_view>

#include <sys/types.h>

namespace orvane::files {

enum class SaveStep { Write, Sync, Close, Rename, Truncate, Remove };

// Tests only: a step fails with the errno the hook returns (0 for none),
// right before the system call; the hook may also stop or kill the process
// there. Empty for none. One hook for the whole process.
void SetStepFailureForTesting(std::function<int(SaveStep)> hook);

// Tests only: no write(2) takes more than bytes at once (0 for no limit), as
// a signal or a pipe can make a write short.
void SetLargestWriteForTesting(size_t bytes);

// Tests only: called with the path right before a file that was looked at
// is checked once more and replaced (a save with an expected identity) or
// removed (a leftover), so that a test can put another file in its place
// there. Empty for none.
void SetBeforeReplaceHookForTesting(std::function<void(const FilePath&)> hook);

namespace steps {

// The errno a test makes this step fail with, 0 when none.
int Injected(SaveStep step);
void BeforeReplace(const FilePath& path);

// Every byte at offset (or at the file position when offset < 0); false
// with error set when it fails.
bool WriteAll(int fd, std::string_view bytes, int& error, off_t offset = -1);
// 0 or errno.
int Sync(int fd);
int Close(int fd);
int Truncate(int fd, off_t size);
// EFBIG when a file of size bytes would pass the file-size limit, else 0.
int CheckSizeLimit(off_t size);
// Takes an exclusive flock on fd, trying without blocking and pausing
// between tries, for at most wait: no thread and no descriptor outlives it.
// 0 when taken, EWOULDBLOCK when another held it all that time, or the
// errno of a file system without locks.
int LockWithin(int fd, std::chrono::milliseconds wait);
// The folder's entries to disk; a folder that cannot be synced (some file
// systems refuse) cannot undo what is in place already.
void SyncFolder(const FilePath& folder);

} // namespace steps

} // namespace orvane::files
