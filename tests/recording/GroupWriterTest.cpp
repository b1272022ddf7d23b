// The file sink under the recordings, with other writers of the same file.
#include "GroupWriter.h"

#include "FullFileSystem.h"
#include "LockHolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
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

// Counts the tries of the lock and runs `atCut` where a cut-back is about to
// look at the file's end; undone at the end of the scope.
class SinkSteps {
public:
    explicit SinkSteps(std::function<void()> atCut = {}) : atCut_(std::move(atCut)) {
        SetSinkStepHookForTesting([this](SinkStep step) {
            if (step == SinkStep::TryLock) ++tries;
            if (step == SinkStep::CutBack && atCut_) atCut_();
        });
    }
    ~SinkSteps() { SetSinkStepHookForTesting({}); }
    int tries = 0;

private:
    std::function<void()> atCut_;
};

// Numbered pieces of ten bytes: no page size divides that, so a disk fills
// inside one.
std::string Piece(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "P%07d\r\n", n);
    return text;
}

bool Append(const std::string& file, const std::string& bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    const bool whole = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (fd >= 0) ::close(fd);
    return whole;
}

// Whether another open of the file finds its lock held.
bool LockedByAnother(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (fd >= 0) ::close(fd);
    return held;
}

TEST(FileSink, OpensToAppendOrToTruncateAndMakesAMissingFile) {
    test::TemporaryFolder dir;
    struct Case {
        bool existed, append;
        std::string after;
    };
    const Case cases[] = {{true, true, "held before\r\nnew\r\n"}, {true, false, "new\r\n"}, {false, true, "new\r\n"},
                          {false, false, "new\r\n"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.existed ? "existed, " : "missing, ") + (c.append ? "append" : "truncate"));
        const std::string file = dir.path().toStdString() + "/" + std::to_string(n++) + ".orv";
        if (c.existed) test::WriteFileBytes(file, "held before\r\n");
        FileSink sink;
        ASSERT_TRUE(sink.Open(file, c.append));
        EXPECT_TRUE(sink.Write("new\r\n", 5));
        sink.Close();
        EXPECT_EQ(ReadFileBytes(file), c.after);
    }
}

// Two sinks of one file: each piece lands after whatever the file holds by
// then, never over another writer's bytes.
TEST(FileSink, PiecesOfTwoSinksOfOneFileFollowEachOther) {
    test::TemporaryFolder dir;
    const std::string file = dir.path().toStdString() + "/rec.orv";
    FileSink a, b;
    ASSERT_TRUE(a.Open(file, true));
    ASSERT_TRUE(b.Open(file, true));
    std::string want;
    for (int n = 0; n < 6; ++n) {
        const std::string piece = Piece(n);
        ASSERT_TRUE((n % 3 == 0 ? b : a).Write(piece.data(), piece.size()));
        want += piece;
    }
    EXPECT_EQ(ReadFileBytes(file), want);
}

// A piece that the full disk takes only in part, with what else happens to
// the file while it does: the piece is cut back only when nothing follows it
// and no other program holds the file, and the cut holds the lock. No later
// piece is written, even when there is room again; no write tries the lock
// more than once.
TEST(FileSink, APieceThatDoesNotFitIsCutBackOnlyWhereNothingCanFollowIt) {
    enum class Meanwhile { Nothing, AnotherWriterAppends, AnotherProgramHoldsTheLock };
    struct Case {
        const char* what;
        Meanwhile meanwhile;
        bool cut;
    };
    const Case cases[] = {
        {"alone", Meanwhile::Nothing, true},
        {"another writer appends before the cut", Meanwhile::AnotherWriterAppends, false},
        {"another program holds the lock", Meanwhile::AnotherProgramHoldsTheLock, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FullFileSystem fs;
        ORVANE_NEED_FULL_FILE_SYSTEM(fs);
        const std::string file = fs.Path("rec.orv"), old = "held before\r\n", theirs = "theirs\r\n";
        test::WriteFileBytes(file, old);
        std::unique_ptr<test::LockHolder> holder;
        if (c.meanwhile == Meanwhile::AnotherProgramHoldsTheLock) {
            holder = std::make_unique<test::LockHolder>(file);
            ASSERT_TRUE(holder->Held());
        }
        fs.Fill();

        int cuts = 0;
        bool lockedAtCut = false;
        SinkSteps steps([&] {
            ++cuts;
            lockedAtCut = LockedByAnother(file);
            if (c.meanwhile == Meanwhile::AnotherWriterAppends) {
                fs.Empty();
                ASSERT_TRUE(Append(file, theirs));
            }
        });
        FileSink sink;
        ASSERT_TRUE(sink.Open(file, true));
        std::string whole = old;
        int pieces = 0;
        for (; pieces < 1000; ++pieces) {
            const std::string piece = Piece(pieces);
            if (!sink.Write(piece.data(), piece.size())) break;
            whole += piece;
        }
        ASSERT_LT(pieces, 1000) << "the disk never filled";
        EXPECT_EQ(steps.tries, pieces + 1) << "one try of the lock for each write";
        EXPECT_EQ(cuts, c.meanwhile == Meanwhile::AnotherProgramHoldsTheLock ? 0 : 1);
        if (c.meanwhile != Meanwhile::AnotherProgramHoldsTheLock) {
            EXPECT_TRUE(lockedAtCut) << "the cut holds the lock";
        }

        const std::string bytes = ReadFileBytes(file);
        ASSERT_EQ(bytes.substr(0, whole.size()), whole);
        std::string rest = bytes.substr(whole.size());
        if (c.meanwhile == Meanwhile::AnotherWriterAppends) {
            ASSERT_GE(rest.size(), theirs.size());
            EXPECT_EQ(rest.substr(rest.size() - theirs.size()), theirs) << "another writer's bytes stay";
            rest.resize(rest.size() - theirs.size());
        }
        if (c.cut) {
            EXPECT_EQ(rest, "") << "the file ends on its last whole piece";
        } else {
            // What landed of the piece stays: another writer may have followed it.
            EXPECT_FALSE(rest.empty());
            EXPECT_LT(rest.size(), Piece(pieces).size());
            EXPECT_EQ(rest, Piece(pieces).substr(0, rest.size()));
        }

        fs.Empty();
        EXPECT_FALSE(sink.Write("after\r\n", 7));
        EXPECT_TRUE(sink.Failed());
        sink.Close();
        EXPECT_EQ(ReadFileBytes(file), bytes) << "nothing follows a piece that did not fit";
        if (holder) {
            EXPECT_TRUE(holder->Release()) << "the other program held the lock throughout";
        }
    }
}

// Another program that keeps the file locked holds back no piece: each is
// written at once, with one try of the lock.
TEST(FileSink, AFileHeldLockedByAnotherProgramIsStillWritten) {
    test::TemporaryFolder dir;
    const std::string file = dir.path().toStdString() + "/rec.orv";
    test::WriteFileBytes(file, "theirs\r\n");
    test::LockHolder holder(file);
    ASSERT_TRUE(holder.Held());

    SinkSteps steps;
    FileSink sink;
    ASSERT_TRUE(sink.Open(file, true));
    std::string want = "theirs\r\n";
    for (int n = 0; n < 91; ++n) {
        const std::string piece = Piece(n);
        EXPECT_TRUE(sink.Write(piece.data(), piece.size()));
        want += piece;
    }
    sink.Close();
    EXPECT_EQ(steps.tries, 91);
    EXPECT_TRUE(holder.Release()) << "the other program held the lock throughout";
    EXPECT_EQ(ReadFileBytes(file), want);
}

// The removal of a file that the recording made and could not begin: only
// that file, only while it is empty, and only where no other program holds it.
TEST(FileSink, CloseRemovingNewRemovesOnlyAnEmptyFileMadeByThisOpen) {
    enum class Then { Nothing, AnotherFileTakesItsName, AnotherProgramHoldsIt };
    struct Case {
        const char* what;
        bool existed;
        std::string written;
        Then then;
        bool removed;
    };
    const Case cases[] = {
        {"made here and empty", false, "", Then::Nothing, true},
        {"there before", true, "", Then::Nothing, false},
        {"made here and written", false, "mine\r\n", Then::Nothing, false},
        {"made here; another file now has its name", false, "", Then::AnotherFileTakesItsName, false},
        {"made here; another program holds it", false, "", Then::AnotherProgramHoldsIt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TemporaryFolder dir;
        const std::string file = dir.path().toStdString() + "/rec.orv";
        if (c.existed) test::WriteFileBytes(file, "");
        FileSink sink;
        ASSERT_TRUE(sink.Open(file, true));
        if (!c.written.empty()) {
            ASSERT_TRUE(sink.Write(c.written.data(), c.written.size()));
        }
        std::unique_ptr<test::LockHolder> holder;
        std::string after = c.written;
        if (c.then == Then::AnotherFileTakesItsName) {
            const std::string other = dir.path().toStdString() + "/other";
            after = "another file\r\n";
            test::WriteFileBytes(other, after);
            ASSERT_EQ(::rename(other.c_str(), file.c_str()), 0);
        } else if (c.then == Then::AnotherProgramHoldsIt) {
            holder = std::make_unique<test::LockHolder>(file);
            ASSERT_TRUE(holder->Held());
        }
        sink.CloseRemovingNew();
        if (c.removed) {
            EXPECT_EQ(test::FileNamesIn(dir.path().toStdString()), std::vector<std::string>{});
        } else {
            EXPECT_EQ(test::FileNamesIn(dir.path().toStdString()), std::vector<std::string>{"rec.orv"});
            EXPECT_EQ(ReadFileBytes(file), after);
        }
    }
}

// Whether the open file can still be found under its name.
TEST(FileSink, LostNameTellsAFileThatCanNoLongerBeFoundByItsName) {
    enum class Then { Nothing, Unlinked, AnotherFileTakesItsName, MovedToAnotherName };
    struct Case {
        const char* what;
        bool throughLink;
        Then then;
        bool lost;
    };
    const Case cases[] = {
        {"left alone", false, Then::Nothing, false},
        {"opened through a symbolic link", true, Then::Nothing, false},
        {"unlinked", false, Then::Unlinked, true},
        {"another file has its name", false, Then::AnotherFileTakesItsName, true},
        {"moved to another name", false, Then::MovedToAnotherName, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TemporaryFolder dir;
        const std::string folder = dir.path().toStdString() + "/";
        const std::string file = folder + "rec.orv", link = folder + "link.orv";
        ASSERT_EQ(::symlink("rec.orv", link.c_str()), 0);
        FileSink sink;
        ASSERT_TRUE(sink.Open(c.throughLink ? link : file, true));
        EXPECT_FALSE(sink.LostName());
        if (c.then == Then::Unlinked) {
            ASSERT_EQ(::unlink(file.c_str()), 0);
        } else if (c.then == Then::AnotherFileTakesItsName) {
            test::WriteFileBytes(folder + "other", "");
            ASSERT_EQ(::rename((folder + "other").c_str(), file.c_str()), 0);
        } else if (c.then == Then::MovedToAnotherName) {
            ASSERT_EQ(::rename(file.c_str(), (folder + "moved.orv").c_str()), 0);
        }
        EXPECT_EQ(sink.LostName(), c.lost);
    }

    // A pipe's name may go while it is written; its reader still gets the bytes.
    test::TemporaryFolder dir;
    const std::string fifo = dir.path().toStdString() + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    FileSink sink;
    ASSERT_TRUE(sink.Open(fifo, true));
    ASSERT_EQ(::unlink(fifo.c_str()), 0);
    EXPECT_FALSE(sink.LostName());
    EXPECT_TRUE(sink.Write("x\r\n", 3));
    char got[8] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 3);
    EXPECT_STREQ(got, "x\r\n");
    sink.Close();
    ::close(reader);
}

} // namespace
} // namespace orvane
