#pragma once
// The built program started on a virtual X display with a home of its own;
// the window manager shows which windows the program has.
#include "TestFiles.h"
#include "XDisplay.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace orvane::test {

// The built program's file.
QString ProgramFile();
// The titles of the windows of process `pid` of one type ("DIALOG",
// "NORMAL") that the window manager shows.
QStringList WindowsOf(const std::string& display, qint64 pid, const QString& type);
// True when the tools these tests need are installed.
bool ProgramOnDisplayAvailable();
// Copies the built program folder (the program, its libraries and the group
// analyser) to `folder`, with the plug-in files `plugins` beside the group
// analyser; false, with what failed in `error`, when a copy failed.
bool CopyProgramFolder(const QString& folder, const QStringList& plugins, std::string& error);

template <class Base = ::testing::Test>
class ProgramOnDisplay : public Base {
protected:
    void SetUp() override {
        if (!ProgramOnDisplayAvailable())
            GTEST_SKIP() << "Xvfb, openbox or xprop is missing; tools/deps.sh installs them";
        display = std::make_unique<XDisplay>(ScreenSize().width(), ScreenSize().height());
        ASSERT_TRUE(display->Ready()) << display->Error();
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir().mkpath(home.filePath("run")));
        QFile::setPermissions(home.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner);
    }
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    // The virtual screen's size.
    virtual QSize ScreenSize() const { return {1280, 1024}; }

    // The user data folder; a test that puts it elsewhere names it in XDG_DATA_HOME too.
    virtual QString DataFolder() const { return home.filePath("data/orvane/"); }

    void Start(const QStringList& args, const QString& file = ProgramFile(), const QProcessEnvironment& extra = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
        env.insert("DISPLAY", QString::fromStdString(display->Name()));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert(extra);
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(file, args);
        ASSERT_TRUE(program.waitForStarted(10000)) << file.toStdString();
    }

    QStringList Windows(const QString& type) const { return WindowsOf(display->Name(), program.processId(), type); }
    QStringList Dialogs() const { return Windows("DIALOG"); }

    // True once a window of this type and title is up.
    bool WaitForWindow(const QString& title, const QString& type = "NORMAL") {
        return QTest::qWaitFor([&] { return Windows(type).contains(title); }, 30000);
    }
    bool WaitForDialog(const QString& title) { return WaitForWindow(title, "DIALOG"); }

    // Waits up to ms for the program to end, expects an ordinary end with
    // code 0 and gives what it wrote.
    std::string ExpectAnOrdinaryEnd(int ms = 20000) {
        if (!program.waitForFinished(ms)) {
            program.kill();
            program.waitForFinished(5000);
            ADD_FAILURE() << "the program did not end\n" << program.readAll().toStdString();
            return {};
        }
        const std::string output = program.readAll().toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(program.exitCode(), 0) << output;
        return output;
    }

    std::unique_ptr<XDisplay> display;
    TemporaryFolder home;
    QProcess program;
};

} // namespace orvane::test
