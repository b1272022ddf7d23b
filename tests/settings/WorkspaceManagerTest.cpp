/*
 * Checks WorkspaceManager, which sits between the window's settings controls (ISettingsHost) and
 * the two files in the data folder. LoadConfig reads orvane.ini and the command line to choose the
 * workspace, LoadWorkspace reads that file into the controls, and SaveConfig and SaveWorkspace
 * write the controls back. The fake host keeps the controls in plain fields and records what the
 * manager tells the user, with status texts in messages and message boxes in boxes, so each test
 * can check both the files and the words. The tests cover the choice of workspace and its
 * fallbacks, files holding other data, screen clamping, the one-shot source switch and the texts
 * of failed writes.
 */
#include "IniFile.h"
#include "TestFiles.h"
#include "WorkspaceManager.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

using namespace orvane;
using namespace orvane::test;

namespace {

// The main window as the settings see it: controls kept in plain fields.
struct FakeSettingsHost : ISettingsHost {
    ConfigSettings config;
    WorkspaceState workspace;
    std::vector<std::string> devices;
    // The screen's usable area, handed out together with a fixed 460 by 240 frame; tests move it
    // to model panels.
    QRect area{0, 0, 1920, 1080};
    std::vector<std::string> messages;
    // Counts SetWorkspaceControls calls, one per workspace load.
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
    // Status texts, where failed writes are reported.
    void Show(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> boxes; // message boxes
    // Message boxes, where files holding other data are reported at start.
    void Message(const std::string& text) override { boxes.push_back(text); }
};

struct WorkspaceManagerTest : ::testing::Test {
    QTemporaryDir dir;
    FakeSettingsHost host;
    // The data folder is made up front because tests write orvane.ini and workspaces into it
    // directly.
    void SetUp() override { QDir().mkpath(QString::fromStdString(Data())); }
    std::string Data() const { return dir.path().toStdString() + "/data/"; }
    // Each manager gets the fake host, the data folder, "/docs/" and "/prog/" as the documents and
    // program folders used for defaults, and the command-line arguments.
    WorkspaceManager Make(std::vector<std::string> args = {}) {
        return WorkspaceManager(host, Data(), "/docs/", "/prog/", std::move(args));
    }
};

} // namespace

TEST_F(WorkspaceManagerTest, TheSettingsFileNamesTheWorkspaceAndTheSwitchOverridesIt) {
    WriteFileBytes(Data() + "orvane.ini", "[General]\nWorkspaceFile=/stored.owk\nFlatLCD=1\n");
    WorkspaceManager plain = Make();
    plain.LoadConfig();
    // With no switch on the command line, the stored workspace is used and the stored flags reach
    // the host's controls.
    EXPECT_EQ(plain.WorkspaceFile(), "/stored.owk");
    EXPECT_TRUE(host.config.flatLCD);
    // The caption shows only the workspace's file name after "Orvane - ", and with no workspace it
    // is the bare name.
    EXPECT_EQ(plain.Caption(), "Orvane - stored.owk");

    WorkspaceManager switched = Make({"-ws:studio.owk"});
    switched.LoadConfig();
    // The switch's relative name is joined to the data folder and wins over the stored
    // /stored.owk.
    EXPECT_EQ(switched.WorkspaceFile(), Data() + "studio.owk");
    // The switch's workspace is the one the settings file names from now on.
    ASSERT_TRUE(switched.SaveConfig());
    EXPECT_EQ(TIniFile(Data() + "orvane.ini").ReadString("General", "WorkspaceFile", ""), Data() + "studio.owk");
    switched.SetWorkspaceFile("");
    EXPECT_EQ(switched.Caption(), "Orvane");
}

TEST_F(WorkspaceManagerTest, AtStartAFileOfOtherDataGivesWayToTheNextWorkspaceInLine) {
    const std::string take = Data() + "take.orv";
    // The content of another kind of file, not an INI workspace. It must be refused and stay
    // unchanged byte for byte.
    const std::string recording = "<recorder=\"Orvane\">\r\nC201 0140 E0CD 4F52\r\n";
    const std::string studio = Data() + "studio.owk", fallback = Data() + "default.owk";
    auto refused = [](const std::string& file) {
        return "\"" + file + "\" is not a workspace file and is left as it is.";
    };
    // The candidates are tried in order: the switch's file, the stored file, default.owk in the
    // data folder, then none. Each candidate holding other data costs one message box, and a file
    // named twice is reported only once.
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
        // An empty default.owk counts as a workspace; only recording data makes it give way.
        WriteFileBytes(fallback, c.defaultIsOther ? recording : "");
        WriteFileBytes(Data() + "orvane.ini", "[General]\nWorkspaceFile=" + c.stored + "\n");
        host.boxes.clear();
        WorkspaceManager m = Make(c.args);
        EXPECT_EQ(m.LoadConfig().workspaceFile, c.expected);
        EXPECT_EQ(m.WorkspaceFile(), c.expected);
        EXPECT_EQ(host.boxes, c.boxes);
        // Loading and saving after a refusal must write into no refused file, and the byte checks
        // below confirm this.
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
    // Left 5000 is pulled back so that the 460-wide frame ends at the screen's right edge: 1920 -
    // 460 = 1460. Top -40 is raised to 0.
    EXPECT_EQ(host.workspace.left, 1920 - 460);
    EXPECT_EQ(host.workspace.top, 0);

    // Panels at the top and the left: the area they leave starts at 60,40.
    WriteFileBytes(Data() + "default.owk", "[General]\nLeft=0\nTop=0\n");
    // Here the usable area starts at 60,40 instead of 0,0, so a stored position of 0,0 moves to
    // 60,40.
    host.area = QRect(60, 40, 1860, 1040);
    m.LoadWorkspace();
    EXPECT_EQ(host.workspace.left, 60);
    EXPECT_EQ(host.workspace.top, 40);
}

TEST_F(WorkspaceManagerTest, TheSourceSwitchAppliesOnceAndIsNeverSaved) {
    WriteFileBytes(Data() + "default.owk", "[General]\nSrcNum=0\nCOMPort1=4\nHost=stored\nPort=99\n");
    // The switch names a socket source at host:4000.
    WorkspaceManager m = Make({"-C:SOC:host:4000"});
    m.LoadWorkspace();
    // The switch is applied over the file: source 2 with connection type 1, the host upper-cased
    // and the port taken as given, while COMPort1 keeps the file's 4.
    EXPECT_EQ(host.workspace.source.srcNum, 2);
    EXPECT_EQ(host.workspace.source.connectionType, 1);
    EXPECT_EQ(host.workspace.source.host, "HOST");
    EXPECT_EQ(host.workspace.source.port, "4000");
    EXPECT_EQ(host.workspace.source.comPort1, 4);
    EXPECT_TRUE(m.SourceOverride());

    // Saving while the override is in force keeps the stored SrcNum, Host and Port rather than the
    // switch's values.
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
    // With a write-protected settings file, SaveConfig returns false and reports the fixed
    // write-protection text.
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
    // A path under a folder that does not exist fails with ENOENT, and the text names the file and
    // gives strerror's words.
    m.SetWorkspaceFile(Data() + "missing/folder/w.owk");
    EXPECT_FALSE(m.SaveWorkspace());
    EXPECT_EQ(host.messages, std::vector<std::string>{"Can't write to the file \"" + Data() +
                                                      "missing/folder/w.owk\": " + std::strerror(ENOENT)});
    // TakeWriteFailures hands out the collected texts once and then starts empty.
    EXPECT_EQ(m.TakeWriteFailures(), host.messages[0]);
    EXPECT_EQ(m.TakeWriteFailures(), "");

    // The workspace in force was replaced by other data while it was open.
    host.messages.clear();
    const std::string replaced = "C201 0140 E0CD 4F52\r\n";
    // The current workspace now holds other data. SaveWorkspace refuses it with a status text, not
    // a message box, and leaves its bytes alone.
    WriteFileBytes(Data() + "open.owk", replaced);
    m.SetWorkspaceFile(Data() + "open.owk");
    EXPECT_FALSE(m.SaveWorkspace());
    EXPECT_EQ(host.messages, std::vector<std::string>{"\"" + Data() +
                                                      "open.owk\" is no longer a workspace file and is left as it is."});
    EXPECT_EQ(ReadFileBytes(Data() + "open.owk"), replaced);
    EXPECT_TRUE(host.boxes.empty());
}

TEST(CannotWriteText, WriteProtectionKeepsItsWordsAndEveryOtherCauseNamesTheFileAndTheReason) {
    const std::string protection = "Can't write to the file, please remove write protection!";
    // EACCES, EPERM, EROFS and an unknown cause (0) share the write-protection words. Any other
    // errno names the file and gives strerror's text.
    const struct {
        int error;
        std::string text;
    } cases[] = {
        {EACCES, protection},
        {EPERM, protection},
        {EROFS, protection},
        {0, protection}, // no cause known
        {ENOSPC, "Can't write to the file \"/d/w.owk\": " + std::string(std::strerror(ENOSPC))},
        {EDQUOT, "Can't write to the file \"/d/w.owk\": " + std::string(std::strerror(EDQUOT))},
        {EIO, "Can't write to the file \"/d/w.owk\": " + std::string(std::strerror(EIO))},
    };
    for (const auto& c : cases) EXPECT_EQ(WorkspaceManager::CannotWriteText("/d/w.owk", c.error), c.text) << c.error;
}
