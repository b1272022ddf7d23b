#include "WholeFile.h"

#include "FolderLock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::files {

namespace {

std::mutex hookMutex;
std::function<void(const FilePath&)> beforeReplaceHook;

std::string SystemWords(int error) {
    char buf[256];
    return ::strerror_r(error, buf, sizeof buf);
}

[[noreturn]] void Fail(const std::string& what, const FilePath& path, int error) {
    throw EFileWrite(what + " \"" + path + "\": " + SystemWords(error), error);
}

FileIdentity IdentityOfStat(const struct stat& st) {
    FileIdentity id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

// The process's umask, read without changing it: umask(2) can only be read
// by setting it, which would race with other threads creating files.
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

bool WriteAll(int fd, std::string_view bytes, int& error) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        if (n == 0) {
            error = EIO;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

FilePath BaseName(const FilePath& path) {
    const size_t slash = path.rfind('/');
    return slash == FilePath::npos ? path : path.substr(slash + 1);
}

// A device, pipe or socket named as the file cannot be replaced by a
// regular file; it is written to as it stands.
FileIdentity WriteInPlace(const FilePath& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) Fail("Cannot open", path, errno);
    int error = 0;
    if (!WriteAll(fd, bytes, error)) {
        ::close(fd);
        Fail("Cannot write", path, error);
    }
    if (::close(fd) != 0) Fail("Cannot write", path, errno);
    return IdentityOf(path);
}

} // namespace

FilePath FolderOf(const FilePath& path) {
    const size_t slash = path.rfind('/');
    if (slash == FilePath::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

FilePath ResolveLinks(const FilePath& path) {
    FilePath p = path;
    // As many links as the kernel follows before it gives up (ELOOP).
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<size_t>(n) >= target.size()) return p;
        target.resize(static_cast<size_t>(n));
        p = target.front() == '/' ? target : FolderOf(p) + "/" + target;
    }
    return p;
}

FileIdentity IdentityOf(const FilePath& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return IdentityOfStat(st);
}

std::optional<FileContent> ReadWhole(const FilePath& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        Fail("Cannot read", path, errno);
    }
    FileContent content;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        Fail("Cannot read", path, error);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        Fail("Cannot read", path, EISDIR);
    }
    content.identity = IdentityOfStat(st);
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            Fail("Cannot read", path, error);
        }
        if (n == 0) break;
        content.bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return content;
}

FileIdentity WriteWhole(const FilePath& path, std::string_view bytes, const FileIdentity* expected) {
    const FilePath target = ResolveLinks(path);
    struct stat old {};
    const bool had = ::stat(target.c_str(), &old) == 0;
    if (had && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode)) return WriteInPlace(target, bytes);
    // A file this user may not write is not replaced behind its back, as a
    // write in place would not have been.
    if (had && S_ISREG(old.st_mode) && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        Fail("Cannot write", target, errno);

    const FilePath folder = FolderOf(target);
    // Cut so that the temporary's name stays within NAME_MAX.
    FilePath temp = folder + "/." + BaseName(target).substr(0, 200) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) Fail("Cannot create a file beside", target, errno);
    const auto discard = [&temp, fd](bool open) {
        if (open) ::close(fd);
        ::unlink(temp.c_str());
    };

    // Permission bits failing to carry over (a file system without them) do
    // not stop the save; the owner only root can keep.
    ::fchmod(fd, had ? (old.st_mode & 07777) : (0666 & ~CurrentUmask()));
    if (had && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        }

    int error = 0;
    if (!WriteAll(fd, bytes, error)) {
        discard(true);
        Fail("Cannot write", target, error);
    }
    // A full disk or a quota can surface only here, when the kernel first
    // has to find room for what it held back.
    if (::fsync(fd) != 0) {
        error = errno;
        discard(true);
        Fail("Cannot write", target, error);
    }
    struct stat written {};
    ::fstat(fd, &written);
    if (::close(fd) != 0) {
        error = errno;
        discard(false);
        Fail("Cannot write", target, error);
    }

    if (expected) {
        std::function<void(const FilePath&)> hook;
        {
            std::lock_guard lock(hookMutex);
            hook = beforeReplaceHook;
        }
        if (hook) hook(path);
        if (IdentityOf(target) != *expected) {
            discard(false);
            throw EFileChanged("\"" + target + "\" is no longer the file that was read, and is left as it is", 0);
        }
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        error = errno;
        discard(false);
        Fail("Cannot replace", target, error);
    }
    // The new file is in place and whole; a folder that cannot be synced
    // (some file systems refuse) cannot undo that.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return IdentityOfStat(written);
}

bool TryWriteWhole(const FilePath& path, std::string_view bytes, std::string* why) {
    try {
        WriteWhole(path, bytes);
        return true;
    } catch (const EFileWrite& e) {
        if (why) *why = e.Error() != 0 ? SystemWords(e.Error()) : e.what();
        return false;
    }
}

bool UpdateWhole(const FilePath& path,
                 const std::function<std::optional<std::string>(const std::optional<std::string>&)>& change) {
    const FolderLock lock(path);
    std::optional<FileContent> current = ReadWhole(path);
    std::optional<std::string> bytes;
    FileIdentity read;
    if (current) {
        read = current->identity;
        bytes = std::move(current->bytes);
    }
    const std::optional<std::string> next = change(bytes);
    if (!next) return false;
    WriteWhole(path, *next, &read);
    return true;
}

void SetBeforeReplaceHookForTesting(std::function<void(const FilePath&)> hook) {
    std::lock_guard lock(hookMutex);
    beforeReplaceHook = std::move(hook);
}

} // namespace orvane::files
