#include "WholeFile.h"

#include "FolderLock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace orvane::files {

namespace {

std::mutex hookMutex;
std::function<void(const FilePath&)> beforeReplaceHook;
std::function<int(SaveStep)> stepFailureHook;

// The errno a test makes this step fail with, 0 when none.
int InjectedFailure(SaveStep step) {
    std::function<int(SaveStep)> hook;
    {
        std::lock_guard lock(hookMutex);
        hook = stepFailureHook;
    }
    return hook ? hook(step) : 0;
}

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

// Writes all bytes at offset (or at the file position when offset < 0).
bool WriteAll(int fd, std::string_view bytes, int& error, off_t offset = -1) {
    if ((error = InjectedFailure(SaveStep::Write)) != 0) return false;
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = offset < 0 ? ::write(fd, p, left) : ::pwrite(fd, p, left, offset);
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
        if (offset >= 0) offset += n;
    }
    return true;
}

int Sync(int fd) {
    if (const int injected = InjectedFailure(SaveStep::Sync)) return injected;
    return ::fsync(fd) == 0 ? 0 : errno;
}

int Close(int fd) {
    const int rc = ::close(fd);
    if (const int injected = InjectedFailure(SaveStep::Close)) return injected;
    return rc == 0 ? 0 : errno;
}

FilePath BaseName(const FilePath& path) {
    const size_t slash = path.rfind('/');
    return slash == FilePath::npos ? path : path.substr(slash + 1);
}

// Temporaries are named ".<name>.XXXXXX", the name cut so that the whole
// stays within NAME_MAX.
FilePath TemporaryPrefix(const FilePath& target) { return "." + BaseName(target).substr(0, 200) + "."; }
constexpr size_t kTemporarySuffix = 6;

bool IsTemporarySuffix(std::string_view s) {
    return s.size() == kTemporarySuffix &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// A file a writer killed before its rename left; younger ones may belong to
// a writer between its close and its rename.
constexpr auto kLeftoverAge = std::chrono::seconds(2);

std::chrono::system_clock::time_point ModifiedAt(const struct stat& st) {
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
}

void SyncFolder(const FilePath& folder) {
    // The new file is in place and whole; a folder that cannot be synced
    // (some file systems refuse) cannot undo that.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// True when the regular file holds exactly bytes.
bool Holds(const FilePath& target, const struct stat& st, std::string_view bytes) {
    if (static_cast<size_t>(st.st_size) != bytes.size()) return false;
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    char buf[65536];
    size_t at = 0;
    bool same = true;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            same = n == 0 && at == bytes.size();
            break;
        }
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

void CheckStillTheOneRead(const FilePath& path, const FilePath& target, const FileIdentity* expected) {
    if (!expected) return;
    std::function<void(const FilePath&)> hook;
    {
        std::lock_guard lock(hookMutex);
        hook = beforeReplaceHook;
    }
    if (hook) hook(path);
    if (IdentityOf(target) != *expected)
        throw EFileChanged("\"" + target + "\" is no longer the file that was read, and is left as it is", 0);
}

// A device, pipe or socket named as the file cannot be replaced by a
// regular file; it is written to as it stands.
FileIdentity WriteToDevice(const FilePath& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) Fail("Cannot open", path, errno);
    int error = 0;
    if (!WriteAll(fd, bytes, error)) {
        ::close(fd);
        Fail("Cannot write", path, error);
    }
    if ((error = Close(fd)) != 0) Fail("Cannot write", path, error);
    return IdentityOf(path);
}

// The regular file overwritten where it stands, for a file that a new one
// could not stand in for. Room first: the part past the old end is reserved
// (or, where the file system cannot reserve, written and synced) before a
// byte of the old content is touched, so that a full disk or a quota leaves
// the file as it was.
FileIdentity RewriteInPlace(const FilePath& target, std::string_view bytes) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) Fail("Cannot open", target, errno);
    const auto fail = [fd, &target](int error) {
        ::close(fd);
        Fail("Cannot write", target, error);
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) fail(errno);
    const size_t oldSize = static_cast<size_t>(st.st_size);
    bool reserved = bytes.empty();
    if (!reserved) {
        if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) == 0)
            reserved = true;
        else if (errno != EOPNOTSUPP && errno != ENOSYS)
            fail(errno);
    }
    int error = 0;
    if (bytes.size() > oldSize) {
        const bool tail = WriteAll(fd, bytes.substr(oldSize), error, static_cast<off_t>(oldSize)) &&
                          (reserved || (error = Sync(fd)) == 0);
        if (!tail) {
            // Nothing of the old content was touched yet.
            if (::ftruncate(fd, static_cast<off_t>(oldSize)) != 0) {
            }
            fail(error);
        }
    }
    if (!WriteAll(fd, bytes.substr(0, std::min(oldSize, bytes.size())), error, 0)) fail(error);
    if (bytes.size() < oldSize && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) fail(errno);
    if ((error = Sync(fd)) != 0) fail(error);
    if (::fstat(fd, &st) != 0) fail(errno);
    if ((error = Close(fd)) != 0) Fail("Cannot write", target, error);
    return IdentityOfStat(st);
}

std::vector<std::string> AttributeNames(const char* path, int fd) {
    for (;;) {
        const ssize_t size = fd >= 0 ? ::flistxattr(fd, nullptr, 0) : ::listxattr(path, nullptr, 0);
        if (size <= 0) return {};
        std::string list(static_cast<size_t>(size), '\0');
        const ssize_t n = fd >= 0 ? ::flistxattr(fd, list.data(), list.size())
                                  : ::listxattr(path, list.data(), list.size());
        if (n < 0 && errno == ERANGE) continue; // grew meanwhile
        if (n <= 0) return {};
        std::vector<std::string> names;
        for (size_t at = 0; at < static_cast<size_t>(n);) {
            const size_t end = list.find('\0', at);
            names.push_back(list.substr(at, end - at));
            at = end == std::string::npos ? list.size() : end + 1;
        }
        return names;
    }
}

// Gives the new file the old one's owner, group, ACL, extended attributes
// and permission bits; false when one of them cannot be had.
bool KeepWhatTheFileHad(int fd, const FilePath& target, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return false;
    // Only root may give a file away; a member may give it one of its groups.
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    const std::vector<std::string> had = AttributeNames(target.c_str(), -1);
    // What the folder gave the new file (a default ACL) and the old one did
    // not have would grant what the old one did not.
    for (const std::string& name : AttributeNames(nullptr, fd))
        if (std::find(had.begin(), had.end(), name) == had.end() && ::fremovexattr(fd, name.c_str()) != 0)
            return false;
    for (const std::string& name : had) {
        const ssize_t size = ::getxattr(target.c_str(), name.c_str(), nullptr, 0);
        if (size < 0) return false;
        std::string value(static_cast<size_t>(size), '\0');
        const ssize_t n = ::getxattr(target.c_str(), name.c_str(), value.data(), value.size());
        if (n < 0 || ::fsetxattr(fd, name.c_str(), value.data(), static_cast<size_t>(n), 0) != 0) return false;
    }
    // Last: a change of owner drops the set-user and set-group bits.
    return ::fchmod(fd, old.st_mode & 07777) == 0 || errno == EPERM;
}

std::string RandomSuffix() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string s(kTemporarySuffix, 'X');
    for (char& c : s) c = kLetters[pick(random)];
    return s;
}

// The new content before it takes the file's place. Unnamed while it is
// written where the file system has O_TMPFILE, so a writer killed then
// leaves nothing; named only for the rename. Locked (flock) while open, so
// that RemoveLeftovers knows it for a live writer's.
class Temporary {
public:
    Temporary(FilePath folder, const FilePath& target)
        : folder_(std::move(folder)), prefix_(folder_ + "/" + TemporaryPrefix(target)) {}
    ~Temporary() { Discard(); }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    // 0, or the errno of why no file could be made in the folder.
    int Create(bool keepsOldMode) {
        // A new file's mode is the kernel's to give (umask, default ACL);
        // an old file's comes from it later.
        fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, keepsOldMode ? 0600 : 0666);
        if (fd_ < 0) {
            if (errno == EACCES || errno == EPERM || errno == EROFS || errno == ENOENT || errno == ENOTDIR ||
                errno == ENOSPC || errno == EDQUOT)
                return errno;
            // No O_TMPFILE here: a named one.
            name_ = prefix_ + "XXXXXX";
            fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
            if (fd_ < 0) {
                name_.clear();
                return errno;
            }
            if (!keepsOldMode) ::fchmod(fd_, 0666 & ~CurrentUmask());
        }
        ::flock(fd_, LOCK_EX | LOCK_NB);
        return 0;
    }
    int Fd() const { return fd_; }

    // Gives an unnamed temporary a name beside the file; 0 or errno.
    int Name() {
        if (!name_.empty()) return 0;
        const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
        for (int attempt = 0; attempt < 100; ++attempt) {
            FilePath name = prefix_ + RandomSuffix();
            int rc = ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
            if (rc != 0 && errno == ENOENT) // no /proc
                rc = ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
            if (rc == 0) {
                name_ = std::move(name);
                return 0;
            }
            if (errno != EEXIST) return errno;
        }
        return EEXIST;
    }
    const FilePath& NamePath() const { return name_; }

    // 0 or the errno of a failed close; the temporary stays for the rename.
    int Close() {
        const int fd = std::exchange(fd_, -1);
        return fd >= 0 ? orvane::files::Close(fd) : 0;
    }
    // The rename took it: nothing to remove any more.
    void Taken() { name_.clear(); }
    void Discard() {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
        if (!name_.empty()) ::unlink(name_.c_str());
        name_.clear();
    }

private:
    FilePath folder_, prefix_, name_;
    int fd_ = -1;
};

bool FolderRefuses(int error) { return error == EACCES || error == EPERM; }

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

void RemoveLeftovers(const FilePath& path) {
    const FilePath target = ResolveLinks(path);
    const FilePath prefix = TemporaryPrefix(target);
    DIR* dir = ::opendir(FolderOf(target).c_str());
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    const auto now = std::chrono::system_clock::now();
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name.size() != prefix.size() + kTemporarySuffix || name.substr(0, prefix.size()) != prefix ||
            !IsTemporarySuffix(name.substr(prefix.size())))
            continue;
        const int fd = ::openat(dirFd, e->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st {}, named {};
        const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                           (st.st_uid == ::geteuid() || ::geteuid() == 0) && now - ModifiedAt(st) > kLeftoverAge &&
                           ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        // Still the file looked at, not one renamed to its name meanwhile.
        if (stale && ::fstatat(dirFd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev &&
            named.st_ino == st.st_ino)
            ::unlinkat(dirFd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

FileIdentity WriteWhole(const FilePath& path, std::string_view bytes, const FileIdentity* expected) {
    const FilePath target = ResolveLinks(path);
    struct stat old {};
    const bool had = ::stat(target.c_str(), &old) == 0;
    if (had && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode)) {
        CheckStillTheOneRead(path, target, expected);
        return WriteToDevice(target, bytes);
    }
    // A file this user may not write is not replaced behind its back, as a
    // write in place would not have been.
    if (had && S_ISREG(old.st_mode) && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        Fail("Cannot write", target, errno);
    if (had && S_ISREG(old.st_mode) && Holds(target, old, bytes)) {
        CheckStillTheOneRead(path, target, expected);
        return IdentityOfStat(old);
    }
    const FilePath folder = FolderOf(target);
    RemoveLeftovers(target);
    // Every other name of the file would keep the old content.
    const bool inPlace = had && S_ISREG(old.st_mode) && old.st_nlink > 1;

    Temporary temp(folder, target);
    int error = inPlace ? 0 : temp.Create(had);
    if (!inPlace && error != 0) {
        if (!(had && S_ISREG(old.st_mode) && (FolderRefuses(error) || error == EROFS)))
            Fail("Cannot create a file beside", target, error);
    }
    const auto rewrite = [&] {
        temp.Discard();
        CheckStillTheOneRead(path, target, expected);
        return RewriteInPlace(target, bytes);
    };
    if (inPlace || error != 0) return rewrite();
    if (had && !KeepWhatTheFileHad(temp.Fd(), target, old)) return rewrite();

    if (!WriteAll(temp.Fd(), bytes, error)) Fail("Cannot write", target, error);
    // A full disk or a quota can surface only here, when the kernel first
    // has to find room for what it held back.
    if ((error = Sync(temp.Fd())) != 0) Fail("Cannot write", target, error);
    struct stat written {};
    ::fstat(temp.Fd(), &written);
    if ((error = temp.Name()) != 0) Fail("Cannot create a file beside", target, error);
    if ((error = temp.Close()) != 0) Fail("Cannot write", target, error);

    CheckStillTheOneRead(path, target, expected);
    error = InjectedFailure(SaveStep::Rename);
    if (error == 0 && ::rename(temp.NamePath().c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        // A sticky folder lets only the owner replace a file it may write.
        if (had && FolderRefuses(error)) return rewrite();
        Fail("Cannot replace", target, error);
    }
    temp.Taken();
    SyncFolder(folder);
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

void SetStepFailureForTesting(std::function<int(SaveStep)> hook) {
    std::lock_guard lock(hookMutex);
    stepFailureHook = std::move(hook);
}

} // namespace orvane::files
