// The built program on a virtual X display whose terminal hangs up (SIGHUP,
// as when the terminal that started it is closed) while a sample file is
// recorded: it ends as a close ends it, the recording whole and the
// workspace saved.
#include "CommandLogProgram.h"
#include "RdsEncoder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace orvane::test;

namespace {

std::string ReadAll(const QString& file) { return ReadFileBytes(file.toStdString()); }

using HangUp = CommandLogProgram<>;

TEST_F(HangUp, WhileASampleFileIsRecordedEndsAsACloseDoes) {
    const QString played = home.filePath("long.orv");
    WriteRecording(played.toStdString(), StationGroups(0xC201, "ORVANE  ", 2000), false);
    const QString take = home.filePath("take.smp");
    const QString workspace = DataFolder() + "default.owk";
    WriteFileBytes(workspace.toStdString(),
                   "[General]\nDefaultFilename=" + take.toStdString() + "\nName=Night shift\n");

    ASSERT_NO_FATAL_FAILURE(StartWith("record", {played}));
    ASSERT_TRUE(WaitForTheAction()) << Commands() << program.readAll().toStdString();
    ::kill(static_cast<pid_t>(program.processId()), SIGHUP);
    if (!program.waitForFinished(20000)) {
        program.kill();
        program.waitForFinished(5000);
        FAIL() << "the program did not end\n" << program.readAll().toStdString();
    }
    const std::string output = program.readAll().toStdString();
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(program.exitCode(), 0) << output;

    // The sample file ends in its trailer after the last whole group.
    const std::string bytes = ReadAll(take);
    constexpr size_t kTrailer = 123;
    ASSERT_GE(bytes.size(), 2 + 16 + kTrailer);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\x06");
    EXPECT_EQ((bytes.size() - 2 - kTrailer) % 16, 0u) << bytes.size() << " bytes";
    EXPECT_EQ(bytes.substr(bytes.size() - kTrailer + 90, 12), std::string("\x0B") + "Night shift");
    // The settings and the workspace were saved, and the plug-ins heard of
    // the recording, the save and the end, in that order.
    EXPECT_NE(ReadAll(DataFolder() + "orvane.ini").find("BufferLength=10"), std::string::npos);
    EXPECT_NE(ReadAll(workspace).find("GroupIndex32=1"), std::string::npos);
    const std::string commands = Commands();
    const size_t written = commands.find("FILEWRITTEN\t" + take.toStdString() + "\n");
    const size_t saved = commands.rfind("SAVEWORKSPACE\t" + workspace.toStdString() + "\n");
    const size_t exit = commands.rfind("EXIT\t\n");
    ASSERT_NE(written, std::string::npos) << commands;
    ASSERT_NE(saved, std::string::npos) << commands;
    EXPECT_LT(written, saved) << commands;
    EXPECT_LT(saved, exit) << commands;
}

} // namespace
