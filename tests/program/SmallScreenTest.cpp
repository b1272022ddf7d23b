// The built program on the small screens of netbooks and of the touch
// displays fixed beside a receiver, under a real window manager (openbox on
// Xvfb): every window the user can open, opened with the keys a user types,
// lies with its frame inside the area the window manager leaves to windows,
// at the first start and with a workspace saved on a larger screen.
#include "ProgramOnDisplay.h"
#include "TestFiles.h"
#include "XWindows.h"

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace orvane::test;

namespace {

std::string Rect(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

bool IsMainWindow(const XWindow& w) { return w.title.startsWith("Orvane - "); }

class SmallScreen : public ProgramOnDisplay<::testing::TestWithParam<QSize>> {
protected:
    QSize ScreenSize() const override { return GetParam(); }

    void SetUp() override {
        ProgramOnDisplay::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        x = std::make_unique<XWindows>(display->Name());
        ASSERT_TRUE(x->Open());
        area = x->WorkArea();
        ASSERT_TRUE(QRect(QPoint(0, 0), GetParam()).contains(area)) << Rect(area);
        ASSERT_TRUE(QDir().mkpath(DataFolder()));
    }
    void TearDown() override {
        Stop();
        ProgramOnDisplay::TearDown();
    }

    void Stop() {
        if (program.state() == QProcess::NotRunning) return;
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        if (!program.waitForFinished(20000)) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    // Waits for the window and measures it; false when it never came.
    bool Measure(const std::string& name, const std::function<bool(const XWindow&)>& which, XWindow* seen = nullptr) {
        const std::optional<XWindow> w = x->WaitFor(program.processId(), which);
        if (!w) {
            faults.push_back(name + ": never shown");
            return false;
        }
        if (!area.contains(w->frame))
            faults.push_back(name + ": frame " + Rect(w->frame) + " leaves the area " + Rect(area));
        if (seen) *seen = *w;
        return true;
    }
    bool Measure(const std::string& name, const QString& title, XWindow* seen = nullptr) {
        return Measure(name, [&](const XWindow& w) { return w.title == title; }, seen);
    }

    // Waits for the window to be shown and placed, and measures every frame
    // it was shown in: a window the program fits only once it is up stands
    // outside for that long, a moment or, on a busy machine, seconds.
    void MeasureAsShown(const std::string& name, const std::function<bool(const XWindow&)>& which) {
        const std::optional<XWindows::Shown> w = x->WaitPlaced(program.processId(), which);
        if (!w) {
            faults.push_back(name + ": never shown and placed");
            return;
        }
        for (const QRect& frame : w->frames)
            if (!area.contains(frame))
                faults.push_back(name + ": shown in the frame " + Rect(frame) + ", which leaves the area " + Rect(area));
    }

    // From the main window, the keys that open a window with this title;
    // `close` then closes it again.
    void Open(const std::string& name, const std::vector<std::string>& keys, const QString& title,
              const std::vector<std::string>& close = {"Escape"}) {
        const std::optional<XWindow> main = x->WaitFor(program.processId(), IsMainWindow);
        if (!main) {
            faults.push_back(name + ": no main window to open it from");
            return;
        }
        x->Activate(main->id);
        for (const std::string& k : keys) ASSERT_TRUE(x->Type(k)) << k;
        XWindow seen;
        if (!Measure(name, title, &seen)) return;
        x->Activate(seen.id);
        for (const std::string& k : close) ASSERT_TRUE(x->Type(k)) << k;
        if (!x->WaitGone(program.processId(), title)) faults.push_back(name + ": did not close");
    }

    void ExpectNoFaults() {
        std::string all;
        for (const std::string& f : faults) all += f + "\n";
        EXPECT_TRUE(faults.empty()) << GetParam().width() << "x" << GetParam().height() << ", area " << Rect(area)
                                    << ":\n"
                                    << all << program.readAll().toStdString();
    }

    std::unique_ptr<XWindows> x;
    QRect area;
    std::vector<std::string> faults;
};

TEST_P(SmallScreen, EveryWindowOpensInsideTheScreen) {
    // The first start, with the frequency asked before a report.
    WriteFileBytes((DataFolder() + "default.owk").toStdString(), "[General]\nConfirmFrequency=1\n");
    ASSERT_NO_FATAL_FAILURE(Start({}));
    Measure("main window", IsMainWindow);
    Measure("group analyser", "Group Analyzer");
    XWindow first;
    if (Measure("source dialog of the first start", "Select RDS Source", &first)) {
        x->Activate(first.id);
        x->Type("Escape");
        if (!x->WaitGone(program.processId(), "Select RDS Source")) faults.push_back("source dialog: did not close");
    }

    Open("source dialog", {"Alt+c", "Return"}, "Select RDS Source");
    Open("options dialog", {"Alt+c", "Down", "Return"}, "Options");
    Open("decoder data", {"Alt+v", "Return"}, "Decoder Data");
    Open("status window", {"Alt+v", "Down", "Down", "Return"}, "Status Information");
    Open("about box", {"Alt+h", "Down", "Return"}, "About");
    Open("file information", {"Ctrl+i"}, "Orvane");
    Open("stream dialog", {"Alt+f", "Down", "Down", "Return"}, "Play Socket Stream");
    Open("open dialog", {"Ctrl+p"}, "Open");
    // The report's save dialog takes the name it proposes, then the
    // frequency dialog saves.
    Open("report dialog", {"Ctrl+r"}, "Save As", {"Return"});
    Open("frequency dialog", {}, "Saving Report", {"Return"});
    ExpectNoFaults();
}

// A workspace saved on a larger screen, the main window and the analyser
// far down on the right: each is fitted and placed before it is shown.
TEST_P(SmallScreen, AWorkspaceFromALargerScreenOpensInsideIt) {
    WriteFileBytes((DataFolder() + "orvane.ini").toStdString(), "[General]\n");
    WriteFileBytes((DataFolder() + "default.owk").toStdString(),
                   "[General]\nLeft=1500\nTop=1100\n[kelmira]\nLeft=1700\nTop=1200\nVisible=1\n");
    ASSERT_NO_FATAL_FAILURE(Start({}));
    MeasureAsShown("main window", IsMainWindow);
    MeasureAsShown("group analyser", [](const XWindow& w) { return w.title == "Group Analyzer"; });
    ExpectNoFaults();
}

INSTANTIATE_TEST_SUITE_P(Screens, SmallScreen, ::testing::Values(QSize(800, 480), QSize(1024, 600)),
                         [](const auto& info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

} // namespace
