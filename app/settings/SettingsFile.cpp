/*
 * Reads and writes the "General" section of the settings file in the data folder, and picks the
 * workspace that a command-line switch names. Load starts from ConfigSettings' defaults and lays
 * each stored key over them, clamping the two numbers to their control ranges. Save creates the
 * data folder, refuses a file that has no write bit, then writes every key and commits them with
 * one UpdateFile. WorkspaceSwitch is static and reads no file: it walks the arguments in order, so
 * the last usable switch decides.
 */
#include "SettingsFile.h"

#include "FilePath.h"
#include "IniFile.h"
#include "Workspace.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace orvane {

namespace {
constexpr const char* kGeneral = "General";
} // namespace

// A path that stat cannot read, such as a missing file, counts as not protected, so Save may
// create it. Only a mode with none of the three write bits is refused: 0444 is protected, 0644 is
// not.
bool IsWriteProtected(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

SettingsFile::SettingsFile(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {}

bool SettingsFile::Exists() const { return files::Exists(Path()); }

ConfigSettings SettingsFile::Load(const std::string& defaultWorkspace) const {
    const TIniFile ini(Path());
    ConfigSettings s;
    s.workspaceFile = ini.ReadPath(kGeneral, "WorkspaceFile", defaultWorkspace);
    s.highPriority = ini.ReadBool(kGeneral, "HighPriority", s.highPriority);
    s.onTop = ini.ReadBool(kGeneral, "OnTop", s.onTop);
    s.superPI = ini.ReadBool(kGeneral, "SuperPI", s.superPI);
    s.flatLCD = ini.ReadBool(kGeneral, "FlatLCD", s.flatLCD);
    s.force441 = ini.ReadBool(kGeneral, "Force441kHz", s.force441);
    // A hand-edited BufferLength of 0 becomes 1, and 90 becomes 60.
    s.bufferLength = std::clamp(ini.ReadInteger(kGeneral, "BufferLength", s.bufferLength), kBufferLengthMin,
                                kBufferLengthMax);
    s.soundCardBuffer = std::clamp(ini.ReadInteger(kGeneral, "SoundCardBuffer", s.soundCardBuffer), 0, 3);
    return s;
}

void SettingsFile::Save(const ConfigSettings& s) const {
    files::MakeFolders(dataFolder_);
    // Checked before the file is opened for update, so the refusal comes before any key is
    // written.
    if (IsWriteProtected(Path())) throw EIniFileError("The settings file is write-protected", EACCES);
    TIniFile ini(Path(), TIniFile::ForUpdate);
    ini.WritePath(kGeneral, "WorkspaceFile", s.workspaceFile);
    ini.WriteBool(kGeneral, "HighPriority", s.highPriority);
    ini.WriteBool(kGeneral, "OnTop", s.onTop);
    ini.WriteBool(kGeneral, "SuperPI", s.superPI);
    ini.WriteBool(kGeneral, "FlatLCD", s.flatLCD);
    ini.WriteBool(kGeneral, "Force441kHz", s.force441);
    ini.WriteInteger(kGeneral, "BufferLength", s.bufferLength);
    ini.WriteInteger(kGeneral, "SoundCardBuffer", s.soundCardBuffer);
    ini.UpdateFile();
}

std::string SettingsFile::WorkspaceSwitch(const std::vector<std::string>& args, const std::string& dataFolder,
                                          const std::string& current) {
    const auto isSwitch = [](const std::string& a) {
        // A switch needs at least four characters with ':' at index 3; a bare "-ws:" passes here
        // and is dropped below for its empty name.
        if (a.size() < 4 || (a[0] != '-' && a[0] != '/') || a[3] != ':') return false;
        return (a[1] == 'W' || a[1] == 'w') && (a[2] == 'S' || a[2] == 's');
    };
    std::string result = current;
    for (const auto& arg : args) {
        // The name is the argument's bytes, as the shell gave them: a name
        // that is not UTF-8 must still name its file.
        files::FilePath a = arg;
        // Quotes anywhere in the argument are removed before the test, so a quoted "-WS:my
        // file.owk" still counts.
        std::erase(a, '"');
        if (!isSwitch(a)) continue;
        const files::FilePath name = a.substr(4);
        if (name.empty()) continue;
        // Kept absolute: the settings file names it again from any folder. A new
        // workspace given with its full path stays there; prefixing the data
        // folder would name a file that can never be written.
        if (files::Exists(name))
            result = files::AbsolutePath(name);
        else if (files::IsAbsolute(name))
            result = files::CleanPath(name);
        else
            result = dataFolder + name;
    }
    // With no switch, or only empty ones, current comes back unchanged; a relative new name is
    // joined to dataFolder directly, so dataFolder must end in a separator, as Path() also needs.
    return result;
}

} // namespace orvane
