#include "GroupWriter.h"

#include "GroupLineParser.h"

#include <cerrno>
#include <functional>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {

namespace {

enum class FileLock { kHeld, kBusy, kNone };

std::function<void(SinkStep)>& StepHook() {
    static std::function<void(SinkStep)> hook;
    return hook;
}

void Step(SinkStep step) {
    if (const auto& hook = StepHook()) hook(step);
}

// Writers of this process take turns for a write and its cut: the lock does
// not tell them from another program and is never waited for, so one would
// otherwise write unlocked beside another's cut.
std::mutex& Turn() {
    static std::mutex turn;
    return turn;
}

// One try: a holder that is another program may keep the lock as long as it
// likes, and the group thread must not wait on it.
FileLock TryLock(int fd) {
    Step(SinkStep::TryLock);
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r == 0) return FileLock::kHeld;
    return errno == EWOULDBLOCK ? FileLock::kBusy : FileLock::kNone; // kNone: no locks here
}

void Unlock(int fd, FileLock lock) {
    if (lock == FileLock::kHeld) ::flock(fd, LOCK_UN);
}

} // namespace

void SetSinkStepHookForTesting(std::function<void(SinkStep)> hook) { StepHook() = std::move(hook); }

FileSink::~FileSink() { Close(); }

bool FileSink::Open(const std::string& path, bool append) {
    Close();
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    // Made here or there before: only a file made here may be removed again.
    fd_ = ::open(path.c_str(), flags | O_EXCL, 0666);
    created_ = fd_ >= 0;
    if (fd_ < 0 && errno == EEXIST) fd_ = ::open(path.c_str(), flags, 0666);
    if (fd_ < 0) return false;
    path_ = path;
    struct stat st {};
    // Only a regular file can be cut back (not /dev/null, a pipe or a tty).
    regular_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    failed_ = false;
    return true;
}

bool FileSink::Write(const void* data, size_t size) {
    if (fd_ < 0 || failed_) return false;
    const char* p = static_cast<const char*>(data);
    if (!regular_) {
        for (size_t left = size; left > 0;) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failed_ = true;
                return false;
            }
            p += n;
            left -= static_cast<size_t>(n);
        }
        return true;
    }
    if (size == 0) return true;
    const std::lock_guard turn(Turn());
    const FileLock lock = TryLock(fd_);
    ssize_t n;
    do {
        n = ::write(fd_, p, size);
    } while (n < 0 && errno == EINTR);
    // A second write for the rest could land after another writer's piece.
    if (n != static_cast<ssize_t>(size)) {
        failed_ = true;
        if (n > 0 && lock != FileLock::kBusy) CutBack(static_cast<size_t>(n));
    }
    Unlock(fd_, lock);
    return !failed_;
}

void FileSink::CutBack(size_t written) {
    // The file position is where the piece's bytes end (for O_APPEND too).
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    struct stat st {};
    Step(SinkStep::CutBack);
    if (end < static_cast<off_t>(written) || ::fstat(fd_, &st) != 0 || st.st_size != end) return;
    // Where even this fails nothing more can be done; no later piece follows.
    if (::ftruncate(fd_, end - static_cast<off_t>(written)) != 0) {
    }
}

bool FileSink::LostName() const {
    if (fd_ < 0 || !regular_) return false;
    struct stat mine {}, named {};
    if (::fstat(fd_, &mine) != 0) return false;
    if (::stat(path_.c_str(), &named) == 0) return named.st_dev != mine.st_dev || named.st_ino != mine.st_ino;
    // A file moved away still holds what was written; one unlinked does not.
    return mine.st_nlink == 0;
}

void FileSink::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void FileSink::CloseRemovingNew() {
    if (fd_ >= 0 && created_ && regular_) {
        // Under the lock an empty file holds no piece of another writer of
        // this program, and the same inode under the name is still ours.
        const std::lock_guard turn(Turn());
        const FileLock lock = TryLock(fd_);
        struct stat mine {}, named {};
        if (lock != FileLock::kBusy && ::fstat(fd_, &mine) == 0 && mine.st_size == 0 &&
            ::lstat(path_.c_str(), &named) == 0 && named.st_dev == mine.st_dev && named.st_ino == mine.st_ino)
            ::unlink(path_.c_str());
    }
    Close();
}

std::unique_ptr<TextGroupWriter> TextGroupWriter::Open(const std::string& path, const std::string& header,
                                                       bool addDateTime) {
    std::unique_ptr<TextGroupWriter> w(new TextGroupWriter(addDateTime));
    if (!w->sink_.Open(path, true)) return nullptr;
    const std::string line = header + "\r\n";
    if (!w->sink_.Write(line.data(), line.size())) {
        w->sink_.CloseRemovingNew();
        return nullptr;
    }
    return w;
}

bool TextGroupWriter::Finish() {
    const bool whole = !sink_.Failed();
    sink_.Close();
    return whole;
}

bool TextGroupWriter::Write(const TRDSGroupRec& group) {
    char line[kGroupLineMax + 2];
    size_t n = GroupToLine(group, addDateTime_, line);
    line[n++] = '\r';
    line[n++] = '\n';
    return sink_.Write(line, n);
}

std::unique_ptr<SampleGroupWriter> SampleGroupWriter::Open(const std::string& path, SampleEncoder& encoder,
                                                           std::string location, std::string name) {
    std::unique_ptr<SampleGroupWriter> w(new SampleGroupWriter(encoder, std::move(location), std::move(name)));
    if (!w->sink_.Open(path, false)) return nullptr;
    if (!w->sink_.Write(kSampleHeader, sizeof kSampleHeader)) {
        w->sink_.CloseRemovingNew();
        return nullptr;
    }
    return w;
}

bool SampleGroupWriter::Write(const TRDSGroupRec& group) {
    const SampleRecord r = encoder_.Encode(group);
    return sink_.Write(r.data(), r.size());
}

bool SampleGroupWriter::Finish() {
    const SampleTrailer t = BuildSampleTrailer(location_, name_);
    const bool whole = sink_.Write(t.data(), t.size());
    sink_.Close();
    return whole;
}

} // namespace orvane
