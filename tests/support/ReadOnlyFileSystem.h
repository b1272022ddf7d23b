#pragma once
// A file system that turns read-only, as the kernel remounts a disk that
// failed, or a user a backup disk: a tmpfs of its own, mounted writable for
// the test to put its files there, then remounted read-only, so that every
// change fails with EROFS whatever the files' permissions say. Mounting
// needs root (CI runs as root); elsewhere Mounted() is false and says why.
#include "OwnFileSystem.h"

#include <string>

namespace orvane::test {

class ReadOnlyFileSystem : public OwnFileSystem {
public:
    ReadOnlyFileSystem() : OwnFileSystem("orvane-readonly", "1m") {}

    // Remounts it read-only, or writable again; empty when done, else the
    // system's words for why not (a file open for writing keeps it writable).
    std::string TurnReadOnly();
    std::string TurnWritable();

private:
    std::string Remount(unsigned long flags);
};

} // namespace orvane::test

// Skips the test where no such file system can be made here.
#define ORVANE_NEED_READ_ONLY_FILE_SYSTEM(fs)                                              \
    do {                                                                                   \
        if (!(fs).Mounted()) GTEST_SKIP() << "no file system of our own: " << (fs).WhyNot(); \
    } while (0)
