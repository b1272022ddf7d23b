#include "FileTypes.h"
#include "FullFileSystem.h"
#include "IniFile.h"
#include "StandInOpeners.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

using namespace orvane;
using namespace orvane::test;

namespace {

struct FileTypesTest : ::testing::Test {
    TemporaryFolder home;
    std::vector<std::string> toolsRun;
    std::map<std::string, int> toolExit; // a tool's exit code, 0 when not given
    std::string Data() const { return home.path().toStdString() + "/data"; }
    std::string Config() const { return home.path().toStdString() + "/config"; }
    XdgFileTypes Make(const std::string& program = "/opt/orvane/orvane") {
        return XdgFileTypes(Data(), Config(), program, [this](const std::string& tool, const std::vector<std::string>& args) {
            toolsRun.push_back(tool + " " + args.at(0));
            return toolExit[tool];
        });
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
};

// desktop-file-validate's verdict on an entry; empty when it is valid or not installed.
std::string Validate(const std::string& entry) {
    const QString tool = QStandardPaths::findExecutable("desktop-file-validate");
    if (tool.isEmpty()) return {};
    QProcess p;
    p.start(tool, {QString::fromStdString(entry)});
    p.waitForFinished();
    return p.exitCode() == 0 ? std::string() : p.readAllStandardOutput().toStdString() + " (exit " +
                                                   std::to_string(p.exitCode()) + ")";
}

} // namespace

TEST_F(FileTypesTest, AssociatingBothThenUntickingOneReadsBackEachTime) {
    XdgFileTypes types = Make();
    EXPECT_FALSE(types.Registered(0));
    EXPECT_FALSE(types.Registered(1));

    ASSERT_TRUE(types.Associate({true, true}).Done());
    EXPECT_TRUE(types.Registered(0));
    EXPECT_TRUE(types.Registered(1));
    const std::string entry = ReadFileBytes(types.DesktopEntry(0));
    EXPECT_NE(entry.find("Name=Orvane file\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Exec=/opt/orvane/orvane %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Icon=/opt/orvane/orvane.png\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=application/x-orvane-orv;\n"), std::string::npos) << entry;
    EXPECT_NE(ReadFileBytes(types.DesktopEntry(1)).find("Name=Kivo file\n"), std::string::npos);
    EXPECT_EQ(types.DesktopEntry(0), Data() + "/applications/orv_auto_file.desktop");
    EXPECT_EQ(types.DesktopEntry(1), Data() + "/applications/smp_auto_file.desktop");
    EXPECT_EQ(Validate(types.DesktopEntry(0)), "");
    EXPECT_EQ(Validate(types.DesktopEntry(1)), "");
    const TIniFile defaults(Config() + "/mimeapps.list");
    EXPECT_EQ(defaults.ReadString("Default Applications", "application/x-orvane-orv", ""), "orv_auto_file.desktop");
    EXPECT_EQ(defaults.ReadString("Default Applications", "application/x-orvane-smp", ""), "smp_auto_file.desktop");
    const std::string package = ReadFileBytes(types.PackageFile());
    EXPECT_NE(package.find("pattern=\"*.orv\""), std::string::npos) << package;
    EXPECT_NE(package.find("pattern=\"*.smp\""), std::string::npos) << package;
    EXPECT_EQ(toolsRun, (std::vector<std::string>{"update-mime-database " + Data() + "/mime",
                                                  "update-desktop-database " + Data() + "/applications"}));

    ASSERT_TRUE(types.Associate({false, true}).Done());
    EXPECT_FALSE(types.Registered(0));
    EXPECT_TRUE(types.Registered(1));
    // The class's entry stays; only the extension lost its association.
    EXPECT_TRUE(Exists(types.DesktopEntry(0)));
    EXPECT_EQ(ReadFileBytes(types.PackageFile()).find("*.orv"), std::string::npos);
    EXPECT_EQ(TIniFile(Config() + "/mimeapps.list").ValueExists("Default Applications", "application/x-orvane-orv"),
              false);

    ASSERT_TRUE(types.Associate({false, false}).Done());
    EXPECT_FALSE(types.Registered(1));
    EXPECT_FALSE(Exists(types.PackageFile()));
    EXPECT_TRUE(Exists(types.DesktopEntry(1)));
}

TEST_F(FileTypesTest, OtherApplicationsDefaultsStay) {
    QDir().mkpath(QString::fromStdString(Config()));
    WriteFileBytes(Config() + "/mimeapps.list", "[Default Applications]\ntext/plain=editor.desktop\n\n"
                                                "[Added Associations]\nimage/png=viewer.desktop;\n");
    ASSERT_TRUE(Make().Associate({true, false}).Done());
    const TIniFile list(Config() + "/mimeapps.list");
    EXPECT_EQ(list.ReadString("Default Applications", "text/plain", ""), "editor.desktop");
    EXPECT_EQ(list.ReadString("Added Associations", "image/png", ""), "viewer.desktop;");
}

TEST_F(FileTypesTest, AnotherProgramsEntryDoesNotCountAsRegistered) {
    ASSERT_TRUE(Make("/opt/old/orvane").Associate({true, true}).Done());
    EXPECT_FALSE(Make("/opt/orvane/orvane").Registered(0));
    // A half-hand-edited state: the entry is ours but the default was changed.
    XdgFileTypes ours = Make();
    ASSERT_TRUE(ours.Associate({true, true}).Done());
    TIniFile list(Config() + "/mimeapps.list");
    list.WriteString("Default Applications", "application/x-orvane-smp", "other.desktop");
    list.UpdateFile();
    EXPECT_TRUE(ours.Registered(0));
    EXPECT_FALSE(ours.Registered(1));
}

// A program path that the entry could carry only quoted or escaped is named
// through a link of its own in the user's data folder, which every opener
// takes as it stands; the entry still reads back as starting the program.
TEST_F(FileTypesTest, AProgramPathAnEntryCannotTakeAsItStandsIsNamedThroughALink) {
    const std::string plain[] = {"/opt/orvane/orvane", "/opt/Orvane-1.0_x+y,z=ä/orvane"};
    for (const std::string& path : plain) {
        SCOPED_TRACE(path);
        XdgFileTypes types = Make(path);
        EXPECT_EQ(types.ExecLine(), path + " %f");
        ASSERT_TRUE(types.Associate({true, false}).Done());
        EXPECT_TRUE(types.Registered(0));
    }
    const std::string linked[] = {
        "/opt/Orvane Test/orvane", "/opt/100%/orvane", "/opt/(x86)/orvane", "/opt/~me/orvane",
        "/opt/it's/orvane", "/opt/[x]/orvane", "/home/me/my \"radio\" $tools\\100%/orvane", "/opt/x/my orvane",
    };
    std::vector<std::string> links;
    for (const std::string& path : linked) {
        SCOPED_TRACE(path);
        XdgFileTypes types = Make(path);
        const std::string link = types.ProgramLink();
        EXPECT_EQ(link.rfind(Data() + "/orvane/programs/", 0), 0u) << link;
        EXPECT_EQ(link.find_first_of(" %$'\"\\()~[]"), std::string::npos) << link;
        EXPECT_EQ(types.ExecLine(), link + " %f");
        ASSERT_TRUE(types.Associate({true, true}).Done());
        EXPECT_EQ(QFile::symLinkTarget(QString::fromStdString(link)).toStdString(), path);
        EXPECT_TRUE(types.Registered(0));
        EXPECT_TRUE(types.Registered(1));
        EXPECT_EQ(Validate(types.DesktopEntry(0)), "");
        links.push_back(link);
    }
    // Each program keeps its own link: the last one associated owns the
    // entries, and an earlier one reads back as not registered.
    std::sort(links.begin(), links.end());
    EXPECT_EQ(std::unique(links.begin(), links.end()), links.end());
    EXPECT_FALSE(Make(linked[0]).Registered(0));
    // A link of ours that now leads elsewhere starts another program.
    XdgFileTypes first = Make(linked[0]);
    ASSERT_TRUE(first.Associate({true, false}).Done());
    ASSERT_EQ(::unlink(first.ProgramLink().c_str()), 0);
    ASSERT_EQ(::symlink("/opt/other/orvane", first.ProgramLink().c_str()), 0);
    EXPECT_FALSE(first.Registered(0));
    ASSERT_TRUE(first.Associate({true, false}).Done());
    EXPECT_TRUE(first.Registered(0));
    // An entry that names the program quoted, as an earlier Orvane wrote it,
    // starts nothing through xdg-open's own search: not registered until
    // "Associate" puts the link in.
    std::string entry = ReadFileBytes(first.DesktopEntry(0));
    const std::string linked0 = "Exec=" + first.ProgramLink() + " %f\n";
    ASSERT_NE(entry.find(linked0), std::string::npos) << entry;
    entry.replace(entry.find(linked0), linked0.size(), "Exec=\"/opt/Orvane Test/orvane\" %f\n");
    WriteFileBytes(first.DesktopEntry(0), entry);
    EXPECT_FALSE(first.Registered(0));
    ASSERT_TRUE(first.Associate({true, false}).Done());
    EXPECT_TRUE(first.Registered(0));
}

// Where the data folder itself would need quoting, no link can help: the
// program's path is quoted and escaped by the entry's rules, and still reads
// back as registered.
TEST_F(FileTypesTest, WhereNoPlainLinkCanStandTheProgramPathIsQuoted) {
    const std::string data = home.path().toStdString() + "/my data";
    const auto make = [&](const std::string& program) {
        return XdgFileTypes(data, Config(), program, [](const std::string&, const std::vector<std::string>&) { return 0; });
    };
    const std::pair<std::string, std::string> cases[] = {
        {"/opt/orvane/orvane", "/opt/orvane/orvane %f"},
        {"/opt/100%/orvane", "/opt/100%%/orvane %f"},
        {"/opt/my radio/orvane", "\"/opt/my radio/orvane\" %f"},
        {"/opt/(x86)/orvane", "\"/opt/(x86)/orvane\" %f"},
        {"/opt/~me/orvane", "\"/opt/~me/orvane\" %f"},
        {"/opt/it's/orvane", "\"/opt/it's/orvane\" %f"},
        {"/home/me/my \"radio\" $tools\\100%/orvane", "\"/home/me/my \\\\\"radio\\\\\" \\\\$tools\\\\\\\\100%%/orvane\" %f"},
    };
    for (const auto& [path, exec] : cases) {
        SCOPED_TRACE(path);
        XdgFileTypes types = make(path);
        EXPECT_EQ(types.ExecLine(), exec);
        ASSERT_TRUE(types.Associate({true, false}).Done());
        EXPECT_EQ(Validate(types.DesktopEntry(0)), "");
        EXPECT_TRUE(types.Registered(0));
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(types.ProgramLink())));
    }
    EXPECT_NE(ReadFileBytes(make("/opt/x/orvane").DesktopEntry(0)).find("Icon=/home/me/my \"radio\" $tools\\\\100%/orvane.png\n"),
              std::string::npos);
}

// An ordinary user's desktop without an environment of its own: the real
// openers find the association and start the program with the file, from a
// folder whose path holds a blank or a character the entry's rules reserve
// too, and the options read back as registered what starts. xdg-open's own
// search splits the entry's command at its first blank whatever the quotes:
// only a data folder whose own path needs quoting leaves it to the openers
// that follow the entry's rules, as desktop environments do.
TEST_F(FileTypesTest, TheRealOpenersStartTheAssociatedProgram) {
    for (const char* tool : {"xdg-open", "mimetype", "gio", "update-mime-database", "update-desktop-database"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is missing; tools/deps.sh installs it";
    const QStringList xdgOpen{"xdg-open"}, gioOpen{"gio", "open"};
    const struct {
        std::string folder;
        QStringList opener;
        std::string data = "/data"; // under the home folder
    } cases[] = {
        {"/opt/orvane", xdgOpen},
        {"/opt/orvane", gioOpen},
        {"/opt/Orvane Test", xdgOpen},
        {"/opt/Orvane Test", gioOpen},
        {"/opt/100%", xdgOpen},
        {"/opt/$HOME x", xdgOpen},
        {"/opt/it's", xdgOpen},
        {"/opt/say \"hi\"", xdgOpen},
        {"/opt/back\\slash", xdgOpen},
        {"/opt/back\\slash $x 100% \"it's\"", gioOpen},
        {"/opt/my radio", gioOpen, "/my data"},
    };
    const std::string root = home.path().toStdString();
    const std::string file = root + "/take.orv";
    WriteFileBytes(file, "C201 0140 E0CD 4F52\r\n");
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder + " " + c.opener.join(' ').toStdString() + " " + c.data);
        QProcessEnvironment env; // no desktop environment named
        env.insert("PATH", qEnvironmentVariable("PATH"));
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", QString::fromStdString(root + c.data));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(Config()));
        env.insert("DISPLAY", ":99"); // xdg-open looks for applications only with a display
        // The program, standing in for ours: it notes the file it was given.
        // The note appears whole, by a rename: a reader that saw it appear
        // could otherwise read it before the name was written.
        const std::string ran = root + "/ran" + std::to_string(++run);
        const std::string program = root + c.folder + "/orvane";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + c.folder)));
        WriteFileBytes(program, "#!/bin/sh\nprintf '%s' \"$1\" > '" + ran + ".part' && mv '" + ran + ".part' '" + ran + "'\n");
        ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
        XdgFileTypes types(root + c.data, Config(), program);
        ASSERT_TRUE(types.Associate({true, false}).Done()) << types.Associate({true, false}).Message();
        EXPECT_TRUE(types.Registered(0));

        QProcess opener;
        opener.setProcessEnvironment(env);
        opener.setProcessChannelMode(QProcess::MergedChannels);
        opener.start(c.opener.first(), c.opener.mid(1) << QString::fromStdString(file));
        ASSERT_TRUE(opener.waitForFinished(30000));
        EXPECT_EQ(opener.exitCode(), 0) << opener.readAll().toStdString();
        // gio starts the program without waiting for it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(QString::fromStdString(ran)); }, 30000))
            << "the program never noted the file it was given";
        EXPECT_EQ(ReadFileBytes(ran), file);
    }
}

TEST_F(FileTypesTest, AFolderThatCannotBeWrittenIsReported) {
    // A file where the applications folder should be: nothing can go in it.
    QDir().mkpath(QString::fromStdString(Data()));
    WriteFileBytes(Data() + "/applications", "");
    toolExit = {{"update-mime-database", kToolMissing}};
    XdgFileTypes types = Make();
    const AssociationResult result = types.Associate({true, true});
    EXPECT_FALSE(result.written);
    // The file that cannot be written is the first thing to mend.
    EXPECT_EQ(result.Message(),
              "Can't write the file types into your home folder!");
    EXPECT_FALSE(types.Registered(0));
}

// A full disk (recordings fill disks; quotas) leaves every file an earlier
// "Associate" wrote as it was, adds no half-written one, and says so.
TEST_F(FileTypesTest, OnAFullDiskTheFilesWrittenBeforeStayWhole) {
    FullFileSystem fs;
    ORVANE_NEED_FULL_FILE_SYSTEM(fs);
    const std::string data = fs.Path("data"), config = fs.Path("config");
    XdgFileTypes before(data, config, "/opt/orvane/orvane", nullptr);
    ASSERT_TRUE(before.Associate({true, false}).Done());
    XdgFileTypes moved(data, config, "/opt/moved/orvane", nullptr);
    const std::string files[] = {moved.DesktopEntry(0), moved.PackageFile(), moved.MimeAppsList()};
    std::vector<std::string> old;
    for (const std::string& f : files) old.push_back(ReadFileBytes(f));
    fs.Fill();

    const AssociationResult result = moved.Associate({true, true});
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.Message(), "Can't write the file types into your home folder!");
    for (size_t i = 0; i < std::size(files); ++i) EXPECT_EQ(ReadFileBytes(files[i]), old[i]) << files[i];
    // Nothing new and no temporary beside the files.
    EXPECT_EQ(FileNamesIn(data + "/applications"), std::vector<std::string>{"orv_auto_file.desktop"});
    EXPECT_EQ(FileNamesIn(data + "/mime/packages"), std::vector<std::string>{"orvane.xml"});
    EXPECT_EQ(FileNamesIn(config), std::vector<std::string>{"mimeapps.list"});
    EXPECT_TRUE(before.Registered(0));
}

TEST_F(FileTypesTest, TheRealToolsAcceptThePackage) {
    if (QStandardPaths::findExecutable("update-mime-database").isEmpty()) GTEST_SKIP() << "no shared-mime-info";
    XdgFileTypes types(Data(), Config(), "/opt/orvane/orvane");
    const AssociationResult result = types.Associate({true, true});
    ASSERT_TRUE(result.written);
    ASSERT_EQ(result.tools.at(0).tool, "update-mime-database");
    EXPECT_EQ(result.tools.at(0).exitCode, 0);
    // update-mime-database compiled the package into the user's database.
    const std::string types_ = ReadFileBytes(Data() + "/mime/types");
    EXPECT_NE(types_.find("application/x-orvane-orv"), std::string::npos);
    EXPECT_NE(types_.find("application/x-orvane-smp"), std::string::npos);
}

TEST_F(FileTypesTest, DesktopToolsThatAreMissingOrFailSayWhatToDo) {
    const std::string mime = "update-mime-database " + Data() + "/mime";
    const struct {
        int mimeExit, desktopExit;
        std::string message;
    } cases[] = {
        {0, 0, ""},
        {kToolMissing, 0,
         "The file types are saved, but the desktop will not know them until update-mime-database has run: "
         "install shared-mime-info, then press \"Associate\" again."},
        {kToolMissing, kToolMissing,
         "The file types are saved, but the desktop will not know them until update-mime-database and "
         "update-desktop-database have run: install shared-mime-info and desktop-file-utils, then press "
         "\"Associate\" again."},
        {1, 0,
         "The file types are saved, but update-mime-database failed with exit code 1: run \"" + mime +
             "\" in a terminal to see why, then press \"Associate\" again."},
        {kToolCrashed, 0,
         "The file types are saved, but update-mime-database crashed: run \"" + mime +
             "\" in a terminal to see why, then press \"Associate\" again."},
        {kToolNotStarted, kToolMissing,
         "The file types are saved, but the desktop will not know them until update-desktop-database has run: "
         "install desktop-file-utils, then press \"Associate\" again. The file types are saved, but "
         "update-mime-database could not be started: run \"" + mime +
             "\" in a terminal to see why, then press \"Associate\" again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        toolExit = {{"update-mime-database", c.mimeExit}, {"update-desktop-database", c.desktopExit}};
        XdgFileTypes types = Make();
        const AssociationResult result = types.Associate({true, false});
        EXPECT_TRUE(result.written);
        EXPECT_EQ(result.Done(), c.message.empty());
        EXPECT_EQ(result.Message(), c.message);
        // The files are written all the same, and read back as registered.
        EXPECT_TRUE(types.Registered(0));
    }
}

// A home copied from old media may be named in Windows-1252: the entries, the
// package and the list go under its own bytes, the desktop's tools are given
// them, and a failed tool's command is shown as text.
TEST_F(FileTypesTest, AHomeNotInUtf8GetsItsFileTypesUnderItsOwnBytes) {
    StandInOpeners tools; // the whole search path: only these tools exist
    ASSERT_TRUE(tools.Valid());
    tools.Add("update-mime-database", 0);
    tools.Add("update-desktop-database", 3);
    const std::string base = home.path().toStdString() + "/D\xFCsseldorf";
    XdgFileTypes types(base + "/data", base + "/config", "/opt/orvane/orvane");
    const AssociationResult result = types.Associate({true, true});
    EXPECT_TRUE(result.written);
    EXPECT_TRUE(types.Registered(0));
    EXPECT_TRUE(types.Registered(1));
    for (const std::string& file : {types.DesktopEntry(0), types.DesktopEntry(1), types.PackageFile(),
                                    types.MimeAppsList()})
        EXPECT_TRUE(Exists(file)) << file;
    EXPECT_EQ(tools.Runs("update-mime-database"), (std::vector<std::vector<std::string>>{{base + "/data/mime"}}));
    EXPECT_EQ(tools.Runs("update-desktop-database"),
              (std::vector<std::vector<std::string>>{{base + "/data/applications"}}));
    EXPECT_EQ(result.Message(), "The file types are saved, but update-desktop-database failed with exit code 3: "
                                "run \"update-desktop-database " + home.path().toStdString() +
                                    "/D\xC3\xBCsseldorf/data/applications\" in a terminal to see why, then press "
                                    "\"Associate\" again.");
    EXPECT_TRUE(NamesWithReplacementCharacter(home.path().toStdString()).empty());

    // Unticked, the package goes again.
    ASSERT_TRUE(types.Associate({false, false}).written);
    EXPECT_FALSE(Exists(types.PackageFile()));
    tools.Remove("update-mime-database");
    EXPECT_EQ(XdgFileTypes::RunToolWhenPresent("update-mime-database", {base}), kToolMissing);
}
