#pragma once
// What a file keeps beside its bytes when a new file takes its place: the
// old file's owner and group, its extended attributes (the ACL among them)
// and its permission bits. What the folder gave the new file (a default
// ACL) and the old one did not have is taken away, so a save never grants
// what the file did not. Where any of it cannot be had, the file is written
// in place instead (WholeFile.h).
#include "FileError.h"

#include <sys/stat.h>
#include <sys/types.h>

namespace orvane::files {

// Gives the file open as fd what target (described by old) has; false when
// one of them cannot be had.
bool KeepWhatTheFileHad(int fd, const FilePath& target, const struct stat& old);

// The process's umask, read without changing it: umask(2) can only be read
// by setting it, which would race with other threads creating files.
mode_t CurrentUmask();

} // namespace orvane::files
