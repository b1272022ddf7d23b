// The program's hand-offs to the desktop through the real start-up and the
// real desktop shell, with stand-ins for xdg-open, xdg-mime and gtk-launch:
// what they were given, and the program's own message when they fail.
#include "AppFakes.h"
#include "LinkLabel.h"
#include "OrvaneApp.h"
#include "StandInOpeners.h"
#include "TestFiles.h"
#include "Unit1.h"
#include "about.h"
#include "opt.h"
#include "src.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

using namespace orvane;
using namespace orvane::test;

namespace {

// The program in a folder of its own, started the real way with the real
// desktop shell; the fake answers the first start's source dialog.
class DesktopHandOff : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(none.Valid());
        std::filesystem::create_directories(folder);
        WriteFileBytes(folder + "orvane.pdf", "%PDF-1.4\n");
        AppEnv env = system.Make(folder + "orvane", {});
        env.modal = &modal;
        app = std::make_unique<OrvaneApp>(std::move(env));
        app->CreateWindows();
        app->Forms().form1->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !modal.shown.empty(); }, 5000));
        modal.messages.clear();
    }
    void TearDown() override {
        if (app) app->Forms().form1->close();
    }

    QTemporaryDir dir;
    // Nothing of the desktop's own runs while the program does.
    StandInOpeners none;
    const std::string folder = dir.path().toStdString() + "/program/";
    SystemEnv system;
    FakeModal modal;
    std::unique_ptr<OrvaneApp> app;
};

} // namespace

TEST_F(DesktopHandOff, EachOpenerThatFailsGetsItsMessageAndOneThatOpensNone) {
    OrvaneApp& app = *this->app;
    TForm1& main = *app.Forms().form1;
    using Runs = std::vector<std::vector<std::string>>;
    const struct {
        const char* what;
        std::function<void()> click;
        const char* opener; // the stand-in that gets the file
        int failingExit;    // as the real one ends when nothing can open it
        Runs runs;
        std::string message;
    } cases[] = {
        {"Orvane Help...", [&] { main.OrvaneHelp1Click(); }, "xdg-open", 3, {{folder + "orvane.pdf"}},
         "Can't start a PDF viewer for " + folder + "orvane.pdf. \rOpen the manual with a PDF viewer of your choice."},
        {"a folder of the about box", [&] { app.Forms().about->URL4->Click(); }, "xdg-open", 4,
         {{folder + "plugins/"}},
         "Can't start a file manager for " + folder + "plugins/. \rOpen the folder with a file manager of your choice."},
        {"Edit... of the template", [&] { app.Forms().dopt->Button3->click(); }, "gtk-launch", 2,
         {{"vim", folder + "orvane.otp"}},
         "Can't start a text editor for " + folder + "orvane.otp. \rOpen the template with an editor of your choice."},
    };
    for (const auto& c : cases) {
        for (const bool fails : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (fails ? " failing" : " opening"));
            StandInOpeners fresh;
            fresh.Add("xdg-mime", 0, "vim.desktop\n");
            fresh.Add(c.opener, fails ? c.failingExit : 0, "Unable to find terminal required for application\n");
            modal.messages.clear();
            c.click();
            // Never a wait for the opener: the click has returned while it runs.
            ASSERT_TRUE(QTest::qWaitFor([&] { return system.shell.Running() == 0; }, 20000));
            QCoreApplication::processEvents();
            EXPECT_EQ(fresh.Runs(c.opener), c.runs);
            EXPECT_EQ(modal.messages, fails ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        }
    }
}

// "Mixer..." with a terminal but no mixer to run in it: the terminal would
// start and end at once, showing nothing, so it is not started and the
// mixer's message says what to do.
TEST_F(DesktopHandOff, MixerWithATerminalButNoMixerSaysSo) {
    StandInOpeners fresh;
    fresh.Add("x-terminal-emulator", 1, "execvp of alsamixer failed: No such file or directory\n");
    app->Forms().dsrc->BMIX->click();
    EXPECT_EQ(modal.messages, std::vector<std::string>{"Can't find pavucontrol or alsamixer. \rSet the recording "
                                                       "level in the desktop's sound settings."});

    // With alsamixer there, the terminal runs it and nothing is said; a
    // terminal started before would show as a run of its own.
    fresh.Add("alsamixer", 0);
    modal.messages.clear();
    app->Forms().dsrc->BMIX->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fresh.Runs("x-terminal-emulator").empty(); }, 20000));
    EXPECT_EQ(fresh.Runs("x-terminal-emulator"),
              (std::vector<std::vector<std::string>>{{"-e", "alsamixer", "-V", "capture"}}));
    EXPECT_TRUE(modal.messages.empty());
}
