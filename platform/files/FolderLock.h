#pragma once
// Holds every writer of the files in one folder off each other while one of
// them reads, changes and writes a file: the threads of this process (and of
// every library in it) and other processes, through an advisory lock (flock)
// on the folder itself. A lock on the file would not do: a file written
// whole is a new file each time.
// The thread that holds a folder's lock may take it again. Where the folder
// cannot be opened or locked (a file system without locks), threads of this
// process are still held off each other.
#include "WholeFile.h"

#include <string>

namespace orvane::files {

class FolderLock {
public:
    // Locks the folder that holds path once links are followed.
    explicit FolderLock(const FilePath& path);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    std::string key_;
};

} // namespace orvane::files
