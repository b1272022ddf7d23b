// The built program on a virtual X display whose server dies under it, as
// when a remote session is closed: the program ends as a close would end it,
// with nothing open, after a file dialog, while a sample file is recorded
// and with a box up. A plug-in of ours writes down the commands it gets and
// does the user's part.
#include "CommandLogProgram.h"
#include "RdsEncoder.h"
#include "TestFiles.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace orvane::test;

namespace {

std::string ReadAll(const QString& file) { return ReadFileBytes(file.toStdString()); }

class DisplayGone : public CommandLogProgram<> {
protected:
    // Kills the X server and expects the program to end as a close ends it.
    void KillAndExpectAnOrdinaryEnd() {
        ASSERT_TRUE(display->KillServer());
        QElapsedTimer took;
        took.start();
        if (!program.waitForFinished(5000)) {
            program.kill();
            program.waitForFinished(5000);
            FAIL() << "the program did not end within 5 s\n" << program.readAll().toStdString();
        }
        EXPECT_LT(took.elapsed(), 5000);
        const std::string output = program.readAll().toStdString();
        ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(program.exitCode(), 0) << output;
        // The settings and the workspace, the group analyser's values with it.
        const QString workspace = DataFolder() + "default.owk";
        const std::string ini = ReadAll(DataFolder() + "orvane.ini");
        EXPECT_NE(ini.find("WorkspaceFile=" + workspace.toStdString()), std::string::npos) << ini;
        const std::string owk = ReadAll(workspace);
        EXPECT_NE(owk.find("GroupIndex32=1"), std::string::npos) << owk;
        EXPECT_NE(owk.find("[kelmira]"), std::string::npos) << owk;
        EXPECT_NE(owk.find("BackgroudColor="), std::string::npos) << owk;
        // The plug-ins heard of the save and of the end, in that order.
        const std::string commands = Commands();
        const size_t saved = commands.rfind("SAVEWORKSPACE\t" + workspace.toStdString() + "\n");
        const size_t exit = commands.rfind("EXIT\t\n");
        EXPECT_NE(saved, std::string::npos) << commands;
        EXPECT_NE(exit, std::string::npos) << commands;
        EXPECT_LT(saved, exit) << commands;
    }
};

TEST_F(DisplayGone, WithNothingOpen) {
    ASSERT_NO_FATAL_FAILURE(StartWith({}));
    ASSERT_TRUE(WaitForWindow("Orvane - default.owk")) << program.readAll().toStdString();
    KillAndExpectAnOrdinaryEnd();
}

TEST_F(DisplayGone, AfterAFileDialogWasOpenedAndClosed) {
    ASSERT_NO_FATAL_FAILURE(StartWith("filedialog"));
    ASSERT_TRUE(WaitForTheAction()) << Commands() << program.readAll().toStdString();
    ASSERT_TRUE(Dialogs().isEmpty());
    KillAndExpectAnOrdinaryEnd();
}

// The first start's source dialog is up: its loop never comes back.
TEST_F(DisplayGone, WithABoxUp) {
    QFile::remove(DataFolder() + "orvane.ini");
    ASSERT_NO_FATAL_FAILURE(StartWith({}));
    ASSERT_TRUE(WaitForDialog("Select RDS Source")) << program.readAll().toStdString();
    KillAndExpectAnOrdinaryEnd();
}

// A file plays while REC records it into a sample file; the file ends whole,
// its trailer after the last group, and the plug-ins are told it is written.
TEST_F(DisplayGone, WhileASampleFileIsRecorded) {
    const QString played = home.filePath("long.orv");
    WriteRecording(played.toStdString(), StationGroups(0xC201, "ORVANE  ", 2000), false);
    const QString take = home.filePath("take.smp");
    WriteFileBytes((DataFolder() + "default.owk").toStdString(),
                   "[General]\nDefaultFilename=" + take.toStdString() + "\nName=Night shift\nLocation=Rack 2\n");

    ASSERT_NO_FATAL_FAILURE(StartWith("record", {played}));
    ASSERT_TRUE(WaitForTheAction()) << Commands() << program.readAll().toStdString();
    KillAndExpectAnOrdinaryEnd();

    const std::string bytes = ReadAll(take);
    constexpr size_t kTrailer = 123;
    ASSERT_GE(bytes.size(), 2 + 16 + kTrailer);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\x06");
    EXPECT_EQ((bytes.size() - 2 - kTrailer) % 16, 0u) << bytes.size() << " bytes";
    const std::string trailer = bytes.substr(bytes.size() - kTrailer);
    EXPECT_EQ(trailer.substr(48, 7), std::string("\x06") + "Rack 2");
    EXPECT_EQ(trailer.substr(90, 12), std::string("\x0B") + "Night shift");
    EXPECT_EQ(trailer.substr(111), std::string("\x0B") + "Orvane     ");
    const std::string commands = Commands();
    const size_t written = commands.find("FILEWRITTEN\t" + take.toStdString() + "\n");
    EXPECT_NE(written, std::string::npos) << commands;
    EXPECT_LT(written, commands.rfind("EXIT\t\n")) << commands;
}

} // namespace
