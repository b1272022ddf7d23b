#pragma once
// Files written whole. Every file the program and its libraries save goes
// through here, so a full disk, a quota, a size limit or a crash never
// leaves a cut file where a good one was:
// - a write in place of the file that was cut short is rolled back first
//   (InPlace.h);
// - bytes that would pass the file-size limit fail the save (EFBIG) before
//   anything is written;
// - bytes equal to what the file holds already are not written again;
// - the new bytes go to a temporary beside the file (Leftovers.h); every
//   write, the flush to disk (fsync) and the close are checked;
// - only then is the temporary renamed over the file, so the file is either
//   the old one byte for byte or the new one whole; the file and its folder
//   are each synced once;
// - a writer that was given the file's identity when it read it checks,
//   right before its replace, that the file is still that one, by its
//   identity and its bytes, and holds the file (flock) from that check
//   until its new one is in place, so that two writers that meet without
//   the folder lock never both take the file for the one they read; one that
//   holds it longer than a moment (1.5 s: stopped there) is not waited for;
// - the new file keeps what the old one had beside its bytes (FileKeeps.h);
//   a new file gets 0666 less the umask (or the folder's default ACL);
// - where a new file cannot keep all that, cannot be made or renamed in the
//   folder (a folder this user may not write, a sticky folder), or the file
//   has more than one link, the file is written in place (InPlace.h);
// - when any step fails nothing of the save is left beside the file, and
//   EFileWrite says why in the system's words;
// - a file this user may not write is left alone, as a write in place
//   would have been refused (EACCES);
// - a symbolic link stays a link: the file it points to is written; a
//   device, pipe or socket is written as it stands.
#include "FileRead.h"

#include <string>
#include <string_view>

namespace orvane::files {

// Writes bytes as the whole new content of path (see above). With expected,
// the file must still be the one read, checked right before the new one takes
// its place; a file that is not (other data, or another file put there) is
// left as it stands and EFileChanged is thrown. Returns the new file's
// identity.
FileIdentity WriteWhole(const FilePath& path, std::string_view bytes, const FileIdentity* expected = nullptr);

// WriteWhole for a writer that reports a failure in its own words: false
// when the file could not be written whole, with the system's words for why
// in *why when given.
bool TryWriteWhole(const FilePath& path, std::string_view bytes, std::string* why = nullptr);

} // namespace orvane::files
