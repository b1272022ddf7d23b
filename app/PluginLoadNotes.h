#pragma once
// Which plug-in file a process is loading, noted in a folder (the user data
// folder), so that a library whose loading ends the program (a fault in the
// system's loader, or in the plug-in's own start-up code) is skipped at the
// next start instead of ending that one too:
// - each load has a note of its own, a file ".orvane-plugin-load-XXXXXX"
//   made before the library is opened and removed once its load returns; it
//   names the plug-in's path and the identity its file had;
// - the process holds a lock on the note while it loads, so any number of
//   processes may load from one folder at once: a note whose lock is free was
//   left by a process that ended while loading, and stays as the record that
//   the file, as it was then, ends the program;
// - a file that differs from such a record (rewritten, touched, replaced or
//   gone) is loaded again, and the records that name it are removed;
// - notes that live processes hold, records of files in another plug-in
//   folder and files of other names are left alone;
// - a note that cannot be written lets the load go on without one.
// Paths are bytes (files::FilePath).
#include "WholeFile.h"

#include <vector>

namespace orvane {

class PluginLoadNotes {
public:
    // The note of one load, removed when it goes; none when it could not be
    // written.
    class Note {
    public:
        Note() = default;
        Note(Note&& other) noexcept;
        Note& operator=(Note&&) = delete;
        ~Note();
        bool Written() const { return fd_ >= 0; }

    private:
        friend class PluginLoadNotes;
        files::FilePath file_;
        int fd_ = -1;
    };

    // folder: where the notes are kept, with its trailing "/"; empty for
    // none.
    explicit PluginLoadNotes(files::FilePath folder);

    // Reads the records left for the files of pluginFolder (with its
    // trailing "/") and removes those whose file has changed since.
    void ReadRecords(const files::FilePath& pluginFolder);
    // True when loading the file at path, as it was when the records were
    // read, ended a process.
    bool EndedAProcess(const files::FilePath& path) const;
    // The note for loading the file at path; none for a file that is not
    // there.
    Note Loading(const files::FilePath& path) const;

private:
    struct Record {
        files::FilePath plugin;
        files::FileIdentity identity;
    };
    void ReadRecord(const files::FilePath& note, const files::FilePath& pluginFolder);

    files::FilePath folder_;
    std::vector<Record> records_;
};

} // namespace orvane
