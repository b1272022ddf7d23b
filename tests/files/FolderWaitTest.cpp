// Another process holds a folder for good while this one saves into it every
// 10 ms: each wait for the folder is given up, and none leaves a thread or a
// descriptor behind.
#include "FileUpdate.h"

#include "SaverProcess.h"
#include "TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

int EntriesIn(const char* folder) {
    const auto entries = std::filesystem::directory_iterator(folder);
    return static_cast<int>(std::distance(begin(entries), end(entries)));
}

TEST(FolderWait, WaitsGivenUpLeaveNoThreadAndNoDescriptorBehind) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.path().toStdString() + "/studio.owk";
    orvane::test::SaverProcess holder(file);
    ASSERT_TRUE(holder.Started());
    holder.Hold();
    ASSERT_EQ(holder.Answer(10s), "held");

    int saves = 0;
    const auto save = [&] {
        EXPECT_TRUE(orvane::files::UpdateWhole(file, [&](const auto&) {
            return std::optional<std::string>("[General]\nSaves=" + std::to_string(saves + 1) + "\n");
        }));
        ++saves;
    };
    // The first wait runs its whole course; what the process makes once for
    // good counts from here.
    save();
    const int threads = EntriesIn("/proc/self/task"), descriptors = EntriesIn("/proc/self/fd");
    int mostThreads = threads, mostDescriptors = descriptors;
    for (const auto end = std::chrono::steady_clock::now() + 3s; std::chrono::steady_clock::now() < end;) {
        save();
        mostThreads = std::max(mostThreads, EntriesIn("/proc/self/task"));
        mostDescriptors = std::max(mostDescriptors, EntriesIn("/proc/self/fd"));
        std::this_thread::sleep_for(10ms);
    }
    // Room for what the runtime starts by itself, none for one a save.
    EXPECT_LE(mostThreads - threads, 2) << saves << " saves";
    EXPECT_LE(mostDescriptors - descriptors, 2) << saves << " saves";
    EXPECT_EQ(orvane::test::ReadFileBytes(file), "[General]\nSaves=" + std::to_string(saves) + "\n");

    holder.Release();
    EXPECT_EQ(holder.Answer(10s), "released");
    EXPECT_EQ(holder.Finish(10s), 0);
}

} // namespace
