// A file that a new one cannot stand in for (a second link, a folder the
// user may not write) is written where it stands; whatever happens during
// the write, it is the old file or the new one whole by its next use.
#include "FileUpdate.h"
#include "InPlace.h"
#include "SaveSteps.h"
#include "WholeFile.h"

#include "OtherUser.h"
#include "TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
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

// How a save in a child process ended: killed at step `at` of the layer, or
// done (or failed) before it got there.
enum class Ended { Killed, Done, Failed };
Ended SaveKilledAt(int at, const std::string& file, const std::string& bytes, SaveStep* step = nullptr) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return Ended::Failed;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        int n = 0;
        SetStepFailureForTesting([&](SaveStep s) {
            if (n++ == at) {
                const char c = static_cast<char>(s);
                (void)::write(pipeFds[1], &c, 1);
                ::raise(SIGKILL);
            }
            return 0;
        });
        try {
            WriteWhole(file, bytes);
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    char c = 0;
    const bool told = ::read(pipeFds[0], &c, 1) == 1;
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (step && told) *step = static_cast<SaveStep>(c);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return Ended::Killed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Ended::Done : Ended::Failed;
}

// The journal's name for the file path names now.
std::string JournalOf(const std::string& folder, const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return folder + "/.orvane-journal." + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
}

struct InPlaceTest : ::testing::Test {
    QTemporaryDir dir, data;
    std::string Path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
    void SetUp() override { SetJournalFolder(data.path().toStdString()); }
    void TearDown() override {
        SetJournalFolder({});
        SetStepFailureForTesting({});
    }
};

// A save killed at each of its steps, one after the other, of a file with
// two names: by its next read the file is the old one or the new one whole
// through both, and no journal is left. A kill between the overwrite and
// the cut leaves the file mixed until then: the journal puts it right.
TEST_F(InPlaceTest, AKillAtEachStepLeavesTheOldFileOrTheNewOneWholeThroughEveryName) {
    const std::string file = Path("team.owk"), other = Path("link.owk");
    const std::string old = "[General]\nTop=1\n" + std::string(3000, 'o') + "\n", fresh = "[General]\nTop=2\n";
    int killed = 0, mixed = 0;
    for (int at = 0;; ++at) {
        SCOPED_TRACE("killed at step " + std::to_string(at));
        std::filesystem::remove(file);
        std::filesystem::remove(other);
        WriteFileBytes(file, old);
        ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
        const Ended ended = SaveKilledAt(at, file, fresh);
        ASSERT_NE(ended, Ended::Failed);
        const std::string left = ReadFileBytes(file);
        if (left != old && left != fresh) ++mixed;
        const auto read = ReadCurrent(other);
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->bytes == old || read->bytes == fresh) << "left neither old nor new: " << read->bytes.size();
        EXPECT_EQ(ReadFileBytes(file), read->bytes);
        EXPECT_EQ(FileNamesIn(dir.path().toStdString()), (std::vector<std::string>{"link.owk", "team.owk"}));
        EXPECT_EQ(FileNamesIn(data.path().toStdString()), std::vector<std::string>{});
        if (ended == Ended::Done) {
            EXPECT_EQ(read->bytes, fresh);
            break;
        }
        ++killed;
    }
    EXPECT_GE(killed, 5) << "the save has fewer steps than it should";
    EXPECT_GE(mixed, 1) << "no kill left the file mixed, so the journal was never needed";
}

// The journal of a live writer (stopped in the middle of its overwrite) is
// left alone: the file is put right only once that writer is gone.
TEST_F(InPlaceTest, ALiveWritersJournalIsNeverTouched) {
    const std::string file = Path("team.owk"), other = Path("link.owk");
    const std::string old(4000, 'o'), fresh = "short";
    WriteFileBytes(file, old);
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        SetStepFailureForTesting([](SaveStep s) {
            if (s == SaveStep::Truncate) ::raise(SIGSTOP);
            return 0;
        });
        WriteWhole(file, fresh);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, WUNTRACED), writer);
    ASSERT_TRUE(WIFSTOPPED(status));
    const std::string during = ReadFileBytes(file);
    ASSERT_NE(during, old) << "the writer stopped before it wrote";
    EXPECT_EQ(ReadCurrent(file)->bytes, during) << "a live writer's file was rolled back under it";
    RecoverJournalsIn(dir.path().toStdString());
    EXPECT_EQ(ReadFileBytes(other), during);
    struct stat journal {};
    ASSERT_EQ(::stat(JournalOf(dir.path().toStdString(), file).c_str(), &journal), 0);
    EXPECT_EQ(journal.st_mode & 07777, 0600u) << "the old bytes are readable by others";
    ::kill(writer, SIGKILL);
    ::waitpid(writer, &status, 0);
    EXPECT_EQ(ReadCurrent(other)->bytes, old);
    EXPECT_EQ(FileNamesIn(dir.path().toStdString()), (std::vector<std::string>{"link.owk", "team.owk"}));
}

// A journal that is not whole was left before the file was touched, and
// one whose file was since replaced no longer applies: both only go, the
// latter when its folder's journals are put right (the first save in the
// folder in a run, or the program's start).
TEST_F(InPlaceTest, AJournalThatIsNotWholeOrWhoseFileWasReplacedOnlyGoes) {
    const std::string folder = dir.path().toStdString(), file = Path("a.owk");
    WriteFileBytes(file, "[General]\nTop=1\n");
    const std::string journal = JournalOf(folder, file);
    for (const std::string& bytes : {std::string(), std::string("ORVJRNL"), std::string("ORVJRNL\x01") + std::string(60, 'x')}) {
        WriteFileBytes(journal, bytes);
        EXPECT_EQ(ReadCurrent(file)->bytes, "[General]\nTop=1\n");
        EXPECT_FALSE(std::filesystem::exists(journal)) << bytes.size() << " bytes of journal were left";
    }
    // Killed in its overwrite, then the file was replaced by another program.
    const std::string other = Path("other.owk");
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    SaveStep step{};
    for (int at = 0; step != SaveStep::Truncate; ++at) ASSERT_EQ(SaveKilledAt(at, file, "new\n", &step), Ended::Killed);
    ASSERT_TRUE(std::filesystem::exists(journal));
    std::filesystem::remove(other);
    WriteFileBytes(Path("x.tmp"), "[General]\nTop=7\n");
    std::filesystem::rename(Path("x.tmp"), file);
    EXPECT_EQ(ReadCurrent(file)->bytes, "[General]\nTop=7\n");
    RecoverJournalsIn(folder);
    EXPECT_EQ(ReadFileBytes(file), "[General]\nTop=7\n");
    EXPECT_EQ(FileNamesIn(folder), std::vector<std::string>{"a.owk"});
}

// Under a file-size limit (ulimit -f) the save fails before a byte of the
// file is touched, whether the new bytes or the journal of the old ones
// would pass it, and nothing passes it (which would stop the write midway
// or kill the program); a later save with room writes the new file through
// every name.
TEST_F(InPlaceTest, UnderAFileSizeLimitTheFileStaysAsItWasAndALaterSaveWritesTheNew) {
    const std::string file = Path("big.owk"), other = Path("link.owk"), single = Path("single.owk");
    const std::string old = "[General]\n" + std::string(4000, 'o') + "\n";
    WriteFileBytes(file, old);
    WriteFileBytes(single, old);
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 2048;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
        int code = 0;
        for (const std::string& bytes : {"[General]\n" + std::string(4000, 'n') + "\n", std::string("[General]\nTop=2\n")}) {
            for (const std::string& path : {file, single}) {
                if (bytes.size() < 2048 && path == single) continue; // fits: written whole
                try {
                    WriteWhole(path, bytes);
                    code |= 1;
                } catch (const EFileWrite& e) {
                    if (e.Error() != EFBIG) code |= 2;
                }
            }
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the save passed the limit and was killed for it (" << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a save was taken as done, 2: it failed for another cause";
    EXPECT_EQ(ReadFileBytes(file), old);
    EXPECT_EQ(ReadFileBytes(other), old);
    EXPECT_EQ(ReadFileBytes(single), old);
    EXPECT_EQ(FileNamesIn(dir.path().toStdString()), (std::vector<std::string>{"big.owk", "link.owk", "single.owk"}));

    EXPECT_TRUE(UpdateWhole(file, [](const auto&) { return std::optional<std::string>("[General]\nTop=3\n"); }));
    EXPECT_EQ(ReadFileBytes(other), "[General]\nTop=3\n");
}

// A user who may write a file but not its folder keeps the journal in the
// user's own data folder; a kill leaves it there, and the next read of the
// file finds it by the file's identity and rolls it back.
TEST_F(InPlaceTest, AJournalTheFilesFolderRefusesGoesToTheDataFolderAndIsFoundFromThere) {
    if (!orvane::test::CanRunAsOtherUser()) GTEST_SKIP() << "running as another user needs root";
    ASSERT_EQ(::chmod(dir.path().toUtf8().constData(), 0755), 0);
    const std::string folder = Path("root-only");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string file = folder + "/shared.owk", old = std::string(3000, 'o') + "\n";
    WriteFileBytes(file, old);
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    const std::string own = Path("nobody-data");
    ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
    ASSERT_EQ(::chown(own.c_str(), kNobody, kNogroup), 0);
    SetJournalFolder(own);
    // Killed after the overwrite, before the cut: mixed until it is read.
    const int killedAt = RunAsUser(kNobody, kNogroup, [&] {
        for (int at = 0; at < 20; ++at) {
            SaveStep step{};
            if (SaveKilledAt(at, file, "short\n", &step) != Ended::Killed) return 100;
            if (step == SaveStep::Truncate) return at;
        }
        return 101;
    });
    ASSERT_LT(killedAt, 100) << "no kill at the cut";
    EXPECT_NE(ReadFileBytes(file), old);
    EXPECT_EQ(FileNamesIn(folder), std::vector<std::string>{"shared.owk"});
    ASSERT_EQ(FileNamesIn(own).size(), 1u) << "no journal in the data folder";
    EXPECT_EQ(RunAsUser(kNobody, kNogroup, [&] { return ReadCurrent(file)->bytes == old ? 0 : 1; }), 0);
    EXPECT_EQ(ReadFileBytes(file), old);
    EXPECT_EQ(FileNamesIn(own), std::vector<std::string>{});
}

} // namespace
