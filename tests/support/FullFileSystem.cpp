#include "FullFileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::test {

namespace {
constexpr const char* kFiller = ".filler";
}

FullFileSystem::FullFileSystem() {
    std::string tmpl = "/tmp/orvane-full-XXXXXX";
    if (!::mkdtemp(tmpl.data())) {
        whyNot_ = std::strerror(errno);
        return;
    }
    base_ = tmpl;
    folder_ = base_ + "/fs";
    ::mkdir(folder_.c_str(), 0755);
    // Room for the few small files a test writes before it fills the rest.
    if (::mount("orvane-full", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0777") != 0) {
        whyNot_ = std::string("mounting a tmpfs: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

FullFileSystem::~FullFileSystem() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    if (!base_.empty()) {
        ::rmdir(folder_.c_str());
        ::rmdir(base_.c_str());
    }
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
