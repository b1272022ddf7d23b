#pragma once
// The built program, copied to a program folder of its own with the command
// log plug-in beside the group analyser, which writes down the commands it
// gets and does the user's part (CommandLogPlugin.cpp).
#include "ProgramOnDisplay.h"
#include "TestFiles.h"

namespace orvane::test {

template <class Base = ::testing::Test>
class CommandLogProgram : public ProgramOnDisplay<Base> {
protected:
    // With the settings of a start that is not the first one.
    void SetUp() override {
        ProgramOnDisplay<Base>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        std::string error;
        ASSERT_TRUE(CopyProgramFolder(Folder(), {COMMANDLOG_PLUGIN}, error)) << error;
        ASSERT_TRUE(QDir().mkpath(this->DataFolder()));
        WriteFileBytes((this->DataFolder() + "orvane.ini").toStdString(), "[General]\n");
    }

    QString Folder() const { return this->home.filePath("opt/orvane"); }
    QString CommandLog() const { return this->home.filePath("commands.log"); }
    std::string Commands() const { return ReadFileBytes(CommandLog().toStdString()); }

    // Starts the program with the plug-in's action (and the environment
    // extra besides).
    void StartWith(const QString& action, const QStringList& args = {}, QProcessEnvironment extra = {}) {
        extra.insert("ORVANE_TEST_COMMAND_LOG", CommandLog());
        extra.insert("ORVANE_TEST_ACTION", action);
        this->Start(args, Folder() + "/orvane", extra);
    }

    bool WaitForTheAction() {
        return QTest::qWaitFor([&] { return Commands().find("ACTION done\n") != std::string::npos; }, 30000);
    }
};

} // namespace orvane::test
