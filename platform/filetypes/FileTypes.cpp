#include "FileTypes.h"

#include "FilePath.h"
#include "IniFile.h"
#include "WholeFile.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane {

namespace {

constexpr const char* kDefaults = "Default Applications";

// The folders under the data home are named by its bytes: a home that is not
// UTF-8 must still get its entries, not a folder of another name.
bool WriteWhole(const std::string& path, const QByteArray& bytes) {
    files::MakeFolders(files::FolderOf(path));
    return files::TryWriteWhole(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

QByteArray ReadWhole(const std::string& path) {
    try {
        const auto content = files::ReadWhole(path);
        return content ? QByteArray::fromStdString(content->bytes) : QByteArray();
    } catch (const files::EFileError&) {
        return {};
    }
}

std::string Home(const char* variable, const char* fallbackUnderHome) {
    if (const char* v = std::getenv(variable); v && *v == '/') return v;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + fallbackUnderHome;
}

// The Exec value of one entry line, found without regard to the other keys.
std::string ExecValue(const QByteArray& entry) {
    for (const QByteArray& line : entry.split('\n')) {
        const QByteArray t = line.trimmed();
        if (t.startsWith("Exec=")) return t.mid(5).toStdString();
    }
    return {};
}

// The program an Exec value starts, read by the entry's rules: the string's
// escapes first, then the first argument's quotes and their escapes, "%%" a
// percent sign. Empty when its quote is never closed.
std::string ExecProgram(const std::string& value) {
    std::string exec;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            exec += value[i];
            continue;
        }
        switch (const char next = value[++i]) {
        case 's': exec += ' '; break;
        case 'n': exec += '\n'; break;
        case 't': exec += '\t'; break;
        case 'r': exec += '\r'; break;
        case '\\': exec += '\\'; break;
        default: exec += std::string{'\\', next};
        }
    }
    const bool quoted = !exec.empty() && exec[0] == '"';
    bool closed = !quoted;
    std::string program;
    for (size_t i = quoted ? 1 : 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (quoted && c == '"') {
            closed = true;
            break;
        }
        if (!quoted && c == ' ') break;
        if (quoted && c == '\\' && i + 1 < exec.size() && exec[i + 1] != 0 &&
            std::strchr("\"`$\\", exec[i + 1]))
            c = exec[++i];
        program += c;
    }
    if (!closed) return {};
    for (size_t at = program.find("%%"); at != std::string::npos; at = program.find("%%", at + 1)) program.erase(at, 1);
    return program;
}

// A path that xdg-open's own search and the entry's rules both take as it
// stands: none of the characters the rules reserve, escape or double, no
// blank, no pattern a shell would expand, and UTF-8, as an entry is.
bool Plain(const std::string& path) {
    const QByteArray bytes = QByteArray::fromStdString(path);
    if (bytes.isEmpty() || QString::fromUtf8(bytes).toUtf8() != bytes) return false;
    return std::all_of(path.begin(), path.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               (c != 0 && std::strchr("/._-+,=@:", c) != nullptr);
    });
}

std::string ReadLink(const std::string& path) {
    std::string target(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<size_t>(n) >= target.size()) return {};
    target.resize(static_cast<size_t>(n));
    return target;
}

std::string RealPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string resolved(real);
    std::free(real);
    return resolved;
}

// Whether running `command` runs `program`: the same path, our link to it,
// or the same file once every link is followed.
bool Starts(const std::string& command, const std::string& program) {
    if (command.empty() || command[0] != '/') return false;
    if (command == program || ReadLink(command) == program) return true;
    const std::string real = RealPath(command);
    return !real.empty() && real == RealPath(program);
}

} // namespace

const std::array<FileTypeClass, 2>& PlayableFileTypes() {
    static const std::array<FileTypeClass, 2> types{{
        {".orv", "orv_auto_file", "Orvane file", "application/x-orvane-orv"},
        {".smp", "smp_auto_file", "Kivo file", "application/x-orvane-smp"},
    }};
    return types;
}

XdgFileTypes::XdgFileTypes(std::string dataHome, std::string configHome, std::string programPath,
                           ToolRunner runTool)
    : dataHome_(std::move(dataHome)), configHome_(std::move(configHome)), programPath_(std::move(programPath)),
      runTool_(std::move(runTool)) {}

XdgFileTypes XdgFileTypes::ForCurrentUser(const std::string& programPath) {
    return XdgFileTypes(Home("XDG_DATA_HOME", "/.local/share"), Home("XDG_CONFIG_HOME", "/.config"), programPath);
}

std::string XdgFileTypes::DesktopEntry(size_t index) const {
    return dataHome_ + "/applications/" + PlayableFileTypes().at(index).className + ".desktop";
}

std::string XdgFileTypes::ProgramLink() const {
    const QByteArray id = QCryptographicHash::hash(QByteArray::fromStdString(programPath_), QCryptographicHash::Sha1);
    const std::string name = programPath_.substr(programPath_.rfind('/') + 1);
    return dataHome_ + "/orvane/programs/" + id.toHex().left(16).toStdString() + "/" + (Plain(name) ? name : "orvane");
}

std::string XdgFileTypes::LaunchPath() const {
    if (Plain(programPath_)) return programPath_;
    const std::string link = ProgramLink();
    return Plain(link) ? link : programPath_;
}

bool XdgFileTypes::WriteProgramLink() const {
    const std::string link = ProgramLink();
    if (ReadLink(link) == programPath_) return true;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(link).parent_path(), error);
    // Put in place whole: an entry never names a link that is not there.
    const std::string fresh = link + ".new";
    ::unlink(fresh.c_str());
    if (::symlink(programPath_.c_str(), fresh.c_str()) != 0) return false;
    if (::rename(fresh.c_str(), link.c_str()) == 0) return true;
    ::unlink(fresh.c_str());
    return false;
}

std::string XdgFileTypes::ExecLine() const {
    // A path with a reserved character is quoted only where no plain link
    // can stand for it: xdg-open's own search takes the first word as it
    // stands, quotes and all.
    const std::string launch = LaunchPath();
    static const std::string kReserved = " \t\n\"'\\><~|&;$*?#`()";
    const bool quote = launch.find_first_of(kReserved) != std::string::npos;
    // Inside a quoted argument '"', '`', '$' and '\' take a backslash, and the
    // entry's string escapes double every backslash again; '%' is doubled.
    std::string exec;
    for (char c : launch) {
        if (quote && (c == '"' || c == '`' || c == '$')) exec += "\\\\";
        if (quote && c == '\\') exec += "\\\\\\";
        if (c == '%') exec += '%';
        exec += c;
    }
    return (quote ? "\"" + exec + "\"" : exec) + " %f";
}

bool XdgFileTypes::WriteDesktopEntry(size_t index) const {
    const FileTypeClass& t = PlayableFileTypes().at(index);
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n";
    text += std::string("Name=") + t.description + "\n";
    text += "Exec=" + ExecLine() + "\n";
    // Our icon is installed beside the program; a backslash in a string
    // value of the entry is written doubled.
    std::string icon = programPath_.substr(0, programPath_.rfind('/') + 1) + "orvane.png";
    for (size_t at = icon.find('\\'); at != std::string::npos; at = icon.find('\\', at + 2)) icon.insert(at, 1, '\\');
    text += "Icon=" + icon + "\n";
    text += std::string("MimeType=") + t.mimeType + ";\n";
    text += "NoDisplay=true\n"
            "Terminal=false\n";
    return WriteWhole(DesktopEntry(index), QByteArray::fromStdString(text));
}

std::vector<std::string> XdgFileTypes::PackageGlobs() const {
    std::vector<std::string> globs;
    QXmlStreamReader xml(ReadWhole(PackageFile()));
    QString type;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("mime-type")) type = xml.attributes().value("type").toString();
        else if (xml.name() == QLatin1String("glob"))
            globs.push_back(type.toStdString() + " " + xml.attributes().value("pattern").toString().toStdString());
    }
    return xml.hasError() ? std::vector<std::string>{} : globs;
}

bool XdgFileTypes::WritePackage(const std::array<bool, 2>& ticked) const {
    const std::string path = PackageFile();
    if (!ticked[0] && !ticked[1]) return !files::Exists(path) || ::unlink(path.c_str()) == 0;
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("mime-info");
    xml.writeDefaultNamespace("http://www.freedesktop.org/standards/shared-mime-info");
    for (size_t i = 0; i < ticked.size(); ++i) {
        if (!ticked[i]) continue;
        const FileTypeClass& t = PlayableFileTypes()[i];
        xml.writeStartElement("mime-type");
        xml.writeAttribute("type", t.mimeType);
        xml.writeTextElement("comment", t.description);
        xml.writeEmptyElement("glob");
        xml.writeAttribute("pattern", QString("*") + t.extension);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return WriteWhole(PackageFile(), bytes);
}

bool XdgFileTypes::WriteDefaults(const std::array<bool, 2>& ticked) const {
    try {
        files::MakeFolders(configHome_);
        // Other programs keep their associations here too: read, changed and
        // written with every writer of ours held off, and never over a file
        // another program put in its place meanwhile.
        TIniFile list(MimeAppsList(), TIniFile::ForUpdate);
        for (size_t i = 0; i < ticked.size(); ++i) {
            const FileTypeClass& t = PlayableFileTypes()[i];
            if (ticked[i]) list.WriteString(kDefaults, t.mimeType, std::string(t.className) + ".desktop");
            else list.DeleteKey(kDefaults, t.mimeType);
        }
        list.UpdateFile();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

AssociationResult XdgFileTypes::Associate(const std::array<bool, 2>& ticked) {
    AssociationResult result;
    bool& ok = result.written;
    if (LaunchPath() != programPath_ && (ticked[0] || ticked[1])) ok = WriteProgramLink() && ok;
    for (size_t i = 0; i < ticked.size(); ++i)
        if (ticked[i]) ok = WriteDesktopEntry(i) && ok;
    ok = WritePackage(ticked) && ok;
    ok = WriteDefaults(ticked) && ok;
    if (runTool_) {
        // The desktop reads the package and the entries only as these tools
        // compile them, so how they ended is part of the result.
        using Tool = std::pair<std::string, std::vector<std::string>>;
        for (const auto& [tool, args] : {Tool{"update-mime-database", {dataHome_ + "/mime"}},
                                         Tool{"update-desktop-database", {dataHome_ + "/applications"}}})
            result.tools.push_back({tool, args, runTool_(tool, args)});
    }
    return result;
}

bool XdgFileTypes::Registered(size_t index) const {
    const FileTypeClass& t = PlayableFileTypes().at(index);
    // The entry must start this program, as the class's open command would.
    // A command that needs quoting, which xdg-open's own search cannot start
    // (an entry an earlier Orvane wrote), counts only where no link can stand
    // for it.
    const std::string command = ExecProgram(ExecValue(ReadWhole(DesktopEntry(index))));
    if (!Starts(command, programPath_)) return false;
    if (!Plain(command) && Plain(LaunchPath())) return false;
    const std::string glob = std::string(t.mimeType) + " *" + t.extension;
    bool globbed = false;
    for (const auto& g : PackageGlobs()) globbed = globbed || g == glob;
    if (!globbed) return false;
    const TIniFile list(MimeAppsList());
    return list.ReadString(kDefaults, t.mimeType, "") == std::string(t.className) + ".desktop";
}

int XdgFileTypes::RunToolWhenPresent(const std::string& tool, const std::vector<std::string>& args) {
    // Started by the system, not through Qt, so that the folders it is given
    // keep their bytes.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(tool.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error == ENOENT) return kToolMissing;
    if (error != 0) return kToolNotStarted;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return kToolCrashed;
    return WIFEXITED(status) ? WEXITSTATUS(status) : kToolCrashed;
}

namespace {

// The Debian package that installs a tool, for the user to install.
std::string PackageOf(const std::string& tool) {
    if (tool == "update-mime-database") return "shared-mime-info";
    if (tool == "update-desktop-database") return "desktop-file-utils";
    return tool;
}

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

} // namespace

bool AssociationResult::Done() const {
    return written && std::all_of(tools.begin(), tools.end(), [](const ToolRun& t) { return t.exitCode == 0; });
}

std::string AssociationResult::Message() const {
    if (!written) return "Can't write the file types into your home folder!";
    std::vector<std::string> missing, packages;
    std::string failed;
    for (const ToolRun& t : tools) {
        if (t.exitCode == 0) continue;
        if (t.exitCode == kToolMissing) {
            missing.push_back(t.tool);
            packages.push_back(PackageOf(t.tool));
            continue;
        }
        std::string command = t.tool;
        for (const std::string& a : t.args) command += " " + files::ShownPathText(a);
        const std::string how = t.exitCode == kToolCrashed      ? "crashed"
                                : t.exitCode == kToolNotStarted ? "could not be started"
                                                                : "failed with exit code " + std::to_string(t.exitCode);
        if (failed.empty())
            failed = "The file types are saved, but " + t.tool + " " + how + ": run \"" + command +
                     "\" in a terminal to see why, then press \"Associate\" again.";
    }
    std::string text;
    if (!missing.empty())
        text = "The file types are saved, but the desktop will not know them until " + Joined(missing) +
               (missing.size() == 1 ? " has" : " have") + " run: install " + Joined(packages) +
               ", then press \"Associate\" again.";
    if (!failed.empty()) text += (text.empty() ? "" : " ") + failed;
    return text;
}

} // namespace orvane
