// Two programs save into one workspace through libselvat, one of them on a
// slow disk where every flush takes 2 s (a USB stick, a network home). The
// other waits for the folder only a moment while the slow one holds it in
// its flush, and then writes the file meanwhile. The slow one reads the file
// again and applies its value again, so that neither loses a value; against
// a writer that never lets up for as long as a save tries, the value is kept
// and told, never dropped, and written with the next save.
#include <orvane/selvat.h>

#include "SaverProcess.h"
#include "SlowDisk.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using orvane::test::FlushesNoted;
using orvane::test::SaverProcess;
using orvane::test::SlowDiskEnvironment;

constexpr auto kSlowFlush = 2000ms;
// Far above any save here, slow disk and all; far below a hang.
constexpr auto kBound = 60s;
// The layer's own words for a file that kept changing (no system call
// failed, so there are no system's words for it).
constexpr const char* kKeptChanging = "another program kept changing it";

class SlowDiskSaves : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(disk_.isValid() && logs_.isValid());
        file_ = disk_.path().toStdString() + "/studio.owk";
        flushes_ = logs_.path().toStdString() + "/flushes.log";
        orvane::test::WriteFileBytes(file_, "[General]\nTop=20\n");
        slow_ = std::make_unique<SaverProcess>(file_, SlowDiskEnvironment(disk_.path().toStdString(), kSlowFlush,
                                                                          flushes_));
        other_ = std::make_unique<SaverProcess>(file_);
        ASSERT_TRUE(slow_->Started() && other_->Started());
    }
    void TearDown() override {
        if (slow_) {
            EXPECT_EQ(slow_->Finish(10s), 0);
        }
        if (other_) {
            EXPECT_EQ(other_->Finish(10s), 0);
        }
    }

    // The slow program saves, and is in the flush of that save, the folder
    // held, when this returns.
    void SlowSaveInItsFlush(const std::string& key, int value) {
        slow_->Save("Slow", key, value);
        ASSERT_TRUE(QTest::qWaitFor([&] { return FlushesNoted(flushes_) > 0; }, 30000))
            << "the slow program's save never reached its flush";
    }

    int Value(const std::string& section, const std::string& key) const {
        return LoadInteger(file_.c_str(), section.c_str(), key.c_str(), -1);
    }
    void ExpectTheOthersValues(int count) const {
        for (int i = 0; i < count; ++i) EXPECT_EQ(Value("Other", "W" + std::to_string(i)), i + 1) << i;
        EXPECT_EQ(Value("General", "Top"), 20);
    }

    QTemporaryDir disk_, logs_;
    std::string file_, flushes_;
    std::unique_ptr<SaverProcess> slow_, other_;
};

TEST_F(SlowDiskSaves, AValueSavedBesideABurstOfAnotherProgramsSavesIsWrittenAndNotToldAsFailed) {
    ASSERT_NO_FATAL_FAILURE(SlowSaveInItsFlush("Value", 7));
    constexpr int kSaves = 10;
    other_->Burst("Other", "W", kSaves, 100ms);
    EXPECT_EQ(other_->Answer(kBound), "saved " + std::to_string(kSaves));
    EXPECT_EQ(slow_->Answer(kBound), "saved");
    EXPECT_EQ(slow_->Told(), std::vector<std::string>{});
    EXPECT_EQ(other_->Told(), std::vector<std::string>{});
    EXPECT_EQ(Value("Slow", "Value"), 7);
    ExpectTheOthersValues(kSaves);
}

TEST_F(SlowDiskSaves, AgainstAWriterThatNeverLetsUpTheValueIsKeptToldAndWrittenWithTheNextSave) {
    ASSERT_NO_FATAL_FAILURE(SlowSaveInItsFlush("First", 1));
    other_->Run("Other", "W", 20ms);
    ASSERT_EQ(other_->Answer(kBound), "running");
    ASSERT_EQ(slow_->Answer(kBound), "saved") << "the save gave up on the file that kept changing";
    EXPECT_EQ(slow_->Told(), std::vector<std::string>{"0 " + std::string(kKeptChanging)});

    other_->Stop();
    const std::optional<std::string> saved = other_->Answer(kBound);
    ASSERT_TRUE(saved && saved->rfind("saved ", 0) == 0) << saved.value_or("no answer");
    const int count = std::stoi(saved->substr(6));
    // The value kept goes with the next save, now that the other has stopped.
    slow_->Save("Slow", "Second", 2);
    EXPECT_EQ(slow_->Answer(kBound), "saved");
    EXPECT_EQ(slow_->Told().size(), 1u);
    EXPECT_EQ(Value("Slow", "First"), 1);
    EXPECT_EQ(Value("Slow", "Second"), 2);
    EXPECT_EQ(other_->Told(), std::vector<std::string>{});
    ExpectTheOthersValues(count);
}

} // namespace
