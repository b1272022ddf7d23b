// The built program with files in plugins/ that are no library that loads:
// it starts all the same, and its error output names each file with the
// reason, where a terminal shows it.
#include "ProgramOnDisplay.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace orvane::test;

namespace {

class BrokenPlugins : public ProgramOnDisplay<> {};

TEST_F(BrokenPlugins, StartAndTheErrorOutputNamesEachWithItsReason) {
    const QString folder = home.filePath("opt/orvane/");
    std::string error;
    ASSERT_TRUE(CopyProgramFolder(folder, {}, error)) << error;
    const std::string plugins = (folder + "plugins/").toStdString();
    WriteFileBytes(plugins + "aaa.so", "");
    // Cut inside what the loader maps: it would fault past the file's end.
    WriteFileBytes(plugins + "zcut.so", ReadFileBytes(plugins + "kelmira.so").substr(0, 3000));
    const std::string empty = LoaderSays(plugins + "aaa.so");
    ASSERT_NE(empty, "loaded");
    ASSERT_TRUE(QDir().mkpath(DataFolder()));
    WriteFileBytes((DataFolder() + "orvane.ini").toStdString(), "[General]\n");

    ASSERT_NO_FATAL_FAILURE(Start({}, folder + "orvane"));
    const bool up = WaitForWindow("Orvane - default.owk");
    // A program that ended has no id: kill(0) would signal this test's group.
    if (const qint64 pid = program.processId(); pid > 0) ::kill(static_cast<pid_t>(pid), SIGTERM);
    program.waitForFinished(20000);
    const std::string output = program.readAll().toStdString();
    ASSERT_TRUE(up) << output;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
    const std::string said = "orvane: Initialization error: Invalid DLL library in the Plugins folder! ";
    EXPECT_NE(output.find(said + "aaa.so: " + empty + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find(said + "zcut.so: " + plugins + "zcut.so: the file is cut short"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("kelmira.so:"), std::string::npos) << output;
}

} // namespace
