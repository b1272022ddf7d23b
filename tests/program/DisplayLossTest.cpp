// The end of the display, seen by the program through Qt's warning and
// libX11's I/O error, runs the close once and then the end; the real X
// server's death is in DisplayGoneTest.
#include "DisplayLoss.h"
#include "XDisplay.h"

#include <QString>
#include <QStringList>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using orvane::DisplayLoss;

namespace {

// What happened, in order.
struct Journal {
    std::vector<std::string> events;
    bool broken = false;

    DisplayLoss::Actions Actions(std::function<void()> duringClose = {}) {
        return {[this] { return broken; },
                [this, duringClose] {
                    events.push_back("close");
                    if (duringClose) duringClose();
                },
                [this] { events.push_back("end"); }};
    }
};

using Events = std::vector<std::string>;

QStringList gMessages;
void Capture(QtMsgType, const QMessageLogContext&, const QString& text) { gMessages << text; }

TEST(DisplayLoss, ClosesAndEndsOnceWhenTheConnectionHasFailed) {
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "broken" : "whole");
        Journal journal;
        journal.broken = broken;
        DisplayLoss loss(journal.Actions());
        loss.Check();
        loss.Check();
        EXPECT_EQ(journal.events, broken ? Events({"close", "end"}) : Events{});
        EXPECT_EQ(loss.Ending(), broken);
    }
}

// The close meets the dead connection again (Qt warns, libX11 fails a call):
// it goes on, and the end comes once, after it.
TEST(DisplayLoss, TheCloseIsNotStartedAgainFromWithin) {
    Journal journal;
    journal.broken = true;
    DisplayLoss* self = nullptr;
    DisplayLoss loss(journal.Actions([&] {
        self->Check();
        self->Lost();
    }));
    self = &loss;
    loss.Lost();
    EXPECT_EQ(journal.events, Events({"close", "end"}));
}

TEST(DisplayLoss, AWarningOnTheGuiThreadAfterTheLossEndsTheProgram) {
    gMessages.clear();
    const QtMessageHandler before = qInstallMessageHandler(Capture);
    {
        Journal journal;
        DisplayLoss loss(journal.Actions());
        loss.Watch();
        qWarning("a warning while the display is there");
        journal.broken = true;
        std::thread([] { qWarning("a warning of another thread"); }).join();
        EXPECT_EQ(journal.events, Events{}) << "only the GUI thread closes";
        qWarning("The X11 connection broke (error 1). Did the X11 server die?");
        EXPECT_EQ(journal.events, Events({"close", "end"}));
    }
    // Every warning still reached the handler that was there before, and it
    // is back once the watch has gone.
    qWarning("after the watch");
    qInstallMessageHandler(before);
    EXPECT_EQ(gMessages, QStringList({"a warning while the display is there", "a warning of another thread",
                                      "The X11 connection broke (error 1). Did the X11 server die?",
                                      "after the watch"}));
}

// A second watch while one watches does nothing: the loss closes once.
TEST(DisplayLoss, OneWatchesAtATime) {
    Journal first, second;
    first.broken = second.broken = true;
    {
        DisplayLoss one(first.Actions());
        one.Watch();
        {
            DisplayLoss other(second.Actions());
            other.Watch();
            qWarning("The X11 connection broke (error 1). Did the X11 server die?");
        }
        EXPECT_EQ(first.events, Events({"close", "end"}));
        EXPECT_EQ(second.events, Events{});
    }
}

// The end writes out what waits in the buffers and runs none of exit's
// handlers, which would take down windows while Qt's statics go.
TEST(DisplayLoss, TheEndWritesOutTheBuffersAndRunsNoExitHandlers) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static char buffer[4096];
            std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
            std::atexit([] { std::fputs("an exit handler ran\n", stderr); });
            std::fputs("the close's last words\n", stderr);
            DisplayLoss::EndProcess();
        },
        ::testing::ExitedWithCode(0),
        ::testing::AllOf(::testing::HasSubstr("the close's last words"),
                         ::testing::Not(::testing::HasSubstr("an exit handler ran"))));
}

// libX11 finds the server gone inside a call: the close runs there, and the
// call comes back failed instead of exit() ending the process.
TEST(DisplayLoss, LibX11sIOErrorClosesAndItsCallComesBack) {
    if (!orvane::test::XDisplay::Available()) GTEST_SKIP() << "Xvfb or openbox is missing; tools/deps.sh installs them";
    orvane::test::XDisplay server;
    ASSERT_TRUE(server.Ready()) << server.Error();
    Display* display = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(display, nullptr);
    const XIOErrorHandler before = [](Display*) { return 0; };
    XSetIOErrorHandler(before);
    {
        Journal journal;
        DisplayLoss loss(journal.Actions([&] { XSync(display, False); }));
        loss.Watch(display);
        XSync(display, False);
        EXPECT_EQ(journal.events, Events{});

        ASSERT_TRUE(server.KillServer());
        XNoOp(display);
        XSync(display, False);
        EXPECT_EQ(journal.events, Events({"close", "end"}));
        XSync(display, False);
        EXPECT_EQ(journal.events, Events({"close", "end"}));
    }
    // The handler that was there before is back once the watch has gone.
    EXPECT_EQ(XSetIOErrorHandler(nullptr), before);
    XCloseDisplay(display);
}

} // namespace
