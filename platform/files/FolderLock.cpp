#include "FolderLock.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::files {

namespace {

using Clock = std::chrono::steady_clock;

struct Holder {
    std::thread::id owner;
    int depth = 0;
    int fd = -1;
    bool heldOff = true;
    bool gaveUp = false;
    Clock::time_point gaveUpAt{};
};

std::mutex registryMutex;
std::condition_variable released;
std::map<std::string, Holder> holders;

// One key for every spelling of a folder.
std::string KeyOf(const FilePath& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    return "path:" + folder;
}

// The folder's flock, waited for as the header says: the descriptor that
// holds it, or -1 where it cannot be had (heldOff false when another
// process holds it).
int LockFolder(const FilePath& folder, bool quiet, bool& heldOff) {
    heldOff = true;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    const Clock::time_point deadline = Clock::now() + (quiet ? Clock::duration{} : FolderLock::kOtherProcessWait);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return fd; // a file system without locks
        const Clock::time_point now = Clock::now();
        if (now >= deadline) break;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(4));
    }
    ::close(fd);
    heldOff = false;
    return -1;
}

} // namespace

FolderLock::FolderLock(const FilePath& path) {
    const FilePath folder = FolderOf(ResolveLinks(path));
    key_ = KeyOf(folder);
    std::unique_lock lock(registryMutex);
    Holder& h = holders[key_];
    const std::thread::id me = std::this_thread::get_id();
    released.wait(lock, [&h, me] { return h.depth == 0 || h.owner == me; });
    if (h.depth++ > 0) {
        heldOff_ = h.heldOff;
        return;
    }
    h.owner = me;
    const bool quiet = h.gaveUp && Clock::now() - h.gaveUpAt < kQuietAfterWait;
    lock.unlock();
    // Taken outside the registry's lock: another process may hold the folder
    // for a while, and other folders must not wait for it.
    bool heldOff = true;
    const int fd = LockFolder(folder, quiet, heldOff);
    lock.lock();
    h.fd = fd;
    h.heldOff = heldOff_ = heldOff;
    if (!heldOff && !quiet) {
        h.gaveUp = true;
        h.gaveUpAt = Clock::now();
    } else if (heldOff) {
        h.gaveUp = false;
    }
}

FolderLock::~FolderLock() {
    std::lock_guard lock(registryMutex);
    Holder& h = holders[key_];
    if (--h.depth > 0) return;
    if (h.fd >= 0) ::close(h.fd); // closing drops the flock
    h.fd = -1;
    h.owner = {};
    released.notify_all();
}

} // namespace orvane::files
