/*
 * Checks how SettingsFile keeps the program's ConfigSettings as a [General] section in orvane.ini
 * inside a data folder, and how SettingsFile::WorkspaceSwitch picks a workspace file from the
 * command line. Load takes the workspace to fall back on and gives a default for every missing or
 * unreadable key. Save creates the folder when needed, writes every key in a fixed order, and
 * throws EIniFileError rather than touch a file it may not write. The fixture's data folder is
 * never created beforehand, so each test either lets Save make it or makes it with mkpath before
 * writing a file by hand. Non-UTF-8 names are followed byte for byte through the switch, Save and
 * Load.
 */
#include "IniFile.h"
#include "SettingsFile.h"
#include "OtherUser.h"
#include "TestFiles.h"
#include "Workspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <thread>
#include <vector>
#include <unistd.h>

using namespace orvane;
using namespace orvane::test;

namespace {

struct SettingsFileTest : ::testing::Test {
    TemporaryFolder dir;
    // The trailing slash matters, because file names are appended to it directly, as in Folder() +
    // "default.owk".
    std::string Folder() const { return dir.path().toStdString() + "/data/"; }
};

} // namespace

TEST_F(SettingsFileTest, NoFileGivesEveryDefault) {
    // With no orvane.ini, the workspace passed in is the one returned.
    const ConfigSettings s = SettingsFile(Folder()).Load(Folder() + "default.owk");
    EXPECT_EQ(s.workspaceFile, Folder() + "default.owk");
    EXPECT_FALSE(s.highPriority);
    EXPECT_FALSE(s.onTop);
    EXPECT_FALSE(s.superPI);
    EXPECT_FALSE(s.flatLCD);
    EXPECT_TRUE(s.force441);
    EXPECT_EQ(s.bufferLength, 10);
    EXPECT_EQ(s.soundCardBuffer, 1);
    // Loading created no file.
    EXPECT_FALSE(SettingsFile(Folder()).Exists());
}

TEST_F(SettingsFileTest, SavesEveryKeyInOrderIntoANewFolderAndReadsThemBack) {
    ConfigSettings s;
    s.workspaceFile = "/somewhere/my work.owk";
    s.highPriority = s.onTop = s.superPI = s.flatLCD = true;
    s.force441 = false;
    s.bufferLength = 50;
    s.soundCardBuffer = 3;
    const SettingsFile file(Folder());
    file.Save(s);
    // These are the exact bytes: booleans as 1 and 0, integers in decimal, and the 441 flag under
    // the key Force441kHz.
    EXPECT_EQ(ReadFileBytes(file.Path()), "[General]\nWorkspaceFile=/somewhere/my work.owk\nHighPriority=1\nOnTop=1\n"
                                          "SuperPI=1\nFlatLCD=1\nForce441kHz=0\nBufferLength=50\nSoundCardBuffer=3\n");
    // The argument is only the fallback workspace; the saved WorkspaceFile wins over it.
    const ConfigSettings r = file.Load("unused");
    EXPECT_EQ(r.workspaceFile, s.workspaceFile);
    EXPECT_TRUE(r.highPriority && r.onTop && r.superPI && r.flatLCD);
    EXPECT_FALSE(r.force441);
    EXPECT_EQ(r.bufferLength, 50);
    EXPECT_EQ(r.soundCardBuffer, 3);
}

TEST_F(SettingsFileTest, HandEditedValuesAreClampedToTheControls) {
    struct Case {
        const char* buffer;
        const char* card;
        int bufferLength, soundCardBuffer;
    };
    // BufferLength is held to 1..60 and SoundCardBuffer to 0..3, and text that is not a whole
    // number falls back to the defaults 10 and 1. "99999" clamps to 60, but "99999999999999", too
    // large for an int, counts as unreadable and gives 10. "1e3" and an empty value give 1, and 60
    // and 0 are kept as the edges.
    for (const Case& c : {Case{"0", "-1", 1, 0}, Case{"-5", "4", 1, 3}, Case{"99999", "2147483647", 60, 3},
                          Case{"ten", "1e3", 10, 1}, Case{"99999999999999", "", 10, 1}, Case{"60", "0", 60, 0}}) {
        SCOPED_TRACE(c.buffer);
        // The folder is made each round because the file is written by hand, not through Save.
        QDir().mkpath(QString::fromStdString(Folder()));
        WriteFileBytes(Folder() + "orvane.ini", std::string("[General]\nBufferLength=") + c.buffer +
                                                    "\nSoundCardBuffer=" + c.card + "\n");
        const ConfigSettings s = SettingsFile(Folder()).Load("x");
        EXPECT_EQ(s.bufferLength, c.bufferLength);
        EXPECT_EQ(s.soundCardBuffer, c.soundCardBuffer);
    }
}

TEST_F(SettingsFileTest, AWriteProtectedFileIsNeitherReplacedNorChanged) {
    const SettingsFile file(Folder());
    QDir().mkpath(QString::fromStdString(Folder()));
    const std::string old = "[General]\nWorkspaceFile=/keep/this.owk\nOnTop=1\n";
    WriteFileBytes(file.Path(), old);
    // The file is read-only for everyone, so Save cannot open it for writing.
    ASSERT_EQ(::chmod(file.Path().c_str(), 0444), 0);
    ConfigSettings s;
    s.workspaceFile = "/other.owk";
    EXPECT_THROW(file.Save(s), EIniFileError);
    // The old content is intact byte for byte: Save neither rewrote the file nor put a new one in
    // its place.
    EXPECT_EQ(ReadFileBytes(file.Path()), old);
    ::chmod(file.Path().c_str(), 0644);
}

// A user who may write the settings file or the workspace but not read it
// (a mode set by hand, a file of another tool): read as empty, it must not
// be written back full of defaults over what it holds.
TEST_F(SettingsFileTest, AFileTheUserMayNotReadIsNotOverwrittenWithDefaults) {
    // RunAsUser and the chown calls below need root; without it the test is skipped.
    if (!CanRunAsOtherUser()) GTEST_SKIP() << "running as another user needs root";
    QDir().mkpath(QString::fromStdString(Folder()));
    // The temporary folder is opened to other users so that the data folder inside it can be
    // reached as nobody.
    ASSERT_EQ(::chmod(dir.path().toUtf8().constData(), 0755), 0);
    // Since nobody owns the data folder, nobody could create or rename files there, so only the
    // files' own modes hold the saves back.
    ASSERT_EQ(::chown(Folder().c_str(), kNobody, kNogroup), 0);
    const SettingsFile settings(Folder());
    const std::string workspace = Folder() + "default.owk";
    const std::string oldSettings = "[General]\nWorkspaceFile=/keep/this.owk\nOnTop=1\n";
    const std::string oldWorkspace = "[General]\nTop=300\nSrcNum=2\n[Analyser]\nWindows=3\n";
    WriteFileBytes(settings.Path(), oldSettings);
    WriteFileBytes(workspace, oldWorkspace);
    for (const std::string& file : {settings.Path(), workspace}) {
        ASSERT_EQ(::chown(file.c_str(), kNobody, kNogroup), 0);
        // Mode 0200 lets the owner, nobody, write each file but not read it.
        ASSERT_EQ(::chmod(file.c_str(), 0200), 0);
    }
    // The lambda runs as nobody and reports in bits what it managed to write: 1 for the settings
    // file, 2 for the workspace.
    const int saved = RunAsUser(kNobody, kNogroup, [&] {
        int done = 0;
        // Because the file cannot be read, it loads as defaults, and saving those defaults is what
        // must be refused.
        const ConfigSettings s = settings.Load(workspace);
        try {
            settings.Save(s);
            done |= 1;
        } catch (const EIniFileError&) {
        }
        try {
            // A default workspace written over one that could not be read would lose its sections
            // in the same way.
            Workspace::Write(workspace, Workspace::Defaults("/docs/", "/prog/"), false, {});
            done |= 2;
        } catch (const std::exception&) {
        }
        return done;
    });
    EXPECT_EQ(saved, 0) << "1: the settings file, 2: the workspace was written";
    EXPECT_EQ(ReadFileBytes(settings.Path()), oldSettings);
    EXPECT_EQ(ReadFileBytes(workspace), oldWorkspace);
}

// The settings are read, changed and written with the folder's other
// writers held off: saves that run at once (the host's, a plug-in's thread)
// never find the file changed under them between their read and their write.
TEST_F(SettingsFileTest, SavesAtOnceNeverFindTheFileChangedUnderThem) {
    const SettingsFile file(Folder());
    QDir().mkpath(QString::fromStdString(Folder()));
    std::atomic<int> refused{0};
    std::vector<std::thread> savers;
    for (int t = 0; t < 4; ++t)
        savers.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                ConfigSettings s;
                // Each thread saves its own values in 1..60 as (t * 40 + i) % 60 + 1, so thread
                // 3's last save writes 159 % 60 + 1 = 40.
                s.bufferLength = 1 + (t * 40 + i) % 60;
                try {
                    file.Save(s);
                } catch (const EIniFileError&) {
                    ++refused;
                }
            }
        });
    for (auto& t : savers) t.join();
    // A save that found the file changed between its read and its write would throw EIniFileError,
    // and none may.
    EXPECT_EQ(refused, 0);
}

TEST(WorkspaceSwitch, PicksTheWorkspaceFromTheCommandLine) {
    QTemporaryDir dir;
    // An existing file whose path holds a blank, to exercise quoting.
    const std::string existing = dir.path().toStdString() + "/my work.owk";
    WriteFileBytes(existing, "");
    const std::string data = "/data/";
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    // The switch is -WS: or /WS: in any case. A relative name is joined to the data folder, quotes
    // are dropped wherever they stand, and an empty name leaves the default. Among several
    // switches, the last one with a name wins. Forms without the leading - or /, a doubled dash,
    // or -W: are ignored.
    const std::vector<Case> cases = {
        {{}, "/data/default.owk"},
        {{"-WS:studio.owk"}, "/data/studio.owk"},
        {{"/ws:Studio.owk"}, "/data/Studio.owk"},       // any case; the name keeps its own
        {{"-Ws:\"" + existing + "\""}, existing},      // quotes around a path with blanks
        {{"\"-WS:" + existing + "\""}, existing},      // quotes anywhere are removed
        {{"-WS:"}, "/data/default.owk"},               // nothing after the switch
        {{"-WS:\"\""}, "/data/default.owk"},
        {{"-WS:/new/place/ws.owk"}, "/new/place/ws.owk"},   // a new file by its full path stays there
        {{"-WS:a.owk", "x.orv", "/WS:b.owk"}, "/data/b.owk"}, // a later switch wins
        {{"-WS:a.owk", "-WS:"}, "/data/a.owk"},
        {{"-W:a.owk", "WS:b.owk", "--WS:c.owk"}, "/data/default.owk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "" : c.args.front());
        EXPECT_EQ(SettingsFile::WorkspaceSwitch(c.args, data, "/data/default.owk"), c.expected);
    }
}

// Names in Windows-1252, as files copied from old media carry: the switch
// names the file by the argument's bytes, and the settings file keeps them.
TEST(WorkspaceSwitch, KeepsTheBytesOfANameThatIsNotUtf8) {
    TemporaryFolder dir;
    // A folder name holding a byte that is not valid UTF-8 on its own, made by mkdir from the raw
    // bytes.
    const std::string folder = dir.path().toStdString() + "/D\xFC";
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/x"));
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string existing = folder + "/D\xFCsseldorf.owk";
    WriteFileBytes(existing, "[General]\n");
    const std::string data = "/data/D\xFC/";
    // In a new file's path the "/./" is dropped while all other bytes stay as given. A name that
    // is already UTF-8 passes through the same way.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-WS:D\xFCsseldorf.owk"}, data + "D\xFCsseldorf.owk"},
        {{"/ws:\"" + existing + "\""}, existing},
        {{"-WS:" + folder + "/./new \xE9t\xE9.owk"}, folder + "/new \xE9t\xE9.owk"},
        {{"-WS:K\xC3\xB6ln.owk"}, data + "K\xC3\xB6ln.owk"},
    };
    for (const auto& [args, expected] : cases) {
        SCOPED_TRACE(args.front());
        EXPECT_EQ(SettingsFile::WorkspaceSwitch(args, data, data + "default.owk"), expected);
    }
    // An existing file named from the current folder is kept absolute.
    const std::string before = QDir::currentPath().toStdString();
    // From inside the folder, the relative name meets an existing file. The switch then returns
    // that file's absolute path instead of joining the name to the data folder as in the first
    // case above.
    ASSERT_EQ(::chdir(folder.c_str()), 0);
    EXPECT_EQ(SettingsFile::WorkspaceSwitch({"-WS:D\xFCsseldorf.owk"}, data, data + "default.owk"), existing);
    // The working folder is restored so that later tests resolve names as before.
    ASSERT_EQ(::chdir(before.c_str()), 0);
}

TEST_F(SettingsFileTest, ADataFolderAndAWorkspaceNotInUtf8AreWrittenAndReadUnderTheirOwnBytes) {
    const std::string folder = dir.path().toStdString() + "/D\xFC/orvane/";
    const std::string workspace = dir.path().toStdString() + "/D\xFC/D\xFCsseldorf.owk";
    // The data folder, whose name is also non-UTF-8, does not exist yet; Save creates it.
    const SettingsFile file(folder);
    EXPECT_FALSE(file.Exists());
    ConfigSettings s;
    s.workspaceFile = workspace;
    s.onTop = true;
    ASSERT_NO_THROW(file.Save(s));
    EXPECT_TRUE(file.Exists());
    const std::string ini = ReadFileBytes(folder + "orvane.ini");
    // The workspace path is written with its own bytes, not converted.
    EXPECT_TRUE(ini.starts_with("[General]\nWorkspaceFile=" + workspace + "\n")) << ini;
    const ConfigSettings r = file.Load(folder + "default.owk");
    EXPECT_EQ(r.workspaceFile, workspace);
    EXPECT_TRUE(r.onTop);
    // No name under the temporary folder was created in a converted form carrying a replacement
    // character.
    EXPECT_TRUE(NamesWithReplacementCharacter(dir.path().toStdString()).empty());
}
