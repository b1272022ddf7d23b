#include "PluginLoadNotes.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {
namespace {

// No name that another program gives, nor one of the temporaries of a file
// written whole (".name.XXXXXX").
constexpr std::string_view kPrefix = ".orvane-plugin-load-";
constexpr size_t kLongestNote = 16384;

// A whole-file lock of this open file (not of the process), so that the
// lock of one note is the same thing between processes and within one.
bool LockWhole(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The plug-in's path as hexadecimal digits: a name's bytes may be any but
// NUL, a line end and a blank among them.
std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool FromHex(std::string_view hex, std::string& out) {
    if (hex.size() % 2 != 0) return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        if (ec != std::errc() || end != hex.data() + i + 2) return false;
        out += static_cast<char>(value);
    }
    return !out.empty();
}

// "device inode size modified-ns path-in-hex", one line.
std::string NoteText(const files::FilePath& plugin, const files::FileIdentity& id) {
    return std::to_string(static_cast<uint64_t>(id.device)) + ' ' + std::to_string(static_cast<uint64_t>(id.inode)) +
           ' ' + std::to_string(static_cast<int64_t>(id.size)) + ' ' + std::to_string(id.modifiedNs) + ' ' +
           Hex(plugin) + '\n';
}

template <class T>
bool Field(std::string_view& text, T& value) {
    const size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + blank, value);
    if (ec != std::errc() || end != text.data() + blank) return false;
    text.remove_prefix(blank + 1);
    return true;
}

// False for a note not yet whole: its process may not have written it yet.
bool ParseNote(std::string_view text, files::FilePath& plugin, files::FileIdentity& id) {
    if (text.empty() || text.back() != '\n') return false;
    text.remove_suffix(1);
    uint64_t device = 0, inode = 0;
    int64_t size = 0;
    if (!Field(text, device) || !Field(text, inode) || !Field(text, size) || !Field(text, id.modifiedNs)) return false;
    id.exists = true;
    id.device = static_cast<dev_t>(device);
    id.inode = static_cast<ino_t>(inode);
    id.size = static_cast<off_t>(size);
    return FromHex(text, plugin);
}

bool InFolder(const files::FilePath& path, const files::FilePath& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path.find('/', folder.size()) == files::FilePath::npos;
}

} // namespace

PluginLoadNotes::Note::Note(Note&& other) noexcept : file_(std::move(other.file_)), fd_(other.fd_) {
    other.fd_ = -1;
}

PluginLoadNotes::Note::~Note() {
    if (fd_ < 0) return;
    // Gone before its lock is let go: a process that finds the note unlocked
    // finds it without links and knows the load returned.
    ::unlink(file_.c_str());
    ::close(fd_);
}

PluginLoadNotes::PluginLoadNotes(files::FilePath folder) : folder_(std::move(folder)) {}

void PluginLoadNotes::ReadRecords(const files::FilePath& pluginFolder) {
    records_.clear();
    if (folder_.empty()) return;
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir) return;
    std::vector<files::FilePath> notes;
    while (const dirent* entry = ::readdir(dir))
        if (std::string_view(entry->d_name).substr(0, kPrefix.size()) == kPrefix) notes.push_back(entry->d_name);
    ::closedir(dir);
    for (const files::FilePath& name : notes) ReadRecord(folder_ + name, pluginFolder);
}

void PluginLoadNotes::ReadRecord(const files::FilePath& note, const files::FilePath& pluginFolder) {
    const int fd = ::open(note.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Locked: a process is loading under it now.
    if (!LockWhole(fd, F_RDLCK)) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink == 0) return;
    std::string text(kLongestNote, '\0');
    const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
    if (n <= 0) return;
    text.resize(static_cast<size_t>(n));
    Record record;
    if (!ParseNote(text, record.plugin, record.identity) || !InFolder(record.plugin, pluginFolder)) return;
    if (files::IdentityOf(record.plugin) == record.identity) {
        records_.push_back(std::move(record));
        return;
    }
    // The file changed since it ended a process: it is tried again. The name
    // is removed only while it is still this note.
    struct stat named {};
    if (::lstat(note.c_str(), &named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino)
        ::unlink(note.c_str());
}

bool PluginLoadNotes::EndedAProcess(const files::FilePath& path) const {
    for (const Record& r : records_)
        if (r.plugin == path) return true;
    return false;
}

PluginLoadNotes::Note PluginLoadNotes::Loading(const files::FilePath& path) const {
    Note note;
    if (folder_.empty()) return note;
    const files::FileIdentity id = files::IdentityOf(path);
    if (!id.exists) return note;
    const std::string text = NoteText(path, id);
    // Another process reading the notes may hold a new one's lock for a
    // moment, before this one takes it; a few tries, never a wait.
    for (int attempt = 0; attempt < 3; ++attempt) {
        files::FilePath name = folder_ + std::string(kPrefix) + "XXXXXX";
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return note;
        if (!LockWhole(fd, F_WRLCK)) {
            ::unlink(name.c_str());
            ::close(fd);
            continue;
        }
        if (!WriteAll(fd, text)) {
            ::unlink(name.c_str());
            ::close(fd);
            return note;
        }
        note.file_ = std::move(name);
        note.fd_ = fd;
        return note;
    }
    return note;
}

} // namespace orvane
