// The program, libselvat and the plug-ins run one copy of the file layer in
// a process: what it knows of the folders its threads hold is known once, so
// a host's save waits for a plug-in's thread in a slow save for as long as it
// takes, never gives up on its own process, and both values are kept.
#include <orvane/selvat.h>

#include "FolderLock.h"
#include "SaveSteps.h"
#include "TestFiles.h"
#include "Workspace.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using orvane::files::FolderLock;
using orvane::files::SaveStep;
using orvane::files::SetStepFailureForTesting;

std::mutex toldMutex;
std::vector<std::string> told;
void Tell(void*, const char* file, int32_t error, const char* reason) {
    std::lock_guard lock(toldMutex);
    told.push_back(std::string(file) + " (" + std::to_string(error) + ") " + reason);
}

class OneFileLayer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        file_ = dir_.path().toStdString() + "/studio.owk";
        orvane::test::WriteFileBytes(file_, "[General]\nTop=20\n");
        told.clear();
        SetSaveFailureProc(&Tell, nullptr);
    }
    void TearDown() override {
        SetStepFailureForTesting({});
        SetSaveFailureProc(nullptr, nullptr);
    }
    int Value(const char* section, const char* key) const { return LoadInteger(file_.c_str(), section, key, -1); }

    QTemporaryDir dir_;
    std::string file_;
};

// The files of the process's mappings whose name ends so.
std::set<std::string> MappedFiles(const std::string& name) {
    std::set<std::string> files;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const size_t path = line.find('/');
        if (path == std::string::npos) continue;
        const std::string file = line.substr(path);
        if (file.size() >= name.size() && file.compare(file.size() - name.size(), name.size(), name) == 0)
            files.insert(file);
    }
    return files;
}

TEST_F(OneFileLayer, LibselvatAndItsHostShareOneCopyOfTheLayer) {
    EXPECT_EQ(MappedFiles("/liborvanefiles.so").size(), 1u) << "the layer is not one shared library";

    // A test's hook sees the library's steps.
    std::mutex stepsMutex;
    std::vector<SaveStep> steps;
    SetStepFailureForTesting([&](SaveStep step) {
        std::lock_guard lock(stepsMutex);
        steps.push_back(step);
        return 0;
    });
    SaveInteger(file_.c_str(), "Plugin", "Seen", 1);
    SetStepFailureForTesting({});
    EXPECT_GT(std::count(steps.begin(), steps.end(), SaveStep::Sync), 0) << "the hook saw " << steps.size() << " steps";

    // A folder that a thread of this process holds through the layer holds
    // off the library's save, in memory, for longer than another process
    // would be waited for.
    std::atomic<bool> holding{false}, released{false};
    std::jthread host([&] {
        const FolderLock lock(file_);
        holding = true;
        std::this_thread::sleep_for(FolderLock::kOtherProcessWait + 1s);
        released = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return holding.load(); }, 10000));
    SaveInteger(file_.c_str(), "Plugin", "Waited", 2);
    EXPECT_TRUE(released) << "the library's save went on while a thread of its process held the folder";
    EXPECT_EQ(Value("Plugin", "Seen"), 1);
    EXPECT_EQ(Value("Plugin", "Waited"), 2);
    EXPECT_EQ(told, std::vector<std::string>{});
}

// A plug-in's thread saves while the host saves the workspace, and the
// plug-in's save is slow (its flush takes longer than another process is
// waited for): the host waits for it, as for any thread of its own process.
TEST_F(OneFileLayer, TheHostsSaveWaitsForAPlugInThreadInASlowSaveAndBothValuesAreKept) {
    std::atomic<std::thread::id> plugin{};
    std::atomic<bool> inFlush{false}, flushed{false};
    SetStepFailureForTesting([&](SaveStep step) {
        if (step != SaveStep::Sync || std::this_thread::get_id() != plugin.load()) return 0;
        inFlush = true;
        std::this_thread::sleep_for(FolderLock::kOtherProcessWait + 1s);
        flushed = true;
        return 0;
    });
    std::jthread thread([&] {
        plugin = std::this_thread::get_id();
        SaveInteger(file_.c_str(), "Plugin", "Value", 7);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return inFlush.load(); }, 10000))
        << "the plug-in's save never reached its flush through the hook this test set";

    bool heldOff = false, afterThePlugin = false;
    {
        // Taken as the host's Workspace::Write takes it, first here so that
        // the test sees how it was taken; the write takes it again.
        const FolderLock lock(file_);
        heldOff = lock.HeldOffOthers();
        afterThePlugin = flushed;
        orvane::Workspace::Write(file_, orvane::Workspace::Defaults("/docs/", "/program/"), false, {},
                                 {{"kelmira", "FontSize", "9"}});
    }
    thread.join();
    EXPECT_TRUE(heldOff) << "the host gave up on its own process";
    EXPECT_TRUE(afterThePlugin) << "the host wrote while the plug-in's thread was in its save";
    EXPECT_EQ(Value("Plugin", "Value"), 7);
    EXPECT_EQ(Value("kelmira", "FontSize"), 9);
    EXPECT_EQ(Value("General", "SrcNum"), orvane::Workspace::Defaults("/docs/", "/program/").source.srcNum);
    EXPECT_EQ(told, std::vector<std::string>{});
}

} // namespace
