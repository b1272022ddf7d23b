/*
 * Crosses between paths held as bytes and the text and URLs that Qt works with, and gives path
 * helpers that only use system calls. ShownPath and ShownPathText turn a path into text to
 * display. PathOfText and PathOfBox turn typed text into a path. PathOfUrl and UrlOfPath carry
 * every byte through percent-encoding. OpenFile has open(2) open the bytes and hands the
 * descriptor to a QFile.
 */
#include "FilePath.h"

#include "Utf8.h"

#include <QByteArray>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::files {

std::string ShownPathText(std::string_view path) { return utf8::FromFileBytes(path); }

QString ShownPath(std::string_view path) { return QString::fromStdString(utf8::FromFileBytes(path)); }

FilePath PathOfText(const QString& text) { return text.toUtf8().toStdString(); }

// When the box still shows exactly the text the stored path displays as, the stored bytes are
// kept. Otherwise a path whose bytes are not UTF-8 would come back as the box's UTF-8 and name
// another file.
FilePath PathOfBox(const QString& boxText, const FilePath& shown) {
    return boxText == ShownPath(shown) ? shown : PathOfText(boxText);
}

FilePath PathOfUrl(const QUrl& url) {
    if (!url.isLocalFile()) return {};
    // The encoded form keeps every byte that is no part of UTF-8 as its
    // "%XX"; the decoded forms put U+FFFD in its place.
    FilePath path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
    // The system would open the name cut at the NUL: another file.
    if (path.find('\0') != FilePath::npos) return {};
    // No host and "localhost" both name this machine (RFC 8089).
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        path = "//" + PathOfText(host) + path;
    return path;
}

QUrl UrlOfPath(const FilePath& path) {
    const QByteArray bytes = QByteArray::fromStdString(AbsolutePath(path));
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"));
}

FilePath PathFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? FilePath(value) : FilePath();
}

FilePath ProgramFile() {
    std::string target(4096, '\0');
    for (;;) {
        // readlink neither ends its result with a NUL nor reports that it cut it short. A result
        // that fills the buffer may therefore be cut, so the buffer, starting at 4096 bytes, is
        // doubled and the read repeated.
        const ssize_t n = ::readlink("/proc/self/exe", target.data(), target.size());
        if (n < 0) return {};
        if (static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

bool Exists(const FilePath& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool IsFolder(const FilePath& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The error from create_directories is ignored and the outcome judged by IsFolder. So a folder
// that already exists gives true, and a file already at that path gives false.
bool MakeFolders(const FilePath& path) {
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path), ec);
    return IsFolder(path);
}

bool IsAbsolute(const FilePath& path) { return !path.empty() && path.front() == '/'; }

FilePath CleanPath(const FilePath& path) {
    const bool absolute = IsAbsolute(path);
    std::vector<std::string_view> names;
    const std::string_view p = path;
    // Running to `<= size` handles the name after the last slash. The empty names that come from
    // doubled or trailing slashes are skipped.
    for (size_t at = 0; at <= p.size();) {
        size_t end = p.find('/', at);
        if (end == std::string_view::npos) end = p.size();
        const std::string_view name = p.substr(at, end - at);
        at = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            // A ".." removes the name before it unless that name is itself "..". On an absolute
            // path a ".." at the root is dropped, so "/../x" gives "/x". On a relative path it is
            // kept, so "a/../../b" gives "../b".
            if (!names.empty() && names.back() != "..") names.pop_back();
            else if (!absolute) names.push_back(name);
            continue;
        }
        names.push_back(name);
    }
    FilePath out = absolute ? "/" : "";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += '/';
        out += names[i];
    }
    return out.empty() ? FilePath(".") : out;
}

FilePath AbsolutePath(const FilePath& path, const FilePath& folder) {
    FilePath whole = path;
    if (!IsAbsolute(path)) {
        FilePath from = folder;
        // A relative folder is joined to the current folder. For example, AbsolutePath("x/",
        // "docs") run in /home gives "/home/docs/x/".
        if (from.empty() || !IsAbsolute(from)) {
            std::error_code ec;
            const FilePath current = std::filesystem::current_path(ec).string();
            from = from.empty() ? current : current + "/" + from;
        }
        whole = from + "/" + path;
    }
    FilePath clean = CleanPath(whole);
    // CleanPath drops the trailing slash, so it is put back here; "/" already ends in one.
    if (!path.empty() && path.back() == '/' && clean != "/") clean += '/';
    return clean;
}

FilePath NameOf(const FilePath& path) {
    const size_t slash = path.rfind('/');
    return slash == FilePath::npos ? path : path.substr(slash + 1);
}

bool OpenFile(QFile& file, const FilePath& path, QIODevice::OpenMode mode) {
    const bool reads = mode & QIODevice::ReadOnly, writes = mode & QIODevice::WriteOnly;
    if (!reads && !writes) {
        errno = EINVAL;
        return false;
    }
    // O_CLOEXEC keeps the descriptor out of programs started later, and O_NOCTTY stops a terminal
    // device from becoming the controlling terminal.
    int flags = O_CLOEXEC | O_NOCTTY | (reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY);
    if (writes) {
        if (!(mode & QIODevice::ExistingOnly)) flags |= O_CREAT;
        if (mode & QIODevice::NewOnly) flags |= O_EXCL;
        if (mode & QIODevice::Append) flags |= O_APPEND;
        // WriteOnly alone truncates the file, while ReadWrite and Append keep its bytes, as
        // QFile::open does.
        if ((mode & QIODevice::Truncate) || !(mode & (QIODevice::Append | QIODevice::ReadOnly))) flags |= O_TRUNC;
    }
    // The kernel applies the umask to 0666 when the file is created.
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return false;
    // A folder opens for reading, but is no file to read, as Qt has it.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return false;
    }
    // Truncate and NewOnly were the system's to do; Qt refuses them on a
    // descriptor.
    const QIODevice::OpenMode kept = mode & ~(QIODevice::Truncate | QIODevice::NewOnly | QIODevice::ExistingOnly);
    // AutoCloseHandle makes the QFile close the descriptor when it closes. On failure here the
    // descriptor is still this function's to close.
    if (!file.open(fd, kept, QFileDevice::AutoCloseHandle)) {
        // errno is saved before close can change it. EIO stands in when Qt's failure left errno at
        // 0, so a false result always comes with errno set.
        const int error = errno;
        ::close(fd);
        errno = error ? error : EIO;
        return false;
    }
    return true;
}

} // namespace orvane::files
