/*
 * Turns the test's tmpfs read-only or writable by remounting it with or without MS_RDONLY; the
 * size and mode set at the first mount stay.
 */
#include "ReadOnlyFileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::test {

namespace {
// The flags the file system was first mounted with, repeated on each remount so that nosuid and
// nodev stay.
constexpr unsigned long kFlags = MS_NOSUID | MS_NODEV;
} // namespace

std::string ReadOnlyFileSystem::Remount(unsigned long flags) {
    // When it was never mounted, the reason is returned, and it is not empty.
    if (!Mounted()) return WhyNot();
    // Its size and mode stay as they were mounted.
    if (::mount(nullptr, Folder().c_str(), nullptr, MS_REMOUNT | kFlags | flags, nullptr) != 0)
        return std::strerror(errno);
    return {};
}

std::string ReadOnlyFileSystem::TurnReadOnly() { return Remount(MS_RDONLY); }
std::string ReadOnlyFileSystem::TurnWritable() { return Remount(0); }

} // namespace orvane::test
