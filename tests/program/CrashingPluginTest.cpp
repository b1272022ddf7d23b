// The built program with plug-ins whose loading ends it: one whose
// constructor faults, one that the system's loader faults on. Each start
// ends at the next of them, until a start skips both, names them and loads
// the rest; a file that changes is tried again.
#include "CommandLogProgram.h"
#include "ElfBytes.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>

using namespace orvane::test;

namespace {

class CrashingPlugins : public CommandLogProgram<> {
protected:
    // True when the program ended by itself, and not cleanly, within the
    // bound; the output is kept in `output`.
    bool EndsByItself() {
        const bool ended = program.waitForFinished(60000);
        output = program.readAll().toStdString();
        return ended && (program.exitStatus() == QProcess::CrashExit || program.exitCode() != 0);
    }
    // The line of the command log that begins with `key` and a tab, without
    // them.
    std::string Logged(const std::string& key) const {
        const std::string log = "\n" + Commands();
        const size_t at = log.find("\n" + key + "\t");
        if (at == std::string::npos) return "(no " + key + " line)";
        const size_t begin = at + key.size() + 2;
        return log.substr(begin, log.find('\n', begin) - begin);
    }

    std::string output;
};

TEST_F(CrashingPlugins, EachIsSkippedAndNamedAfterItEndedTheProgramUntilItChanges) {
    const std::string plugins = Folder().toStdString() + "/plugins/";
    WriteFileBytes(plugins + "crash_ctor.so", ReadFileBytes(std::string(TEST_PLUGIN_VARIANTS) + "/crashload.so"));
    WriteFileBytes(plugins + "crash_dyn.so",
                   DynamicSectionAtNoAddress(ReadFileBytes(std::string(TEST_PLUGIN_VARIANTS) + "/Test.so")));

    // In file-name order: after the command log plug-in, before the analyser.
    for (const char* ends : {"crash_ctor.so", "crash_dyn.so"}) {
        SCOPED_TRACE(ends);
        ASSERT_NO_FATAL_FAILURE(StartWith("status"));
        ASSERT_TRUE(EndsByItself()) << output;
    }

    ASSERT_NO_FATAL_FAILURE(StartWith("status"));
    const bool acted = WaitForTheAction();
    if (const qint64 pid = program.processId(); pid > 0) ::kill(static_cast<pid_t>(pid), SIGTERM);
    program.waitForFinished(20000);
    output = program.readAll().toStdString();
    ASSERT_TRUE(acted) << output << Commands();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
    const std::string message = "Initialization error: Invalid DLL library in the Plugins folder!";
    const std::string crashed = ": crashed the program while loading";
    // The names may be shortened in their middle to fit the line; its tool
    // tip has the whole message and each file's reason.
    EXPECT_EQ(Logged("STATUS").substr(0, message.size() + 1), message + " ") << Commands();
    EXPECT_EQ(Logged("TIP"), message + " crash_ctor.so, crash_dyn.so | crash_ctor.so" + crashed + " | crash_dyn.so" +
                                 crashed);
    EXPECT_EQ(Logged("PLUGINS"), "commandlog | Group Analyzer");
    for (const char* name : {"crash_ctor.so", "crash_dyn.so"})
        EXPECT_NE(output.find("orvane: " + message + " " + name + crashed + "\n"), std::string::npos) << output;

    // Changed, the file is tried again.
    const std::string changed = plugins + "crash_dyn.so";
    std::filesystem::last_write_time(changed, std::filesystem::last_write_time(changed) + std::chrono::seconds(1));
    ASSERT_NO_FATAL_FAILURE(StartWith("status"));
    EXPECT_TRUE(EndsByItself()) << output;
}

} // namespace
