#pragma once
// Files that tests write and read back byte for byte.
#include "RdsEncoder.h"

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace orvane::test {

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// The names in a folder, sorted; a temporary left beside a file shows here.
std::vector<std::string> FileNamesIn(const std::string& folder);
// A text recording: an optional header line, then one group line per group,
// each ended by CR LF.
void WriteRecording(const std::string& path, const std::vector<Group>& groups, bool addDateTime,
                    const std::string& header = {});
// The group lines alone, each ended by `lineEnd`.
std::string RecordingLines(const std::vector<Group>& groups, bool addDateTime, const std::string& lineEnd);
// "K0", "K1" ...: a letter followed by a number.
std::string Numbered(char letter, size_t n);

// A temporary folder that goes with everything in it: QTemporaryDir leaves a
// name that is not UTF-8 behind, and the folders that hold it.
class TemporaryFolder : public QTemporaryDir {
public:
    ~TemporaryFolder();
};

// The paths under `folder` (itself included) whose names hold U+FFFD: where a
// name that is not UTF-8 went through text and came back as another name.
std::vector<std::string> NamesWithReplacementCharacter(const std::string& folder);

// What the system's loader says of a file it cannot load ("loaded" when it
// can): the words a refused plug-in must be named with.
std::string LoaderSays(const std::string& path);

} // namespace orvane::test
