#pragma once
// Files written whole. Every file the program and its libraries save goes
// through here, so a full disk, a quota or a crash never leaves a cut file
// where a good one was:
// - bytes equal to what the file holds already are not written again;
// - the new bytes go to a temporary file in the same folder, unnamed
//   (O_TMPFILE) where the file system allows; every write, the flush to disk
//   (fsync) and the close are checked;
// - only then is the temporary named and renamed over the file, so the file
//   is either the old one byte for byte or the new one whole; the file and
//   its folder are each synced once;
// - the new file keeps what the old one had beside its bytes: owner, group,
//   permission bits, ACL and extended attributes; a new file gets 0666 less
//   the umask (or the folder's default ACL);
// - where a new file cannot keep all that, cannot be made or renamed in the
//   folder (a folder this user may not write, a sticky folder), or the file
//   has more than one link, the file is written in place: the room for the
//   new bytes is reserved first, so a full disk or a quota still leaves it
//   byte for byte; it is then overwritten and cut to its new length. Only an
//   I/O error of the disk during that overwrite can leave it mixed;
// - when any step fails the temporary is removed and EFileWrite says why,
//   in the system's words;
// - a temporary that a killed writer left named is removed by the next save
//   of the file, or by RemoveLeftovers; one a live writer holds never is;
// - a file this user may not write is left alone, as a write in place
//   would have been refused;
// - a symbolic link stays a link: the file it points to is written; a
//   device, pipe or socket is written as it stands.
// Paths are bytes, as the file system holds them (FilePath); nothing here
// decodes them.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace orvane::files {

// A file's name as the file system holds it: bytes in no particular
// encoding. Shown to a user only through the text rule, never decoded to
// open it.
using FilePath = std::string;

class EFileWrite : public std::runtime_error {
public:
    // error is the errno of the step that failed, 0 when none.
    EFileWrite(const std::string& what, int error) : std::runtime_error(what), error_(error) {}
    int Error() const { return error_; }

private:
    int error_;
};

// Which file a path named when it was read: a file replaced by another
// (renamed over it, or deleted and made again) or written in place since has
// another identity.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedNs = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file a path names now, links followed.
FileIdentity IdentityOf(const FilePath& path);

// The whole content of a file and the identity of what was read. Throws
// EFileWrite (with errno) when the file exists but cannot be read; a missing
// file gives nullopt.
struct FileContent {
    std::string bytes;
    FileIdentity identity;
};
std::optional<FileContent> ReadWhole(const FilePath& path);

// Writes bytes as the whole new content of path (see above). With expected,
// the file must still be the one read, checked right before the new one takes
// its place; a file that is not (other data, or another file put there) is
// left as it stands and EFileChanged is thrown. Returns the new file's
// identity.
FileIdentity WriteWhole(const FilePath& path, std::string_view bytes, const FileIdentity* expected = nullptr);

class EFileChanged : public EFileWrite {
public:
    using EFileWrite::EFileWrite;
};

// WriteWhole for a writer that reports a failure in its own words: false
// when the file could not be written whole, with the system's words for why
// in *why when given.
bool TryWriteWhole(const FilePath& path, std::string_view bytes, std::string* why = nullptr);

// Read, change, write: holds every writer of the file off (FolderLock) from
// before the read until the new file is in place. change gets the file's
// bytes (nullopt when there is none) and returns the new bytes, or nullopt
// to leave the file alone. False when it was left alone.
bool UpdateWhole(const FilePath& path,
                 const std::function<std::optional<std::string>(const std::optional<std::string>&)>& change);

// Tests only: called with the path right before a file with an expected
// identity is checked and replaced, so that a test can put another file in
// its place there. Empty for none.
void SetBeforeReplaceHookForTesting(std::function<void(const FilePath&)> hook);

// Removes the temporaries that killed writers of path left beside it: named
// as this layer names them, owned by this user (any, for root), a few
// seconds old and held (flock) by no writer, so a live writer's is never
// taken. Every save runs it; the program runs it at start for its files.
void RemoveLeftovers(const FilePath& path);

// Tests only: a step of a save that fails with the errno the hook returns
// (0 for none), as the disk or the kernel would make it fail there.
enum class SaveStep { Write, Sync, Close, Rename };
void SetStepFailureForTesting(std::function<int(SaveStep)> hook);

// The path a link points to, followed to its end (a dangling link gives the
// path it names); the path itself when it is no link.
FilePath ResolveLinks(const FilePath& path);
// The folder part of a path ("." when it has none, "/" for the root).
FilePath FolderOf(const FilePath& path);

} // namespace orvane::files
