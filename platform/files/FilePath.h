#pragma once
// A file's path and the text that shows it are two values. A path is bytes
// from where it comes in (the command line, the environment, a stored path,
// a dropped URL) to the call that opens it; only the text shown to the user
// goes through the text rule (utf8::FromFileBytes), and only what the user
// types in a box or picks in a Qt file dialog comes in as text.
//
// Qt holds a file name as text: QFileInfo, QDir, QFile's name, QStandardPaths
// and QUrl::toLocalFile turn every byte that is no part of UTF-8 into U+FFFD,
// and the name then names another file, or none. So nothing here hands a
// path to Qt as a file name.
#include "WholeFile.h"

#include <QIODevice>
#include <QString>

#include <string>
#include <string_view>

class QFile;
class QUrl;

namespace orvane::files {

// The text that shows a path: its UTF-8 as it stands, every other byte its
// Windows-1252 character. For showing only, never to name the file again.
std::string ShownPathText(std::string_view path);
QString ShownPath(std::string_view path);

// The path a text names: its UTF-8. For a name the user typed or picked in
// one of Qt's file dialogs.
FilePath PathOfText(const QString& text);

// The path of a box that shows `shown`: while the box still holds the text
// `shown` is shown as, the path keeps its bytes; text the user changed is
// text.
FilePath PathOfBox(const QString& boxText, const FilePath& shown);

// The path of a "file:" URL: the percent-decoded bytes of its path, with
// "//host" before it when it names a host other than this machine (no host,
// or "localhost" in any case). Empty for any other URL, and when the path
// holds a NUL, which no file's name does.
FilePath PathOfUrl(const QUrl& url);
// The "file:" URL of a path: every byte a URL cannot carry as it stands is
// percent-encoded, so a path of any bytes comes back whole from PathOfUrl.
QUrl UrlOfPath(const FilePath& path);

// An environment variable's bytes; empty when it is not set.
FilePath PathFromEnvironment(const char* name);
// The running program's file, as the system names it (/proc/self/exe);
// empty when the system does not say.
FilePath ProgramFile();

bool Exists(const FilePath& path);   // links followed
bool IsFolder(const FilePath& path); // links followed
// Makes the folder with every missing parent; true when it is a folder then.
bool MakeFolders(const FilePath& path);

bool IsAbsolute(const FilePath& path);
// Doubled slashes, "." and a trailing slash left out, and each ".." taken
// with the name before it; ".." above the root stays at the root, a
// relative path keeps the ".." it begins with. "." for an empty result.
FilePath CleanPath(const FilePath& path);
// The path from `folder` (the current folder when empty), cleaned; a
// trailing slash stays, so a folder still reads as one.
FilePath AbsolutePath(const FilePath& path, const FilePath& folder = {});
// The file name without its folder; empty for a path that ends in "/".
FilePath NameOf(const FilePath& path);

// Opens `path` for Qt: the system opens the bytes, and `file` works on the
// open descriptor, which it closes. Creates a file opened for writing, with
// 0666 less the umask; WriteOnly truncates unless Append or ReadOnly is
// asked too, as QFile::open does. False, with errno set, when it cannot be
// opened or is a folder.
bool OpenFile(QFile& file, const FilePath& path, QIODevice::OpenMode mode);

} // namespace orvane::files
