#pragma once
// A client of an X display, as a user and a pager see it: the windows a
// process has mapped, each with the frame the window manager put round it,
// the area the window manager leaves to windows, and keys typed through the
// XTEST extension as a keyboard types them. Every wait is bounded.
#include <QRect>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvane::test {

struct XWindow {
    unsigned long id = 0;
    QString title;
    // "NORMAL", "DIALOG" ... as _NET_WM_WINDOW_TYPE_ ends.
    QString type;
    // The window itself, and with the window manager's frame round it.
    QRect inside;
    QRect frame;
    // The window manager has put its frame round it.
    bool framed = false;
};

class XWindows {
public:
    explicit XWindows(const std::string& display);
    ~XWindows();
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;

    bool Open() const { return display_ != nullptr; }
    // Where windows may go: _NET_WORKAREA, else the whole screen.
    QRect WorkArea();
    // The managed windows of the process that are shown.
    std::vector<XWindow> Of(long pid);
    // The shown window of the process with this title, framed, once its
    // frame has kept still for a moment; empty when none comes in time.
    std::optional<XWindow> WaitFor(long pid, const QString& title, int timeoutMs = 20000);
    std::optional<XWindow> WaitFor(long pid, const std::function<bool(const XWindow&)>& which, int timeoutMs = 20000);
    // The shown window of the process as it is now, and every frame the
    // window manager has shown it in since it first showed it, read from
    // the window manager's own events from the moment this client opened:
    // a frame that stood for a moment only is there too. Waits for the
    // window to be shown and then for the program to have placed it: to
    // have answered pings (_NET_WM_PING), each sent once the last was
    // answered, at least twice and until one answer came without the frame
    // changing. Empty when none of this comes in time.
    struct Shown {
        XWindow window;
        std::vector<QRect> frames;
    };
    std::optional<Shown> WaitPlaced(long pid, const std::function<bool(const XWindow&)>& which,
                                    int timeoutMs = 20000);
    // True once no shown window of the process has this title.
    bool WaitGone(long pid, const QString& title, int timeoutMs = 20000);
    // Asks the window manager to activate the window, as a task bar does.
    void Activate(unsigned long window);
    // Types a key with modifiers, "Alt+c", "Down", "Return", "Escape",
    // "Ctrl+r": the keys go down in order and up in reverse.
    bool Type(const std::string& keys);

private:
    // Follows the windows on the root, which are the window manager's
    // frames once it manages a window, and the answers to pings.
    void ReadEvents();
    // Pings the window and waits for its answer.
    bool Ping(unsigned long window, std::chrono::steady_clock::time_point deadline);
    struct Frame {
        QRect rect;
        bool mapped = false;
        std::vector<QRect> shown;
    };
    std::map<unsigned long, Frame> frames_;
    std::set<long> answered_;
    long pings_ = 0;
    void* display_ = nullptr;
};

} // namespace orvane::test
