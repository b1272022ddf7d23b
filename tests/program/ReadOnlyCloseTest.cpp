// The built program on a virtual X display with its user data folder on a
// file system that is, or turns, read-only: a close that cannot save names
// each file and the system's words, as for a full disk, and not the words of
// write protection, which the user could lift on the file. An exit the user
// asked for asks whether to stay open; an end that no one waits at tells
// the error output.
#include "DataFolderOnADisk.h"
#include "ReadOnlyFileSystem.h"
#include "TestFiles.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

using namespace orvane::test;

namespace {

class ReadOnlyClose : public DataFolderOnADisk<ReadOnlyFileSystem> {
protected:
    std::string Failure(const char* name) const { return FailureOf(name, EROFS); }
};

// The file system turns read-only while the program runs, and a SIGTERM
// ends it: both files and the system's words on the error output.
TEST_F(ReadOnlyClose, AnEndNoOneWaitsAtTellsTheErrorOutputEachFileAndTheSystemsWords) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheDisk({}));
    ASSERT_TRUE(WaitForWindow("Orvane - default.owk")) << program.readAll().toStdString();
    ASSERT_EQ(disk.TurnReadOnly(), "");
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    const std::string output = ExpectAnOrdinaryEnd();
    EXPECT_NE(output.find(Failure("orvane.ini") + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find(Failure("default.owk") + "\n"), std::string::npos) << output;
    EXPECT_EQ(Commands().find("BOX"), std::string::npos) << Commands();
    ExpectTheOldFilesAndNoOther();
}

// An exit the user asked for on a read-only file system asks, naming both
// files, rather than closing with the session's changes lost.
TEST_F(ReadOnlyClose, AnExitThatCannotSaveAsksNamingEachFileAndTheSystemsWords) {
    ASSERT_EQ(disk.TurnReadOnly(), "");
    ASSERT_NO_FATAL_FAILURE(StartOnTheDisk("exit", "Close Without Saving"));
    const std::string output = ExpectAnOrdinaryEnd();
    const std::string commands = Commands();
    const size_t box = commands.find("BOX\t");
    ASSERT_NE(box, std::string::npos) << "no question was asked\n" << commands << output;
    const std::string question = commands.substr(box, commands.find('\n', box) - box);
    EXPECT_NE(question.find(Failure("orvane.ini")), std::string::npos) << question;
    EXPECT_NE(question.find(Failure("default.owk")), std::string::npos) << question;
    EXPECT_NE(commands.find("EXIT\t\n"), std::string::npos) << commands;
    ExpectTheOldFilesAndNoOther();
}

} // namespace
