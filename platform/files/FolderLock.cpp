#include "FolderLock.h"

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

struct Holder {
    std::thread::id owner;
    int depth = 0;
    int fd = -1;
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

int LockFolder(const FilePath& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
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
    if (h.depth++ > 0) return;
    h.owner = me;
    lock.unlock();
    // Taken outside the registry's lock: another process may hold the folder
    // for a while, and other folders must not wait for it.
    const int fd = LockFolder(folder);
    lock.lock();
    h.fd = fd;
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
