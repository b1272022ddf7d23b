#pragma once
// Another program that holds a file's lock (flock): a child process that
// takes the lock and keeps it until it is let go, so a test can see what a
// writer does meanwhile without depending on how long anything takes.
#include <string>

#include <sys/types.h>

namespace orvane::test {

class LockHolder {
public:
    // Returns once the child holds the lock on path, or has failed to take it.
    explicit LockHolder(const std::string& path);
    ~LockHolder(); // lets go, as Release does
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool Held() const { return held_; }
    // Lets go and ends the child; true when it held the lock until then.
    bool Release();

private:
    pid_t child_ = -1;
    int go_ = -1; // closing it lets the child go
    bool held_ = false;
};

} // namespace orvane::test
