/*
 * Loads and stores the main program's "General" and "Record" sections of a workspace file, and
 * reads a few values from the command line. Defaults builds the starting state from two folders.
 * Read lays each stored key over a given state, clamping numbers, trimming names, cutting texts
 * and paths to their edits' lengths, and picking the audio device by its name. Write opens the
 * file for update, writes the same keys and then the plug-ins' values, and commits them all with
 * one UpdateFile. The options go through the kOptionKeys table, so Read and Write handle the same
 * option keys in the same order.
 */
#include "Workspace.h"

#include "FilePath.h"
#include "IniFile.h"
#include "Options.h"
#include "SettingsFile.h"
#include "Utf8.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>

namespace orvane {

namespace {

constexpr const char* kGeneral = "General";
constexpr const char* kRecord = "Record";
constexpr int kFileNameMaxLength = 1023; // EDEFFN, EREPFN, EOTP
// Name and Location are cut to 20 characters, Notes to 64.
constexpr int kNameMaxLength = 20, kNotesMaxLength = 64;

// Cut to what an edit of that many characters holds, never inside a character.
std::string Cut(const std::string& text, int maxLength) {
    // QString sizes count UTF-16 units, so a character outside the basic plane takes two.
    QString s = QString::fromStdString(text);
    // Text that fits is returned as it was read, bytes untouched.
    if (s.size() <= maxLength) return text;
    s.truncate(maxLength);
    // Truncating can split a surrogate pair. With a limit of 20, nineteen letters and then an
    // emoji make 21 units; truncate(20) leaves a lone high surrogate, and chopping it leaves 19
    // whole characters.
    if (!s.isEmpty() && s.back().isHighSurrogate()) s.chop(1);
    return s.toStdString();
}

// A stored path keeps its bytes; one too long for its edit is cut where the
// edit would cut the text it shows, each byte of no character one.
std::string CutPath(const std::string& path, int maxLength) {
    // A path that fits keeps its exact bytes; only a longer one goes through utf8::CutCharacters.
    if (files::ShownPath(path).size() <= maxLength) return path;
    return std::string(utf8::CutCharacters(path, static_cast<size_t>(maxLength)));
}

// Hosts and ports are names, not free text: blanks and tabs around them come
// from lining values up by hand and would only make the connection fail.
std::string ReadName(const TIniFile& ini, const char* key, const std::string& def) {
    const std::string text = ini.ReadString(kGeneral, key, def);
    const size_t first = text.find_first_not_of(" \t");
    // A value of only blanks and tabs becomes empty rather than falling back to the default.
    if (first == std::string::npos) return {};
    // "  localhost\t" becomes "localhost".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

int ReadClamped(const TIniFile& ini, const char* key, int def, int lo, int hi) {
    // A missing key gives def, which is clamped too.
    return std::clamp(ini.ReadInteger(kGeneral, key, def), lo, hi);
}

// GroupKey(0) is "GroupIndex0" and GroupKey(32) is "GroupIndex32".
std::string GroupKey(int n) { return "GroupIndex" + std::to_string(n); }

// The options' keys in the order they are written, each with its member and
// the limits a hand-edited value is brought into when read.
struct OptionKey {
    const char* key;
    bool OptionSettings::*flag = nullptr;
    int OptionSettings::*number = nullptr;
    int lo = 0, hi = 0;
    std::string OptionSettings::*text = nullptr;
    int maxLength = 0; // 0: kept whole
    bool path = false; // read and written as its bytes
};
OptionKey Flag(const char* key, bool OptionSettings::*m) { return {key, m}; }
// Aggregate order fills key, flag, number, lo, hi; the helpers below also fill text, maxLength and
// path.
OptionKey Number(const char* key, int OptionSettings::*m, int lo, int hi) { return {key, nullptr, m, lo, hi}; }
OptionKey Text(const char* key, std::string OptionSettings::*m, int maxLength = 0) {
    return {key, nullptr, nullptr, 0, 0, m, maxLength};
}
OptionKey Path(const char* key, std::string OptionSettings::*m, int maxLength = 0) {
    return {key, nullptr, nullptr, 0, 0, m, maxLength, true};
}
// The order here is the order the keys are written; a key added here is read and written with no
// other change. StartNew is an integer clamped to 0..1, not a bool.
const OptionKey kOptionKeys[] = {
    Flag("AutoSave", &OptionSettings::autoSave),
    Flag("PIReset", &OptionSettings::piReset),
    Flag("TimeoutReset", &OptionSettings::timeoutReset),
    Flag("BadAsCorrect", &OptionSettings::badAsCorrect),
    Flag("PIStop", &OptionSettings::piStop),
    Number("StartNew", &OptionSettings::startNew, 0, 1),
    Flag("ShowTotal", &OptionSettings::showTotal),
    Flag("SocketSync", &OptionSettings::socketSync),
    Flag("FileTypeOrv", &OptionSettings::fileTypeOrv),
    Flag("FileTypeSmp", &OptionSettings::fileTypeSmp),
    Flag("TimeoutStop", &OptionSettings::timeoutStop),
    Flag("AddDateTime", &OptionSettings::addDateTime),
    Flag("TimeMachine", &OptionSettings::timeMachine),
    Flag("ConfirmFrequency", &OptionSettings::confirmFrequency),
    Flag("AutosaveReports", &OptionSettings::autosaveReports),
    Number("SignalTimeout", &OptionSettings::signalTimeout, kSignalTimeoutMin, kSignalTimeoutMax),
    Path("DefaultFilename", &OptionSettings::defaultFilename, kFileNameMaxLength),
    Path("ReportFilename", &OptionSettings::reportFilename, kFileNameMaxLength),
    Path("ReportTemplate", &OptionSettings::reportTemplate, kFileNameMaxLength),
    Path("TemplateDialogDir", &OptionSettings::templateDialogDir),
    Text("Name", &OptionSettings::name, kNameMaxLength),
    Text("Location", &OptionSettings::location, kNameMaxLength),
    Text("Notes", &OptionSettings::notes, kNotesMaxLength),
};

} // namespace

// A product that comes out a hair under a whole number, such as 69.99999 for 0.70f, rounds to 70,
// where a plain cast would give 69.
int ThresholdPercent(float threshold) { return static_cast<int>(std::nearbyint(threshold * 100.0f)); }

WorkspaceState Workspace::Defaults(const std::string& documentsFolder, const std::string& programFolder) {
    WorkspaceState s;
    s.playDialogDir = s.recDialogDir = s.reportDir = documentsFolder;
    // The names are joined directly, so documentsFolder must end in "/".
    s.options.defaultFilename = documentsFolder + kDefaultRecordingName;
    s.options.reportFilename = documentsFolder + kDefaultReportName;
    s.options.templateDialogDir = programFolder;
    return s;
}

WorkspaceState Workspace::Read(const std::string& file, const WorkspaceState& d,
                               const std::vector<std::string>& audioDevices) {
    const TIniFile ini(file);
    // Each read below passes d's value as its default, so a missing key keeps d's value.
    WorkspaceState s = d;
    s.top = ini.ReadInteger(kGeneral, "Top", d.top);
    s.left = ini.ReadInteger(kGeneral, "Left", d.left);
    // Visible is read here, but Write never stores it.
    s.visible = ini.ReadBool(kGeneral, "Visible", d.visible);

    SourceSettings& src = s.source;
    const SourceSettings& ds = d.source;
    src.srcNum = ReadClamped(ini, "SrcNum", ds.srcNum, 0, 3);
    src.edge = ini.ReadBool(kGeneral, "Edge", ds.edge);
    src.rdsEnc = ini.ReadBool(kGeneral, "RDSEnc", ds.rdsEnc);
    src.invert = ini.ReadBool(kGeneral, "Invert", ds.invert);
    // Without a device list there is nothing to clamp the index to; it is
    // kept as stored rather than lost.
    const int lastDevice = audioDevices.empty() ? INT32_MAX : static_cast<int>(audioDevices.size()) - 1;
    // With three devices the index is kept in -1..2, so a stored 7 becomes 2.
    src.audioInDevice = std::clamp(ini.ReadInteger(kGeneral, "AudioInDevice", ds.audioInDevice), -1, lastDevice);
    src.audioInDeviceName = ini.ReadString(kGeneral, "AudioInDeviceName", ds.audioInDeviceName);
    // A device whose name matches the stored name, ignoring case, overrides the stored index, and
    // the first match wins. With the list ["Line In", "usb audio"] and the name "USB Audio", the
    // index becomes 1 whatever was stored.
    const QString wanted = QString::fromStdString(src.audioInDeviceName);
    for (size_t i = 0; i < audioDevices.size(); ++i) {
        if (QString::fromStdString(audioDevices[i]).compare(wanted, Qt::CaseInsensitive) == 0) {
            src.audioInDevice = static_cast<int>(i);
            break;
        }
    }
    // Stored in hundredths: "Threshold1=170" gives 1.70, and 250 is clamped to 200 first. The
    // default goes through ThresholdPercent, so it clamps in the same unit.
    src.threshold1 = static_cast<float>(ReadClamped(ini, "Threshold1", ThresholdPercent(ds.threshold1), kThreshold1Min,
                                                    kThreshold1Max)) / 100.0f;
    src.threshold2 = static_cast<float>(ReadClamped(ini, "Threshold2", ThresholdPercent(ds.threshold2), kThreshold2Min,
                                                    kThreshold2Max)) / 100.0f;
    // Host and port are trimmed, then cut to their edits' lengths, so a port is at most 5
    // characters. StreamHost and StreamPort below are trimmed but not cut.
    src.host = Cut(ReadName(ini, "Host", ds.host), kHostMaxLength);
    src.port = Cut(ReadName(ini, "Port", ds.port), kPortMaxLength);
    src.comPort1 = ReadClamped(ini, "COMPort1", ds.comPort1, 1, kCom1Max);
    src.comPort2 = ReadClamped(ini, "COMPort2", ds.comPort2, 1, kCom2Max);
    src.connectionType = ReadClamped(ini, "ConnectionType", ds.connectionType, 0, 1);
    src.deviceType = ReadClamped(ini, "DeviceType", ds.deviceType, 0, 1);

    s.playbackSpeed = ReadClamped(ini, "PlaybackSpeed", d.playbackSpeed, kSpeedMin, kSpeedMax);
    s.tuneTo = ReadClamped(ini, "TuneTo", d.tuneTo, -1, kTuneToMax);
    s.playDialogFilterIndex = ReadClamped(ini, "PlayDialogFilterIndex", d.playDialogFilterIndex, 1, 4);
    s.recDialogFilterIndex = ReadClamped(ini, "RecDialogFilterIndex", d.recDialogFilterIndex, 1, 2);
    // The dialog folders are read as bytes and are not cut.
    s.playDialogDir = ini.ReadPath(kGeneral, "PlayDialogDir", d.playDialogDir);
    s.recDialogDir = ini.ReadPath(kGeneral, "RecDialogDir", d.recDialogDir);
    s.reportDir = ini.ReadPath(kGeneral, "ReportDir", d.reportDir);
    s.streamHost = ReadName(ini, "StreamHost", d.streamHost);
    s.streamPort = ReadName(ini, "StreamPort", d.streamPort);

    OptionSettings& o = s.options;
    const OptionSettings& od = d.options;
    for (const OptionKey& k : kOptionKeys) {
        if (k.flag) {
            o.*k.flag = ini.ReadBool(kGeneral, k.key, od.*k.flag);
        } else if (k.number) {
            o.*k.number = ReadClamped(ini, k.key, od.*k.number, k.lo, k.hi);
        } else if (k.path) {
            const std::string path = ini.ReadPath(kGeneral, k.key, od.*k.text);
            o.*k.text = k.maxLength ? CutPath(path, k.maxLength) : path;
        } else {
            const std::string text = ini.ReadString(kGeneral, k.key, od.*k.text);
            o.*k.text = k.maxLength ? Cut(text, k.maxLength) : text;
        }
    }
    // The "Record" section holds GroupIndex0..32; each missing key keeps its default, which is
    // true.
    for (int n = 0; n < kRecordGroupItems; ++n)
        o.recordGroups[static_cast<size_t>(n)] =
            ini.ReadBool(kRecord, GroupKey(n), od.recordGroups[static_cast<size_t>(n)]);
    return s;
}

void Workspace::Write(const std::string& file, const WorkspaceState& s, bool keepStoredSource,
                      const std::vector<std::string>& audioDevices,
                      const std::vector<WorkspaceValue>& pluginValues) {
    // Checked before the file is opened, so a protected file gets no partial write.
    if (IsWriteProtected(file)) throw EIniFileError("The workspace file is write-protected", EACCES);
    // It may have been replaced by other data since it was opened; the file
    // read here is the one replaced, or nothing is.
    TIniFile ini(file, TIniFile::ForUpdate);
    // Thrown before any key is written.
    if (ini.HoldsOtherData()) throw EWorkspaceHoldsOtherData("The workspace file holds other data");
    const SourceSettings& src = s.source;
    ini.WriteInteger(kGeneral, "Top", s.top);
    ini.WriteInteger(kGeneral, "Left", s.left);
    // With keepStoredSource, SrcNum, Port, ConnectionType, DeviceType and Host are not written, so
    // the file keeps its values. Edge, RDSEnc, the thresholds, the audio device and the COM ports
    // are still written.
    if (!keepStoredSource) ini.WriteInteger(kGeneral, "SrcNum", src.srcNum);
    ini.WriteBool(kGeneral, "Edge", src.edge);
    ini.WriteBool(kGeneral, "RDSEnc", src.rdsEnc);
    // Written in hundredths, the unit Read divides by 100.
    ini.WriteInteger(kGeneral, "Threshold1", ThresholdPercent(src.threshold1));
    ini.WriteInteger(kGeneral, "Threshold2", ThresholdPercent(src.threshold2));
    ini.WriteBool(kGeneral, "Invert", src.invert);
    ini.WriteInteger(kGeneral, "AudioInDevice", src.audioInDevice);
    const bool listed = src.audioInDevice >= 0 && src.audioInDevice < static_cast<int>(audioDevices.size());
    // An index inside the list stores that device's current name, a negative one stores
    // "(Default)", and one past the list stores the name kept from Read. For example, index 5 with
    // three devices, or any index with an empty list, keeps audioInDeviceName, so the choice
    // survives until the device is back.
    ini.WriteString(kGeneral, "AudioInDeviceName",
                    listed                      ? audioDevices[static_cast<size_t>(src.audioInDevice)]
                    : src.audioInDevice < 0     ? std::string("(Default)")
                                                : src.audioInDeviceName);
    if (!keepStoredSource) ini.WriteString(kGeneral, "Port", src.port);
    ini.WriteInteger(kGeneral, "COMPort1", src.comPort1);
    ini.WriteInteger(kGeneral, "COMPort2", src.comPort2);
    if (!keepStoredSource) {
        ini.WriteInteger(kGeneral, "ConnectionType", src.connectionType);
        ini.WriteInteger(kGeneral, "DeviceType", src.deviceType);
        ini.WriteString(kGeneral, "Host", src.host);
    }
    ini.WriteInteger(kGeneral, "PlaybackSpeed", s.playbackSpeed);
    ini.WriteInteger(kGeneral, "TuneTo", s.tuneTo);
    ini.WriteInteger(kGeneral, "RecDialogFilterIndex", s.recDialogFilterIndex);
    ini.WriteInteger(kGeneral, "PlayDialogFilterIndex", s.playDialogFilterIndex);
    ini.WritePath(kGeneral, "PlayDialogDir", s.playDialogDir);
    ini.WritePath(kGeneral, "RecDialogDir", s.recDialogDir);
    ini.WritePath(kGeneral, "ReportDir", s.reportDir);
    ini.WriteString(kGeneral, "StreamHost", s.streamHost);
    ini.WriteString(kGeneral, "StreamPort", s.streamPort);

    const OptionSettings& o = s.options;
    // The same table and order as Read. Numbers are written as they are held, without clamping.
    for (const OptionKey& k : kOptionKeys) {
        if (k.flag)
            ini.WriteBool(kGeneral, k.key, o.*k.flag);
        else if (k.number)
            ini.WriteInteger(kGeneral, k.key, o.*k.number);
        else if (k.path)
            ini.WritePath(kGeneral, k.key, o.*k.text);
        else
            ini.WriteString(kGeneral, k.key, o.*k.text);
    }
    for (int n = 0; n < kRecordGroupItems; ++n)
        ini.WriteBool(kRecord, GroupKey(n), o.recordGroups[static_cast<size_t>(n)]);
    // After the host's: a new workspace keeps its own sections first.
    for (const WorkspaceValue& v : pluginValues) {
        // Each value has its own try, so one refused value is skipped and the rest are still
        // written.
        try {
            ini.WriteString(v.section, v.key, v.value);
        } catch (const EIniFileError&) {
            // Refused alone, as the data-exchange library refuses it.
        }
    }
    try {
        // The commit can still find other data in the file. That error is rethrown under the
        // workspace type with its message, so callers catch one type for both checks.
        ini.UpdateFile();
    } catch (const EIniFileOtherData& e) {
        throw EWorkspaceHoldsOtherData(e.what());
    }
}

std::optional<SourceSwitch> FindSourceSwitch(const std::vector<std::string>& args) {
    std::optional<SourceSwitch> found;
    for (const auto& arg : args) {
        // The whole argument is upper-cased, so the host and port come back upper-case:
        // "-c:soc:myhost:7373" gives host "MYHOST" and port "7373".
        QString a = QString::fromStdString(arg).toUpper();
        a.remove(QLatin1Char('"'));
        if (!a.startsWith(QLatin1String("-C:SOC:")) && !a.startsWith(QLatin1String("/C:SOC:"))) continue;
        // Skips the seven characters of "-C:SOC:".
        const QString rest = a.mid(7);
        // The split is at the first colon, so "A:B:C" gives host "A" and port "B:C". An argument
        // with no colon after the prefix is skipped, and a later match replaces an earlier one.
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        found = SourceSwitch{rest.left(colon).toStdString(), rest.mid(colon + 1).toStdString()};
    }
    return found;
}

int TcpPortNumber(const std::string& text) {
    // At most five characters, so value stays below 100000 and cannot overflow an int.
    if (text.empty() || text.size() > 5) return 23;
    int value = 0;
    for (char c : text) {
        // Any non-digit, even a leading blank as in " 80", gives 23.
        if (c < '0' || c > '9') return 23;
        value = value * 10 + (c - '0');
    }
    // "8080" gives 8080, while "0" and "70000" give 23.
    return value >= 1 && value <= 65535 ? value : 23;
}

// In integers: 11.42 has no exact binary form, and a product just below a
// whole number would lose an entry when truncated.
int PreBufferEntries(int seconds) { return seconds * 1142 / 100 + 1; }

} // namespace orvane
