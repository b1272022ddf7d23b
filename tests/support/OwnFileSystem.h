#pragma once
// A file system of the test's own: a tmpfs mounted under /tmp for the test
// and gone with it, so that the test may fill it or turn it read-only
// without touching anything else. Mounting needs root (CI runs as root);
// elsewhere Mounted() is false and says why.
#include <string>

namespace orvane::test {

class OwnFileSystem {
public:
    OwnFileSystem(const std::string& name, const std::string& size);
    ~OwnFileSystem();
    OwnFileSystem(const OwnFileSystem&) = delete;
    OwnFileSystem& operator=(const OwnFileSystem&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& WhyNot() const { return whyNot_; }
    // The mount point, without a trailing "/".
    const std::string& Folder() const { return folder_; }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

private:
    std::string base_, folder_, whyNot_;
    bool mounted_ = false;
};

} // namespace orvane::test
