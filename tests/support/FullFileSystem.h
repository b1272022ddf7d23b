#pragma once
// A small file system that is full, as a disk filled by recordings or a
// quota is: a tmpfs of its own, mounted for the test, with the files a test
// puts there first and then one file that takes every byte left. Mounting
// needs root (CI runs as root); elsewhere Mounted() is false and says why.
#include "OwnFileSystem.h"

namespace orvane::test {

class FullFileSystem : public OwnFileSystem {
public:
    // Room for the few small files a test writes before it fills the rest.
    FullFileSystem() : OwnFileSystem("orvane-full", "256k") {}

    // Takes every byte left, so that the next write fails with ENOSPC.
    void Fill();
    // Gives the room back.
    void Empty();
};

} // namespace orvane::test

// Skips the test where no full file system can be made here.
#define ORVANE_NEED_FULL_FILE_SYSTEM(fs)                                          \
    do {                                                                          \
        if (!(fs).Mounted()) GTEST_SKIP() << "no full file system: " << (fs).WhyNot(); \
    } while (0)
