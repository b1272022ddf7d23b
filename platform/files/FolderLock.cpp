#include "FolderLock.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace orvane::files {

namespace {

using Clock = std::chrono::steady_clock;

struct Holder {
    std::thread::id owner;
    int depth = 0;
    int fd = -1;
    bool heldOff = true;
    Clock::time_point gaveUpAt{};
    bool gaveUp = false;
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

// The process that holds the flock on the folder open as fd, 0 when none is
// known. /proc/locks names the process that took each flock; it is read a
// page at a time, so a line may be missed while other locks come and go.
long HolderOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return 0;
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; waiters have "->".
        std::istringstream in(line);
        std::string id, type, mode, access, where;
        long pid = 0;
        if (!(in >> id >> type >> mode >> access >> pid >> where) || type != "FLOCK") continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
        if (inode == st.st_ino && makedev(major, minor) == st.st_dev) return pid;
    }
    return 0;
}

// A blocking flock, in a thread of its own: the kernel hands a released lock
// to its waiters, where a caller that only tried now and then would lose it
// to them, but a flock cannot be given a time limit. A waiter given up on
// lets the lock go as soon as it gets it.
struct Waiter {
    std::mutex mutex;
    std::condition_variable done;
    bool got = false, abandoned = false;
};

bool StartWaiter(int fd, const std::shared_ptr<Waiter>& waiter) {
    // Its own descriptor of the same open folder: the lock it takes is ours.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return false;
    try {
        std::thread([own, waiter] {
            int rc;
            do {
                rc = ::flock(own, LOCK_EX);
            } while (rc != 0 && errno == EINTR);
            std::lock_guard lock(waiter->mutex);
            if (waiter->abandoned) ::flock(own, LOCK_UN);
            waiter->got = true;
            ::close(own);
            waiter->done.notify_all();
        }).detach();
        return true;
    } catch (...) {
        ::close(own);
        return false;
    }
}

// The folder's flock, waited for as the header says; fd -1 where it cannot
// be opened.
int LockFolder(const FilePath& folder, bool quiet, bool& heldOff) {
    heldOff = true;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0 || errno != EWOULDBLOCK) return fd; // taken, or no locks here

    const auto waiter = std::make_shared<Waiter>();
    const bool blocking = StartWaiter(fd, waiter);
    // The bound runs while one other process holds the folder: writers that
    // hand it on to each other are making progress, not holding it.
    long holder = HolderOf(fd);
    Clock::time_point deadline = Clock::now() + (quiet ? Clock::duration{} : FolderLock::kOtherProcessWait);
    const Clock::time_point cap = Clock::now() + FolderLock::kLongestWait;
    std::unique_lock lock(waiter->mutex);
    for (;;) {
        if (blocking) {
            if (waiter->done.wait_for(lock, std::chrono::milliseconds(20), [&] { return waiter->got; })) return fd;
        } else {
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const bool got = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            lock.lock();
            if (got) return fd;
        }
        const long now = HolderOf(fd);
        if (now == ::getpid()) continue; // a library's own copy of this code
        if (Clock::now() >= cap) break;
        // Unknown (a line missed, no /proc): waited for up to the cap only.
        if (now == 0) continue;
        if (now != holder) {
            holder = now;
            if (!quiet) deadline = Clock::now() + FolderLock::kOtherProcessWait;
        }
        if (Clock::now() >= deadline) break;
    }
    waiter->abandoned = true;
    heldOff = false;
    return fd;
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
    if (!heldOff) {
        h.gaveUp = true;
        h.gaveUpAt = Clock::now();
    } else {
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
