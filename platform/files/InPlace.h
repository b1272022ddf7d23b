#pragma once
// Writing a file where it stands, for a file that a new one cannot stand in
// for (WholeFile.h says when). Whatever happens during the write, the file
// is the old one or the new one whole by the next time it is used:
// - the file-size limit is checked and the room for the new bytes reserved
//   (fallocate) first, so a size limit, a full disk or a quota fails the
//   save before the file is touched;
// - then the old bytes are kept in a journal, written whole and flushed to
//   disk before a byte of the file changes, named ".orvane-journal.<device>-
//   <inode>" after the file, not after the name it is written through: beside
//   it, or, where its folder may not be written or has no room, in the
//   journal folder (the user's data folder); where neither takes it, the save
//   fails and the file stays;
// - a step of the write that fails puts the old bytes back at once; the
//   journal goes once the new bytes, or the old ones, are on disk;
// - a journal that a killed writer (or a failed rollback) left is rolled
//   back by the next use of the file through any of its names in that folder
//   (RecoverInPlace: every read for a change and every save run it). A
//   journal that a live writer holds (flock) is never touched; one that is
//   not whole was left before the file was touched: it is only removed. The
//   journals of a folder are also put right all at once, where a file may
//   have been replaced since (RecoverJournalsIn: at the first save of a file
//   of the folder in a run, and at start for the program's own folders): one
//   whose file is another now no longer applies and only goes;
// - a journal is readable by this user alone, and only files named as
//   journals are ever removed.
#include "FileRead.h"

#include <string_view>

namespace orvane::files {

// Writes bytes over the regular file target as described above; returns its
// new identity. Throws EFileWrite; EFileChanged when another process is
// writing the file in place right now.
FileIdentity WriteInPlace(const FilePath& target, std::string_view bytes);

// Rolls back a write in place of the file path names (links followed) that
// did not finish.
void RecoverInPlace(const FilePath& path);
// The same for every journal in folder, each on the file it names.
void RecoverJournalsIn(const FilePath& folder);

// Where journals go whose file's folder may not be written; by default
// "orvane" in $XDG_DATA_HOME (or ~/.local/share); empty for that. Made when
// first needed.
void SetJournalFolder(const FilePath& folder);

} // namespace orvane::files
