#pragma once
// Holds the writers of the files in one folder off each other while one of
// them reads, changes and writes a file: the threads of this process and
// other processes, through an advisory lock (flock) on the folder itself. A
// lock on the file would not do: a file written whole is a new file each
// time. The lock only makes meetings of writers rare; no value depends on
// it (FileUpdate.h reads again and applies its change again when another
// writer got in between).
// - The program, libselvat and the plug-ins share one copy of this code (a
//   shared library), so a process keeps one record of the folders its
//   threads hold, and its threads wait for each other there, in memory, as
//   long as it takes.
// - The thread that holds a folder may take it again.
// - Another process that holds the folder is waited for at most
//   kOtherProcessWait: it may be stopped, or any user who may read the
//   folder may hold it. The lock is tried without blocking, with short
//   pauses, so the wait leaves no thread and no descriptor behind, however
//   long the other holds on. Then the folder is written without the lock.
// - After a wait that was given up, the folder is tried once only, not
//   waited for, during kQuietAfterWait, so a save of several files waits
//   once.
// - Where the folder cannot be opened or locked (a file system without
//   locks), threads of this process are still held off each other.
#include "FileRead.h"

#include <chrono>
#include <string>

namespace orvane::files {

class FolderLock {
public:
    static constexpr std::chrono::milliseconds kOtherProcessWait{1500};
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
