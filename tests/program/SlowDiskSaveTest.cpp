// The built program with its workspace on a slow disk, where every flush
// takes 2 s (a USB stick, a network home), while another program saves into
// the same workspace: that one waits for the folder only a moment and then
// writes the file while the program is in its flush. The program's Save and
// the save of its exit on SIGTERM read the file again and land their values
// and the group analyser's beside the other's. Against a writer that never
// lets up for as long as a save tries, the exit says which file it could not
// write and why.
#include "CommandLogProgram.h"
#include "IniFile.h"
#include "SaverProcess.h"
#include "SlowDisk.h"
#include "TestFiles.h"
#include "WorkspaceManager.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>

using namespace orvane::test;
using namespace std::chrono_literals;

namespace {

constexpr auto kSlowFlush = 2000ms;
// Far above any save here, slow disk and all; far below a hang.
constexpr auto kBound = 60s;
constexpr int kBoundMs = static_cast<int>(std::chrono::milliseconds(kBound).count());
constexpr int kBurst = 10;
// The layer's own words for a file that kept changing (no system call
// failed, so there are no system's words for it).
constexpr const char* kKeptChanging = "another program kept changing it";

class SlowDiskSave : public CommandLogProgram<> {
protected:
    void SetUp() override {
        CommandLogProgram::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        stick_ = home.filePath("stick").toStdString();
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(stick_)));
        workspace_ = stick_ + "/studio.owk";
        flushes_ = home.filePath("flushes.log").toStdString();
        WriteFileBytes(workspace_, "[General]\nTop=20\nLeft=20\n\n[Notes]\nKept=1\n");
        other_ = std::make_unique<SaverProcess>(workspace_);
        ASSERT_TRUE(other_->Started());
    }
    void TearDown() override {
        if (other_) {
            EXPECT_EQ(other_->Finish(10s), 0);
        }
        CommandLogProgram::TearDown();
    }

    // The program with the workspace on the stick, and only the stick slow.
    void StartOnTheSlowDisk(const QString& action) {
        StartWith(action, {QString::fromStdString("-WS:" + workspace_)},
                  SlowDiskEnvironment(stick_, kSlowFlush, flushes_, QProcessEnvironment()));
    }

    // True once the program is in the flush of its first save of the
    // workspace, the folder held.
    bool WaitForTheFirstFlush() {
        return QTest::qWaitFor([&] { return FlushesNoted(flushes_) > 0; }, 30000);
    }


    static void ExpectNoFailureTold(const std::string& output) {
        EXPECT_EQ(output.find("Can't write"), std::string::npos) << output;
        EXPECT_EQ(output.find("is no longer a workspace file"), std::string::npos) << output;
    }

    // The other program's first count values, the program's own and the
    // group analyser's, and what the file held before.
    void ExpectEveryonesValues(int count) const {
        const TIniFile ini(workspace_);
        for (int i = 0; i < count; ++i) EXPECT_EQ(ini.ReadInteger("Other", "W" + std::to_string(i), -1), i + 1) << i;
        EXPECT_TRUE(ini.ValueExists("General", "SrcNum")) << ReadFileBytes(workspace_);
        EXPECT_TRUE(ini.ValueExists("kelmira", "FontSize")) << ReadFileBytes(workspace_);
        EXPECT_EQ(ini.ReadInteger("Notes", "Kept", -1), 1);
    }

    void Terminate() { ::kill(static_cast<pid_t>(program.processId()), SIGTERM); }

    std::string stick_, workspace_, flushes_;
    std::unique_ptr<SaverProcess> other_;
};

TEST_F(SlowDiskSave, TheSaveLandsItsValuesBesideABurstOfAnotherProgramsSaves) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheSlowDisk("save"));
    ASSERT_TRUE(WaitForTheFirstFlush()) << Commands() << program.readAll().toStdString();
    other_->Burst("Other", "W", kBurst, 100ms);
    ASSERT_TRUE(WaitForTheAction()) << Commands() << program.readAll().toStdString();
    EXPECT_EQ(other_->Answer(kBound), "saved " + std::to_string(kBurst));
    ExpectEveryonesValues(kBurst);

    Terminate();
    ExpectNoFailureTold(ExpectAnOrdinaryEnd(kBoundMs));
    EXPECT_EQ(other_->Told(), std::vector<std::string>{});
}

TEST_F(SlowDiskSave, TheExitOnSigtermLandsItsValuesBesideABurstOfAnotherProgramsSaves) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheSlowDisk({}));
    ASSERT_TRUE(WaitForWindow("Orvane - studio.owk")) << program.readAll().toStdString();
    Terminate();
    ASSERT_TRUE(WaitForTheFirstFlush()) << program.readAll().toStdString();
    other_->Burst("Other", "W", kBurst, 100ms);
    ExpectNoFailureTold(ExpectAnOrdinaryEnd(kBoundMs));
    EXPECT_EQ(other_->Answer(kBound), "saved " + std::to_string(kBurst));
    ExpectEveryonesValues(kBurst);
    EXPECT_EQ(other_->Told(), std::vector<std::string>{});
}

TEST_F(SlowDiskSave, AgainstAWriterThatNeverLetsUpTheExitTellsTheFileAndWhy) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheSlowDisk({}));
    ASSERT_TRUE(WaitForWindow("Orvane - studio.owk")) << program.readAll().toStdString();
    other_->Run("Other", "W", 20ms);
    ASSERT_EQ(other_->Answer(kBound), "running");
    Terminate();
    const std::string output = ExpectAnOrdinaryEnd(kBoundMs);
    EXPECT_NE(output.find("orvane: " + orvane::WorkspaceManager::CannotWriteText(workspace_, 0, kKeptChanging) + "\n"),
              std::string::npos)
        << output;
    other_->Stop();
    const std::optional<std::string> saved = other_->Answer(kBound);
    ASSERT_TRUE(saved && saved->rfind("saved ", 0) == 0) << saved.value_or("no answer");
    // Nothing of the other's was lost to the program's attempts.
    const TIniFile ini(workspace_);
    const int count = std::stoi(saved->substr(6));
    for (int i = 0; i < count; ++i) EXPECT_EQ(ini.ReadInteger("Other", "W" + std::to_string(i), -1), i + 1) << i;
    EXPECT_EQ(ini.ReadInteger("Notes", "Kept", -1), 1);
    EXPECT_EQ(other_->Told(), std::vector<std::string>{});
}

} // namespace
