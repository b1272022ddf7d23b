#include "WholeFile.h"

#include "FileKeeps.h"
#include "InPlace.h"
#include "Leftovers.h"
#include "SaveSteps.h"

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::files {

namespace {

[[noreturn]] void Changed(const FilePath& target) {
    throw EFileChanged("\"" + target + "\" is no longer the file that was read, and is left as it is", 0,
                       "another program changed it");
}

// A writer's last check that the file is still the one it read, and the
// file held (flock on it) from that check until the new one is in place:
// writers that meet without the folder lock check and replace one after
// the other, so no two take the same file for the one they read. One that
// holds it longer than kHoldWait is not waited for any longer.
class CheckedFile {
public:
    static constexpr std::chrono::milliseconds kHoldWait{1500};

    CheckedFile(const FilePath& path, const FilePath& target, const FileIdentity* expected, bool device = false) {
        if (!expected) return;
        steps::BeforeReplace(path);
        if (expected->exists && !device) {
            fd_ = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
            // One that holds it longer than a replace takes is stopped
            // there: the check below still keeps what it may write later.
            if (fd_ >= 0 && steps::LockWithin(fd_, kHoldWait) == EWOULDBLOCK) {
                ::close(fd_);
                fd_ = -1;
            }
        }
        if (IdentityOf(target) != *expected || ContentDiffers(target, *expected)) Release(target);
    }
    ~CheckedFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    CheckedFile(const CheckedFile&) = delete;
    CheckedFile& operator=(const CheckedFile&) = delete;

private:
    // A constructor that throws is no object: its descriptor goes here.
    [[noreturn]] void Release(const FilePath& target) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        Changed(target);
    }

    int fd_ = -1;
};

FileIdentity WithBytes(FileIdentity id, std::string_view bytes) {
    id.bytes = std::make_shared<const std::string>(bytes);
    return id;
}

// Renames from over to; where to must still be missing (expected names no
// file), only while it is.
int Replace(const FilePath& from, const FilePath& to, const FileIdentity* expected) {
    if (const int injected = steps::Injected(SaveStep::Rename)) return injected;
    if (expected && !expected->exists) {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
        if (errno == EEXIST) Changed(to);
        if (errno != EINVAL && errno != ENOSYS) return errno;
        // A file system without it: a link is made only where no file is.
        if (::link(from.c_str(), to.c_str()) != 0) {
            if (errno == EEXIST) Changed(to);
            return errno;
        }
        ::unlink(from.c_str());
        return 0;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// A device, pipe or socket named as the file cannot be replaced by a
// regular file; it is written to as it stands.
FileIdentity WriteToDevice(const FilePath& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) Fail<EFileWrite>("Cannot open", path, errno);
    int error = 0;
    if (!steps::WriteAll(fd, bytes, error)) {
        ::close(fd);
        Fail<EFileWrite>("Cannot write", path, error);
    }
    if ((error = steps::Close(fd)) != 0) Fail<EFileWrite>("Cannot write", path, error);
    return IdentityOf(path);
}

bool FolderRefuses(int error) { return error == EACCES || error == EPERM || error == EROFS; }

} // namespace

FileIdentity WriteWhole(const FilePath& path, std::string_view bytes, const FileIdentity* expected) {
    const FilePath target = ResolveLinks(path);
    // A write in place that was cut short is put right before anything
    // else: its journal would otherwise stand in the way of the next one.
    RecoverInPlace(target);
    if (const int error = steps::CheckSizeLimit(static_cast<off_t>(bytes.size())))
        Fail<EFileWrite>("Cannot write", target, error);
    struct stat old {};
    const bool had = ::stat(target.c_str(), &old) == 0;
    if (had && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode)) {
        const CheckedFile checked(path, target, expected, true);
        return WriteToDevice(target, bytes);
    }
    const bool regular = had && S_ISREG(old.st_mode);
    // A file this user may not write is not replaced behind its back, as a
    // write in place would not have been.
    if (regular && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        Fail<EFileWrite>("Cannot write", target, errno);
    if (regular && Holds(target, old, bytes)) {
        const CheckedFile checked(path, target, expected);
        return WithBytes(IdentityOfStat(old), bytes);
    }
    const FilePath folder = FolderOf(target);
    if (RemoveLeftoversOnce(target)) RecoverJournalsIn(folder);

    const auto inPlace = [&] {
        const CheckedFile checked(path, target, expected);
        return WithBytes(WriteInPlace(target, bytes), bytes);
    };
    // Every other name of the file would keep the old content.
    if (regular && old.st_nlink > 1) return inPlace();

    Temporary temp(folder, target);
    int error = temp.Create(had ? 0600 : 0666);
    if (error != 0) {
        if (regular && FolderRefuses(error)) return inPlace();
        Fail<EFileWrite>("Cannot create a file beside", target, error);
    }
    if (had && !KeepWhatTheFileHad(temp.Fd(), target, old)) {
        temp.Discard();
        return inPlace();
    }
    if (!steps::WriteAll(temp.Fd(), bytes, error)) Fail<EFileWrite>("Cannot write", target, error);
    // A full disk or a quota can surface only here, when the kernel first
    // has to find room for what it held back.
    if ((error = steps::Sync(temp.Fd())) != 0) Fail<EFileWrite>("Cannot write", target, error);
    struct stat written {};
    ::fstat(temp.Fd(), &written);
    if ((error = temp.Name()) != 0) Fail<EFileWrite>("Cannot create a file beside", target, error);
    if ((error = temp.Close()) != 0) Fail<EFileWrite>("Cannot write", target, error);

    {
        const CheckedFile checked(path, target, expected);
        error = Replace(temp.NamePath(), target, expected);
    }
    if (error != 0) {
        // A sticky folder lets only the owner replace a file it may write.
        if (regular && (error == EACCES || error == EPERM)) {
            temp.Discard();
            return inPlace();
        }
        Fail<EFileWrite>("Cannot replace", target, error);
    }
    temp.Taken();
    steps::SyncFolder(folder);
    return WithBytes(IdentityOfStat(written), bytes);
}

bool TryWriteWhole(const FilePath& path, std::string_view bytes, std::string* why) {
    try {
        WriteWhole(path, bytes);
        return true;
    } catch (const EFileError& e) {
        if (why) *why = e.Reason();
        return false;
    }
}

} // namespace orvane::files
