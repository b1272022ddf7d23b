// The built program on a virtual X display, asked to close by a desktop
// session's signal while one of its boxes is up, with its main window
// hidden, or with a plug-in's objects left behind; the window manager shows
// which windows the program has.
#include "ProgramOnDisplay.h"
#include "RdsEncoder.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

using namespace orvane::test;

namespace {

std::string ReadAll(const QString& file) { return ReadFileBytes(file.toStdString()); }

class SignalAtABox : public ProgramOnDisplay<::testing::TestWithParam<int>> {
protected:
    // Sends the signal and expects the program to end by itself, normally.
    void SignalAndExpectAnOrdinaryEnd() {
        ::kill(static_cast<pid_t>(program.processId()), GetParam());
        if (!program.waitForFinished(20000)) {
            const QStringList up = Dialogs();
            program.kill();
            program.waitForFinished(5000);
            FAIL() << "the program did not end; dialogs up: " << up.join(", ").toStdString() << "\n"
                   << program.readAll().toStdString();
        }
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAll().toStdString();
        EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
        // The close saved the settings and the workspace.
        const std::string ini = ReadAll(DataFolder() + "orvane.ini");
        EXPECT_NE(ini.find("WorkspaceFile=" + (DataFolder() + "default.owk").toStdString()), std::string::npos)
            << ini;
        EXPECT_NE(ReadAll(DataFolder() + "default.owk").find("GroupIndex32=1"), std::string::npos);
    }
};

TEST_P(SignalAtABox, EndsTheRefusalOfAWorkspaceAtStartUp) {
    const QString refused = home.filePath("take.orv");
    const std::string recording =
        "<recorder=\"Orvane\" date=\"2024-05-01\" time=\"13-05-09\" source=\"1\" name=\"Demo\">\r\n" +
        RecordingLines(StationGroups(0xC201, "ORVANE  ", 40), true, "\r\n");
    WriteFileBytes(refused.toStdString(), recording);

    ASSERT_NO_FATAL_FAILURE(Start({"-WS:" + refused}));
    // The main window shows only once the start-up is complete: the one
    // dialog titled "Orvane" before then is the refusal.
    ASSERT_TRUE(WaitForDialog("Orvane")) << program.readAll().toStdString();
    SignalAndExpectAnOrdinaryEnd();
    EXPECT_EQ(ReadAll(refused), recording) << "the refused file was written";
}

TEST_P(SignalAtABox, EndsTheSourceDialogOfTheFirstStart) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    ASSERT_TRUE(WaitForDialog("Select RDS Source")) << program.readAll().toStdString();
    SignalAndExpectAnOrdinaryEnd();
}

// "Visible=0" keeps the main window hidden from the start, leaving the group
// analyser's window; the signal still ends the program, with nothing up and
// with the first start's source dialog up.
TEST_P(SignalAtABox, EndsAProgramWhoseMainWindowIsHidden) {
    for (const bool firstStart : {false, true}) {
        SCOPED_TRACE(firstStart ? "source dialog up" : "nothing up");
        ASSERT_TRUE(QDir().mkpath(DataFolder()));
        QFile::remove(DataFolder() + "orvane.ini");
        if (!firstStart) WriteFileBytes((DataFolder() + "orvane.ini").toStdString(), "[General]\n");
        WriteFileBytes((DataFolder() + "default.owk").toStdString(), "[General]\nVisible=0\n");

        ASSERT_NO_FATAL_FAILURE(Start({}));
        ASSERT_TRUE(WaitForWindow("Group Analyzer")) << program.readAll().toStdString();
        if (firstStart) {
            ASSERT_TRUE(WaitForDialog("Select RDS Source")) << program.readAll().toStdString();
        }
        const QStringList shown = Windows("NORMAL");
        EXPECT_TRUE(shown.filter(QRegularExpression("^Orvane")).isEmpty()) << shown.join(", ").toStdString();
        SignalAndExpectAnOrdinaryEnd();
        // The save keeps the line, so the next start hides the window too.
        EXPECT_NE(ReadAll(DataFolder() + "default.owk").find("Visible=0"), std::string::npos);
    }
}

// A plug-in whose timer and widget outlive its "EXIT" runs its code when the
// application and the main window go, after the host is done with it.
TEST_P(SignalAtABox, APluginsObjectsLeftBehindEndWithTheProgram) {
    // The built program folder with the plug-in beside the group analyser;
    // its name names the user data folder.
    const QString folder = home.filePath("opt/orvane/");
    std::string error;
    ASSERT_TRUE(CopyProgramFolder(folder, {LEFTOVER_PLUGIN}, error)) << error;
    ASSERT_TRUE(QDir().mkpath(DataFolder()));
    WriteFileBytes((DataFolder() + "orvane.ini").toStdString(), "[General]\n");

    ASSERT_NO_FATAL_FAILURE(Start({}, folder + "orvane"));
    ASSERT_TRUE(WaitForWindow("Orvane - default.owk")) << program.readAll().toStdString();
    SignalAndExpectAnOrdinaryEnd();
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalAtABox, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT"); });

} // namespace
