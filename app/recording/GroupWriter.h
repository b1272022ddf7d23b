#pragma once
// The two kinds of recording behind one interface. Each group is handed to
// the operating system as it is written, with no user-space buffer holding it
// back, so a killed program loses at most a sample file's trailer.
#include "SampleFormat.h"

#include <orvane/rdsgroup.h>

#include <memory>
#include <string>

#include <sys/types.h>

namespace orvane {

class IGroupWriter {
public:
    virtual ~IGroupWriter() = default;
    // False on a write failure.
    virtual bool Write(const TRDSGroupRec& group) = 0;
    // Ends the file (a sample file gets its trailer, or none where it does
    // not fit whole) and closes it; errors are ignored.
    virtual void Finish() = 0;
};

// A file descriptor written with write(2) in whole pieces: a piece the file
// cannot take whole (a full disk, a quota) is cut back off it, and nothing
// is written after it, so the file ends on the last whole piece and never
// loses what it held before it was opened.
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
    void Close();

private:
    void CutBack();

    int fd_ = -1;
    bool regular_ = false, failed_ = false;
    off_t end_ = 0; // where the last whole piece ends
};

// Group text lines after one header line; appends to an existing file.
class TextGroupWriter final : public IGroupWriter {
public:
    // Null when the file cannot be opened. A header line that cannot be
    // written whole is left out, and the first group then fails.
    static std::unique_ptr<TextGroupWriter> Open(const std::string& path, const std::string& header,
                                                 bool addDateTime);
    bool Write(const TRDSGroupRec& group) override;
    void Finish() override { sink_.Close(); }

private:
    explicit TextGroupWriter(bool addDateTime) : addDateTime_(addDateTime) {}
    FileSink sink_;
    bool addDateTime_;
};

// The raw sample file; its check words for block C follow the encoder's
// memory of the last block B, which outlives one file.
class SampleGroupWriter final : public IGroupWriter {
public:
    static std::unique_ptr<SampleGroupWriter> Open(const std::string& path, SampleEncoder& encoder,
                                                   std::string location, std::string name);
    bool Write(const TRDSGroupRec& group) override;
    void Finish() override;

private:
    SampleGroupWriter(SampleEncoder& encoder, std::string location, std::string name)
        : encoder_(encoder), location_(std::move(location)), name_(std::move(name)) {}
    FileSink sink_;
    SampleEncoder& encoder_;
    std::string location_, name_;
};

} // namespace orvane
