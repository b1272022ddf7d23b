/*
 * Stateless helpers: padding numbers to a width, escaping XML text, testing bits, and finding
 * combo items regardless of letter case. The rest finds the program, data and documents folders
 * from the program path, XDG variables and `HOME`, each returned with a trailing "/". The program
 * folder is the fallback whenever no other base can be found.
 */
#include "veltutil.h"

#include "FilePath.h"

#include <QComboBox>
#include <QDir>
#include <QStandardPaths>
#include <QString>

#include <cstdlib>

namespace orvane {
namespace {

std::string WithSlash(std::string s) {
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

// Pads on the left only when the number is shorter than the width: 7 with width 3 and '0' gives
// "007", and 1234 with width 3 stays "1234".
std::string Padded(int32_t value, int32_t width, char fill) {
    std::string s = std::to_string(value);
    if (width > 0 && static_cast<int32_t>(s.size()) < width)
        s.insert(0, static_cast<size_t>(width) - s.size(), fill);
    return s;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement containing `from` is not
    // scanned again.
    for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
        s.replace(pos, from.size(), to);
}

std::string EnvOr(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

} // namespace

std::string GetWindowsFolder() { return "/"; }

std::string IntToStrZero(int32_t value, int32_t width) { return Padded(value, width, '0'); }

std::string IntToStrSpace(int32_t value, int32_t width) { return Padded(value, width, ' '); }

std::string XmlEscape(const std::string& text, bool escape) {
    if (!escape) return text;
    std::string s = text;
    // "&" goes first; done later, it would turn the "&" of "&lt;" into "&amp;lt;".
    ReplaceAll(s, "&", "&amp;");
    ReplaceAll(s, "<", "&lt;");
    ReplaceAll(s, ">", "&gt;");
    return s;
}

bool BitIsSet(int32_t value, int32_t bit) {
    // The shift count is masked to 0..31, so bit 33 tests bit 1. The unsigned cast keeps a
    // negative value's shift defined.
    return (static_cast<uint32_t>(value) >> (static_cast<uint32_t>(bit) & 31)) & 1;
}

int ComboIndexOf(const std::vector<std::string>& items, const std::string& text, int def) {
    const QString t = QString::fromStdString(text);
    for (size_t i = 0; i < items.size(); ++i)
        if (QString::fromStdString(items[i]).compare(t, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return def;
}

int ComboIndexOf(const QComboBox& combo, const std::string& text, int def) {
    const QString t = QString::fromStdString(text);
    for (int i = 0; i < combo.count(); ++i)
        if (combo.itemText(i).compare(t, Qt::CaseInsensitive) == 0) return i;
    return def;
}

// "/opt/app/prog" gives "/opt/app/"; a bare "prog" gives "./".
std::string ProgramFolderOf(const std::string& programPath) {
    const size_t slash = programPath.rfind('/');
    if (slash == std::string::npos) return "./";
    return programPath.substr(0, slash + 1);
}

// "/opt/orvane/prog" gives "orvane". "/prog" leaves an empty folder name, and "./a.out" leaves
// ".", so both fall back to the file name, giving "prog" and "a_out".
std::string GetAppFolderName(const std::string& programPath) {
    std::string folder = ProgramFolderOf(programPath);
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    const size_t slash = folder.rfind('/');
    std::string name = slash == std::string::npos ? std::string() : folder.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        const size_t s = programPath.rfind('/');
        name = s == std::string::npos ? programPath : programPath.substr(s + 1);
        for (char& c : name)
            if (c == '.') c = '_';
    }
    return name;
}

std::string GetDataFolder(bool common, bool create, const std::string& programPath) {
    std::string base;
    if (common) {
        std::string dirs = EnvOr("XDG_DATA_DIRS");
        if (dirs.empty()) dirs = "/usr/local/share";
        // Only the first entry of the colon-separated list is used: "/usr/share:/opt/share" gives
        // "/usr/share".
        base = dirs.substr(0, dirs.find(':'));
    } else {
        base = EnvOr("XDG_DATA_HOME");
        if (base.empty()) {
            const std::string home = EnvOr("HOME");
            if (!home.empty()) base = WithSlash(home) + ".local/share";
        }
    }
    // Without a base folder, no program-named subfolder is added and nothing is created.
    if (base.empty()) return ProgramFolderOf(programPath);
    const std::string folder = WithSlash(WithSlash(base) + GetAppFolderName(programPath));
    if (create) files::MakeFolders(folder);
    return folder;
}

std::string GetDocumentsFolder(const std::string& programPath) {
    // Qt knows where the desktop keeps documents, but holds the home folder
    // as text: the part under the home folder is Qt's, the home folder's own
    // bytes come from the environment.
    files::FilePath home = EnvOr("HOME");
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString qtHome = QDir::homePath();
    if (!docs.isEmpty()) {
        // With `HOME` "/home/u/" and Qt's documents "/home/u/Documents", `home` is "/home/u" and
        // the result is "/home/u/Documents/".
        if (!home.empty() && (docs == qtHome || docs.startsWith(qtHome + '/')))
            return WithSlash(home + files::PathOfText(docs.mid(qtHome.size())));
        // A documents folder outside Qt's home folder is taken from Qt's text as it is.
        return WithSlash(files::PathOfText(docs));
    }
    if (!home.empty()) return WithSlash(home);
    if (!qtHome.isEmpty()) return WithSlash(files::PathOfText(qtHome));
    return ProgramFolderOf(programPath);
}

} // namespace orvane
