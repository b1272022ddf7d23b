// The promises the file layer's headers make that the other tests of the
// layer do not hold by themselves: each case here fails when the code that
// keeps its promise is taken out.
#include "FileUpdate.h"
#include "FolderLock.h"
#include "InPlace.h"
#include "Leftovers.h"
#include "SaveSteps.h"
#include "WholeFile.h"

#include "LockHolder.h"
#include "OtherUser.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace orvane::files;
using orvane::test::kNobody;
using orvane::test::kNogroup;
using orvane::test::FileNamesIn;
using orvane::test::ReadFileBytes;
using orvane::test::RunAsUser;
using orvane::test::WriteFileBytes;
using Clock = std::chrono::steady_clock;

void MakeOld(const std::string& path, int seconds) {
    const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - seconds, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

struct PromisesTest : ::testing::Test {
    QTemporaryDir dir, data;
    std::string Folder() const { return dir.path().toStdString(); }
    std::string Path(const std::string& name) const { return Folder() + "/" + name; }
    void SetUp() override { SetJournalFolder(data.path().toStdString()); }
    void TearDown() override {
        SetJournalFolder({});
        SetStepFailureForTesting({});
        SetBeforeReplaceHookForTesting({});
        SetLargestWriteForTesting(0);
    }
};

// A write the kernel cuts short goes on from where it stopped, at the
// right place in the file: a new file, one replaced, one written in place
// (and its journal).
TEST_F(PromisesTest, WritesCutShortStillPutEveryByteInItsPlace) {
    std::string bytes;
    for (int i = 0; i < 3000; ++i) bytes += static_cast<char>('a' + i % 26);
    const std::string file = Path("a.owk"), linked = Path("b.owk"), other = Path("c.owk");
    WriteFileBytes(linked, std::string(5000, 'o'));
    ASSERT_EQ(::link(linked.c_str(), other.c_str()), 0);
    SetLargestWriteForTesting(7);
    WriteWhole(file, bytes);
    EXPECT_EQ(ReadFileBytes(file), bytes);
    WriteWhole(file, bytes + "!");
    EXPECT_EQ(ReadFileBytes(file), bytes + "!");
    WriteWhole(linked, bytes);
    EXPECT_EQ(ReadFileBytes(other), bytes);
}

// The last check that the file is the one read holds on every road a save
// may take: bytes the file holds already, a file written in place, a file
// replaced whole and a device.
TEST_F(PromisesTest, EveryRoadOfASaveLeavesAFileThatIsNoLongerTheOneRead) {
    struct Road {
        const char* what;
        std::function<std::string()> make; // the path to save, holding "[S]\nk=1\n" where it is a file
        std::string bytes;
    };
    const std::vector<Road> roads{
        {"the bytes it holds already", [&] { WriteFileBytes(Path("same.owk"), "[S]\nk=1\n"); return Path("same.owk"); },
         "[S]\nk=1\n"},
        {"in place", [&] {
             WriteFileBytes(Path("two.owk"), "[S]\nk=1\n");
             ::link(Path("two.owk").c_str(), Path("two-b.owk").c_str());
             return Path("two.owk");
         }, "[S]\nk=2\n"},
        {"replaced whole", [&] { WriteFileBytes(Path("one.owk"), "[S]\nk=1\n"); return Path("one.owk"); }, "[S]\nk=2\n"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        const std::string path = road.make();
        const FileIdentity read = ReadWhole(path)->identity;
        SetBeforeReplaceHookForTesting([](const std::string& p) { WriteFileBytes(p, "[S]\nk=other\n"); });
        EXPECT_THROW(WriteWhole(path, road.bytes, &read), EFileChanged);
        SetBeforeReplaceHookForTesting({});
        EXPECT_EQ(ReadFileBytes(path), "[S]\nk=other\n");
    }
    if (::geteuid() != 0) return;
    // A device node put in the place of the one read.
    const std::string node = Path("null");
    ASSERT_EQ(::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    const FileIdentity device = IdentityOf(node);
    SetBeforeReplaceHookForTesting([](const std::string& p) {
        ::unlink(p.c_str());
        ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3));
    });
    EXPECT_THROW(WriteWhole(node, "bytes", &device), EFileChanged) << "a device";
}

// A name as long as a name may be, with a character of several bytes where
// the temporary's name is cut: the save works, and the temporary's name is
// whole characters.
TEST_F(PromisesTest, AFileWhoseNameIsAsLongAsANameMayBeIsSaved) {
    std::string name(235, 'n');
    while (name.size() < 255 - 4) name += "\xC3\xA9"; // é
    name += ".owk";
    ASSERT_EQ(name.size(), 255u);
    const std::string file = Path(name);
    WriteWhole(file, "[S]\nk=1\n");
    WriteWhole(file, "[S]\nk=2\n");
    EXPECT_EQ(ReadFileBytes(file), "[S]\nk=2\n");
    const std::string prefix = TemporaryPrefix(file);
    EXPECT_LE(prefix.size() + kTemporarySuffixLength, 255u);
    const std::string kept = prefix.substr(1, prefix.size() - 1 - std::string(".orvane-save.").size());
    EXPECT_EQ(name.rfind(kept, 0), 0u);
    EXPECT_NE(static_cast<unsigned char>(kept.back()), 0xC3) << "cut inside a character";
    EXPECT_EQ(FileNamesIn(Folder()), std::vector<std::string>{name});
}

// A leftover of ours goes only when it is old enough to be a killed
// writer's, and (for an ordinary user) when it is the user's own; root's
// sweep takes any user's.
TEST_F(PromisesTest, ALeftoverGoesOnlyWhenOldEnoughAndTheUsers) {
    const std::string file = Path("w.owk");
    WriteFileBytes(file, "[S]\n");
    const std::string young = Path(TemporaryPrefix(file) + "Young1"), old = Path(TemporaryPrefix(file) + "Old123");
    WriteFileBytes(young, "x");
    WriteFileBytes(old, "x");
    MakeOld(old, 60);
    RemoveLeftovers(file);
    EXPECT_EQ(FileNamesIn(Folder()), (std::vector<std::string>{TemporaryPrefix(file) + "Young1", "w.owk"}));

    if (!orvane::test::CanRunAsOtherUser()) return;
    ASSERT_EQ(::chmod(Folder().c_str(), 0777), 0);
    const std::string roots = Path(TemporaryPrefix(file) + "Root12"), nobodys = Path(TemporaryPrefix(file) + "Nobod1");
    WriteFileBytes(roots, "x");
    MakeOld(roots, 60);
    EXPECT_EQ(RunAsUser(kNobody, kNogroup, [&] {
        WriteFileBytes(nobodys, "x");
        MakeOld(nobodys, 60);
        RemoveLeftovers(file);
        return 0;
    }), 0);
    EXPECT_TRUE(std::filesystem::exists(roots)) << "another user's file was removed";
    EXPECT_FALSE(std::filesystem::exists(nobodys));
    WriteFileBytes(nobodys, "x");
    ASSERT_EQ(::chown(nobodys.c_str(), kNobody, kNogroup), 0);
    MakeOld(nobodys, 60);
    MakeOld(young, 60);
    RemoveLeftovers(file);
    EXPECT_EQ(FileNamesIn(Folder()), std::vector<std::string>{"w.owk"});
}

// A file this user may not write (one of the user's own that the user made
// read-only) is not replaced behind its back, though the folder would let a
// new file take its place.
TEST_F(PromisesTest, AFileTheUserMayNotWriteIsLeftAlone) {
    if (!orvane::test::CanRunAsOtherUser()) GTEST_SKIP() << "running as another user needs root";
    ASSERT_EQ(::chmod(Folder().c_str(), 0777), 0);
    const std::string file = Path("roots.owk");
    WriteFileBytes(file, "[S]\nk=1\n");
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNogroup), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_EQ(RunAsUser(kNobody, kNogroup, [&] {
        try {
            WriteWhole(file, "[S]\nk=2\n");
            return 1;
        } catch (const EFileWrite& e) {
            return e.Error() == EACCES ? 0 : 2;
        }
    }), 0);
    EXPECT_EQ(ReadFileBytes(file), "[S]\nk=1\n");
    EXPECT_EQ(FileNamesIn(Folder()), std::vector<std::string>{"roots.owk"});
}

// Threads of this process are held off each other where the folder cannot
// be opened to be locked.
TEST_F(PromisesTest, ThreadsWaitForEachOtherWhereTheFolderCannotBeLocked) {
    const std::string missing = Path("gone/w.owk");
    std::atomic<bool> otherIn{false};
    std::thread other;
    {
        const FolderLock held(missing);
        other = std::thread([&] {
            const FolderLock lock(missing);
            otherIn = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(otherIn) << "another thread took a folder that was held";
    }
    other.join();
    EXPECT_TRUE(otherIn);
}

// A leftover is removed only while its name still names the file that was
// looked at: one another program put there meanwhile stays.
TEST_F(PromisesTest, ALeftoverReplacedWhileTheSweepLooksStays) {
    const std::string file = Path("w.owk"), left = Path(TemporaryPrefix(Path("w.owk")) + "Left12");
    WriteFileBytes(left, "ours");
    MakeOld(left, 60);
    SetBeforeReplaceHookForTesting([&](const std::string& p) {
        WriteFileBytes(Path("theirs"), "theirs");
        std::filesystem::rename(Path("theirs"), p);
    });
    RemoveLeftovers(file);
    SetBeforeReplaceHookForTesting({});
    EXPECT_EQ(ReadFileBytes(left), "theirs");
}

// A step of a write in place that fails puts the old bytes back at once,
// and no journal stays: the overwrite, the cut and the flush to disk.
TEST_F(PromisesTest, AStepOfAWriteInPlaceThatFailsPutsTheOldBytesBack) {
    const std::string file = Path("a.owk"), other = Path("b.owk"), old(4000, 'o');
    WriteFileBytes(file, old);
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    struct Case {
        SaveStep step;
        int nth, error; // the nth step of that kind fails
    };
    for (const Case c : {Case{SaveStep::Write, 2, EIO}, Case{SaveStep::Truncate, 1, EIO},
                         Case{SaveStep::Sync, 2, EDQUOT}}) {
        SCOPED_TRACE(static_cast<int>(c.step));
        int n = 0;
        SetStepFailureForTesting([&](SaveStep s) { return s == c.step && ++n == c.nth ? c.error : 0; });
        try {
            WriteWhole(file, "short");
            FAIL() << "a failed write was taken as done";
        } catch (const EFileWrite& e) {
            EXPECT_EQ(e.Error(), c.error) << e.what();
        }
        SetStepFailureForTesting({});
        EXPECT_EQ(ReadFileBytes(other), old);
        EXPECT_EQ(FileNamesIn(Folder()), (std::vector<std::string>{"a.owk", "b.owk"}));
        EXPECT_EQ(FileNamesIn(data.path().toStdString()), std::vector<std::string>{});
    }
}

// Writers that meet without the folder lock check and replace the file one
// after the other: one that holds the file between its check and its
// replace is waited for, and the next one checks against what it left.
TEST_F(PromisesTest, AWriterBetweenItsCheckAndItsReplaceIsWaitedFor) {
    const std::string file = Path("w.owk");
    WriteFileBytes(file, "[S]\nk=1\n");
    const FileIdentity read = ReadWhole(file)->identity;
    int released[2];
    ASSERT_EQ(::pipe(released), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        const int fd = ::open(file.c_str(), O_RDONLY);
        ::flock(fd, LOCK_EX);
        ::raise(SIGSTOP);
        WriteFileBytes(file + ".new", "[S]\nk=other\n");
        ::rename((file + ".new").c_str(), file.c_str());
        (void)::write(released[1], "r", 1);
        ::_exit(0);
    }
    ::close(released[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, WUNTRACED), other);
    ASSERT_TRUE(WIFSTOPPED(status));
    std::thread resume([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(other, SIGCONT);
    });
    EXPECT_THROW(WriteWhole(file, "[S]\nk=2\n", &read), EFileChanged);
    resume.join();
    char c = 0;
    EXPECT_EQ(::read(released[0], &c, 1), 1) << "the save did not wait for the other writer's replace";
    ::close(released[0]);
    ::waitpid(other, &status, 0);
    EXPECT_EQ(ReadFileBytes(file), "[S]\nk=other\n");
}

// After a wait for another process was given up, the folder is tried once
// only for a while, so that a save of several files waits once.
TEST_F(PromisesTest, AfterAWaitGivenUpTheFolderIsNotWaitedForAgainAtOnce) {
    {
        orvane::test::LockHolder other(Folder());
        ASSERT_TRUE(other.Held());
        Clock::time_point start = Clock::now();
        {
            const FolderLock first(Path("a.owk"));
            EXPECT_FALSE(first.HeldOffOthers());
        }
        EXPECT_GE(Clock::now() - start, FolderLock::kOtherProcessWait);
        start = Clock::now();
        {
            const FolderLock second(Path("b.owk"));
            EXPECT_FALSE(second.HeldOffOthers());
        }
        EXPECT_LT(Clock::now() - start, FolderLock::kOtherProcessWait / 2) << "waited again";
    }
    // Once the other is gone, the folder is had at once.
    const FolderLock third(Path("c.owk"));
    EXPECT_TRUE(third.HeldOffOthers());
}

// Threads of one process that hand the folder on to each other without end
// let it go between them, so another process that tries now and then is
// not kept out.
TEST_F(PromisesTest, ThreadsThatHandTheFolderOnLeaveRoomForAnotherProcess) {
    const pid_t busy = ::fork();
    ASSERT_GE(busy, 0);
    if (busy == 0) {
        std::atomic<bool> stop{false};
        // As writers of one workspace that save one after the other.
        const auto work = [&] {
            while (!stop) {
                const FolderLock lock(Path("busy.owk"));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        };
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i) threads.emplace_back(work);
        std::this_thread::sleep_for(std::chrono::seconds(8));
        stop = true;
        for (std::thread& t : threads) t.join();
        ::_exit(0);
    }
    // Until the busy process holds the folder.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const int fd = ::open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return held;
    }, 10000)) << "the busy process never took the folder";
    for (int i = 0; i < 3; ++i) {
        const FolderLock lock(Path("mine.owk"));
        EXPECT_TRUE(lock.HeldOffOthers()) << "kept out at try " << i;
    }
    ::kill(busy, SIGKILL);
    int status = 0;
    ::waitpid(busy, &status, 0);
}

} // namespace
