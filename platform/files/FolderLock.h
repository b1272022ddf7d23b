#pragma once
// Holds every writer of the files in one folder off each other while one of
// them reads, changes and writes a file: the threads of this process (and of
// every library in it) and other processes, through an advisory lock (flock)
// on the folder itself. A lock on the file would not do: a file written
// whole is a new file each time.
// - The thread that holds a folder's lock may take it again.
// - Threads of this process wait for each other as long as it takes, also
//   where a library's own copy of this code holds the folder.
// - One other process that holds the folder is waited for at most
//   kOtherProcessWait: it may be stopped, or any user who may read the folder
//   may hold it. Writers that hand the folder on to each other are waited
//   for while they do, up to kLongestWait in all, and so is a holder that
//   cannot be told (no /proc). Then the lock is taken
//   without them, and the identity check of WholeFile still leaves a file
//   that another process replaced meanwhile. After such a wait the folder is
//   not waited for again for kQuietAfterWait, so a save of several files
//   waits once.
// - Where the folder cannot be opened or locked (a file system without
//   locks), threads of this process are still held off each other.
#include "WholeFile.h"

#include <chrono>
#include <string>

namespace orvane::files {

class FolderLock {
public:
    static constexpr std::chrono::milliseconds kOtherProcessWait{1500};
    static constexpr std::chrono::seconds kLongestWait{3};
    static constexpr std::chrono::seconds kQuietAfterWait{10};

    // Locks the folder that holds path once links are followed.
    explicit FolderLock(const FilePath& path);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // False when another process held the folder and was not waited for.
    bool HeldOffOthers() const { return heldOff_; }

private:
    std::string key_;
    bool heldOff_ = true;
};

} // namespace orvane::files
