// The built program when another process holds its data folder's lock: a
// program of another user who may read the folder, or a second Orvane
// stopped in its own save. The close neither freezes nor loses its save.
#include "ProgramOnDisplay.h"
#include "OtherUser.h"
#include "TestFiles.h"

#include <csignal>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvane::test;

namespace {

enum class Holder { Running, Stopped };

class LockedFolder : public ProgramOnDisplay<::testing::TestWithParam<Holder>> {
protected:
    void TearDown() override {
        if (holder_ > 0) {
            ::kill(holder_, SIGKILL);
            ::waitpid(holder_, nullptr, 0);
        }
        ProgramOnDisplay::TearDown();
    }

    // Another process takes the folder's lock and keeps it for good.
    void HoldFolder(const std::string& folder, Holder how) {
        holder_ = ::fork();
        ASSERT_GE(holder_, 0);
        if (holder_ == 0) {
            // Anyone who may read the folder may lock it.
            const gid_t group = kNogroup;
            if (how == Holder::Running &&
                (::setgroups(1, &group) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0))
                ::_exit(1);
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
            if (how == Holder::Stopped) ::raise(SIGSTOP);
            for (;;) ::pause();
        }
        // Until the lock is the holder's.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            ::close(fd);
            return held;
        }, 10000));
    }

    pid_t holder_ = -1;
};

TEST_P(LockedFolder, TheCloseEndsSoonAndSavesTheWorkspaceAllTheSame) {
    const std::string data = DataFolder().toStdString();
    ASSERT_TRUE(QDir().mkpath(DataFolder()));
    for (const QString& folder : {home.path(), home.filePath("data"), DataFolder()})
        ::chmod(folder.toUtf8().constData(), 0755);
    WriteFileBytes(data + "default.owk", "[General]\nTop=20\nLeft=20\n");
    WriteFileBytes(data + "orvane.ini", "[General]\nOnTop=0\n");
    Start({});
    ASSERT_TRUE(WaitForWindow("Orvane - default.owk"));
    HoldFolder(data, GetParam());

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    // The bound only tells a program that waits for the holder from one
    // that does not: the holder never lets go.
    ASSERT_TRUE(program.waitForFinished(30000)) << "the close waits for the process that holds the folder";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
    const std::string saved = ReadFileBytes(data + "default.owk");
    EXPECT_NE(saved.find("SrcNum="), std::string::npos) << saved;
    EXPECT_NE(ReadFileBytes(data + "orvane.ini").find("WorkspaceFile="), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Holders, LockedFolder, ::testing::Values(Holder::Running, Holder::Stopped),
                         [](const auto& info) {
                             return std::string(info.param == Holder::Running ? "AnotherUsersProgram"
                                                                              : "AStoppedSecondInstance");
                         });

} // namespace
