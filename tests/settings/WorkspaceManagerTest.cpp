#include "IniFile.h"
#include "ReadOnlyFileSystem.h"
#include "TestFiles.h"
#include "WholeFile.h"
#include "WorkspaceManager.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvane;
using namespace orvane::test;

namespace {

// The main window as the settings see it: controls kept in plain fields.
struct FakeSettingsHost : ISettingsHost {
    ConfigSettings config;
    WorkspaceState workspace;
    std::vector<std::string> devices;
    QRect area{0, 0, 1920, 1080};
    std::vector<std::string> messages;
    int workspaceLoads = 0;

    ConfigSettings ConfigControls() const override { return config; }
    void SetConfigControls(const ConfigSettings& s) override { config = s; }
    WorkspaceState WorkspaceControls() const override { return workspace; }
    void SetWorkspaceControls(const WorkspaceState& s) override {
        workspace = s;
        ++workspaceLoads;
    }
    std::vector<std::string> AudioDevices() const override { return devices; }
    void WindowAndScreenArea(QSize& frame, QRect& screenArea) const override {
        frame = QSize(460, 240);
        screenArea = area;
    }
    void Show(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> boxes; // message boxes
    void Message(const std::string& text) override { boxes.push_back(text); }
    std::vector<std::string> errorOutput;
    void TellErrorOutput(const std::string& text) override { errorOutput.push_back(text); }
};

struct WorkspaceManagerTest : ::testing::Test {
    QTemporaryDir dir;
    FakeSettingsHost host;
    void SetUp() override { QDir().mkpath(QString::fromStdString(Data())); }
    std::string Data() const { return dir.path().toStdString() + "/data/"; }
    WorkspaceManager Make(std::vector<std::string> args = {}) {
        return WorkspaceManager(host, Data(), "/docs/", "/prog/", std::move(args));
    }
};

} // namespace

TEST_F(WorkspaceManagerTest, TheSettingsFileNamesTheWorkspaceAndTheSwitchOverridesIt) {
    WriteFileBytes(Data() + "orvane.ini", "[General]\nWorkspaceFile=/stored.owk\nFlatLCD=1\n");
    WorkspaceManager plain = Make();
    plain.LoadConfig();
    EXPECT_EQ(plain.WorkspaceFile(), "/stored.owk");
    EXPECT_TRUE(host.config.flatLCD);
    EXPECT_EQ(plain.Caption(), "Orvane - stored.owk");

    WorkspaceManager switched = Make({"-ws:studio.owk"});
    switched.LoadConfig();
    EXPECT_EQ(switched.WorkspaceFile(), Data() + "studio.owk");
    // The switch's workspace is the one the settings file names from now on.
    ASSERT_TRUE(switched.SaveConfig());
    EXPECT_EQ(TIniFile(Data() + "orvane.ini").ReadString("General", "WorkspaceFile", ""), Data() + "studio.owk");
    switched.SetWorkspaceFile("");
    EXPECT_EQ(switched.Caption(), "Orvane");
}

TEST_F(WorkspaceManagerTest, AtStartAFileOfOtherDataGivesWayToTheNextWorkspaceInLine) {
    const std::string take = Data() + "take.orv";
    const std::string recording = "<recorder=\"Orvane\">\r\nC201 0140 E0CD 4F52\r\n";
    const std::string studio = Data() + "studio.owk", fallback = Data() + "default.owk";
    auto refused = [](const std::string& file) {
        return "\"" + file + "\" is not a workspace file and is left as it is.";
    };
    const struct {
        const char* what;
        std::string stored;
        std::vector<std::string> args;
        bool defaultIsOther;
        std::string expected;
        std::vector<std::string> boxes;
    } cases[] = {
        {"the switch's file: the stored workspace", studio, {"-WS:" + take}, false, studio, {refused(take)}},
        {"the stored file: the default workspace", take, {}, false, fallback, {refused(take)}},
        {"both name it: said once", take, {"-WS:" + take}, false, fallback, {refused(take)}},
        {"the default too: none", take, {}, true, "", {refused(take), refused(fallback)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(take, recording);
        WriteFileBytes(studio, "[General]\nTop=5\n");
        WriteFileBytes(fallback, c.defaultIsOther ? recording : "");
        WriteFileBytes(Data() + "orvane.ini", "[General]\nWorkspaceFile=" + c.stored + "\n");
        host.boxes.clear();
        WorkspaceManager m = Make(c.args);
        EXPECT_EQ(m.LoadConfig().workspaceFile, c.expected);
        EXPECT_EQ(m.WorkspaceFile(), c.expected);
        EXPECT_EQ(host.boxes, c.boxes);
        m.LoadWorkspace();
        m.SaveWorkspace();
        m.SaveConfig();
        EXPECT_EQ(ReadFileBytes(take), recording);
        if (c.defaultIsOther) {
            EXPECT_EQ(ReadFileBytes(fallback), recording);
        }
    }
}

TEST_F(WorkspaceManagerTest, AStoredPositionBeyondTheScreenIsBroughtBack) {
    WriteFileBytes(Data() + "default.owk", "[General]\nLeft=5000\nTop=-40\n");
    WorkspaceManager m = Make();
    m.LoadWorkspace();
    EXPECT_EQ(host.workspace.left, 1920 - 460);
    EXPECT_EQ(host.workspace.top, 0);

    // Panels at the top and the left: the area they leave starts at 60,40.
    WriteFileBytes(Data() + "default.owk", "[General]\nLeft=0\nTop=0\n");
    host.area = QRect(60, 40, 1860, 1040);
    m.LoadWorkspace();
    EXPECT_EQ(host.workspace.left, 60);
    EXPECT_EQ(host.workspace.top, 40);
}

TEST_F(WorkspaceManagerTest, TheSourceSwitchAppliesOnceAndIsNeverSaved) {
    WriteFileBytes(Data() + "default.owk", "[General]\nSrcNum=0\nCOMPort1=4\nHost=stored\nPort=99\n");
    WorkspaceManager m = Make({"-C:SOC:host:4000"});
    m.LoadWorkspace();
    EXPECT_EQ(host.workspace.source.srcNum, 2);
    EXPECT_EQ(host.workspace.source.connectionType, 1);
    EXPECT_EQ(host.workspace.source.host, "HOST");
    EXPECT_EQ(host.workspace.source.port, "4000");
    EXPECT_EQ(host.workspace.source.comPort1, 4);
    EXPECT_TRUE(m.SourceOverride());

    ASSERT_TRUE(m.SaveWorkspace());
    const TIniFile saved(Data() + "default.owk");
    EXPECT_EQ(saved.ReadString("General", "SrcNum", ""), "0");
    EXPECT_EQ(saved.ReadString("General", "Host", ""), "stored");
    EXPECT_EQ(saved.ReadString("General", "Port", ""), "99");

    // A second load, of this or another workspace, leaves the switch out.
    m.LoadWorkspace();
    EXPECT_EQ(host.workspace.source.srcNum, 0);
    EXPECT_EQ(host.workspace.source.host, "stored");

    // Once the override is cleared, an explicit choice is saved.
    m.ClearSourceOverride();
    host.workspace.source.srcNum = 1;
    ASSERT_TRUE(m.SaveWorkspace());
    EXPECT_EQ(TIniFile(Data() + "default.owk").ReadString("General", "SrcNum", ""), "1");
}

TEST_F(WorkspaceManagerTest, ASaveThatFailsSaysSoAndKeepsTheOldFile) {
    WorkspaceManager m = Make();
    const std::string settings = Data() + "orvane.ini";
    const std::string old = "[General]\nOnTop=1\n";
    WriteFileBytes(settings, old);
    ASSERT_EQ(::chmod(settings.c_str(), 0444), 0);
    host.config.onTop = false;
    EXPECT_FALSE(m.SaveConfig());
    EXPECT_EQ(host.messages, std::vector<std::string>{"Can't write to the file, please remove write protection!"});
    EXPECT_EQ(ReadFileBytes(settings), old);
    ::chmod(settings.c_str(), 0644);
    // Write protection is the user's to lift: the close need not ask.
    EXPECT_EQ(m.TakeWriteFailures(), "");

    // A cause other than write protection is named, with the file.
    host.messages.clear();
    m.SetWorkspaceFile(Data() + "missing/folder/w.owk");
    EXPECT_FALSE(m.SaveWorkspace());
    EXPECT_EQ(host.messages, std::vector<std::string>{"Can't write to the file \"" + Data() +
                                                      "missing/folder/w.owk\": " + files::SystemWords(ENOENT)});
    EXPECT_EQ(m.TakeWriteFailures(), host.messages[0]);
    EXPECT_EQ(m.TakeWriteFailures(), "");

    // The workspace in force was replaced by other data while it was open.
    host.messages.clear();
    const std::string replaced = "C201 0140 E0CD 4F52\r\n";
    WriteFileBytes(Data() + "open.owk", replaced);
    m.SetWorkspaceFile(Data() + "open.owk");
    EXPECT_FALSE(m.SaveWorkspace());
    EXPECT_EQ(host.messages, std::vector<std::string>{"\"" + Data() +
                                                      "open.owk\" is no longer a workspace file and is left as it is."});
    EXPECT_EQ(ReadFileBytes(Data() + "open.owk"), replaced);
    EXPECT_TRUE(host.boxes.empty());
}

// No descriptor left for the read of the settings and of the workspace:
// each failure is told with its file and the system's reason, on the
// status line and the error output, one line a file for the Exit box, never
// as write protection.
TEST_F(WorkspaceManagerTest, ASaveWhoseReadFailsSaysWhyForEachFile) {
    WorkspaceManager m = Make();
    WriteFileBytes(Data() + "orvane.ini", "[General]\nOnTop=1\n");
    WriteFileBytes(Data() + "default.owk", "[General]\nTop=5\n");
    m.LoadConfig();
    bool savedConfig = true, savedWorkspace = true;
    // The same errors once while descriptors are free: the sanitizer's type
    // checks of them need one the first time.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Data() + "folder.owk")));
    m.SetWorkspaceFile(Data() + "folder.owk");
    EXPECT_FALSE(m.SaveWorkspace());
    m.SetWorkspaceFile(Data() + "default.owk");
    host.messages.clear();
    host.errorOutput.clear();
    m.TakeWriteFailures();
    {
        // Every descriptor below the limit in use: the next open fails.
        struct rlimit old {};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
        int highest = 0;
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
            highest = std::max(highest, std::stoi(e.path().filename().string()));
        struct rlimit low = old;
        low.rlim_cur = static_cast<rlim_t>(highest + 1);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        std::vector<int> filled;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filled.push_back(fd);
        const int why = errno;
        savedConfig = m.SaveConfig();
        savedWorkspace = m.SaveWorkspace();
        for (const int fd : filled) ::close(fd);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
        ASSERT_EQ(why, EMFILE);
    }
    EXPECT_FALSE(savedConfig);
    EXPECT_FALSE(savedWorkspace);
    const std::string settingsFailure =
        "Can't write to the file \"" + Data() + "orvane.ini\": " + files::SystemWords(EMFILE);
    const std::string workspaceFailure =
        "Can't write to the file \"" + Data() + "default.owk\": " + files::SystemWords(EMFILE);
    EXPECT_EQ(host.messages, (std::vector<std::string>{settingsFailure, workspaceFailure}));
    EXPECT_EQ(host.errorOutput, host.messages);
    EXPECT_EQ(m.TakeWriteFailures(), settingsFailure + "\n" + workspaceFailure);
    EXPECT_EQ(ReadFileBytes(Data() + "orvane.ini"), "[General]\nOnTop=1\n");
    EXPECT_EQ(ReadFileBytes(Data() + "default.owk"), "[General]\nTop=5\n");
}

// The plug-ins' values that a save of the workspace could not write are
// kept and written with the next save of that file.
TEST_F(WorkspaceManagerTest, PlugInValuesASaveCouldNotWriteGoWithTheNextSave) {
    WorkspaceManager m = Make();
    m.LoadConfig();
    const std::string folder = Data() + "later/", file = folder + "w.owk";
    m.SetWorkspaceFile(file);
    EXPECT_FALSE(m.SaveWorkspace({{"kelmira", "Font", "Terminal"}}));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    EXPECT_TRUE(m.SaveWorkspace({{"kelmira", "Size", "9"}}));
    const TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("kelmira", "Font", ""), "Terminal");
    EXPECT_EQ(ini.ReadString("kelmira", "Size", ""), "9");
    // Written once, they are not written again over a later hand edit.
    WriteFileBytes(file, "[kelmira]\nFont=Courier\n");
    EXPECT_TRUE(m.SaveWorkspace());
    EXPECT_EQ(TIniFile(file).ReadString("kelmira", "Font", ""), "Courier");
}

// Write protection is the user's to lift and keeps its words; every other
// cause (a read-only file system among them) names the file and the cause
// in the system's words, in the user's language, or in the layer's own
// words where no system call failed.
TEST(CannotWriteText, WriteProtectionKeepsItsWordsAndEveryOtherCauseNamesTheFileAndTheReason) {
    const std::string protection = "Can't write to the file, please remove write protection!";
    const std::string named = "Can't write to the file \"/d/w.owk\": ";
    const struct {
        int error;
        std::string reason, text;
    } cases[] = {
        {EACCES, "", protection},
        {EPERM, "", protection},
        {EROFS, "", named + files::SystemWords(EROFS)},
        {ENOSPC, "", named + files::SystemWords(ENOSPC)},
        {EDQUOT, "", named + files::SystemWords(EDQUOT)},
        {EIO, "", named + files::SystemWords(EIO)},
        {EMFILE, "", named + files::SystemWords(EMFILE)},
        {0, "another program kept changing it", named + "another program kept changing it"},
        {0, "", "Can't write to the file \"/d/w.owk\"."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkspaceManager::CannotWriteText("/d/w.owk", c.error, c.reason), c.text) << c.error;
}

// A start sweeps what killed saves left beside the settings and the
// workspace, and a save what they left beside its file; a file whose name
// does not say it is ours stays, however old: a user's backups, and rsync's
// temporaries, which rsync names as ".<name>." and six letters or digits.
TEST_F(WorkspaceManagerTest, FilesAUserAndRsyncLeaveSurviveTheStartAndASave) {
    const std::vector<std::string> files{"default.owk", "orvane.ini", "report.txt"};
    for (const std::string& file : files) WriteFileBytes(Data() + file, "[General]\n");
    const std::vector<std::string> theirs{".default.owk.backup", ".orvane.ini.backup", ".report.txt.backup",
                                          ".default.owk.Xy12Ab", ".report.txt.Xy12Ab"};
    const std::vector<std::string> ours{".default.owk.orvane-save.Ab12Cd", ".orvane.ini.orvane-save.Ab12Cd",
                                        ".report.txt.orvane-save.Ab12Cd"};
    for (const auto* names : {&theirs, &ours})
        for (const std::string& name : *names) {
            WriteFileBytes(Data() + name, "kept\n");
            const timespec anHourAgo[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, (Data() + name).c_str(), anHourAgo, 0), 0) << name;
        }

    WorkspaceManager m = Make();
    m.LoadConfig();
    ASSERT_EQ(m.WorkspaceFile(), Data() + "default.owk");
    ASSERT_TRUE(files::TryWriteWhole(Data() + "report.txt", "a report\n"));

    std::vector<std::string> expected = theirs;
    expected.insert(expected.end(), files.begin(), files.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FileNamesIn(Data()), expected);
    for (const std::string& name : theirs) EXPECT_EQ(ReadFileBytes(Data() + name), "kept\n") << name;
}

// A read-only file system is no write protection the user can lift on the
// file: the save names the file and the system's words, and a close asks
// about it, as for a full disk.
TEST(WorkspaceManagerOnAReadOnlyFileSystem, ASaveNamesTheFileAndTheSystemsWords) {
    ReadOnlyFileSystem disk;
    ORVANE_NEED_READ_ONLY_FILE_SYSTEM(disk);
    const std::string data = disk.Path("orvane/");
    ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
    const std::string settings = data + "orvane.ini", workspace = data + "default.owk";
    const std::string oldSettings = "[General]\nOnTop=1\n", oldWorkspace = "[General]\nLeft=10\n";
    WriteFileBytes(settings, oldSettings);
    WriteFileBytes(workspace, oldWorkspace);
    FakeSettingsHost host;
    WorkspaceManager m(host, data, "/docs/", "/prog/", {});
    m.LoadConfig();
    m.LoadWorkspace();
    host.config.onTop = false;
    host.workspace.left = 20;
    ASSERT_EQ(disk.TurnReadOnly(), "");

    EXPECT_FALSE(m.SaveConfig());
    EXPECT_FALSE(m.SaveWorkspace());
    const std::string words = std::strerror(EROFS);
    const std::vector<std::string> told{"Can't write to the file \"" + settings + "\": " + words,
                                        "Can't write to the file \"" + workspace + "\": " + words};
    EXPECT_EQ(host.messages, told);
    EXPECT_EQ(host.errorOutput, told);
    EXPECT_EQ(m.TakeWriteFailures(), told[0] + "\n" + told[1]);
    EXPECT_EQ(ReadFileBytes(settings), oldSettings);
    EXPECT_EQ(ReadFileBytes(workspace), oldWorkspace);
    EXPECT_EQ(FileNamesIn(data), (std::vector<std::string>{"default.owk", "orvane.ini"}));
}
