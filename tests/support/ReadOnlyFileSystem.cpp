#include "ReadOnlyFileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::test {

namespace {
constexpr unsigned long kFlags = MS_NOSUID | MS_NODEV;
} // namespace

ReadOnlyFileSystem::ReadOnlyFileSystem() {
    std::string tmpl = "/tmp/orvane-readonly-XXXXXX";
    if (!::mkdtemp(tmpl.data())) {
        whyNot_ = std::strerror(errno);
        return;
    }
    base_ = tmpl;
    folder_ = base_ + "/fs";
    ::mkdir(folder_.c_str(), 0755);
    if (::mount("orvane-readonly", folder_.c_str(), "tmpfs", kFlags, "size=1m,mode=0777") != 0) {
        whyNot_ = std::string("mounting a tmpfs: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

ReadOnlyFileSystem::~ReadOnlyFileSystem() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    if (!base_.empty()) {
        ::rmdir(folder_.c_str());
        ::rmdir(base_.c_str());
    }
}

std::string ReadOnlyFileSystem::Remount(unsigned long flags) {
    if (!mounted_) return whyNot_;
    // Its size and mode stay as they were mounted.
    if (::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | kFlags | flags, nullptr) != 0)
        return std::strerror(errno);
    return {};
}

std::string ReadOnlyFileSystem::TurnReadOnly() { return Remount(MS_RDONLY); }
std::string ReadOnlyFileSystem::TurnWritable() { return Remount(0); }

} // namespace orvane::test
