/*
 * Checks Workspace, which reads and writes a workspace file (.owk) as the INI sections [General]
 * and [Record]. Read takes the file, the defaults that Workspace::Defaults builds from the
 * documents and program folders, and the current audio device list. It fills each missing key from
 * the defaults, trims and clamps stored values to their controls' ranges, and lets a stored device
 * name outrank the stored index. Write puts every key back in a fixed order and leaves sections it
 * does not own alone. It can keep the stored source keys when the source came from the command
 * line, and it throws EIniFileError when it cannot write. The helpers FindSourceSwitch,
 * TcpPortNumber and PreBufferEntries are checked at the end.
 */
#include "IniFile.h"
#include "TestFiles.h"
#include "Workspace.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>

using namespace orvane;
using namespace orvane::test;

namespace {

struct WorkspaceTest : ::testing::Test {
    QTemporaryDir dir;
    // Every test uses a single file in its own temporary folder.
    std::string File() const { return dir.path().toStdString() + "/w.owk"; }
    WorkspaceState Defaults() const { return Workspace::Defaults("/docs/", "/prog/"); }
    // Writes the given text as the file and reads it straight back, so a test can state a file's
    // content and see what loads.
    WorkspaceState ReadBack(const std::string& text, const std::vector<std::string>& devices = {}) const {
        WriteFileBytes(File(), text);
        return Workspace::Read(File(), Defaults(), devices);
    }
    // The key names of a section in file order.
    std::vector<std::string> Keys(const std::string& section) const { return TIniFile(File()).ReadSection(section); }
};

// The [General] key order that Write must produce. Visible is absent because it is never written.
const std::vector<std::string> kGeneralOrder = {
    "Top", "Left", "SrcNum", "Edge", "RDSEnc", "Threshold1", "Threshold2", "Invert", "AudioInDevice",
    "AudioInDeviceName", "Port", "COMPort1", "COMPort2", "ConnectionType", "DeviceType", "Host", "PlaybackSpeed",
    "TuneTo", "RecDialogFilterIndex", "PlayDialogFilterIndex", "PlayDialogDir", "RecDialogDir", "ReportDir",
    "StreamHost", "StreamPort", "AutoSave", "PIReset", "TimeoutReset", "BadAsCorrect", "PIStop", "StartNew",
    "ShowTotal", "SocketSync", "FileTypeOrv", "FileTypeSmp", "TimeoutStop", "AddDateTime", "TimeMachine",
    "ConfirmFrequency", "AutosaveReports", "SignalTimeout", "DefaultFilename", "ReportFilename", "ReportTemplate",
    "TemplateDialogDir", "Name", "Location", "Notes"};

} // namespace

TEST_F(WorkspaceTest, AMissingFileGivesEveryDefault) {
    const WorkspaceState s = Workspace::Read(File(), Defaults(), {});
    // The defaults put the window at 20,20 and the source at 3, with the port text "23" used by
    // both the source and the stream.
    EXPECT_EQ(s.top, 20);
    EXPECT_EQ(s.left, 20);
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(s.source.srcNum, 3);
    EXPECT_FLOAT_EQ(s.source.threshold1, 1.65f);
    EXPECT_FLOAT_EQ(s.source.threshold2, 0.70f);
    EXPECT_EQ(s.source.host, "localhost");
    EXPECT_EQ(s.source.port, "23");
    EXPECT_EQ(s.source.comPort1, 1);
    EXPECT_EQ(s.source.comPort2, 1);
    EXPECT_EQ(s.source.audioInDevice, 0);
    EXPECT_EQ(s.tuneTo, -1);
    // Folder defaults come from the documents folder passed to Defaults, and the template folder
    // comes from the program folder.
    EXPECT_EQ(s.playDialogDir, "/docs/");
    EXPECT_EQ(s.reportDir, "/docs/");
    EXPECT_EQ(s.streamPort, "23");
    EXPECT_TRUE(s.options.autoSave && s.options.piReset && s.options.piStop && s.options.showTotal);
    EXPECT_FALSE(s.options.timeoutReset || s.options.timeoutStop || s.options.fileTypeOrv);
    EXPECT_EQ(s.options.signalTimeout, 30);
    // File-name patterns keep their %pi, %date, %time and %ps fields and are prefixed with the
    // documents folder.
    EXPECT_EQ(s.options.defaultFilename, "/docs/%pi - %date %time.orv");
    EXPECT_EQ(s.options.reportFilename, "/docs/%date %time %pi %ps.txt");
    EXPECT_EQ(s.options.reportTemplate, "orvane.otp");
    EXPECT_EQ(s.options.templateDialogDir, "/prog/");
    // Every record group starts enabled.
    for (bool g : s.options.recordGroups) EXPECT_TRUE(g);
}

TEST_F(WorkspaceTest, WritesEveryKeyInTheLoadersOrderAndKeepsOtherSections) {
    // A section Write does not own. Its Top must survive even though [General] also has a Top.
    WriteFileBytes(File(), "[kelmira]\nTop=99\n");
    WorkspaceState s = Defaults();
    Workspace::Write(File(), s, false, {});
    EXPECT_EQ(Keys("General"), kGeneralOrder);
    std::vector<std::string> groups;
    // The [Record] section holds GroupIndex0 through GroupIndex32 in that order, one key per
    // record group.
    for (int n = 0; n <= 32; ++n) groups.push_back("GroupIndex" + std::to_string(n));
    EXPECT_EQ(Keys("Record"), groups);
    EXPECT_EQ(TIniFile(File()).ReadString("kelmira", "Top", ""), "99");
    // "Visible" is read, never written.
    EXPECT_FALSE(TIniFile(File()).ValueExists("General", "Visible"));
}

TEST_F(WorkspaceTest, ThresholdsAreWrittenInHundredths) {
    WorkspaceState s = Defaults();
    Workspace::Write(File(), s, false, {});
    const TIniFile ini(File());
    // Thresholds are stored as hundredths, so 1.65 is written as 165 and 0.70 as 70.
    EXPECT_EQ(ini.ReadString("General", "Threshold1", ""), "165");
    EXPECT_EQ(ini.ReadString("General", "Threshold2", ""), "70");
    s.source.threshold1 = 1.07f;
    s.source.threshold2 = 0.29f;
    Workspace::Write(File(), s, false, {});
    // 0.29f lies slightly below 0.29 as a float, yet 29 is expected, just as 1.07 gives 107.
    EXPECT_EQ(TIniFile(File()).ReadString("General", "Threshold1", ""), "107");
    EXPECT_EQ(TIniFile(File()).ReadString("General", "Threshold2", ""), "29");
}

TEST_F(WorkspaceTest, EveryValueSurvivesAWriteAndARead) {
    WorkspaceState s = Defaults();
    s.top = 111;
    s.left = 222;
    // The values are positional, in the order the checks below read them back: source 1, edge on,
    // RDS off, invert on, audio device 1 with hw:1, thresholds 1.2 and 0.3, host, port, COM ports
    // 12 and 200, and connection and device type 1.
    s.source = {1, true, false, true, 1, "hw:1", 1.2f, 0.3f, "radio.example", "7000", 12, 200, 1, 1};
    s.playbackSpeed = -2;
    s.tuneTo = 205;
    s.playDialogFilterIndex = 4;
    s.recDialogFilterIndex = 2;
    s.playDialogDir = "/play/";
    s.recDialogDir = "/rec/";
    s.reportDir = "/rep/";
    s.streamHost = "stream.example";
    s.streamPort = "8000";
    OptionSettings& o = s.options;
    o.autoSave = o.piReset = o.piStop = o.showTotal = o.socketSync = o.addDateTime = o.timeMachine = false;
    o.timeoutReset = o.badAsCorrect = o.fileTypeOrv = o.fileTypeSmp = o.timeoutStop = o.confirmFrequency =
        o.autosaveReports = true;
    // startNew is an integer option, clamped to 0..1 as the range test below shows.
    o.startNew = 1;
    o.signalTimeout = 3600;
    o.defaultFilename = "/r/%pi.orv";
    o.reportFilename = "/r/%ps.txt";
    o.reportTemplate = "/t/mine.otp";
    o.templateDialogDir = "/t/";
    // Non-ASCII texts in UTF-8 must come back unchanged.
    o.name = "Ünal";
    o.location = "Köln";
    o.notes = "roof antenna";
    o.recordGroups.fill(false);
    // Only the first and last groups stay on, so a shifted GroupIndex numbering would show up at
    // either end.
    o.recordGroups[0] = o.recordGroups[32] = true;
    // The device list puts hw:1 at index 1, so the written name and index agree and read back as
    // 1.
    Workspace::Write(File(), s, false, {"default", "hw:1"});

    const WorkspaceState r = Workspace::Read(File(), Defaults(), {"default", "hw:1"});
    EXPECT_EQ(r.top, 111);
    EXPECT_EQ(r.left, 222);
    EXPECT_EQ(r.source.srcNum, 1);
    EXPECT_TRUE(r.source.edge);
    EXPECT_FALSE(r.source.rdsEnc);
    EXPECT_TRUE(r.source.invert);
    EXPECT_EQ(r.source.audioInDevice, 1);
    EXPECT_FLOAT_EQ(r.source.threshold1, 1.2f);
    EXPECT_FLOAT_EQ(r.source.threshold2, 0.3f);
    EXPECT_EQ(r.source.host, "radio.example");
    EXPECT_EQ(r.source.port, "7000");
    EXPECT_EQ(r.source.comPort1, 12);
    EXPECT_EQ(r.source.comPort2, 200);
    EXPECT_EQ(r.source.connectionType, 1);
    EXPECT_EQ(r.source.deviceType, 1);
    EXPECT_EQ(r.playbackSpeed, -2);
    EXPECT_EQ(r.tuneTo, 205);
    EXPECT_EQ(r.playDialogFilterIndex, 4);
    EXPECT_EQ(r.recDialogFilterIndex, 2);
    EXPECT_EQ(r.playDialogDir, "/play/");
    EXPECT_EQ(r.recDialogDir, "/rec/");
    EXPECT_EQ(r.reportDir, "/rep/");
    EXPECT_EQ(r.streamHost, "stream.example");
    EXPECT_EQ(r.streamPort, "8000");
    const OptionSettings& q = r.options;
    EXPECT_FALSE(q.autoSave || q.piReset || q.piStop || q.showTotal || q.socketSync || q.addDateTime ||
                 q.timeMachine);
    EXPECT_TRUE(q.timeoutReset && q.badAsCorrect && q.fileTypeOrv && q.fileTypeSmp && q.timeoutStop &&
                q.confirmFrequency && q.autosaveReports);
    EXPECT_EQ(q.startNew, 1);
    EXPECT_EQ(q.signalTimeout, 3600);
    EXPECT_EQ(q.defaultFilename, "/r/%pi.orv");
    EXPECT_EQ(q.reportFilename, "/r/%ps.txt");
    EXPECT_EQ(q.reportTemplate, "/t/mine.otp");
    EXPECT_EQ(q.templateDialogDir, "/t/");
    EXPECT_EQ(q.name, "Ünal");
    EXPECT_EQ(q.location, "Köln");
    EXPECT_EQ(q.notes, "roof antenna");
    EXPECT_EQ(q.recordGroups, o.recordGroups);
}

TEST_F(WorkspaceTest, TheDeviceNameWinsOverTheStoredIndexIgnoringCase) {
    const std::vector<std::string> devices = {"default", "USB Audio", "hw:2"};
    WorkspaceState s = Defaults();
    // Index 1 in this list is "USB Audio", the name Write stores next to the index.
    s.source.audioInDevice = 1;
    Workspace::Write(File(), s, false, devices);
    EXPECT_EQ(TIniFile(File()).ReadString("General", "AudioInDeviceName", ""), "USB Audio");
    // The card moved to another place in the list: the name finds it.
    EXPECT_EQ(ReadBack("[General]\nAudioInDevice=1\nAudioInDeviceName=usb audio\n", {"default", "hw:2", "USB Audio"})
                  .source.audioInDevice,
              2);
    // A name that is gone leaves the stored index.
    EXPECT_EQ(ReadBack("[General]\nAudioInDevice=1\nAudioInDeviceName=Gone\n", devices).source.audioInDevice, 1);
    // -1 is written under the name (Default).
    s.source.audioInDevice = -1;
    Workspace::Write(File(), s, false, devices);
    EXPECT_EQ(TIniFile(File()).ReadString("General", "AudioInDeviceName", ""), "(Default)");
    // Without a device list the stored index and name go back unchanged.
    const WorkspaceState unlisted = ReadBack("[General]\nAudioInDevice=4\nAudioInDeviceName=USB Audio\n");
    EXPECT_EQ(unlisted.source.audioInDevice, 4);
    Workspace::Write(File(), unlisted, false, {});
    EXPECT_EQ(TIniFile(File()).ReadString("General", "AudioInDevice", ""), "4");
    EXPECT_EQ(TIniFile(File()).ReadString("General", "AudioInDeviceName", ""), "USB Audio");
}

TEST_F(WorkspaceTest, AHostileWorkspaceIsClampedToEveryControlsRange) {
    // Each key with values below, above and beside its range, and what it loads as.
    struct Row {
        std::string key, value;
        int expected;
        // Exactly one of the three member pointers is set in each row, and it picks the struct
        // that holds the field.
        int WorkspaceState::*field;
        int SourceSettings::*sourceField;
        int OptionSettings::*optionField;
    };
    // The ranges seen here are SrcNum 0..3, COMPort1 1..255, COMPort2 1..256, ConnectionType 0..1,
    // AudioInDevice from -1 to the last listed device (1 for two devices), PlaybackSpeed -3..2,
    // TuneTo -1..205, the play filter 1..4, the record filter up to 2, SignalTimeout 3..3600 and
    // StartNew 0..1. A value that is not a number, such as "two", takes the default, and even
    // int's largest value clamps to 205.
    const std::vector<Row> rows = {
        {"SrcNum", "-1", 0, nullptr, &SourceSettings::srcNum, nullptr},
        {"SrcNum", "4", 3, nullptr, &SourceSettings::srcNum, nullptr},
        {"SrcNum", "two", 3, nullptr, &SourceSettings::srcNum, nullptr},
        {"COMPort1", "0", 1, nullptr, &SourceSettings::comPort1, nullptr},
        {"COMPort1", "256", 255, nullptr, &SourceSettings::comPort1, nullptr},
        {"COMPort2", "-99999", 1, nullptr, &SourceSettings::comPort2, nullptr},
        {"COMPort2", "257", 256, nullptr, &SourceSettings::comPort2, nullptr},
        {"ConnectionType", "2", 1, nullptr, &SourceSettings::connectionType, nullptr},
        {"ConnectionType", "-1", 0, nullptr, &SourceSettings::connectionType, nullptr},
        {"DeviceType", "7", 1, nullptr, &SourceSettings::deviceType, nullptr},
        {"AudioInDevice", "-7", -1, nullptr, &SourceSettings::audioInDevice, nullptr},
        {"AudioInDevice", "5", 1, nullptr, &SourceSettings::audioInDevice, nullptr},
        {"PlaybackSpeed", "-4", -3, &WorkspaceState::playbackSpeed, nullptr, nullptr},
        {"PlaybackSpeed", "3", 2, &WorkspaceState::playbackSpeed, nullptr, nullptr},
        {"TuneTo", "-2", -1, &WorkspaceState::tuneTo, nullptr, nullptr},
        {"TuneTo", "206", 205, &WorkspaceState::tuneTo, nullptr, nullptr},
        {"TuneTo", "2147483647", 205, &WorkspaceState::tuneTo, nullptr, nullptr},
        {"PlayDialogFilterIndex", "0", 1, &WorkspaceState::playDialogFilterIndex, nullptr, nullptr},
        {"PlayDialogFilterIndex", "9", 4, &WorkspaceState::playDialogFilterIndex, nullptr, nullptr},
        {"RecDialogFilterIndex", "3", 2, &WorkspaceState::recDialogFilterIndex, nullptr, nullptr},
        {"SignalTimeout", "0", 3, nullptr, nullptr, &OptionSettings::signalTimeout},
        {"SignalTimeout", "-30", 3, nullptr, nullptr, &OptionSettings::signalTimeout},
        {"SignalTimeout", "3601", 3600, nullptr, nullptr, &OptionSettings::signalTimeout},
        {"SignalTimeout", "30s", 30, nullptr, nullptr, &OptionSettings::signalTimeout},
        {"StartNew", "2", 1, nullptr, nullptr, &OptionSettings::startNew},
        {"StartNew", "-1", 0, nullptr, nullptr, &OptionSettings::startNew},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key + "=" + row.value);
        const WorkspaceState s = ReadBack("[General]\n" + row.key + "=" + row.value + "\n", {"default", "hw:1"});
        // Reads the value through whichever pointer the row set.
        const int got = row.field ? s.*row.field : row.sourceField ? s.source.*row.sourceField
                                                                   : s.options.*row.optionField;
        EXPECT_EQ(got, row.expected);
    }
    // Thresholds as their spin edits allow: 100..200 and 0..100.
    for (const auto& [t1, t2, e1, e2] : std::vector<std::tuple<std::string, std::string, float, float>>{
             {"99", "-1", 1.0f, 0.0f}, {"201", "101", 2.0f, 1.0f}, {"x", "", 1.65f, 0.70f}}) {
        // Thresholds are stored in hundredths. Threshold1 clamps to 100..200 (1.0..2.0) and
        // Threshold2 to 0..100. Text that is not a number, or no text at all, keeps the defaults
        // 1.65 and 0.70.
        const WorkspaceState s = ReadBack("[General]\nThreshold1=" + t1 + "\nThreshold2=" + t2 + "\n");
        EXPECT_FLOAT_EQ(s.source.threshold1, e1) << t1;
        EXPECT_FLOAT_EQ(s.source.threshold2, e2) << t2;
    }
    // Texts are cut to what their edits hold.
    const WorkspaceState s = ReadBack("[General]\nPort=123456789\nName=" + std::string(30, 'n') +
                                      "\nNotes=" + std::string(70, 'o') + "\nHost=" + std::string(5000, 'h') + "\n");
    // Texts are cut to length: Port to 5 characters, Name to 20, Notes to 64 and Host to 4095.
    EXPECT_EQ(s.source.port, "12345");
    EXPECT_EQ(s.options.name, std::string(20, 'n'));
    EXPECT_EQ(s.options.notes, std::string(64, 'o'));
    EXPECT_EQ(s.source.host.size(), 4095u);
}

TEST_F(WorkspaceTest, NumbersFlagsHostsAndPortsIgnoreBlanksAroundThemAndFreeTextsKeepThem) {
    // Blanks and tabs are dropped around numbers, flags, hosts and ports, and also around a key
    // name, as in "SrcNum =". Name, Location and Notes keep every blank after the equals sign.
    const WorkspaceState s = ReadBack("[General]\n"
                                      "SignalTimeout= 47\n"
                                      "SrcNum =\t1\t\n"
                                      "Invert=1 \n"
                                      "AutoSave = 0\n"
                                      "Host=  radio.example \n"
                                      "Port=\t4000 \n"
                                      "StreamHost = stream.example\n"
                                      "StreamPort = 8023\t\n"
                                      "Name= Ann \n"
                                      "Location= on the hill\n"
                                      "Notes=  two blanks \n"
                                      "[Record]\n"
                                      "GroupIndex3 = 0 \n");
    EXPECT_EQ(s.options.signalTimeout, 47);
    EXPECT_EQ(s.source.srcNum, 1);
    EXPECT_TRUE(s.source.invert);
    EXPECT_FALSE(s.options.autoSave);
    EXPECT_FALSE(s.options.recordGroups[3]);
    EXPECT_EQ(s.source.host, "radio.example");
    EXPECT_EQ(s.source.port, "4000");
    // TcpPortNumber turns any text with a blank into 23, so the port must already be trimmed when
    // it gets here.
    EXPECT_EQ(TcpPortNumber(s.source.port), 4000);
    EXPECT_EQ(s.streamHost, "stream.example");
    EXPECT_EQ(s.streamPort, "8023");
    EXPECT_EQ(s.options.name, " Ann ");
    EXPECT_EQ(s.options.location, " on the hill");
    EXPECT_EQ(s.options.notes, "  two blanks ");
    // A host of blanks alone is no host.
    EXPECT_EQ(ReadBack("[General]\nStreamHost= \t\n").streamHost, "");
}

TEST_F(WorkspaceTest, TheStoredSourceStaysWhileTheCommandLineOverridesIt) {
    // The file holds a stored source that a command-line source must not replace.
    WriteFileBytes(File(), "[General]\nSrcNum=1\nHost=stored.example\nPort=99\nConnectionType=0\nDeviceType=1\n");
    WorkspaceState s = Defaults();
    s.source.srcNum = 2;
    s.source.host = "OVERRIDE";
    s.source.port = "4000";
    s.source.connectionType = 1;
    s.source.deviceType = 0;
    s.source.comPort1 = 7;
    // The third argument, true, marks the source as an override, so SrcNum, Host, Port,
    // ConnectionType and DeviceType stay as stored.
    Workspace::Write(File(), s, true, {});
    const WorkspaceState r = Workspace::Read(File(), Defaults(), {});
    EXPECT_EQ(r.source.srcNum, 1);
    EXPECT_EQ(r.source.host, "stored.example");
    EXPECT_EQ(r.source.port, "99");
    EXPECT_EQ(r.source.connectionType, 0);
    EXPECT_EQ(r.source.deviceType, 1);
    EXPECT_EQ(r.source.comPort1, 7); // everything else is saved as usual
}

TEST_F(WorkspaceTest, AWriteProtectedWorkspaceIsLeftAlone) {
    const std::string old = "[General]\nTop=5\n";
    WriteFileBytes(File(), old);
    ASSERT_EQ(::chmod(File().c_str(), 0444), 0);
    // The file is read-only, so Write throws EIniFileError and the file keeps its bytes.
    EXPECT_THROW(Workspace::Write(File(), Defaults(), false, {}), EIniFileError);
    EXPECT_EQ(ReadFileBytes(File()), old);
    ::chmod(File().c_str(), 0644);
    // Write does not create a missing folder; it throws instead.
    EXPECT_THROW(Workspace::Write(dir.path().toStdString() + "/no/such/folder/w.owk", Defaults(), false, {}),
                 EIniFileError);
}

TEST(SourceSwitch, TakesHostAndPortFromTheLastUsableSwitch) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::pair<std::string, std::string>> expected;
    };
    // The switch is -C:SOC: or /c:soc: in any case. The rest splits at its first colon into host
    // and port, both upper-cased with quotes removed, so "h:p:q" gives H and P:Q. A switch with no
    // colon after the host is skipped and an earlier usable one is kept, and without the leading -
    // or / there is no switch at all.
    const std::vector<Case> cases = {
        {{}, std::nullopt},
        {{"-C:SOC:host:4000"}, std::pair<std::string, std::string>{"HOST", "4000"}},
        {{"/c:soc:\"my.host\":23"}, std::pair<std::string, std::string>{"MY.HOST", "23"}},
        {{"-C:SOC:nocolon"}, std::nullopt},
        {{"-C:SOC:a:1", "-C:SOC:b:2"}, std::pair<std::string, std::string>{"B", "2"}},
        {{"-C:SOC:a:1", "-C:SOC:skipped"}, std::pair<std::string, std::string>{"A", "1"}},
        {{"-C:SOC:h:p:q"}, std::pair<std::string, std::string>{"H", "P:Q"}},
        {{"C:SOC:h:1", "-WS:x"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "" : c.args.front());
        const auto found = FindSourceSwitch(c.args);
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        if (found) {
            EXPECT_EQ(found->host, c.expected->first);
            EXPECT_EQ(found->port, c.expected->second);
        }
    }
}

TEST(TcpPort, AnythingButADecimalInRangeIs23) {
    // Only a plain decimal from 1 to 65535 counts, with leading zeros allowed ("00080" is 80). A
    // blank, a sign, a trailing letter, 0, or anything above 65535 gives 23.
    for (const auto& [text, port] : std::vector<std::pair<std::string, int>>{
             {"4000", 4000}, {"1", 1}, {"65535", 65535}, {"0", 23}, {"65536", 23}, {"99999", 23}, {"abc", 23},
             {"", 23}, {"-1", 23}, {" 80", 23}, {"80x", 23}, {"00080", 80}, {"123456", 23}})
        EXPECT_EQ(TcpPortNumber(text), port) << text;
}

// Each length in seconds maps to a whole number of entries, from 12 for one second to 686 for
// sixty.
TEST(PreBuffer, EntriesAreCountedInIntegers) {
    for (const auto& [seconds, entries] :
         std::vector<std::pair<int, int>>{{1, 12}, {10, 115}, {25, 286}, {50, 572}, {60, 686}})
        EXPECT_EQ(PreBufferEntries(seconds), entries) << seconds;
}


// A workspace written on the original platform, or naming folders copied from
// one, holds Windows-1252: a stored path keeps its bytes, since they name the
// file; a text (the recorder's name) is read as its characters.
TEST_F(WorkspaceTest, StoredPathsKeepTheirBytesThroughAReadAndAWrite) {
    // The folder name holds a byte that is not valid UTF-8 on its own.
    const std::string d = "/home/ann/D\xFCsseldorf/";
    const std::pair<const char*, std::string> paths[] = {
        {"PlayDialogDir", d + "play/"},
        {"RecDialogDir", d + "rec/"},
        {"ReportDir", d + "rep/"},
        {"DefaultFilename", d + "%pi-\xE9t\xE9.orv"},
        {"ReportFilename", d + "%ps.txt"},
        {"ReportTemplate", d + "mine.otp"},
        {"TemplateDialogDir", d},
    };
    // The file has CRLF line ends and a Name in the same encoding as the paths.
    std::string text = "[General]\r\nName=\xDCnal\r\n";
    for (const auto& [key, path] : paths) text += std::string(key) + "=" + path + "\r\n";
    // Every path key loads with its bytes exactly as stored.
    const WorkspaceState r = ReadBack(text);
    EXPECT_EQ(r.playDialogDir, paths[0].second);
    EXPECT_EQ(r.recDialogDir, paths[1].second);
    EXPECT_EQ(r.reportDir, paths[2].second);
    EXPECT_EQ(r.options.defaultFilename, paths[3].second);
    EXPECT_EQ(r.options.reportFilename, paths[4].second);
    EXPECT_EQ(r.options.reportTemplate, paths[5].second);
    EXPECT_EQ(r.options.templateDialogDir, paths[6].second);
    // The name is converted on reading: its single byte becomes the two-byte UTF-8 form.
    EXPECT_EQ(r.options.name, "\xC3\x9Cnal");

    // The state is written back over the CRLF file.
    Workspace::Write(File(), r, false, {});
    const std::string written = ReadFileBytes(File());
    // Each path appears with its original bytes between CRLF line ends, and the name appears in
    // its UTF-8 form.
    for (const auto& [key, path] : paths)
        EXPECT_NE(written.find("\r\n" + std::string(key) + "=" + path + "\r\n"), std::string::npos) << key;
    EXPECT_NE(written.find("\r\nName=\xC3\x9Cnal\r\n"), std::string::npos);
}
