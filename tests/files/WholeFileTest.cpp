// The file layer that every save goes through: whole or not at all, its
// writers held off each other, and a file that is no longer the one read
// left alone.
#include "FolderLock.h"
#include "WholeFile.h"

#include "FullFileSystem.h"
#include "TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace orvane::files;
using orvane::test::FullFileSystem;
using orvane::test::ReadFileBytes;
using orvane::test::WriteFileBytes;

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    void TearDown() override { SetBeforeReplaceHookForTesting({}); }
    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
    QTemporaryDir dir_;
};

TEST_F(WholeFileTest, ANewFileAndAReplacedOneHoldExactlyTheBytesAndNothingIsLeftBeside) {
    const std::string file = Path("a.ini");
    const std::string big(300000, 'x');
    for (const std::string& bytes : {std::string("first\r\n"), std::string(), big, std::string("\0\xff\n", 3)}) {
        WriteWhole(file, bytes);
        EXPECT_EQ(ReadFileBytes(file), bytes);
        const auto read = ReadWhole(file);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->bytes, bytes);
        EXPECT_EQ(read->identity, IdentityOf(file));
    }
    EXPECT_EQ(FolderEntries(dir_.path().toStdString()), std::vector<std::string>{"a.ini"});
    EXPECT_FALSE(ReadWhole(Path("missing")));
}

TEST_F(WholeFileTest, KeepsPermissionsAndALinkStaysALinkToTheReplacedFile) {
    const std::string target = Path("target.owk"), link = Path("link.owk");
    WriteFileBytes(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(::symlink("target.owk", link.c_str()), 0);
    WriteWhole(link, "new");
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFileBytes(target), "new");
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A new file takes the umask as any program's new file does.
    const mode_t old = ::umask(027);
    WriteWhole(Path("fresh"), "x");
    ::umask(old);
    ASSERT_EQ(::stat(Path("fresh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(WholeFileTest, ADeviceIsWrittenAsItStandsAndItsFailureSaid) {
    try {
        WriteWhole("/dev/full", "bytes");
        FAIL() << "a write to /dev/full was taken as done";
    } catch (const EFileWrite& e) {
        EXPECT_EQ(e.Error(), ENOSPC);
    }
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    WriteWhole("/dev/null", "bytes");
}

TEST_F(WholeFileTest, AFolderInTheWayOrAMissingFolderFailsAndSaysWhy) {
    ASSERT_EQ(::mkdir(Path("dir").c_str(), 0755), 0);
    EXPECT_THROW(WriteWhole(Path("dir"), "x"), EFileWrite);
    EXPECT_THROW(ReadWhole(Path("dir")), EFileWrite);
    try {
        WriteWhole(Path("no/such/file"), "x");
        FAIL();
    } catch (const EFileWrite& e) {
        EXPECT_EQ(e.Error(), ENOENT);
    }
}

// Every way a full disk can cut a file: the file replaced, a new file, one
// larger than the room left, and an update. The old bytes stay and no
// temporary is left to take room.
TEST(WholeFileOnAFullDisk, TheOldFileStaysByteForByteAndTheFailureIsSaid) {
    FullFileSystem fs;
    ORVANE_NEED_FULL_FILE_SYSTEM(fs);
    const std::string file = fs.Path("orvane.ini"), old = "[General]\nWorkspaceFile=/a.owk\n";
    WriteFileBytes(file, old);
    fs.Fill();
    const std::vector<std::string> before = FolderEntries(fs.Folder());
    for (const std::string& bytes : {std::string(3000, 'n'), std::string("short")}) {
        try {
            WriteWhole(file, bytes);
            FAIL() << bytes.size() << " bytes on a full disk were taken as written";
        } catch (const EFileWrite& e) {
            EXPECT_EQ(e.Error(), ENOSPC) << e.what();
        }
        EXPECT_EQ(ReadFileBytes(file), old);
    }
    EXPECT_THROW(WriteWhole(fs.Path("new.owk"), std::string(5000, 'n')), EFileWrite);
    EXPECT_THROW(UpdateWhole(file, [](const auto&) { return std::optional<std::string>(std::string(9000, 'u')); }),
                 EFileWrite);
    EXPECT_EQ(ReadFileBytes(file), old);
    EXPECT_EQ(FolderEntries(fs.Folder()), before);

    fs.Empty();
    WriteWhole(file, "room again");
    EXPECT_EQ(ReadFileBytes(file), "room again");
}

// A test hook stands in for the other program: it puts a recording in the
// file's place between the read and the write.
TEST_F(WholeFileTest, AFileThatIsNoLongerTheOneReadIsLeftAsItStands) {
    const std::string file = Path("workspace.owk"), recording = "0410 2000 4142 4344\r\n";
    struct Case {
        const char* what;
        std::function<void(const std::string&)> swap;
    };
    const std::vector<Case> cases{
        {"renamed over it", [&](const std::string& p) {
             WriteFileBytes(Path("rec.orv"), recording);
             std::filesystem::rename(Path("rec.orv"), p);
         }},
        {"written in place", [&](const std::string& p) { WriteFileBytes(p, recording); }},
        {"made where there was none", [&](const std::string& p) { WriteFileBytes(p, recording); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        if (std::string(c.what) != "made where there was none") WriteFileBytes(file, "[General]\nTop=1\n");
        SetBeforeReplaceHookForTesting(c.swap);
        EXPECT_THROW(UpdateWhole(file, [](const auto&) { return std::optional<std::string>("[General]\nTop=2\n"); }),
                     EFileChanged);
        EXPECT_EQ(ReadFileBytes(file), recording);
        EXPECT_EQ(FolderEntries(dir_.path().toStdString()), std::vector<std::string>{"workspace.owk"});
    }
    // Without anyone in between, the same update lands.
    SetBeforeReplaceHookForTesting({});
    WriteFileBytes(file, "[General]\nTop=1\n");
    EXPECT_TRUE(UpdateWhole(file, [](const auto& cur) { return std::optional<std::string>(*cur + "Left=3\n"); }));
    EXPECT_EQ(ReadFileBytes(file), "[General]\nTop=1\nLeft=3\n");
    EXPECT_FALSE(UpdateWhole(file, [](const auto&) { return std::nullopt; }));
    EXPECT_EQ(ReadFileBytes(file), "[General]\nTop=1\nLeft=3\n");
}

// Adds one to the number in the file, the way a save reads, changes and
// writes; a second writer in between would make one of them lose its step.
void Increment(const std::string& file) {
    UpdateWhole(file, [](const std::optional<std::string>& cur) {
        const long n = cur && !cur->empty() ? std::stol(*cur) : 0;
        std::this_thread::yield();
        return std::optional<std::string>(std::to_string(n + 1));
    });
}

TEST_F(WholeFileTest, WritersInThreadsAndOtherProcessesLoseNoStep) {
    const std::string file = Path("counter");
    constexpr int kThreads = 4, kSteps = 150, kProcesses = 2;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0; i < kSteps; ++i) Increment(file);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&file] {
            for (int i = 0; i < kSteps; ++i) Increment(file);
        });
    for (auto& t : threads) t.join();
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(ReadFileBytes(file), std::to_string((kThreads + kProcesses) * kSteps));
}

TEST_F(WholeFileTest, TheThreadThatHoldsAFolderMayTakeItAgainAndOthersWait) {
    const std::string a = Path("a"), b = Path("b");
    std::atomic<bool> otherIn{false};
    std::thread other;
    {
        const FolderLock outer(a);
        const FolderLock inner(b); // the same folder, the same thread
        other = std::thread([&] {
            const FolderLock lock(a);
            otherIn = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(otherIn) << "another thread took a folder that was held";
        // Released only when the outer lock goes too.
        {
            const FolderLock again(a);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(otherIn);
    }
    other.join();
    EXPECT_TRUE(otherIn);
}

} // namespace
