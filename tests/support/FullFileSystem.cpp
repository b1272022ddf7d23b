#include "FullFileSystem.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::test {

namespace {
constexpr const char* kFiller = ".filler";
}

void FullFileSystem::Fill() {
    const int fd = ::open(Path(kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    static const char block[4096] = {};
    // Large pieces first, then single bytes, so no byte of room is left.
    for (size_t piece : {sizeof block, size_t{1}})
        while (::write(fd, block, piece) == static_cast<ssize_t>(piece)) {
        }
    ::close(fd);
}

void FullFileSystem::Empty() { ::unlink(Path(kFiller).c_str()); }

} // namespace orvane::test
