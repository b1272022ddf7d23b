/*
 * Makes, names and removes the temporaries that saves create beside a file, and sweeps away those
 * that killed writers left. Temporary tries an unnamed O_TMPFILE file first and falls back to
 * mkostemp under TemporaryPrefix. It locks the descriptor so that Sweep can tell a live writer's
 * file from a dead one. HiddenNameFor builds the hidden name that both Sweep and Temporary match.
 * The set of swept targets is shared under a mutex, so RemoveLeftoversOnce reads a folder only
 * once per target per run.
 */
#include "Leftovers.h"

#include "FileKeeps.h"
#include "FileRead.h"
#include "SaveSteps.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <random>
#include <set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::files {

namespace {

constexpr std::string_view kMark = ".orvane-save.";
// Byte limit for one name component; HiddenNameFor takes one more byte off for the leading dot.
constexpr size_t kNameMax = 255;

bool IsSuffix(std::string_view s) {
    // Exactly six letters or digits, the form RandomSuffix produces.
    return s.size() == kTemporarySuffixLength &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

std::chrono::system_clock::time_point ModifiedAt(const struct stat& st) {
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
}

std::string RandomSuffix() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    // sizeof also counts the terminating NUL, so the 62 letters are indexes 0 to 61.
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string s(kTemporarySuffixLength, 'X');
    for (char& c : s) c = kLetters[pick(random)];
    return s;
}

std::mutex sweptMutex;
std::set<FilePath> swept;

} // namespace

FilePath HiddenNameFor(const FilePath& target, std::string_view ending, size_t following) {
    FilePath name = BaseName(target);
    // With kMark, 13 bytes, and 6 following bytes: 255 - 1 - 13 - 6 leaves 235 bytes for the
    // file's name.
    const size_t room = kNameMax - 1 - ending.size() - following;
    if (name.size() > room) {
        name.resize(room);
        // Not inside a UTF-8 sequence: the name stays as readable as the file's.
        size_t lead = name.size();
        while (lead > 0 && (static_cast<unsigned char>(name[lead - 1]) & 0xC0) == 0x80) --lead;
        if (lead > 0) {
            const auto first = static_cast<unsigned char>(name[lead - 1]);
            // Take a cut that leaves lead byte 0xE2 at index 233 followed by one continuation
            // byte. It needs 3 bytes but only 2 remain, so the name is cut to 233. An ASCII lead
            // byte needs 1 and is never cut.
            const size_t need = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
            if (name.size() - (lead - 1) < need) name.resize(lead - 1);
        }
    }
    return "." + name + std::string(ending);
}

FilePath TemporaryPrefix(const FilePath& target) { return HiddenNameFor(target, kMark, kTemporarySuffixLength); }

namespace {

void Sweep(const FilePath& target) {
    const FilePath prefix = TemporaryPrefix(target);
    DIR* dir = ::opendir(FolderOf(target).c_str());
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    const auto now = std::chrono::system_clock::now();
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        // Filters by name alone before opening anything, so other files in the folder are never
        // opened.
        if (name.size() != prefix.size() + kTemporarySuffixLength || name.substr(0, prefix.size()) != prefix ||
            !IsSuffix(name.substr(prefix.size())))
            continue;
        // O_NOFOLLOW refuses a symlink, and O_NONBLOCK keeps a FIFO from blocking the open;
        // S_ISREG then rejects both.
        const int fd = ::openat(dirFd, e->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st {}, named {};
        const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                           (st.st_uid == ::geteuid() || ::geteuid() == 0) && now - ModifiedAt(st) > kLeftoverAge &&
                           ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (stale) steps::BeforeReplace(FolderOf(target) + "/" + e->d_name);
        // Still the file looked at, not one renamed to its name meanwhile.
        if (stale && ::fstatat(dirFd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev &&
            named.st_ino == st.st_ino)
            ::unlinkat(dirFd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// True the first time a file is named in this run.
bool FirstTime(const FilePath& target) {
    std::lock_guard lock(sweptMutex);
    return swept.insert(target).second;
}

} // namespace

void RemoveLeftovers(const FilePath& path) {
    // Keyed by the resolved path, so every link to one file shares one entry.
    const FilePath target = ResolveLinks(path);
    // Recorded, so a later RemoveLeftoversOnce for this file does not sweep again.
    FirstTime(target);
    Sweep(target);
}

bool RemoveLeftoversOnce(const FilePath& path) {
    const FilePath target = ResolveLinks(path);
    if (!FirstTime(target)) return false;
    Sweep(target);
    return true;
}

} // namespace orvane::files

namespace orvane::files {

Temporary::Temporary(const FilePath& folder, const FilePath& target)
    : folder_(folder), prefix_(folder + "/" + TemporaryPrefix(target)) {}

int Temporary::Create(mode_t mode) {
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd_ < 0) {
        // These errors mean the folder takes no new file at all. Any other error is taken to mean
        // O_TMPFILE is not supported here.
        if (errno == EACCES || errno == EPERM || errno == EROFS || errno == ENOENT || errno == ENOTDIR ||
            errno == ENOSPC || errno == EDQUOT)
            return errno;
        // No O_TMPFILE here: a named one, under a name the sweep knows.
        name_ = prefix_ + "XXXXXX";
        fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
        if (fd_ < 0) {
            name_.clear();
            return errno;
        }
        // mkostemp creates with 0600. Another mode is applied less the umask, as an open with that
        // mode would apply it.
        if (mode != 0600) ::fchmod(fd_, mode & ~CurrentUmask());
    }
    ::flock(fd_, LOCK_EX | LOCK_NB);
    return 0;
}

int Temporary::LinkAs(const FilePath& path) {
    // A hard link, so the temporary name stays too until Discard unlinks it.
    if (!name_.empty()) return ::link(name_.c_str(), path.c_str()) == 0 ? 0 : errno;
    const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
    // The /proc link of the open descriptor gives the unnamed file a name. Without /proc,
    // AT_EMPTY_PATH links the descriptor itself.
    int rc = ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
    if (rc != 0 && errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0) // no /proc
        rc = ::linkat(fd_, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
    return rc == 0 ? 0 : errno;
}

int Temporary::Name() {
    if (!name_.empty()) return 0;
    // Only a name collision is retried; any other error is returned at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        FilePath name = prefix_ + RandomSuffix();
        const int error = LinkAs(name);
        if (error == 0) {
            name_ = std::move(name);
            return 0;
        }
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

int Temporary::Close() {
    // Cleared first, so a later Discard does not close the descriptor a second time.
    const int fd = std::exchange(fd_, -1);
    return fd >= 0 ? steps::Close(fd) : 0;
}

void Temporary::Discard() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    // Taken clears name_, so a temporary that a rename put in place is not removed here.
    if (!name_.empty()) ::unlink(name_.c_str());
    name_.clear();
}

} // namespace orvane::files
