// The built program on a virtual X display with its user data folder on a
// full file system: a close that cannot save says which file and why. An
// exit the user asked for asks whether to stay open, so that room can be
// made and the save done; an end that no one waits at (a signal, the
// display's end) writes the same words to the error output.
#include "DataFolderOnADisk.h"
#include "FullFileSystem.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

using namespace orvane::test;

namespace {

std::string ReadAll(const QString& file) { return ReadFileBytes(file.toStdString()); }

class FullDiskClose : public DataFolderOnADisk<FullFileSystem> {
protected:
    // Fills the disk and starts the program, its plug-in set to act so.
    void StartOnTheFullDisk(const QString& action, const QString& answer = {}) {
        disk.Fill();
        StartOnTheDisk(action, answer);
    }
    std::string Failure(const char* name) const { return FailureOf(name, ENOSPC); }

    // Ends the program by a signal or the display's end; what it wrote.
    std::string EndBy(const std::string& end) {
        if (end == "SIGTERM")
            ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        else
            EXPECT_TRUE(display->KillServer());
        return ExpectAnOrdinaryEnd();
    }
    void ExpectEachFileTold(const std::string& output) {
        EXPECT_NE(output.find(Failure("orvane.ini") + "\n"), std::string::npos) << output;
        EXPECT_NE(output.find(Failure("default.owk") + "\n"), std::string::npos) << output;
    }
};

TEST_F(FullDiskClose, AnExitThatCannotSaveStaysOpenWhenAskedAndSavesOnceThereIsRoom) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheFullDisk("exit", "Keep Open"));
    ASSERT_TRUE(WaitForTheAction()) << Commands() << program.readAll().toStdString();
    const std::string commands = Commands();
    const size_t box = commands.find("BOX\t");
    ASSERT_NE(box, std::string::npos) << "no question was asked\n" << commands;
    const std::string question = commands.substr(box, commands.find('\n', box) - box);
    EXPECT_NE(question.find(Failure("orvane.ini")), std::string::npos) << question;
    EXPECT_NE(question.find(Failure("default.owk")), std::string::npos) << question;
    // Still running, nothing lost and nothing left behind.
    QTest::qWait(1000);
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAll().toStdString();
    ExpectTheOldFilesAndNoOther();

    // Room made, the next close saves what was changed and what was not.
    disk.Empty();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    // Only the first close's failures were told, one line a file.
    const std::string output = ExpectAnOrdinaryEnd();
    EXPECT_EQ(output.find("Can't write", output.find(Failure("default.owk")) + 1), std::string::npos) << output;
    EXPECT_EQ(output.find(Failure("orvane.ini")), output.rfind(Failure("orvane.ini"))) << output;
    const std::string ini = ReadAll(DataFolder() + "orvane.ini");
    EXPECT_NE(ini.find("SuperPI=1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("BufferLength=10"), std::string::npos) << ini;
    const std::string owk = ReadAll(DataFolder() + "default.owk");
    EXPECT_NE(owk.find("SignalTimeout=47"), std::string::npos) << owk;
    EXPECT_NE(owk.find("GroupIndex32=1"), std::string::npos) << owk;
}

// Enter at the question keeps the program open: "Keep Open" is its default.
TEST_F(FullDiskClose, EnterAtTheExitQuestionKeepsTheProgramOpen) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheFullDisk("exit", "<Enter>"));
    ASSERT_TRUE(WaitForTheAction()) << Commands() << program.readAll().toStdString();
    const std::string commands = Commands();
    ASSERT_NE(commands.find("BOX\t" + Failure("orvane.ini")), std::string::npos) << commands;
    // A close that went on would have sent "EXIT" before the Exit command came back.
    EXPECT_EQ(commands.find("EXIT\t\n"), std::string::npos) << commands;
    EXPECT_EQ(program.state(), QProcess::Running) << program.readAll().toStdString();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ExpectAnOrdinaryEnd();
    disk.Empty();
    ExpectTheOldFilesAndNoOther();
}

TEST_F(FullDiskClose, AnExitThatCannotSaveClosesWhenTheUserSaysSo) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheFullDisk("exit", "Close Without Saving"));
    ExpectAnOrdinaryEnd();
    const std::string commands = Commands();
    EXPECT_NE(commands.find("BOX\t" + Failure("orvane.ini")), std::string::npos) << commands;
    EXPECT_NE(commands.find("EXIT\t\n"), std::string::npos) << commands;
    disk.Empty();
    ExpectTheOldFilesAndNoOther();
}

// No box can be answered: the words go to the error output.
TEST_F(FullDiskClose, AnEndNoOneWaitsAtTellsTheErrorOutput) {
    for (const char* end : {"SIGTERM", "display gone"}) {
        SCOPED_TRACE(end);
        ASSERT_NO_FATAL_FAILURE(StartOnTheFullDisk({}));
        ASSERT_TRUE(WaitForWindow("Orvane - default.owk")) << program.readAll().toStdString();
        ExpectEachFileTold(EndBy(end));
        EXPECT_EQ(Commands().find("BOX"), std::string::npos) << Commands();
        disk.Empty();
        ExpectTheOldFilesAndNoOther();
    }
}

// The question is up when a signal or the display's end comes: no one will
// answer it, so its words go to the error output and the close goes on.
TEST_F(FullDiskClose, AnEndWhileTheExitQuestionIsUpTellsItsWordsToTheErrorOutput) {
    for (const char* end : {"SIGTERM", "display gone"}) {
        SCOPED_TRACE(end);
        QFile::remove(CommandLog());
        ASSERT_NO_FATAL_FAILURE(StartOnTheFullDisk("exit", "<none>"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Commands().find("BOX\t") != std::string::npos; }, 30000))
            << "the question never came\n"
            << Commands() << program.readAll().toStdString();
        ExpectEachFileTold(EndBy(end));
        EXPECT_NE(Commands().find("EXIT\t\n"), std::string::npos) << Commands();
        disk.Empty();
        ExpectTheOldFilesAndNoOther();
    }
}

} // namespace
