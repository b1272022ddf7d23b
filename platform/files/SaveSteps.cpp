/*
 * Runs each system-call step of a save and turns its failure into an errno, with process-wide test
 * seams that can fail a step, cap write sizes or run code before a replace. Both hooks are stored
 * under one mutex and copied out before they are called. WriteAll checks the file-size limit
 * before writing and then loops over short writes. LockWithin polls a non-blocking flock until a
 * deadline.
 */
#include "SaveSteps.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace orvane::files {

namespace {

std::mutex hookMutex;
std::function<void(const FilePath&)> beforeReplaceHook;
std::function<int(SaveStep)> stepFailureHook;
// Atomic rather than guarded by hookMutex: WriteAll reads it once per call.
std::atomic<size_t> largestWrite{0};

} // namespace

void SetLargestWriteForTesting(size_t bytes) { largestWrite = bytes; }

void SetStepFailureForTesting(std::function<int(SaveStep)> hook) {
    std::lock_guard lock(hookMutex);
    stepFailureHook = std::move(hook);
}

void SetBeforeReplaceHookForTesting(std::function<void(const FilePath&)> hook) {
    std::lock_guard lock(hookMutex);
    beforeReplaceHook = std::move(hook);
}

namespace steps {

int Injected(SaveStep step) {
    std::function<int(SaveStep)> hook;
    {
        std::lock_guard lock(hookMutex);
        // The hook is copied under the lock and called outside it, so a hook that sets hooks again
        // does not deadlock on the non-recursive mutex.
        hook = stepFailureHook;
    }
    return hook ? hook(step) : 0;
}

void BeforeReplace(const FilePath& path) {
    std::function<void(const FilePath&)> hook;
    {
        std::lock_guard lock(hookMutex);
        hook = beforeReplaceHook;
    }
    if (hook) hook(path);
}

int CheckSizeLimit(off_t size) {
    struct rlimit limit {};
    // When the limit cannot be read or is unlimited, there is nothing to check.
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
    // With a limit of 1000, a size of 1000 passes and a size of 1001 gives EFBIG.
    return static_cast<rlim_t>(size) > limit.rlim_cur ? EFBIG : 0;
}

bool WriteAll(int fd, std::string_view bytes, int& error, off_t offset) {
    if ((error = Injected(SaveStep::Write)) != 0) return false;
    if (offset >= 0 && (error = CheckSizeLimit(offset + static_cast<off_t>(bytes.size()))) != 0) return false;
    if (offset < 0) {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        // When the position cannot be read (lseek fails, as on a pipe), the size check is skipped.
        if (at >= 0 && (error = CheckSizeLimit(at + static_cast<off_t>(bytes.size()))) != 0) return false;
    }
    const char* p = bytes.data();
    size_t left = bytes.size();
    const size_t largest = largestWrite;
    while (left > 0) {
        // With 10 bytes and a cap of 4, the writes take 4, 4 and then 2 bytes.
        const size_t size = largest > 0 ? std::min(left, largest) : left;
        const ssize_t n = offset < 0 ? ::write(fd, p, size) : ::pwrite(fd, p, size, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        // A write that makes no progress would otherwise loop forever.
        if (n == 0) {
            error = EIO;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
        // pwrite does not move the file position, so the offset is advanced here.
        if (offset >= 0) offset += n;
    }
    return true;
}

int Sync(int fd) {
    if (const int injected = Injected(SaveStep::Sync)) return injected;
    return ::fsync(fd) == 0 ? 0 : errno;
}

int Close(int fd) {
    // The descriptor is closed before the injected failure is checked, so a failed step still
    // releases it.
    const int rc = ::close(fd);
    if (const int injected = Injected(SaveStep::Close)) return injected;
    return rc == 0 ? 0 : errno;
}

int Truncate(int fd, off_t size) {
    if (const int injected = Injected(SaveStep::Truncate)) return injected;
    return ::ftruncate(fd, size) == 0 ? 0 : errno;
}

int LockWithin(int fd, std::chrono::milliseconds wait) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno == EINTR) continue;
        // Any error other than contention, such as a file system without locks, ends the wait at
        // once.
        if (errno != EWOULDBLOCK) return errno;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return EWOULDBLOCK;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        // Pauses go 1, 2, then 4 ms and stay at 4; each sleep is clipped to the time left.
        pause = std::min(pause * 2, std::chrono::milliseconds(4));
    }
}

void SyncFolder(const FilePath& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced is passed over silently.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace steps

} // namespace orvane::files
