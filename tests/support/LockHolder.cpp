/*
 * Forks a child that opens path and tries flock on it. The child reports the result over one pipe,
 * then blocks on a second pipe until the parent closes its end. The constructor waits for that
 * report. Release closes the parent's end, reaps the child and tells whether the lock was held
 * throughout.
 */
#include "LockHolder.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane::test {

LockHolder::LockHolder(const std::string& path) {
    int ready[2], go[2];
    // If either pipe fails there is no child, and Held stays false.
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    if (::pipe2(go, O_CLOEXEC) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    child_ = ::fork();
    if (child_ == 0) {
        // Only async-signal-safe calls: the test process has threads.
        ::close(ready[0]);
        ::close(go[1]); // else the child would keep its own way out open
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // LOCK_NB takes the lock at once or not at all, so the report never waits on another
        // holder.
        const char taken = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
        [[maybe_unused]] const ssize_t told = ::write(ready[1], &taken, 1);
        char c;
        // read returns 0 once every write end is closed, whether by Release or by the parent's
        // death.
        while (::read(go[0], &c, 1) < 0 && errno == EINTR) {
        }
        ::_exit(taken == '1' ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(go[0]);
    go_ = go[1];
    char taken = '0';
    // When fork failed, taken stays '0'.
    if (child_ > 0) {
        while (::read(ready[0], &taken, 1) < 0 && errno == EINTR) {
        }
    }
    ::close(ready[0]);
    held_ = taken == '1';
}

LockHolder::~LockHolder() { Release(); }

bool LockHolder::Release() {
    if (go_ >= 0) ::close(go_);
    go_ = -1;
    if (child_ <= 0) return false;
    int status = 0;
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
    // True only when the child reported the lock and then exited 0.
    return held_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace orvane::test
