#pragma once
// Read, change, write: a save is a change of a file, not a snapshot of it.
// - A file is read for a change as it stands once a write in place that was
//   cut short is rolled back (ReadCurrent).
// - Every other writer of the file is held off (FolderLock) from before the
//   read until the new file is in place, where they can be.
// - When the file changed since it was read (another writer got in, with or
//   without the lock), it is read again and the same change applied again,
//   until it is written; for kTryFor at most, and then EFileChanged says so.
//   A change that refuses the file as it now reads throws its own error.
// - A change may therefore run more than once, each time on the file as it
//   reads then; it must depend on nothing else that it changes.
#include "FileRead.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace orvane::files {

constexpr std::chrono::seconds kTryFor{8};

// The file as it stands once a write in place cut short is rolled back;
// nullopt when there is none. Throws EFileRead.
std::optional<FileContent> ReadCurrent(const FilePath& path);

// Runs write until it does not throw EFileChanged, up to kTryFor; again is
// false the first time, true each time the file changed under the one
// before, when write must read the file again first.
void TryWhileChanged(const FilePath& path, const std::function<void(bool again)>& write);

// change gets the file's bytes (nullopt when there is none) and returns the
// new bytes, or nullopt to leave the file alone. False when it was left
// alone.
bool UpdateWhole(const FilePath& path,
                 const std::function<std::optional<std::string>(const std::optional<std::string>&)>& change);

} // namespace orvane::files
