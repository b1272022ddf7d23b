#pragma once
// A small file system that is full, as a disk filled by recordings or a
// quota is: a tmpfs of its own, mounted for the test, with the files a test
// puts there first and then one file that takes every byte left. Mounting
// needs root (CI runs as root); elsewhere Mounted() is false and says why.
#include <string>

namespace orvane::test {

class FullFileSystem {
public:
    FullFileSystem();
    ~FullFileSystem();
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& WhyNot() const { return whyNot_; }
    // The mount point, without a trailing "/".
    const std::string& Folder() const { return folder_; }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // Takes every byte left, so that the next write fails with ENOSPC.
    void Fill();
    // Gives the room back.
    void Empty();

private:
    std::string base_, folder_, whyNot_;
    bool mounted_ = false;
};

} // namespace orvane::test

// Skips the test where no full file system can be made here.
#define ORVANE_NEED_FULL_FILE_SYSTEM(fs)                                          \
    do {                                                                          \
        if (!(fs).Mounted()) GTEST_SKIP() << "no full file system: " << (fs).WhyNot(); \
    } while (0)
