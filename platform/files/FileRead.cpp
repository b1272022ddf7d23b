/*
 * Reads files whole and records what file was read: device, inode, size, modification time in
 * nanoseconds, and a shared copy of the bytes. A later IdentityOf or ContentDiffers call compares
 * against that record to tell whether the file was replaced or rewritten. Holds does the
 * byte-by-byte comparison. The rest splits paths and follows links.
 */
#include "FileRead.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace orvane::files {

FileIdentity IdentityOfStat(const struct stat& st) {
    FileIdentity id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    // Seconds and nanoseconds become one count, so 2 s and 5 ns give 2000000005.
    id.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

bool ContentDiffers(const FilePath& path, const FileIdentity& expected) {
    // Without recorded bytes there is nothing to compare, so no difference is reported. A path
    // that no longer stats counts as different.
    if (!expected.bytes) return false;
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 || !Holds(path, st, *expected.bytes);
}

FileIdentity IdentityOf(const FilePath& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return IdentityOfStat(st);
}

std::optional<FileContent> ReadWhole(const FilePath& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A missing file is the only failure that gives nullopt; every other error throws
        // EFileRead.
        if (errno == ENOENT) return std::nullopt;
        Fail<EFileRead>("Cannot read", path, errno);
    }
    // Closes the descriptor before throwing, so no failure path leaves it open.
    const auto fail = [fd, &path](int error) {
        ::close(fd);
        Fail<EFileRead>("Cannot read", path, error);
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) fail(errno);
    if (S_ISDIR(st.st_mode)) fail(EISDIR);
    FileContent content;
    // The identity comes from fstat on the descriptor being read. It describes this file even if
    // another one takes the path meanwhile.
    content.identity = IdentityOfStat(st);
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        if (n == 0) break;
        content.bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    // The bytes are shared with the identity, so a later ContentDiffers can tell a new file that
    // reused the inode within the same clock tick.
    content.identity.bytes = std::make_shared<const std::string>(content.bytes);
    return content;
}

bool Holds(const FilePath& path, const struct stat& st, std::string_view bytes) {
    // A file that is not regular, or whose size differs, is judged different without being read.
    if (!S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) != bytes.size()) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    char buf[65536];
    size_t at = 0;
    bool same = true;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // End of file, or a read error (n < 0), stops the loop. Only end of file with every
            // expected byte matched counts as the same.
            same = n == 0 && at == bytes.size();
            break;
        }
        // The file grew after it was stat'ed, so it holds more bytes than expected.
        if (at + static_cast<size_t>(n) > bytes.size() ||
            std::memcmp(buf, bytes.data() + at, static_cast<size_t>(n)) != 0) {
            same = false;
            break;
        }
        at += static_cast<size_t>(n);
    }
    ::close(fd);
    return same;
}

// "a" gives ".", "/a" gives "/", and "/a/b" gives "/a".
FilePath FolderOf(const FilePath& path) {
    const size_t slash = path.rfind('/');
    if (slash == FilePath::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

FilePath BaseName(const FilePath& path) {
    const size_t slash = path.rfind('/');
    return slash == FilePath::npos ? path : path.substr(slash + 1);
}

FilePath ResolveLinks(const FilePath& path) {
    FilePath p = path;
    // As many links as the kernel follows before it gives up (ELOOP).
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        // The buffer is one byte larger than the size lstat reports, so a result that fills it
        // means the link changed and the walk stops there. A link that reports size 0 gets 4096
        // bytes.
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<size_t>(n) >= target.size()) return p;
        target.resize(static_cast<size_t>(n));
        // A relative target is read from the link's own folder and is not cleaned, so "/x/l"
        // pointing to "../y" gives "/x/../y".
        p = target.front() == '/' ? target : FolderOf(p) + "/" + target;
    }
    // After 40 links the walk stops and returns the path it reached.
    return p;
}

} // namespace orvane::files
