// What a save leaves beside a file and what it takes away: the folder is
// read for leftovers once per file in a run, and only this program's own
// temporaries go, so rsync copying into the folder meanwhile is left alone.
#include "Leftovers.h"
#include "WholeFile.h"

#include "TestFiles.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace orvane::files;
using orvane::test::FileNamesIn;
using orvane::test::ReadFileBytes;
using orvane::test::WriteFileBytes;

// Gives the file a modification time `seconds` in the past.
void Age(const std::string& path, int seconds) {
    const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A temporary a killed save left: our name, old enough, held by nobody.
std::string LeaveOurLeftover(const std::string& file, const std::string& suffix) {
    const std::string path = FolderOf(file) + "/" + TemporaryPrefix(file) + suffix;
    WriteFileBytes(path, "cut short");
    Age(path, 60);
    return path;
}

// The first save of a file in a run reads its folder; the saves after it
// do not, so a leftover that appears later stays until the next run's sweep
// (here RemoveLeftovers, which the start calls) rather than costing every
// save a read of a folder that may hold thousands of files.
TEST(Leftovers, AFileFolderIsSweptAtItsFirstSaveInARunAndNotAtEverySave) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.path().toStdString() + "/report.txt";
    LeaveOurLeftover(file, "Ab12Cd");
    WriteWhole(file, "save 1\n");
    EXPECT_EQ(FileNamesIn(dir.path().toStdString()), std::vector<std::string>{"report.txt"});

    const std::string after = LeaveOurLeftover(file, "Zz9Yx8");
    for (const char* bytes : {"save 2\n", "save 3\n"}) WriteWhole(file, bytes);
    EXPECT_FALSE(RemoveLeftoversOnce(file));
    EXPECT_EQ(ReadFileBytes(file), "save 3\n");
    EXPECT_EQ(FileNamesIn(dir.path().toStdString()), (std::vector<std::string>{BaseName(after), "report.txt"}));

    RemoveLeftovers(file);
    EXPECT_EQ(FileNamesIn(dir.path().toStdString()), std::vector<std::string>{"report.txt"});
}

// rsync names its live temporary ".<name>.XXXXXX" and writes nothing to it
// until its buffer fills, so on a slow link it stands unchanged for longer
// than a killed save's leftover must be old: a sweep that took it for ours
// would end the copy with "stat ... failed" (code 23).
TEST(Leftovers, RsyncCopyingIntoTheFolderOfASavedFileEndsWholeAndWithoutError) {
    const QString rsync = QStandardPaths::findExecutable("rsync");
    if (rsync.isEmpty()) GTEST_SKIP() << "rsync is missing; tools/deps.sh installs it";
    QTemporaryDir from, into;
    ASSERT_TRUE(from.isValid() && into.isValid());
    const std::string folder = into.path().toStdString();
    const std::string source = from.path().toStdString() + "/report.txt", file = folder + "/report.txt";
    std::string copied(160000, '\0');
    for (size_t i = 0; i < copied.size(); ++i) copied[i] = static_cast<char>('a' + (i * 131) % 26);
    WriteFileBytes(source, copied);
    WriteFileBytes(file, "the report before\n");

    // About 13 s at 12 KiB/s; the saves below are done in its first four.
    QProcess copy;
    copy.setProcessChannelMode(QProcess::MergedChannels);
    copy.start(rsync, {"--bwlimit=12", QString::fromStdString(source), QString::fromStdString(file)});
    ASSERT_TRUE(copy.waitForStarted(10000)) << copy.errorString().toStdString();
    const auto rsyncTemporary = [&]() -> std::optional<std::string> {
        const std::string prefix = ".report.txt.";
        for (const std::string& name : FileNamesIn(folder))
            if (name.size() == prefix.size() + 6 && name.rfind(prefix, 0) == 0) return name;
        return std::nullopt;
    };
    // Until its temporary is older than the sweep's bound, as a killed save's is.
    std::string temporary;
    const bool aged = QTest::qWaitFor([&] {
        const auto name = rsyncTemporary();
        struct stat st {};
        if (!name || ::stat((folder + "/" + *name).c_str(), &st) != 0) return false;
        temporary = *name;
        return ::time(nullptr) - st.st_mtim.tv_sec > kLeftoverAge.count() + 1;
    }, 30000);
    ASSERT_TRUE(aged) << "rsync's temporary never stood that long: " << temporary << "\n"
                      << copy.readAll().toStdString();

    // The first save of the file in this run sweeps; so does a start.
    for (int n = 1; n <= 5; ++n) WriteWhole(file, "report " + std::to_string(n) + "\n");
    RemoveLeftovers(file);
    EXPECT_EQ(ReadFileBytes(file), "report 5\n");
    EXPECT_EQ(rsyncTemporary(), temporary);

    const bool ended = copy.waitForFinished(60000);
    if (!ended) {
        copy.kill();
        copy.waitForFinished(5000);
    }
    const std::string said = copy.readAll().toStdString();
    ASSERT_TRUE(ended) << "rsync did not end\n" << said;
    EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit) << said;
    EXPECT_EQ(copy.exitCode(), 0) << said;
    EXPECT_TRUE(ReadFileBytes(file) == copied) << "the copy is not whole";
    EXPECT_EQ(FileNamesIn(folder), std::vector<std::string>{"report.txt"});
}

} // namespace
