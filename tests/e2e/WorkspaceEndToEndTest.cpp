// Which files become the workspace, through the real start-up and closing
// with the built group analyser, which saves its section through selvat into
// whatever workspace the host names.
#include "AppFakes.h"
#include "FileWrites.h"
#include "FullFileSystem.h"
#include "IniFile.h"
#include "OrvaneApp.h"
#include "RdsEncoder.h"
#include "SpinEdit.h"
#include "TestFiles.h"
#include "Unit1.h"
#include "SaveSteps.h"
#include "WholeFile.h"
#include "opt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QSpinBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include <orvane/selvat.h>

using namespace orvane;
using namespace orvane::test;
namespace fs = std::filesystem;

namespace {

// The ways a file can be named as the workspace.
enum class Road { OpenDialog, SaveAsDialog, Switch, Stored };

const char* RoadName(Road r) {
    switch (r) {
    case Road::OpenDialog: return "Open Workspace...";
    case Road::SaveAsDialog: return "Save Workspace As...";
    case Road::Switch: return "-WS:";
    case Road::Stored: return "WorkspaceFile of orvane.ini";
    }
    return "?";
}

constexpr Road kRoads[] = {Road::OpenDialog, Road::SaveAsDialog, Road::Switch, Road::Stored};

std::string Recording() {
    return "<recorder=\"Orvane\" date=\"2024-05-01\" time=\"13-05-09\" source=\"1\" name=\"Demo\">\r\n" +
           RecordingLines(StationGroups(0xC201, "ORVANE  ", 40), true, "\r\n");
}

// The sample format: a two-byte mark, then per group four blocks of word and
// check word, high byte first.
std::string SampleFile() {
    std::string bytes = "\xFF\x06";
    for (const Group& g : StationGroups(0xC201, "ORVANE  ", 40)) {
        const uint16_t words[4] = {g.a, g.b, g.c, g.d};
        const Offset offsets[4] = {Offset::A, Offset::B, IsVersionB(g.b) ? Offset::Cp : Offset::C, Offset::D};
        for (int k = 0; k < 4; ++k) {
            const auto check = static_cast<uint16_t>(EncodeBlock(words[k], offsets[k]) & 0x3FF);
            for (const uint16_t w : {words[k], check}) {
                bytes += static_cast<char>(w >> 8);
                bytes += static_cast<char>(w & 0xFF);
            }
        }
    }
    return bytes;
}

// Whether the bytes hold that line whole, whatever their line breaks.
bool HasLine(const std::string& bytes, const std::string& line) {
    for (size_t from = 0; from <= bytes.size();) {
        size_t end = bytes.find_first_of("\r\n", from);
        if (end == std::string::npos) end = bytes.size();
        if (bytes.compare(from, end - from, line) == 0) return true;
        from = end + 1;
    }
    return false;
}

std::string RandomBytes() {
    std::mt19937 rng(7);
    std::string bytes(3000, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xFF);
    return bytes;
}

class WorkspaceEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Folder() + "plugins");
        fs::copy_file(std::string(BUILT_PLUGIN_DIR) + "/kelmira.so", Folder() + "plugins/kelmira.so");
        fs::create_directories(Elsewhere());
        Clean();
    }
    void TearDown() override { program.reset(); }

    std::string Folder() const { return dir.path().toStdString() + "/orvane/"; }
    std::string Elsewhere() const { return dir.path().toStdString() + "/elsewhere/"; }
    static std::string Data() { return std::string(qgetenv("XDG_DATA_HOME")) + "/orvane/"; }
    void Clean() {
        QDir(QString::fromStdString(Data())).removeRecursively();
        QDir().mkpath(QString::fromStdString(Data()));
        modal = FakeModal{};
    }

    // The workspace in force before a file is named on the road: "studio.owk"
    // from the settings file, or for the settings file's own road the
    // default one. Each keeps its own signal time-out.
    std::string Before(Road road) const { return Data() + (road == Road::Stored ? "default.owk" : "studio.owk"); }
    static int BeforeTimeout(Road road) { return road == Road::Stored ? 40 : 45; }

    // Starts the program with file named as the workspace on that road, and
    // with the files of play on its command line.
    TForm1& StartWith(Road road, const std::string& file, std::vector<std::string> play = {}) {
        WriteFileBytes(Data() + "studio.owk", "[General]\nSignalTimeout=45\n");
        WriteFileBytes(Data() + "default.owk", "[General]\nSignalTimeout=40\n");
        WriteFileBytes(Data() + "orvane.ini",
                       "[General]\nWorkspaceFile=" + (road == Road::Stored ? file : Data() + "studio.owk") + "\n");
        if (road == Road::Switch) play.insert(play.begin(), "-WS:" + file);
        TForm1& main = Start(play);
        if (road == Road::OpenDialog) {
            modal.fileToOpen = file;
            main.OpenWorkspace1Click();
        } else if (road == Road::SaveAsDialog) {
            modal.fileToSave = file;
            main.SaveWorkspaceAs1Click();
        }
        return main;
    }
    // The real start-up with these arguments, on fake time and boxes.
    TForm1& Start(const std::vector<std::string>& args) {
        program = StartOnTheSystem(system, Folder() + "orvane", args, modal, time);
        return *program->Forms().form1;
    }
    int SignalTimeout() const { return program->Forms().dopt->SETMOUT->value(); }
    // Closes the program the ordinary way: the workspace is saved on exit.
    void Close() {
        program->Forms().form1->close();
        program.reset();
    }

    TemporaryFolder dir;
    SystemEnv system;
    FakeModal modal;
    FakeTime time;
    std::unique_ptr<OrvaneApp> program;
};

TEST_F(WorkspaceEndToEnd, AFileOfOtherDataIsRefusedAndNeverWritten) {
    const struct {
        const char* what;
        std::string name, bytes;
    } files[] = {
        {"a recording", "demo.orv", Recording()},
        {"a sample file", "take.smp", SampleFile()},
        {"random bytes named as a workspace", "noise.owk", RandomBytes()},
    };
    for (const Road road : kRoads) {
        for (const auto& f : files) {
            SCOPED_TRACE(std::string(RoadName(road)) + ", " + f.what);
            Clean();
            const std::string path = Elsewhere() + f.name;
            WriteFileBytes(path, f.bytes);
            TForm1& main = StartWith(road, path);
            EXPECT_EQ(modal.messages,
                      std::vector<std::string>{"\"" + path + "\" is not a workspace file and is left as it is."});
            EXPECT_EQ(main.WorkspaceFile(), Before(road));
            EXPECT_EQ(main.windowTitle().toStdString(), "Orvane - " + fs::path(Before(road)).filename().string());
            EXPECT_EQ(SignalTimeout(), BeforeTimeout(road));
            Close();
            EXPECT_TRUE(ReadFileBytes(path) == f.bytes) << "written into";
            // The host and the analyser saved into the workspace in force.
            const TIniFile saved(Before(road));
            EXPECT_EQ(saved.ReadInteger("General", "SignalTimeout", 0), BeforeTimeout(road));
            EXPECT_TRUE(saved.SectionExists("kelmira"));
            EXPECT_EQ(TIniFile(Data() + "orvane.ini").ReadString("General", "WorkspaceFile", ""), Before(road));
        }
    }
}

TEST_F(WorkspaceEndToEnd, AWorkspaceEditedByHandOpensAndKeepsItsSettingsAndItsOwnLines) {
    // Each file keeps a signal time-out of 47 s and an analyser font of 12
    // points, among the lines a person writes into an ini file by hand.
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> odd; // lines that must stay as they stand
    } files[] = {
        {"a note line in a section",
         "[General]\nsettings for the car radio\nSignalTimeout=47\n[kelmira]\nFontSize=12\n",
         {"settings for the car radio"}},
        {"a key above the first section", "Owner=Ann\n[General]\nSignalTimeout=47\n[kelmira]\nFontSize=12\n",
         {"Owner=Ann"}},
        {"comments after the headers",
         "[General] ; for the car\r\nSignalTimeout=47\r\n[kelmira] ; small screen\r\nFontSize=12\r\n",
         {"[General] ; for the car", "[kelmira] ; small screen"}},
        {"blanks around numbers", "[General]\nSignalTimeout= 47\n[kelmira]\nFontSize=12 \n", {}},
    };
    for (const Road road : kRoads) {
        for (const auto& f : files) {
            SCOPED_TRACE(std::string(RoadName(road)) + ", " + f.what);
            Clean();
            const std::string path = Elsewhere() + "car.owk";
            WriteFileBytes(path, f.text);
            TForm1& main = StartWith(road, path);
            EXPECT_TRUE(modal.messages.empty());
            EXPECT_EQ(main.WorkspaceFile(), path);
            EXPECT_EQ(main.windowTitle(), "Orvane - car.owk");
            // Save As writes the workspace in force into the file; the other
            // roads open the file's own settings.
            const bool opened = road != Road::SaveAsDialog;
            EXPECT_EQ(SignalTimeout(), opened ? 47 : BeforeTimeout(road));
            main.SaveWorkspace1Click();
            Close();
            const std::string saved = ReadFileBytes(path);
            for (const std::string& line : f.odd) EXPECT_NE(saved.find(line), std::string::npos) << line;
            const TIniFile ini(path);
            EXPECT_EQ(ini.ReadInteger("General", "SignalTimeout", 0), opened ? 47 : BeforeTimeout(road));
            // Written as the program writes a number, blanks and all gone.
            const std::string timeout = "SignalTimeout=" + std::to_string(opened ? 47 : BeforeTimeout(road));
            EXPECT_TRUE(HasLine(saved, timeout)) << saved;
            if (opened) {
                EXPECT_EQ(ini.ReadInteger("kelmira", "FontSize", 0), 12);
            }
            EXPECT_EQ(TIniFile(Data() + "orvane.ini").ReadString("General", "WorkspaceFile", ""), path);
        }
    }
}

// Names copied from old media may be in Windows-1252: named on the command
// line or stored in the settings, such a workspace opens, is saved by the
// host and the analyser under its own name, and shows as text.
TEST_F(WorkspaceEndToEnd, AWorkspaceNamedInWindows1252OpensAndIsSavedUnderItsOwnName) {
    const std::string folder = Elsewhere() + "D\xFC/";
    fs::create_directories(folder);
    const std::string path = folder + "D\xFCsseldorf.owk";
    for (const Road road : {Road::Switch, Road::Stored}) {
        SCOPED_TRACE(RoadName(road));
        Clean();
        WriteFileBytes(path, "[General]\nSignalTimeout=47\n[kelmira]\nFontSize=12\n");
        TForm1& main = StartWith(road, path);
        EXPECT_TRUE(modal.messages.empty());
        EXPECT_EQ(main.WorkspaceFile(), path);
        EXPECT_EQ(main.windowTitle().toStdString(), "Orvane - D\xC3\xBCsseldorf.owk");
        EXPECT_EQ(SignalTimeout(), 47);
        Close();
        const TIniFile ini(path);
        EXPECT_EQ(ini.ReadInteger("General", "SignalTimeout", 0), 47);
        // The analyser read its section from the file, and saved into it.
        EXPECT_EQ(ini.ReadInteger("kelmira", "FontSize", 0), 12);
        EXPECT_TRUE(ini.ValueExists("kelmira", "Top"));
        EXPECT_EQ(TIniFile(Data() + "orvane.ini").ReadPath("General", "WorkspaceFile", ""), path);
        EXPECT_TRUE(NamesWithReplacementCharacter(dir.path().toStdString()).empty());
        EXPECT_TRUE(NamesWithReplacementCharacter(Data()).empty());
    }

    // A name without a folder lies in the data folder.
    Clean();
    TForm1& main = StartWith(Road::Switch, "D\xFCsseldorf.owk");
    EXPECT_EQ(main.WorkspaceFile(), Data() + "D\xFCsseldorf.owk");
    Close();
    EXPECT_TRUE(TIniFile(Data() + "D\xFCsseldorf.owk").SectionExists("kelmira"));
    EXPECT_TRUE(NamesWithReplacementCharacter(Data()).empty());

    // A file of other data is refused by its name as text.
    Clean();
    WriteFileBytes(folder + "D\xFCsseldorf.orv", Recording());
    StartWith(Road::Switch, folder + "D\xFCsseldorf.orv");
    EXPECT_EQ(modal.messages, std::vector<std::string>{"\"" + dir.path().toStdString() +
                                                       "/elsewhere/D\xC3\xBC/D\xC3\xBCsseldorf.orv\" is not a "
                                                       "workspace file and is left as it is."});
    Close();
}

// The paths a workspace stores keep their bytes through the options dialog
// and a save, though the dialog shows them as text.
TEST_F(WorkspaceEndToEnd, StoredPathsInWindows1252KeepTheirBytesThroughASave) {
    const std::string d = Elsewhere() + "D\xFCsseldorf/";
    const std::pair<const char*, std::string> paths[] = {
        {"PlayDialogDir", d + "play/"},       {"RecDialogDir", d + "rec/"},     {"ReportDir", d + "rep/"},
        {"DefaultFilename", d + "%pi.orv"},   {"ReportFilename", d + "%ps.txt"}, {"ReportTemplate", d + "t.otp"},
        {"TemplateDialogDir", d},
    };
    std::string text = "[General]\n";
    for (const auto& [key, value] : paths) text += std::string(key) + "=" + value + "\n";
    const std::string path = Elsewhere() + "paths.owk";
    WriteFileBytes(path, text);
    TForm1& main = StartWith(Road::Switch, path);
    EXPECT_EQ(program->Forms().dopt->EDEFFN->text().toStdString(),
              dir.path().toStdString() + "/elsewhere/D\xC3\xBCsseldorf/%pi.orv");
    main.SaveWorkspace1Click();
    Close();
    const TIniFile saved(path);
    for (const auto& [key, value] : paths) EXPECT_EQ(saved.ReadPath("General", key, ""), value) << key;
}

TEST_F(WorkspaceEndToEnd, AnEmptyOrNewFileBecomesANewWorkspace) {
    for (const Road road : kRoads) {
        const std::initializer_list<const char*> starts{"", "; my workspace, to be filled\n\n# by Orvane\n", nullptr};
        for (const char* start : starts) {
            const bool exists = start != nullptr;
            // The open dialog picks existing files only.
            if (road == Road::OpenDialog && !exists) continue;
            SCOPED_TRACE(std::string(RoadName(road)) +
                         (!exists ? ", a new name" : *start ? ", comments alone" : ", an empty file"));
            Clean();
            const std::string path = Elsewhere() + "fresh.owk";
            fs::remove(path);
            if (exists) WriteFileBytes(path, start);
            TForm1& main = StartWith(road, path);
            EXPECT_TRUE(modal.messages.empty());
            EXPECT_EQ(main.WorkspaceFile(), path);
            EXPECT_EQ(main.windowTitle(), "Orvane - fresh.owk");
            Close();
            const TIniFile saved(path);
            EXPECT_TRUE(saved.SectionExists("General"));
            EXPECT_TRUE(saved.SectionExists("Record"));
            EXPECT_TRUE(saved.SectionExists("kelmira"));
            EXPECT_EQ(TIniFile(Data() + "orvane.ini").ReadString("General", "WorkspaceFile", ""), path);
        }
    }
}

// Every key the analyser saves, none of them at its default.
std::string AnalyserSection() {
    std::string s = "[kelmira]\nTop=30\nLeft=10\nVisible=1\nGroupContent1=3\nGroupContent2=5\nGroupContent3=7\n"
                    "GroupContent4=9\nFontSize=11\nFontStyle=0\nFontName=DejaVu Sans Mono\n";
    const char* const masks[] = {"0000????????????", "1???????????????", "-???????????????"};
    for (int m = 1; m <= 3; ++m)
        for (int b = 2; b <= 4; ++b)
            s += "Mask" + std::to_string(m) + std::to_string(b) + "=" + masks[(m + b) % 3] + "\n";
    for (int n = 0; n <= 32; ++n) s += "Color" + std::to_string(n) + "=" + std::to_string(n * 4099 + 7) + "\n";
    for (int n = 0; n <= 35; ++n) s += "ShowGroup" + std::to_string(n) + "=" + (n % 3 == 0 ? "1" : "0") + "\n";
    return s + "BackgroudColor=2\nMaxLines=5000\nLimit=0\nPage=2\n";
}

std::map<std::string, std::string> SectionValues(const std::string& file, const std::string& section) {
    const auto pairs = TIniFile(file).ReadSectionValues(section);
    return {pairs.begin(), pairs.end()};
}

// The keys whose values differ, "key: saved, expected"; empty when none do.
// The window's place is only looked for: it is moved to fit the screen.
std::vector<std::string> Differences(std::map<std::string, std::string> saved,
                                     std::map<std::string, std::string> expected) {
    std::vector<std::string> out;
    for (const char* key : {"Top", "Left"}) {
        if (!saved.contains(key)) out.push_back(std::string(key) + " missing");
        saved.erase(key);
        expected.erase(key);
    }
    for (const auto& [key, value] : expected) {
        const auto it = saved.find(key);
        if (it == saved.end() || it->second != value)
            out.push_back(key + ": " + (it == saved.end() ? "(missing)" : it->second) + ", " + value);
    }
    if (saved.size() != expected.size()) out.push_back(std::to_string(saved.size()) + " keys saved");
    return out;
}

// Section headers of the file, in file order.
std::vector<std::string> SectionsOf(const std::string& file) {
    std::vector<std::string> out;
    std::istringstream in(ReadFileBytes(file));
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.front() == '[') out.push_back(line);
    return out;
}

// One Save writes the workspace once: the host's values and the analyser's
// go in the same write. Both change before each write, so a second write
// would have bytes of its own to put there.
TEST_F(WorkspaceEndToEnd, ASaveOrAnExitWritesTheWorkspaceOnceWithTheHostsAndTheAnalysersValues) {
    const std::string path = Elsewhere() + "studio.owk";
    WriteFileBytes(path, "[General]\nSignalTimeout=47\n\n" + AnalyserSection());
    const auto stored = SectionValues(path, "kelmira");
    ASSERT_EQ(stored.size(), 92u);
    TForm1& main = StartWith(Road::Stored, path);
    ASSERT_EQ(main.WorkspaceFile(), path);
    QWidget* analyser = main.findChild<QWidget*>("Form1");
    ASSERT_NE(analyser, nullptr);

    analyser->findChild<QComboBox*>("CB1")->setCurrentIndex(11);
    program->Forms().dopt->SETMOUT->setValue(50);
    FileWrites writes(path);
    main.SaveWorkspace1Click();
    EXPECT_EQ(writes.Count(), 1);
    EXPECT_TRUE(main.StatusText().isEmpty()) << main.StatusText().toStdString();
    // The analyser loaded every value and saved each one back.
    auto expected = stored;
    expected["GroupContent1"] = "11";
    EXPECT_EQ(Differences(SectionValues(path, "kelmira"), expected), std::vector<std::string>{});
    EXPECT_EQ(TIniFile(path).ReadInteger("General", "SignalTimeout", 0), 50);

    // Settings changed since are what the exit writes.
    analyser->findChild<QComboBox*>("CB1")->setCurrentIndex(12);
    analyser->findChild<QSpinBox*>("SELINES")->setValue(6000);
    program->Forms().dopt->SETMOUT->setValue(52);
    writes.Reset();
    Close();
    EXPECT_EQ(writes.Count(), 1);
    expected["GroupContent1"] = "12";
    expected["MaxLines"] = "6000";
    EXPECT_EQ(Differences(SectionValues(path, "kelmira"), expected), std::vector<std::string>{});
    EXPECT_EQ(TIniFile(path).ReadInteger("General", "SignalTimeout", 0), 52);
}

// A new workspace is made in one write too, its sections in the order the
// host's and then the plug-in's were always written.
TEST_F(WorkspaceEndToEnd, ANewWorkspaceIsWrittenOnceWithTheHostsSectionsFirst) {
    const std::string path = Elsewhere() + "fresh.owk";
    TForm1& main = StartWith(Road::Stored, Data() + "studio.owk");
    FileWrites writes(path);
    modal.fileToSave = path;
    main.SaveWorkspaceAs1Click();
    ASSERT_EQ(main.WorkspaceFile(), path);
    EXPECT_EQ(writes.Count(), 1);
    EXPECT_EQ(SectionsOf(path), (std::vector<std::string>{"[General]", "[Record]", "[kelmira]"}));
    EXPECT_EQ(TIniFile(path).ReadInteger("General", "SignalTimeout", 0), 45);
    EXPECT_EQ(TIniFile(path).ReadSection("kelmira").size(), 92u);
}

// A workspace and a recording that an editor and the program of the original
// platform wrote: CR LF and Windows-1252. Through a start that plays the
// recording, REC and the exit, no letter is lost, and what is written is UTF-8.
TEST_F(WorkspaceEndToEnd, LettersOfFilesInWindows1252AreKeptThroughARecordingAndTheExit) {
    const std::string take = Elsewhere() + "take.orv";
    const std::string path = Elsewhere() + "koeln.owk";
    WriteFileBytes(path, "[General]\r\nName=M\xFCnchen Stra\xDF" "e\r\nLocation=K\xF6ln\r\n"
                         "Notes=Caf\xE9 \x80 5, \x93zitiert\x94\r\nDefaultFilename=" + take +
                         "\r\n[kelmira]\r\nFontName=Sch\xF6ne Schrift\r\n");
    const std::string played = Elsewhere() + "zuerich.orv";
    WriteFileBytes(played, "<recorder=\"Orvane\" date=\"2003-05-01\" time=\"13-05-09\" source=\"1\" name=\"J\xFCrgen\" "
                           "location=\"Z\xFCrich\">\r\n" +
                               RecordingLines(StationGroups(0xC201, "ORVANE  ", 40), true, "\r\n"));

    TForm1& main = StartWith(Road::Stored, path, {played});
    ASSERT_EQ(main.WorkspaceFile(), path);
    ASSERT_TRUE(main.Playing());
    const TDOPT& options = *program->Forms().dopt;
    EXPECT_EQ(options.ENAME->text().toStdString(), "München Straße");
    EXPECT_EQ(options.ELOC->text().toStdString(), "Köln");
    EXPECT_EQ(options.ENOTES->text().toStdString(), "Café € 5, “zitiert”");
    main.FileInformation1Click();
    ASSERT_FALSE(modal.messages.empty());
    EXPECT_NE(modal.messages.back().find("\nname: Jürgen \nlocation: Zürich"), std::string::npos)
        << modal.messages.back();

    main.BBRECClick();
    ASSERT_TRUE(main.Recording());
    Close();

    const std::string saved = ReadFileBytes(path);
    for (const char* line : {"Name=München Straße", "Location=Köln", "Notes=Café € 5, “zitiert”",
                             "FontName=Schöne Schrift"})
        EXPECT_TRUE(HasLine(saved, line)) << line << "\n" << saved;
    EXPECT_EQ(saved.find("\xEF\xBF\xBD"), std::string::npos) << saved;
    const std::string recorded = ReadFileBytes(take);
    const std::string header = recorded.substr(0, recorded.find("\r\n"));
    EXPECT_NE(header.find(" name=\"München Straße\" location=\"Köln\" notes=\"Café € 5, “zitiert”\">"),
              std::string::npos)
        << header;
}

// The host saves while a plug-in saves from a thread of its own, over many
// Saves and the exit: every read, change and write of the workspace runs
// whole, so neither loses a value to the other.
TEST_F(WorkspaceEndToEnd, APluginThreadThatSavesWhileTheHostSavesLosesNothingAndTakesNothing) {
    fs::copy_file(THREADSAVER_PLUGIN, Folder() + "plugins/threadsaver.so");
    const std::string path = Elsewhere() + "studio.owk";
    WriteFileBytes(path, "[General]\nSignalTimeout=47\n\n" + AnalyserSection());
    const auto analyser = SectionValues(path, "kelmira");
    TForm1& main = StartWith(Road::Stored, path);
    ASSERT_EQ(main.WorkspaceFile(), path);
    constexpr int kSaves = 60;
    std::vector<std::string> wentBack;
    for (int k = 0; k < kSaves; ++k) {
        const int timeout = 100 + k;
        program->Forms().dopt->SETMOUT->setValue(timeout);
        main.SaveWorkspace1Click();
        // The thread writes on meanwhile; what the host wrote stays.
        const int saved = TIniFile(path).ReadInteger("General", "SignalTimeout", 0);
        if (saved != timeout) wentBack.push_back(std::to_string(timeout) + " read back as " + std::to_string(saved));
    }
    EXPECT_TRUE(main.StatusText().isEmpty()) << main.StatusText().toStdString();
    Close();
    EXPECT_EQ(wentBack, std::vector<std::string>{});

    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("General", "SignalTimeout", 0), 100 + kSaves - 1);
    const int generations = ini.ReadInteger("ThreadSaver", "Generations", 0);
    EXPECT_GT(generations, 0);
    EXPECT_EQ(ini.ReadInteger("ThreadSaver", "Lost", -1), 0);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(ini.ReadInteger("ThreadSaver", "V" + std::to_string(i), 0), generations) << i;
    // Its saves from the host's thread, one per Save and the exit's.
    EXPECT_EQ(ini.ReadInteger("ThreadSaver", "GuiSaves", 0), kSaves + 1);
    EXPECT_EQ(ini.ReadInteger("ThreadSaver", "GuiSave", 0), kSaves + 1);
    EXPECT_EQ(Differences(SectionValues(path, "kelmira"), analyser), std::vector<std::string>{});
}

// Another program puts a recording in the workspace's place after the host
// read the workspace and before its new one takes the place (the file
// layer's test hook stands in for that program).
TEST_F(WorkspaceEndToEnd, AFilePutInTheWorkspacesPlaceBetweenTheReadAndTheWriteStaysByteForByte) {
    const std::string path = Elsewhere() + "studio.owk";
    WriteFileBytes(path, "[General]\nSignalTimeout=47\n");
    TForm1& main = StartWith(Road::Stored, path);
    ASSERT_EQ(main.WorkspaceFile(), path);
    const std::string recording = Recording();
    int swaps = 0;
    files::SetBeforeReplaceHookForTesting([&](const std::string& file) {
        if (file != path || swaps++ > 0) return;
        WriteFileBytes(Elsewhere() + "take.orv", recording);
        fs::rename(Elsewhere() + "take.orv", path);
    });
    main.SaveWorkspace1Click();
    files::SetBeforeReplaceHookForTesting({});
    EXPECT_EQ(swaps, 1);
    EXPECT_TRUE(ReadFileBytes(path) == recording) << "written over";
    EXPECT_NE(main.StatusText().toStdString().find("is no longer a workspace file and is left as it is."),
              std::string::npos)
        << main.StatusText().toStdString();
    Close();
    EXPECT_TRUE(ReadFileBytes(path) == recording) << "written over at the exit";
}

// A full disk: the Save and the exit fail, say which file and why, and leave
// the settings and the workspace as they were, the analyser's part too.
TEST_F(WorkspaceEndToEnd, OnAFullDiskTheSettingsAndTheWorkspaceStayAsTheyWere) {
    FullFileSystem disk;
    ORVANE_NEED_FULL_FILE_SYSTEM(disk);
    const std::string oldData = qgetenv("XDG_DATA_HOME").toStdString();
    setenv("XDG_DATA_HOME", disk.Folder().c_str(), 1);
    struct Restore {
        std::string value;
        ~Restore() { setenv("XDG_DATA_HOME", value.c_str(), 1); }
    } restore{oldData};
    fs::create_directories(Data());
    const std::string path = Data() + "studio.owk";
    const std::string workspace = "[General]\nSignalTimeout=47\n\n" + AnalyserSection();
    const std::string settings = "[General]\nWorkspaceFile=" + path + "\nBufferLength=12\n";
    WriteFileBytes(Data() + "orvane.ini", settings);
    WriteFileBytes(path, workspace);
    TForm1& main = Start({});
    ASSERT_EQ(main.WorkspaceFile(), path);
    program->Forms().dopt->SETMOUT->setValue(52);
    disk.Fill();

    const std::string full = "\": " + std::string(std::strerror(ENOSPC));
    main.SaveWorkspace1Click();
    EXPECT_TRUE(ShownNaming(main, "Can't write to the file \"" + path + full, path));
    EXPECT_TRUE(ReadFileBytes(path) == workspace);
    EXPECT_TRUE(ReadFileBytes(Data() + "orvane.ini") == settings);
    EXPECT_TRUE(modal.questions.empty());
    // The exit asks whether to stay open; the answer here is no.
    Close();
    ASSERT_EQ(modal.questions.size(), 1u);
    EXPECT_NE(modal.questions[0].find("Can't write to the file \"" + Data() + "orvane.ini" + full), std::string::npos)
        << modal.questions[0];
    EXPECT_NE(modal.questions[0].find("Can't write to the file \"" + path + full), std::string::npos)
        << modal.questions[0];
    EXPECT_TRUE(ReadFileBytes(path) == workspace);
    EXPECT_TRUE(ReadFileBytes(Data() + "orvane.ini") == settings);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(Data())) left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"orvane.ini", "studio.owk"}));
}

} // namespace

// A plug-in's value that could not be saved (its thread saved while the
// workspace's folder was away) is told on the status line, kept, and
// written at the exit: by the Save of the exit, and by the close alone when
// the workspace is not saved on exit.
TEST_F(WorkspaceEndToEnd, APlugInsValueThatCouldNotBeSavedIsToldAndWrittenAtTheExit) {
    for (const bool saveOnExit : {true, false}) {
        SCOPED_TRACE(saveOnExit ? "saved on exit" : "not saved on exit");
        Clean();
        const std::string folder = Elsewhere() + "team/", path = folder + "studio.owk";
        fs::create_directories(folder);
        WriteFileBytes(path, "[General]\nSignalTimeout=47\n");
        TForm1& main = StartWith(Road::Stored, path);
        ASSERT_EQ(main.WorkspaceFile(), path);
        program->Forms().dopt->CBAUSA->setChecked(saveOnExit);
        fs::rename(folder, Elsewhere() + "away");
        std::thread plugin([&] { SaveInteger(path.c_str(), "Probe", "Value", 7); });
        plugin.join();
        const std::string told = "Can't write to the file \"" + path + "\": " + files::SystemWords(ENOENT);
        EXPECT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(ShownNaming(main, told, path)); }, 10000))
            << main.StatusText().toStdString();
        fs::rename(Elsewhere() + "away", folder);
        EXPECT_EQ(LoadInteger(path.c_str(), "Probe", "Value", 0), 7) << "the value was not kept";
        Close();
        EXPECT_TRUE(modal.questions.empty());
        const TIniFile ini(path);
        EXPECT_EQ(ini.ReadInteger("Probe", "Value", 0), 7);
        EXPECT_EQ(ini.ReadInteger("General", "SignalTimeout", 0), 47);
        EXPECT_EQ(ini.ValueExists("General", "Top"), saveOnExit);
        fs::remove_all(folder);
    }
}
