/*
 * Makes a unique folder under /tmp and mounts a tmpfs of the given size at "fs" inside it. The
 * destructor detaches the mount and removes both folders. Any failure leaves Mounted false and the
 * reason in WhyNot.
 */
#include "OwnFileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::test {

OwnFileSystem::OwnFileSystem(const std::string& name, const std::string& size) {
    std::string tmpl = "/tmp/" + name + "-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so tmpl becomes the folder's name.
    if (!::mkdtemp(tmpl.data())) {
        whyNot_ = std::strerror(errno);
        return;
    }
    base_ = tmpl;
    folder_ = base_ + "/fs";
    ::mkdir(folder_.c_str(), 0755);
    // mode=0777 lets any user write at the file system's root.
    const std::string options = "size=" + size + ",mode=0777";
    if (::mount(name.c_str(), folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        whyNot_ = std::string("mounting a tmpfs: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

OwnFileSystem::~OwnFileSystem() {
    // MNT_DETACH detaches it even while files are open, so the mount point is left empty for
    // rmdir.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    if (!base_.empty()) {
        ::rmdir(folder_.c_str());
        ::rmdir(base_.c_str());
    }
}

} // namespace orvane::test
