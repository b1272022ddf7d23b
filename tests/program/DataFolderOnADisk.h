#pragma once
// The built program with its user data folder on a file system of the
// test's own (one that is full, one that turns read-only), holding the
// settings and a workspace whose bytes must stay as they were when a close
// cannot save them.
#include "CommandLogProgram.h"
#include "TestFiles.h"

#include <cstring>
#include <string>
#include <vector>

namespace orvane::test {

template <class Disk>
class DataFolderOnADisk : public CommandLogProgram<> {
protected:
    static constexpr const char* kSettings = "[General]\nSuperPI=1\n";
    static constexpr const char* kWorkspace = "[General]\nSignalTimeout=47\n";

    void SetUp() override {
        if (!disk.Mounted()) GTEST_SKIP() << "no file system of our own: " << disk.WhyNot();
        CommandLogProgram::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        WriteFileBytes((DataFolder() + "orvane.ini").toStdString(), kSettings);
        WriteFileBytes((DataFolder() + "default.owk").toStdString(), kWorkspace);
    }

    QString DataFolder() const override { return QString::fromStdString(disk.Path("orvane/")); }

    // Starts the program on the disk, its plug-in set to act so.
    void StartOnTheDisk(const QString& action, const QString& answer = {}) {
        QProcessEnvironment extra;
        extra.insert("XDG_DATA_HOME", QString::fromStdString(disk.Folder()));
        extra.insert("ORVANE_TEST_ANSWER", answer);
        StartWith(action, {}, extra);
    }

    // The words that tell why a file of the data folder was not written; the
    // reason in the system's words for the locale the program runs in, ours.
    std::string FailureOf(const char* name, int error) const {
        return "Can't write to the file \"" + (DataFolder() + name).toStdString() + "\": " + std::strerror(error);
    }

    void ExpectTheOldFilesAndNoOther() {
        EXPECT_EQ(ReadFileBytes((DataFolder() + "orvane.ini").toStdString()), kSettings);
        EXPECT_EQ(ReadFileBytes((DataFolder() + "default.owk").toStdString()), kWorkspace);
        EXPECT_EQ(FileNamesIn(DataFolder().toStdString()), (std::vector<std::string>{"default.owk", "orvane.ini"}));
    }

    Disk disk;
};

} // namespace orvane::test
