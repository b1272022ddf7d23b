// The file sink under the recordings, with other writers of the same file.
#include "GroupWriter.h"

#include "FullFileSystem.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {
namespace {

using test::ReadFileBytes;

// Two writers appending numbered lines to one file at once until the disk
// is full: whichever piece did not fit is cut back without touching a line
// of the other writer, so each writer finds every line it was told of.
TEST(FileSink, TwoWritersOfOneFileOnADiskThatFillsKeepEachOthersLines) {
    test::FullFileSystem fs;
    ORVANE_NEED_FULL_FILE_SYSTEM(fs);
    const std::string file = fs.Path("rec.orv");
    const std::string spacer = fs.Path("room");
    test::WriteFileBytes(spacer, std::string(4 * 4096, 'x'));
    fs.Fill();
    ::unlink(spacer.c_str());

    int written[2] = {0, 0};
    std::atomic<int> ready{0};
    auto writer = [&](int id) {
        FileSink sink;
        ASSERT_TRUE(sink.Open(file, true));
        // Both start together, so their lines interleave.
        ++ready;
        while (ready.load() < 2) std::this_thread::yield();
        // Lines of two lengths, so the disk fills inside one writer's line
        // or the other's.
        for (int n = 0;; ++n) {
            char line[64];
            const int len = std::snprintf(line, sizeof line, id == 0 ? "A %05d\r\n" : "B %05d and more\r\n", n);
            if (!sink.Write(line, static_cast<size_t>(len))) break;
            written[id] = n + 1;
        }
        EXPECT_FALSE(sink.Write("x", 1)) << "nothing follows a piece that did not fit";
    };
    std::thread a(writer, 0), b(writer, 1);
    a.join();
    b.join();

    const std::string bytes = ReadFileBytes(file);
    int next[2] = {0, 0};
    size_t from = 0;
    for (size_t eol; (eol = bytes.find("\r\n", from)) != std::string::npos; from = eol + 2) {
        const std::string line = bytes.substr(from, eol - from);
        char want[64];
        if (line[0] == 'A') {
            std::snprintf(want, sizeof want, "A %05d", next[0]++);
        } else {
            std::snprintf(want, sizeof want, "B %05d and more", next[1]++);
        }
        ASSERT_EQ(line, want) << "at byte " << from;
    }
    EXPECT_EQ(from, bytes.size()) << "the file ends on a whole line";
    EXPECT_EQ(next[0], written[0]);
    EXPECT_EQ(next[1], written[1]);
    EXPECT_GT(written[0] + written[1], 500) << "the room is for about a thousand lines";
}

// Another program that keeps the file locked delays a piece only for a
// moment: the piece is written all the same.
TEST(FileSink, AFileHeldLockedByAnotherProgramIsStillWritten) {
    test::TemporaryFolder dir;
    const std::string file = dir.path().toStdString() + "/rec.orv";
    test::WriteFileBytes(file, "theirs\r\n");
    const int holder = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    FileSink sink;
    ASSERT_TRUE(sink.Open(file, true));
    EXPECT_TRUE(sink.Write("mine\r\n", 6));
    sink.Close();
    ::close(holder);
    EXPECT_EQ(ReadFileBytes(file), "theirs\r\nmine\r\n");
}

} // namespace
} // namespace orvane
