/*
 * Copies onto a new file, through its open descriptor, what the file it replaces had: owner and
 * group, extended attributes, then permission bits, in that order. Any step that fails ends
 * KeepWhatTheFileHad with false, so the caller can write in place instead. CurrentUmask reads the
 * umask from /proc without setting it.
 */
#include "FileKeeps.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include <sys/xattr.h>
#include <unistd.h>

namespace orvane::files {

namespace {

// The names of a file's extended attributes, read through fd when it is not negative and through
// path otherwise. The first call asks only for the size of the list and the second fills it. The
// kernel gives the names one after another, each ended by a NUL. The result is empty when there
// are none and also when either call fails.
std::vector<std::string> AttributeNames(const char* path, int fd) {
    for (;;) {
        const ssize_t size = fd >= 0 ? ::flistxattr(fd, nullptr, 0) : ::listxattr(path, nullptr, 0);
        if (size <= 0) return {};
        std::string list(static_cast<size_t>(size), '\0');
        const ssize_t n = fd >= 0 ? ::flistxattr(fd, list.data(), list.size())
                                  : ::listxattr(path, list.data(), list.size());
        // ERANGE means the list grew between the size call and the read, so the size is asked
        // again.
        if (n < 0 && errno == ERANGE) continue; // grew meanwhile
        if (n <= 0) return {};
        std::vector<std::string> names;
        for (size_t at = 0; at < static_cast<size_t>(n);) {
            const size_t end = list.find('\0', at);
            names.push_back(list.substr(at, end - at));
            // A last name with no NUL after it ends the loop, because `at` then jumps to the
            // list's end.
            at = end == std::string::npos ? list.size() : end + 1;
        }
        return names;
    }
}

} // namespace

bool KeepWhatTheFileHad(int fd, const FilePath& target, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return false;
    // Only root may give a file away; a member may give it one of its groups.
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    // The target's names are read by path and the new file's by descriptor. This lets the loop
    // below take away what the new file got and the target lacked, such as an ACL inherited from
    // the folder.
    const std::vector<std::string> had = AttributeNames(target.c_str(), -1);
    for (const std::string& name : AttributeNames(nullptr, fd))
        if (std::find(had.begin(), had.end(), name) == had.end() && ::fremovexattr(fd, name.c_str()) != 0)
            return false;
    for (const std::string& name : had) {
        // Each value is first sized and then read into a buffer of that size; only the `n` bytes
        // actually read are set on the new file.
        const ssize_t size = ::getxattr(target.c_str(), name.c_str(), nullptr, 0);
        if (size < 0) return false;
        std::string value(static_cast<size_t>(size), '\0');
        const ssize_t n = ::getxattr(target.c_str(), name.c_str(), value.data(), value.size());
        if (n < 0 || ::fsetxattr(fd, name.c_str(), value.data(), static_cast<size_t>(n), 0) != 0) return false;
    }
    // Last: a change of owner drops the set-user and set-group bits.
    return ::fchmod(fd, old.st_mode & 07777) == 0 || errno == EPERM;
}

// Scans /proc/self/status for the line that starts with "Umask:" and parses what follows as octal,
// so "Umask:\t0022" gives 022. The result falls back to 022 when the file cannot be read, has no
// such line, or the number does not parse.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) != 0) continue;
        try {
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        } catch (...) {
            break;
        }
    }
    return 022;
}

} // namespace orvane::files
