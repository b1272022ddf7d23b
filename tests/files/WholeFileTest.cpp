// The file layer that every save goes through: whole or not at all, its
// writers held off each other, and a file that is no longer the one read
// left alone.
#include "FileUpdate.h"
#include "FolderLock.h"
#include "InPlace.h"
#include "Leftovers.h"
#include "SaveSteps.h"
#include "WholeFile.h"

#include "FullFileSystem.h"
#include "OtherUser.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using namespace orvane::files;
using orvane::test::FullFileSystem;
using orvane::test::kNobody;
using orvane::test::kNogroup;
using orvane::test::RunAsUser;
using orvane::test::FileNamesIn;
using orvane::test::ReadFileBytes;
using orvane::test::WriteFileBytes;

class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    void TearDown() override {
        SetBeforeReplaceHookForTesting({});
        SetStepFailureForTesting({});
    }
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
    EXPECT_EQ(FileNamesIn(dir_.path().toStdString()), std::vector<std::string>{"a.ini"});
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
    EXPECT_THROW(ReadWhole(Path("dir")), EFileRead);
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
    const std::vector<std::string> before = FileNamesIn(fs.Folder());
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
    EXPECT_EQ(FileNamesIn(fs.Folder()), before);

    fs.Empty();
    WriteWhole(file, "room again");
    EXPECT_EQ(ReadFileBytes(file), "room again");
}

// A test hook stands in for another program: it writes the file between
// the read and the write, by each road a file can change (another file
// renamed over it, written in place, made where there was none). The save
// reads the file again and applies its change to what it finds; it never
// writes over what it did not read.
TEST_F(WholeFileTest, AFileThatChangedIsReadAgainAndTheChangeAppliedToWhatItHoldsNow) {
    const std::string file = Path("workspace.owk");
    struct Case {
        const char* what;
        bool existed;
        std::function<void(const std::string&)> write;
    };
    const std::vector<Case> cases{
        {"renamed over it", true, [&](const std::string& p) {
             WriteFileBytes(Path("other.tmp"), "[General]\nTop=9\n");
             std::filesystem::rename(Path("other.tmp"), p);
         }},
        {"written in place", true, [&](const std::string& p) { WriteFileBytes(p, "[General]\nTop=9\n"); }},
        {"made where there was none", false, [&](const std::string& p) { WriteFileBytes(p, "[General]\nTop=9\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file);
        if (c.existed) WriteFileBytes(file, "[General]\nTop=1\n");
        int writes = 0;
        SetBeforeReplaceHookForTesting([&](const std::string& p) {
            if (writes++ == 0) c.write(p);
        });
        std::vector<std::string> seen;
        EXPECT_TRUE(UpdateWhole(file, [&seen](const std::optional<std::string>& cur) {
            seen.push_back(cur.value_or("<none>"));
            return std::optional<std::string>(cur.value_or("") + "Left=3\n");
        }));
        SetBeforeReplaceHookForTesting({});
        EXPECT_EQ(seen, (std::vector<std::string>{c.existed ? "[General]\nTop=1\n" : "<none>", "[General]\nTop=9\n"}));
        EXPECT_EQ(ReadFileBytes(file), "[General]\nTop=9\nLeft=3\n");
        EXPECT_EQ(FileNamesIn(dir_.path().toStdString()), std::vector<std::string>{"workspace.owk"});
    }
    // A change that leaves the file alone writes nothing.
    EXPECT_FALSE(UpdateWhole(file, [](const auto&) { return std::nullopt; }));
    EXPECT_EQ(ReadFileBytes(file), "[General]\nTop=9\nLeft=3\n");
}

// An inode number freed by one writer is given to the next new file at
// once, and within one tick of the file system's clock that file has the
// size and time of the one read: only its bytes tell it apart.
TEST_F(WholeFileTest, AFileWithTheIdentityOfTheOneReadButOtherBytesIsNotTheOneRead) {
    const std::string file = Path("counter");
    WriteFileBytes(file, "5");
    const auto read = ReadWhole(file);
    ASSERT_TRUE(read);
    WriteFileBytes(file, "7"); // in place: the same inode and size
    const timespec times[2] = {{0, UTIME_OMIT},
                               {read->identity.modifiedNs / 1000000000, read->identity.modifiedNs % 1000000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    ASSERT_EQ(IdentityOf(file), read->identity) << "the stand-in must look like the file read";
    EXPECT_THROW(WriteWhole(file, "6", &read->identity), EFileChanged);
    EXPECT_EQ(ReadFileBytes(file), "7");
}

// A file that changes at every try is given up after a few seconds, and
// left as the other writer left it.
TEST_F(WholeFileTest, AFileThatKeepsChangingIsGivenUpAfterABoundedTimeAndSaysSo) {
    const std::string file = Path("busy.owk");
    WriteFileBytes(file, "[General]\nTop=1\n");
    int n = 0;
    SetBeforeReplaceHookForTesting(
        [&](const std::string& p) { WriteFileBytes(p, "[General]\nTop=" + std::to_string(++n) + "0\n"); });
    const auto start = std::chrono::steady_clock::now();
    try {
        UpdateWhole(file, [](const auto& cur) { return std::optional<std::string>(cur.value_or("") + "X=1\n"); });
        FAIL() << "a save that never got through was taken as done";
    } catch (const EFileChanged& e) {
        EXPECT_EQ(e.Error(), 0);
        EXPECT_NE(std::string(e.what()).find("kept changing"), std::string::npos) << e.what();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    SetBeforeReplaceHookForTesting({});
    EXPECT_GE(took, kTryFor);
    EXPECT_GT(n, 2) << "it was not tried again";
    EXPECT_EQ(ReadFileBytes(file), "[General]\nTop=" + std::to_string(n) + "0\n");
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


std::string Attribute(const std::string& path, const char* name) {
    const ssize_t size = ::getxattr(path.c_str(), name, nullptr, 0);
    if (size < 0) return "<none: " + std::string(std::strerror(errno)) + ">";
    std::string value(static_cast<size_t>(size), '\0');
    ::getxattr(path.c_str(), name, value.data(), value.size());
    return value;
}

// An access ACL that lets one more user write: user::rw-, user:<uid>:rw-,
// group::r--, mask::rw-, other::r-- in the kernel's own form.
std::string AclGrantingWriteTo(uint32_t uid) {
    std::string acl;
    const auto put32 = [&acl](uint32_t v) { acl.append(reinterpret_cast<const char*>(&v), 4); };
    const auto entry = [&](uint16_t tag, uint16_t perm, uint32_t id) {
        acl.append(reinterpret_cast<const char*>(&tag), 2);
        acl.append(reinterpret_cast<const char*>(&perm), 2);
        put32(id);
    };
    put32(2);
    entry(0x01, 6, ~0u);
    entry(0x02, 6, uid);
    entry(0x04, 4, ~0u);
    entry(0x10, 6, ~0u);
    entry(0x20, 4, ~0u);
    return acl;
}

// A save as uid:gid: 0 when it was done, else 100 + the errno it failed
// with.
int SaveAs(uid_t uid, gid_t gid, const std::function<void()>& save) {
    return RunAsUser(uid, gid, [&save] {
        try {
            save();
            return 0;
        } catch (const EFileWrite& e) {
            return 100 + e.Error() % 100;
        }
    });
}

// What a file has beside its bytes: a save that renamed a new file over it
// would lose each of these.
TEST_F(WholeFileTest, KeepsTheOwnerTheAclTheAttributesAndEveryLink) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    const std::string file = Path("team.owk"), other = Path("other-name.owk");
    WriteFileBytes(file, "[General]\nTop=1\n");
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNogroup), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    const std::string acl = AclGrantingWriteTo(1234);
    if (::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
        ::setxattr(file.c_str(), "user.origin", "kept", 4, 0) != 0)
        GTEST_SKIP() << "this file system has no ACL or user attributes: " << std::strerror(errno);
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);

    WriteWhole(file, "[General]\nTop=2\n");
    EXPECT_EQ(ReadFileBytes(file), "[General]\nTop=2\n");
    EXPECT_EQ(ReadFileBytes(other), "[General]\nTop=2\n") << "the other link kept the old content";
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNogroup);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(Attribute(file, "system.posix_acl_access"), acl);
    EXPECT_EQ(Attribute(file, "user.origin"), "kept");

    // Replaced by a new file (one link only), the same is kept.
    ASSERT_EQ(::unlink(other.c_str()), 0);
    const ino_t before = IdentityOf(file).inode;
    WriteWhole(file, "[General]\nTop=3\n");
    EXPECT_NE(IdentityOf(file).inode, before) << "no longer written whole";
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(Attribute(file, "system.posix_acl_access"), acl);
    EXPECT_EQ(Attribute(file, "user.origin"), "kept");
    EXPECT_EQ(FileNamesIn(dir_.path().toStdString()), std::vector<std::string>{"team.owk"});
}

// An ordinary user who may write a file but not make one beside it, or not
// replace it: a team's file in a folder of root's, another user's file in a
// sticky folder, and one of another owner in a group folder, whose owner a
// new file could not keep. Each is written where it stands.
TEST_F(WholeFileTest, AnOrdinaryUserWritesInPlaceWhereANewFileCouldNotStandInForTheOld) {
    if (!orvane::test::CanRunAsOtherUser()) GTEST_SKIP() << "running as another user needs root";
    const gid_t team = 4321;
    // The user's own data folder, for a journal its file's folder refuses.
    const std::string data = Path("nobody-data");
    ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
    ASSERT_EQ(::chown(data.c_str(), kNobody, kNogroup), 0);
    SetJournalFolder(data);
    struct Case {
        const char* what;
        mode_t folderMode;
        uid_t fileOwner;
        gid_t fileGroup;
        mode_t fileMode;
    };
    for (const Case& c : {Case{"a folder only root may write", 0755, 0, 0, 0666},
                          Case{"a sticky folder", 01777, 0, 0, 0666},
                          Case{"a group folder", 02775, 0, team, 0664}}) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chmod(dir_.path().toUtf8().constData(), 0755), 0);
        const std::string folder = Path(std::string("f") + std::to_string(c.folderMode));
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(::chown(folder.c_str(), 0, team), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const std::string file = folder + "/shared.owk";
        WriteFileBytes(file, "[General]\nTop=1\nLeft=1\n");
        ASSERT_EQ(::chown(file.c_str(), c.fileOwner, c.fileGroup), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);

        for (const std::string& bytes : {std::string("[General]\nTop=2\nLeft=2\nRight=2\n"), std::string("[S]\n")}) {
            EXPECT_EQ(SaveAs(kNobody, team, [&] { WriteWhole(file, bytes); }), 0);
            EXPECT_EQ(ReadFileBytes(file), bytes);
        }
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.fileOwner);
        EXPECT_EQ(st.st_gid, c.fileGroup);
        EXPECT_EQ(st.st_mode & 07777, c.fileMode);
        EXPECT_EQ(FileNamesIn(folder), std::vector<std::string>{"shared.owk"});
        EXPECT_EQ(FileNamesIn(data), std::vector<std::string>{}) << "a journal was left";
    }
    SetJournalFolder({});
}

// Written in place on a full disk: the room for the new bytes, and for the
// journal that keeps the old ones, is had before a byte of the old content
// is touched. Where the file's folder has no room for the journal, the
// journal folder may.
TEST(WholeFileOnAFullDisk, AFileWrittenInPlaceStaysWholeWhenTheNewBytesDoNotFit) {
    FullFileSystem fs;
    ORVANE_NEED_FULL_FILE_SYSTEM(fs);
    QTemporaryDir roomy;
    const std::string file = fs.Path("linked.owk"), other = fs.Path("other.owk");
    const std::string old = "[General]\nTop=1\n" + std::string(2000, 'k') + "\n";
    WriteFileBytes(file, old);
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    ASSERT_EQ(::mkdir(fs.Path("journals").c_str(), 0700), 0);
    SetJournalFolder(fs.Path("journals"));
    fs.Fill();
    const std::vector<std::string> before = FileNamesIn(fs.Folder());
    for (const std::string& bytes : {"[General]\nTop=2\n" + std::string(300000, 'n') + "\n", std::string("[General]\nTop=3\n")}) {
        try {
            WriteWhole(file, bytes);
            FAIL() << bytes.size() << " bytes were taken as written where neither they nor the journal fit";
        } catch (const EFileWrite& e) {
            EXPECT_EQ(e.Error(), ENOSPC) << e.what();
        }
        EXPECT_EQ(ReadFileBytes(file), old);
        EXPECT_EQ(ReadFileBytes(other), old);
        EXPECT_EQ(FileNamesIn(fs.Folder()), before);
    }
    // With room for the journal elsewhere, more than the disk holds fails
    // before a byte is written, and less than the file had fits.
    SetJournalFolder(roomy.path().toStdString());
    int writes = 0;
    SetStepFailureForTesting([&](SaveStep s) { return (writes += s == SaveStep::Write), 0; });
    EXPECT_THROW(WriteWhole(file, "[General]\nTop=2\n" + std::string(300000, 'n') + "\n"), EFileWrite);
    SetStepFailureForTesting({});
    EXPECT_EQ(writes, 0) << "the room was not had first";
    EXPECT_EQ(ReadFileBytes(other), old);
    WriteWhole(file, "[General]\nTop=3\n");
    EXPECT_EQ(ReadFileBytes(other), "[General]\nTop=3\n");
    EXPECT_EQ(FileNamesIn(roomy.path().toStdString()), std::vector<std::string>{});
    SetJournalFolder({});
}

// The kernel can refuse a save at each of its steps (an I/O error, a quota
// that shows only at the sync, a close that reports a lost write, a rename
// across file systems): every one fails the save, keeps the old file and
// leaves no temporary.
TEST_F(WholeFileTest, AStepThatFailsFailsTheSaveAndLeavesTheOldFileAlone) {
    const std::string file = Path("orvane.ini"), old = "[General]\nHighPriority=0\n";
    WriteFileBytes(file, old);
    for (const auto& [step, error] : {std::pair{SaveStep::Write, EIO}, std::pair{SaveStep::Sync, EDQUOT},
                                      std::pair{SaveStep::Close, EIO}, std::pair{SaveStep::Rename, EXDEV}}) {
        SCOPED_TRACE(static_cast<int>(step));
        SetStepFailureForTesting([step, error](SaveStep s) { return s == step ? error : 0; });
        try {
            WriteWhole(file, "[General]\nHighPriority=1\n");
            FAIL() << "a save whose step failed was taken as done";
        } catch (const EFileWrite& e) {
            EXPECT_EQ(e.Error(), error) << e.what();
        }
        EXPECT_EQ(ReadFileBytes(file), old);
        EXPECT_EQ(FileNamesIn(dir_.path().toStdString()), std::vector<std::string>{"orvane.ini"});
    }
}

// Bytes the file holds already are not written again: nothing waits on the
// disk, and the file stays the one it was.
TEST_F(WholeFileTest, BytesTheFileHoldsAlreadyAreNotWrittenAgain) {
    const std::string file = Path("orvane.ini");
    WriteWhole(file, "[General]\nOnTop=1\n");
    const FileIdentity first = IdentityOf(file);
    int syncs = 0;
    SetStepFailureForTesting([&syncs](SaveStep s) {
        syncs += s == SaveStep::Sync;
        return 0;
    });
    EXPECT_EQ(WriteWhole(file, "[General]\nOnTop=1\n", &first), first);
    EXPECT_EQ(IdentityOf(file), first);
    EXPECT_EQ(syncs, 0);
    // Other bytes of the same length are.
    WriteWhole(file, "[General]\nOnTop=0\n");
    EXPECT_EQ(ReadFileBytes(file), "[General]\nOnTop=0\n");
    EXPECT_EQ(syncs, 1);
}

// A save killed while its temporary is synced leaves nothing beside the
// file; a temporary that an older writer left named goes with the sweep
// (at start, or the first save of the file in a run), but never one that a
// live writer holds, nor a file of another name: a user's backup, or
// another program's temporary named as rsync names its own.
TEST_F(WholeFileTest, AKilledSaveLeavesNoTemporaryAndOnlyOurOwnLeftoversGo) {
    const std::string file = Path("default.owk");
    WriteFileBytes(file, "[General]\nTop=1\n");
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
        SetStepFailureForTesting([](SaveStep s) {
            if (s == SaveStep::Sync) ::raise(SIGSTOP);
            return 0;
        });
        try {
            WriteWhole(file, std::string(100000, 'w'));
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(saver, &status, WUNTRACED), saver);
    ASSERT_TRUE(WIFSTOPPED(status));
    ::kill(saver, SIGKILL);
    ::waitpid(saver, &status, 0);
    EXPECT_EQ(ReadFileBytes(file), "[General]\nTop=1\n");
    EXPECT_EQ(FileNamesIn(dir_.path().toStdString()), std::vector<std::string>{"default.owk"});

    // Left by a killed writer of a file system without unnamed files: named,
    // old and held by nobody. Beside it, files that are not ours.
    const std::string prefix = TemporaryPrefix(file);
    ASSERT_EQ(prefix, ".default.owk.orvane-save.");
    const std::string stale = Path(prefix + "Ab12Cd"), held = Path(prefix + "Zz9Yx8");
    const std::vector<std::string> others{".default.owk.Ab12Cd", ".default.owk.backup",
                                          ".other.owk.orvane-save.Ab12Cd", ".default.owk.orvane-save.Ab12C"};
    for (const std::string& name : others) WriteFileBytes(Path(name), "[General]\nTop=0\n");
    WriteFileBytes(stale, "[General]\nTop=0\n");
    WriteFileBytes(held, "[General]\nTop=0\n");
    for (const std::string& name : FileNamesIn(dir_.path().toStdString())) {
        const timespec old[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 60, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, Path(name).c_str(), old, 0), 0);
    }
    const int heldFd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(heldFd, 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::flock(heldFd, LOCK_EX);
        ::pause();
        ::_exit(0);
    }
    ::close(heldFd);
    // Until the holder has it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return taken;
    }, 10000)) << "the holder never took its temporary";
    RemoveLeftovers(file);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, &status, 0);
    std::vector<std::string> expected = others;
    expected.push_back(".default.owk.orvane-save.Zz9Yx8");
    expected.push_back("default.owk");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FileNamesIn(dir_.path().toStdString()), expected);
}

// Another process that holds the folder (stopped, or any user who may read
// it) is waited for a moment, not for as long as it holds it; the identity
// check still protects what it wrote. A thread of this process that holds
// the folder through a lock of its own is waited for as long as it takes.
TEST_F(WholeFileTest, AnotherProcessHoldingTheFolderIsWaitedForOnlyAMoment) {
    const std::string file = Path("default.owk");
    WriteFileBytes(file, "[General]\nTop=1\n");
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = ::open(dir_.path().toUtf8().constData(), O_RDONLY | O_DIRECTORY);
        ::flock(fd, LOCK_EX);
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, WUNTRACED), holder);
    ASSERT_TRUE(WIFSTOPPED(status));

    const auto start = std::chrono::steady_clock::now();
    {
        const FolderLock lock(file);
        EXPECT_FALSE(lock.HeldOffOthers());
    }
    EXPECT_TRUE(UpdateWhole(file, [](const auto&) { return std::optional<std::string>("[General]\nTop=2\n"); }));
    EXPECT_TRUE(UpdateWhole(file, [](const auto&) { return std::optional<std::string>("[General]\nTop=3\n"); }));
    // A bound far above the wait, far below a hang.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(ReadFileBytes(file), "[General]\nTop=3\n");
    ::kill(holder, SIGKILL);
    ::waitpid(holder, &status, 0);

    // A thread of this process that holds the folder is waited for as long
    // as it takes, and in memory: longer than another process would be.
    std::atomic<bool> released{false};
    std::thread library;
    {
        const FolderLock held(Path("a.owk"));
        library = std::thread([&] {
            const FolderLock lock(Path("other.owk"));
            EXPECT_TRUE(released) << "a folder this process holds was taken over";
            EXPECT_TRUE(lock.HeldOffOthers());
        });
        std::this_thread::sleep_for(FolderLock::kOtherProcessWait + std::chrono::milliseconds(500));
        released = true;
    }
    library.join();
}

} // namespace
