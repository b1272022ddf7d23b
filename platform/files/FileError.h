#pragma once
// How the file layer fails. Every failure names its file and carries the
// errno of the system call that failed, so that a user reads the system's
// own words for the cause, in the user's language; only a failure that no
// system call gave (a file that kept changing under a save) has 0 and words
// of its own. Paths are bytes, as the file system holds them: nothing here
// decodes them.
#include <stdexcept>
#include <string>

namespace orvane::files {

// A file's name as the file system holds it: bytes in no particular
// encoding. Shown to a user only through the text rule, never decoded to
// open it.
using FilePath = std::string;

// The system's words for an errno, in the language of the locale in force.
std::string SystemWords(int error);

class EFileError : public std::runtime_error {
public:
    // what names the file and the cause; error is the errno, 0 when none;
    // reason is what a user is told the cause was.
    EFileError(const std::string& what, int error, std::string reason)
        : std::runtime_error(what), error_(error), reason_(std::move(reason)) {}
    EFileError(const std::string& what, int error)
        : EFileError(what, error, error != 0 ? SystemWords(error) : what) {}
    int Error() const { return error_; }
    const std::string& Reason() const { return reason_; }

private:
    int error_;
    std::string reason_;
};

// A file that exists could not be read.
class EFileRead : public EFileError {
public:
    using EFileError::EFileError;
};

// A file could not be written; the old one stays as it was.
class EFileWrite : public EFileError {
public:
    using EFileError::EFileError;
};

// The file is no longer the one that was read (another writer replaced or
// wrote it), or kept changing for as long as a save tried again; it is left
// as it stands.
class EFileChanged : public EFileWrite {
public:
    using EFileWrite::EFileWrite;
};

// Throws the error of class E for a step that failed with errno error:
// '<what> "<path>": <the system's words>'.
template <class E>
[[noreturn]] void Fail(const std::string& what, const FilePath& path, int error) {
    throw E(what + " \"" + path + "\": " + SystemWords(error), error);
}

} // namespace orvane::files
