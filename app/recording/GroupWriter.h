#pragma once
// The two kinds of recording behind one interface. Each group is handed to
// the operating system as it is written, with no user-space buffer holding it
// back, so a killed program loses at most a sample file's trailer.
#include "SampleFormat.h"

#include <orvane/rdsgroup.h>

#include <functional>
#include <memory>
#include <string>

#include <sys/types.h>

namespace orvane {

class IGroupWriter {
public:
    virtual ~IGroupWriter() = default;
    // False on a write failure.
    virtual bool Write(const TRDSGroupRec& group) = 0;
    // Ends the file (a sample file gets its trailer, where it fits whole) and
    // closes it. False when the file does not end whole: a write failed or
    // the trailer did not fit.
    virtual bool Finish() = 0;
    // The file is no longer to be found under its name (FileSink::LostName).
    virtual bool LostName() const = 0;
};

// A file descriptor written with write(2) in whole pieces:
// - each piece goes to the file in one write, so other appenders never
//   split it;
// - a piece the file cannot take whole (a full disk, a quota) is cut back
//   off it where it landed, and nothing is written after it, so the file
//   ends on the last whole piece;
// - the cut removes only that piece's bytes, and only while nothing follows
//   them: another writer's bytes and what the file held are never cut;
// - a write and its cut hold the file's lock (flock), taken in one try and
//   never waited for: while another holds it, the piece is written without
//   it and not cut back, as another writer may be appending after it;
// - writers in one process take turns for a write and its cut, so they never
//   find each other holding the lock.
class FileSink {
public:
    FileSink() = default;
    ~FileSink();
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    // Opens for appending (else truncating) and creates when missing.
    bool Open(const std::string& path, bool append);
    // False when the piece was not written whole, and after that always.
    bool Write(const void* data, size_t size);
    // A piece was not written whole.
    bool Failed() const { return failed_; }
    // The open file is no longer to be found under the name it was opened
    // by: the name leads to another file, or to none while the file has no
    // name left (its link count is 0, as when its folder was deleted). False
    // for what is no regular file. One fstat and one stat.
    bool LostName() const;
    void Close();
    // Closes; the file goes when Open created it and it is still empty.
    void CloseRemovingNew();

private:
    void CutBack(size_t written);

    int fd_ = -1;
    std::string path_;
    bool regular_ = false, created_ = false, failed_ = false;
};

// Tests only: called at each try of a sink's lock, and right before a
// cut-back looks at where the file ends, so that a test can count the tries
// or append there. Empty for none.
enum class SinkStep { TryLock, CutBack };
void SetSinkStepHookForTesting(std::function<void(SinkStep)> hook);

// Group text lines after one header line; appends to an existing file.
class TextGroupWriter final : public IGroupWriter {
public:
    // Null when the file cannot be opened or its header line cannot be
    // written whole (the file is then as it was; a new one is removed).
    static std::unique_ptr<TextGroupWriter> Open(const std::string& path, const std::string& header,
                                                 bool addDateTime);
    bool Write(const TRDSGroupRec& group) override;
    bool Finish() override;
    bool LostName() const override { return sink_.LostName(); }

private:
    explicit TextGroupWriter(bool addDateTime) : addDateTime_(addDateTime) {}
    FileSink sink_;
    bool addDateTime_;
};

// The raw sample file; its check words for block C follow the encoder's
// memory of the last block B, which outlives one file.
class SampleGroupWriter final : public IGroupWriter {
public:
    // Null when the file cannot be made or its header cannot be written
    // whole (a new file is then removed).
    static std::unique_ptr<SampleGroupWriter> Open(const std::string& path, SampleEncoder& encoder,
                                                   std::string location, std::string name);
    bool Write(const TRDSGroupRec& group) override;
    bool Finish() override;
    bool LostName() const override { return sink_.LostName(); }

private:
    SampleGroupWriter(SampleEncoder& encoder, std::string location, std::string name)
        : encoder_(encoder), location_(std::move(location)), name_(std::move(name)) {}
    FileSink sink_;
    SampleEncoder& encoder_;
    std::string location_, name_;
};

} // namespace orvane
