#include "InPlace.h"

#include "Leftovers.h"
#include "SaveSteps.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include <dirent.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::files {

namespace {

// "ORVJRNL" 1, then device, inode, old size and the old bytes' checksum
// (64 bits each, this machine's order), the length of the file's path (32
// bits) and the path, then the old bytes.
constexpr char kMagic[8] = {'O', 'R', 'V', 'J', 'R', 'N', 'L', 1};

// A checksum of the old bytes (64-bit FNV-1a): tells a journal cut short
// from a whole one.
uint64_t Checksum(std::string_view bytes) {
    uint64_t h = 1469598103934665603ull;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

constexpr size_t kHeaderSize = 8 + 4 * 8 + 4;

std::string Encode(const FilePath& target, const struct stat& st, std::string_view old) {
    std::string out(kHeaderSize, '\0');
    const uint64_t fields[4] = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                                static_cast<uint64_t>(old.size()), Checksum(old)};
    const uint32_t pathLength = static_cast<uint32_t>(target.size());
    std::memcpy(out.data(), kMagic, 8);
    std::memcpy(out.data() + 8, fields, sizeof fields);
    std::memcpy(out.data() + 8 + sizeof fields, &pathLength, 4);
    out += target;
    out += old;
    return out;
}

// The journal's fields, or nullopt when it is not whole.
struct Journal {
    uint64_t device = 0, inode = 0;
    FilePath path;
    std::string old;
};
std::optional<Journal> Decode(std::string_view bytes) {
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, 8) != 0) return std::nullopt;
    uint64_t fields[4];
    uint32_t pathLength = 0;
    std::memcpy(fields, bytes.data() + 8, sizeof fields);
    std::memcpy(&pathLength, bytes.data() + 8 + sizeof fields, 4);
    if (bytes.size() - kHeaderSize < pathLength || bytes.size() - kHeaderSize - pathLength != fields[2])
        return std::nullopt;
    Journal j;
    j.device = fields[0];
    j.inode = fields[1];
    j.path = std::string(bytes.substr(kHeaderSize, pathLength));
    j.old = std::string(bytes.substr(kHeaderSize + pathLength));
    if (Checksum(j.old) != fields[3]) return std::nullopt;
    return j;
}

std::mutex folderMutex;
std::optional<FilePath> journalFolder;

FilePath JournalFolder() {
    std::lock_guard lock(folderMutex);
    if (journalFolder) return *journalFolder;
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (data && *data == '/') return FilePath(data) + "/orvane";
    return FilePath(home ? home : "") + "/.local/share/orvane";
}

// Named by the file's device and inode, not by the name it was written
// through: the next use may come through another of its links.
constexpr std::string_view kJournalPrefix = ".orvane-journal.";
FilePath JournalName(const FilePath& folder, dev_t device, ino_t inode) {
    return folder + "/" + std::string(kJournalPrefix) + std::to_string(device) + "-" + std::to_string(inode);
}

// Where the file's folder takes no journal, the journal folder may.
bool TryElsewhere(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC || error == EDQUOT;
}

// Reads what fd holds from its start; false when it cannot.
bool ReadAll(int fd, std::string& out) {
    out.clear();
    char buf[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buf, static_cast<size_t>(n));
        at += n;
    }
}

// Puts old back into fd: 0 or errno.
int PutBack(int fd, std::string_view old) {
    int error = 0;
    if (!steps::WriteAll(fd, old, error, 0)) return error;
    if ((error = steps::Truncate(fd, static_cast<off_t>(old.size()))) != 0) return error;
    return steps::Sync(fd);
}

// Removes the journal at path when it is still the file open as fd.
void RemoveJournal(const FilePath& path, int fd) {
    struct stat mine {}, named {};
    if (steps::Injected(SaveStep::Remove) != 0) return;
    if (::fstat(fd, &mine) == 0 && ::lstat(path.c_str(), &named) == 0 && named.st_dev == mine.st_dev &&
        named.st_ino == mine.st_ino)
        ::unlink(path.c_str());
}

// Rolls back the write the journal at journalPath kept, on target, or on
// the path the journal names when target is empty.
void Recover(const FilePath& journalPath, FilePath target) {
    const int fd = ::open(journalPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return;
    struct stat js {};
    std::string bytes;
    // A live writer holds its journal; one removed meanwhile is done with.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &js) != 0 || !S_ISREG(js.st_mode) || js.st_nlink == 0 ||
        !ReadAll(fd, bytes)) {
        ::close(fd);
        return;
    }
    const std::optional<Journal> j = Decode(bytes);
    if (j && target.empty()) target = j->path;
    struct stat ts {};
    const bool applies = j && ::stat(target.c_str(), &ts) == 0 && S_ISREG(ts.st_mode) &&
                         static_cast<uint64_t>(ts.st_dev) == j->device && static_cast<uint64_t>(ts.st_ino) == j->inode;
    bool done = true;
    if (applies) {
        const int file = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        done = file >= 0 && PutBack(file, j->old) == 0;
        if (file >= 0) ::close(file);
    }
    // Kept when the old bytes could not be put back: the next use tries again.
    if (done) RemoveJournal(journalPath, fd);
    ::close(fd);
}

// The journal of one write in place, held (flock) until it is removed.
class JournalFile {
public:
    // Writes the journal for target (st) holding old; 0 or errno.
    int Create(const FilePath& target, const struct stat& st, std::string_view old) {
        const std::string bytes = Encode(target, st, old);
        if (const int error = steps::CheckSizeLimit(static_cast<off_t>(bytes.size()))) return error;
        int error = Make(FolderOf(target), target, JournalName(FolderOf(target), st.st_dev, st.st_ino), bytes);
        if (TryElsewhere(error)) {
            const FilePath folder = JournalFolder();
            ::mkdir(folder.c_str(), 0700);
            const int elsewhere = Make(folder, target, JournalName(folder, st.st_dev, st.st_ino), bytes);
            if (elsewhere == 0 || elsewhere == EEXIST || elsewhere == EBUSY) error = elsewhere;
        }
        return error;
    }
    void Remove() {
        if (fd_ < 0) return;
        RemoveJournal(path_, fd_);
        ::close(fd_);
        fd_ = -1;
    }
    // Left for the next use of the file to roll back.
    void Keep() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    ~JournalFile() { Keep(); }

private:
    int Make(const FilePath& folder, const FilePath& target, const FilePath& path, std::string_view bytes) {
        // One that a killed writer left went with RecoverInPlace before the
        // old bytes were read; one there now is a live writer's.
        Temporary temp(folder, target);
        int error = temp.Create(0600);
        if (error != 0) return error;
        if (!steps::WriteAll(temp.Fd(), bytes, error) || (error = steps::Sync(temp.Fd())) != 0) return error;
        if ((error = temp.LinkAs(path)) != 0) return error == EEXIST ? EBUSY : error;
        steps::SyncFolder(folder);
        fd_ = ::fcntl(temp.Fd(), F_DUPFD_CLOEXEC, 0);
        path_ = path;
        return fd_ >= 0 ? 0 : errno;
    }

    FilePath path_;
    int fd_ = -1;
};

} // namespace

void SetJournalFolder(const FilePath& folder) {
    std::lock_guard lock(folderMutex);
    if (folder.empty())
        journalFolder.reset();
    else
        journalFolder = folder;
}

void RecoverJournalsIn(const FilePath& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<FilePath> journals;
    while (const dirent* e = ::readdir(dir))
        if (std::string_view(e->d_name).rfind(kJournalPrefix, 0) == 0) journals.push_back(folder + "/" + e->d_name);
    ::closedir(dir);
    for (const FilePath& journal : journals) Recover(journal, {});
}

void RecoverInPlace(const FilePath& path) {
    const FilePath target = ResolveLinks(path);
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    Recover(JournalName(FolderOf(target), st.st_dev, st.st_ino), target);
    Recover(JournalName(JournalFolder(), st.st_dev, st.st_ino), target);
}

FileIdentity WriteInPlace(const FilePath& target, std::string_view bytes) {
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) Fail<EFileWrite>("Cannot open", target, errno);
    JournalFile journal;
    std::string old;
    const auto fail = [&](int error) {
        journal.Remove();
        ::close(fd);
        Fail<EFileWrite>("Cannot write", target, error);
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) fail(errno);
    if (const int error = steps::CheckSizeLimit(static_cast<off_t>(bytes.size()))) fail(error);
    if (!bytes.empty() && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        fail(errno);
    if (!ReadAll(fd, old)) fail(errno);
    if (const int error = journal.Create(target, st, old)) {
        if (error == EBUSY) {
            ::close(fd);
            throw EFileChanged("\"" + target + "\" is being written by another program", 0,
                               "another program is writing it");
        }
        fail(error);
    }
    // From here on a failed step puts the old bytes back; where even that
    // fails, the journal stays for the next use of the file.
    const auto rollBack = [&](int error) {
        if (PutBack(fd, old) == 0)
            journal.Remove();
        else
            journal.Keep();
        ::close(fd);
        Fail<EFileWrite>("Cannot write", target, error);
    };
    int error = 0;
    if (!steps::WriteAll(fd, bytes, error, 0)) rollBack(error);
    if (bytes.size() < old.size() && (error = steps::Truncate(fd, static_cast<off_t>(bytes.size()))) != 0)
        rollBack(error);
    if ((error = steps::Sync(fd)) != 0) rollBack(error);
    if (::fstat(fd, &st) != 0) rollBack(errno);
    journal.Remove();
    if ((error = steps::Close(fd)) != 0) Fail<EFileWrite>("Cannot write", target, error);
    return IdentityOfStat(st);
}

} // namespace orvane::files
