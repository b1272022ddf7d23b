// The built program on a virtual X display, started from a folder, with a
// data folder and a workspace whose names are Windows-1252, as names copied
// from old media are: it finds its plug-ins, opens and saves the workspace
// under its own name, and a second start reads what the first saved.
#include "IniFile.h"
#include "ProgramOnDisplay.h"
#include "TestFiles.h"

#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

using namespace orvane::test;

namespace {

// A shell word that stands for these bytes: printf's octal escapes make them,
// so not one byte goes through text on its way to the program.
QString ShellBytes(const std::string& bytes) {
    QString word = "\"$(printf '";
    for (const char c : bytes) word += QString::asprintf("\\%03o", static_cast<unsigned char>(c));
    return word + "')\"";
}

class PathBytesOnDisplay : public ProgramOnDisplay<> {
protected:
    std::string Home() const { return home.path().toStdString(); }

    // Starts `file` with `args`, with $XDG_DATA_HOME set to `dataHome`: all
    // three as bytes.
    void StartBytes(const std::string& file, const std::vector<std::string>& args, const std::string& dataHome) {
        QString script = "export XDG_DATA_HOME=" + ShellBytes(dataHome) + "; exec " + ShellBytes(file);
        for (const std::string& a : args) script += " " + ShellBytes(a);
        Start({"-c", script}, "/bin/sh");
    }

    void CloseAndExpectAnOrdinaryEnd() {
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(20000)) << program.readAll().toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
    }
};

TEST_F(PathBytesOnDisplay, AProgramDataFolderAndWorkspaceNamedInWindows1252WorkFromStartToStart) {
    // The program folder is copied under a name that is UTF-8, then renamed.
    std::string error;
    ASSERT_TRUE(CopyProgramFolder(home.filePath("staging/orvane"), {}, error)) << error;
    const std::string folder = Home() + "/D\xFC";
    ASSERT_EQ(std::rename((Home() + "/staging").c_str(), folder.c_str()), 0);
    const std::string file = folder + "/orvane/orvane";
    const std::string dataHome = Home() + "/D\xFCsseldorf data";
    const std::string data = dataHome + "/orvane/";
    const QString title = QString::fromUtf8("Orvane - D\xC3\xBCsseldorf.owk");

    ASSERT_NO_FATAL_FAILURE(StartBytes(file, {"-WS:D\xFCsseldorf.owk"}, dataHome));
    EXPECT_TRUE(WaitForWindow(title)) << Windows("NORMAL").join(", ").toStdString() << "\n"
                                      << program.readAll().toStdString();
    // The group analyser, found in the program's own folder.
    EXPECT_TRUE(WaitForWindow("Group Analyzer")) << Windows("NORMAL").join(", ").toStdString();
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectAnOrdinaryEnd());

    const TIniFile settings(data + "orvane.ini");
    EXPECT_EQ(settings.ReadPath("General", "WorkspaceFile", ""), data + "D\xFCsseldorf.owk");
    EXPECT_TRUE(TIniFile(data + "D\xFCsseldorf.owk").SectionExists("kelmira"));
    EXPECT_TRUE(NamesWithReplacementCharacter(Home()).empty());

    // Without the switch: the workspace the first start saved opens again.
    ASSERT_NO_FATAL_FAILURE(StartBytes(file, {}, dataHome));
    EXPECT_TRUE(WaitForWindow(title)) << Windows("NORMAL").join(", ").toStdString();
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectAnOrdinaryEnd());
    EXPECT_TRUE(NamesWithReplacementCharacter(Home()).empty());
}

} // namespace
