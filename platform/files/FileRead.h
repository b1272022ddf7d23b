#pragma once
// Reading a file, and telling which file a path names.
// - A file is read whole, with the identity of what was read; a missing
//   file is no file (nullopt), one that exists but cannot be read fails
//   with the system's reason (EFileRead), never reads as empty.
// - A file's identity changes when another file takes its place (renamed
//   over it, or deleted and made again) or it is written in place, so a
//   writer can tell that the file is no longer the one it read.
// - Links are followed to the file they name; paths are bytes.
#include "FileError.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/types.h>

namespace orvane::files {

// An inode number can be given to the next new file as soon as the old one
// is gone, within the same tick of the file system's clock: an identity
// that comes from a read or a write also carries the bytes read or written,
// so that such a file is not taken for the one read (ContentDiffers).
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedNs = 0;
    std::shared_ptr<const std::string> bytes;

    // The same file as far as stat tells; the bytes do not count.
    bool operator==(const FileIdentity& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modifiedNs == o.modifiedNs;
    }
};

// True when expected carries the bytes read or written and the file path
// names holds other bytes (or cannot be read).
bool ContentDiffers(const FilePath& path, const FileIdentity& expected);

// The identity of the file a path names now, links followed.
FileIdentity IdentityOf(const FilePath& path);
FileIdentity IdentityOfStat(const struct stat& st);

struct FileContent {
    std::string bytes;
    FileIdentity identity;
};
// The file's bytes as they stand. Callers that read a file to change it use
// ReadCurrent (FileUpdate.h), which first puts right a write in place that
// was cut short.
std::optional<FileContent> ReadWhole(const FilePath& path);

// True when the regular file st describes holds exactly bytes; false also
// when it cannot be read.
bool Holds(const FilePath& path, const struct stat& st, std::string_view bytes);

// The path a link points to, followed to its end (a dangling link gives the
// path it names); the path itself when it is no link.
FilePath ResolveLinks(const FilePath& path);
// The folder part of a path ("." when it has none, "/" for the root).
FilePath FolderOf(const FilePath& path);
// The last part of a path.
FilePath BaseName(const FilePath& path);

} // namespace orvane::files
