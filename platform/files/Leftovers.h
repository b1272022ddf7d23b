#pragma once
// The temporaries a save makes beside a file, and those a killed save left.
// - A temporary is unnamed (O_TMPFILE) while it is written, where the file
//   system allows, so a writer killed then leaves nothing; it is named only
//   for the rename or link that puts it in place.
// - A temporary is locked (flock) from when it is made until it is closed,
//   so that a sweep knows it for a live writer's.
// - A named temporary is named ".<name>.orvane-save.XXXXXX" (six letters or
//   digits), a name that says it is this program's and no other program
//   gives; the name is cut on a character boundary so that the whole stays
//   within NAME_MAX.
// - Only such names are ever removed: a user's ".<name>.backup", another
//   program's ".<name>.XXXXXX" (rsync's temporaries) and every other file
//   of a folder are left as they are.
// - One is removed only when it is a regular file of this user's (any, for
//   root), a few seconds old, held (flock) by no live writer, and still the
//   file looked at when it is removed.
// - The sweep for a file reads its folder once per run of the program: at
//   start for the program's own files (RemoveLeftovers), and at the first
//   save of any other (RemoveLeftoversOnce), so a save's cost does not grow
//   with the number of files in its folder.
#include "FileError.h"

#include <chrono>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace orvane::files {

// "." + target's name + ending, the name cut on a character boundary so
// that it stays within NAME_MAX with following more bytes after it.
FilePath HiddenNameFor(const FilePath& target, std::string_view ending, size_t following = 0);
// The name of a temporary for target: prefix plus TemporarySuffixLength
// letters or digits.
FilePath TemporaryPrefix(const FilePath& target);
constexpr size_t kTemporarySuffixLength = 6;
// A killed writer's temporary is at least this old; a younger one may be a
// live writer's between its close and its rename.
constexpr std::chrono::seconds kLeftoverAge{2};

// A temporary in a folder, removed again unless it was put in place.
class Temporary {
public:
    // For a save of target (TemporaryPrefix), in target's folder or another.
    Temporary(const FilePath& folder, const FilePath& target);
    ~Temporary() { Discard(); }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    // Makes it with mode (less the umask, or as the folder's default ACL
    // says); 0, or the errno of why no file could be made in the folder.
    int Create(mode_t mode);
    int Fd() const { return fd_; }
    // Names it beside the others: 0 or errno.
    int Name();
    // Gives it exactly the name path, which must not exist: 0 or errno
    // (EEXIST). It keeps its temporary name, if it had one, until Discard.
    int LinkAs(const FilePath& path);
    const FilePath& NamePath() const { return name_; }
    // 0 or the errno of a failed close; a named temporary stays.
    int Close();
    // Its name was taken by a rename: nothing to remove any more.
    void Taken() { name_.clear(); }
    // Closes it and removes its temporary name.
    void Discard();

private:
    FilePath folder_, prefix_, name_;
    int fd_ = -1;
};

// Removes the temporaries of target's saves that killed writers left.
void RemoveLeftovers(const FilePath& path);
// The same, once per file in a run of the process: true when it swept now.
bool RemoveLeftoversOnce(const FilePath& path);

} // namespace orvane::files
