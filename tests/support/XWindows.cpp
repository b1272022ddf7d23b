/*
 * Wraps one Xlib connection so tests can see a process's windows through the properties the window
 * manager keeps, and drive them with client messages and XTEST. ReadEvents drains queued root
 * events into frames_, which holds each child of the root with its outer rectangle and the
 * rectangles it was shown in, and into answered_, which holds the numbers of returned pings. Of,
 * Ping and the waits call ReadEvents, so the frame history grows only while something polls. Of
 * builds XWindow records from _NET_CLIENT_LIST, and WaitFor and WaitPlaced poll it until a
 * matching window holds still or stops being moved.
 */
#include "XWindows.h"

#include <chrono>
#include <thread>

// After Qt's headers: Xlib defines names such as None and Bool as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace orvane::test {

namespace {

using Clock = std::chrono::steady_clock;

Display* D(void* d) { return static_cast<Display*>(d); }

// A window that goes while it is being read raises an error, which Xlib
// would answer by ending the process.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// The 32-bit items of a window's property, as longs the way Xlib gives them.
std::vector<unsigned long> Cardinals(Display* d, Window w, const char* name, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    // At most 1024 items are read; a missing property, a different type or a format other than 32
    // gives an empty list.
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, type, &actual, &format, &count, &after,
                           &data) == Success &&
        data && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    // Xlib can return data even when the format does not match, so it is freed on every path.
    if (data) XFree(data);
    return items;
}

QString Utf8Property(Display* d, Window w, const char* name) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString text;
    // The length is in 32-bit units, so up to 16 KiB of text; any other type or format leaves the
    // string empty.
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 4096, False, XInternAtom(d, "UTF8_STRING", False),
                           &actual, &format, &count, &after, &data) == Success &&
        data && format == 8)
        text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
    if (data) XFree(data);
    return text;
}

// Only geometry counts, so a title change does not restart WaitFor's stillness timer.
bool Same(const XWindow& a, const XWindow& b) { return a.frame == b.frame && a.inside == b.inside; }

// The window's ancestor that is a child of the root: its frame, once a
// window manager has put one round it.
Window TopLevelOf(Display* d, Window w) {
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        // A window destroyed meanwhile makes the query fail and gives 0.
        if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        // The root's own parent is 0, so the root returns itself, and a window never reparented
        // returns itself.
        if (parent == root || parent == 0) return w;
        w = parent;
    }
}

// A window's outer edges, its border included.
QRect Outer(int x, int y, int width, int height, int border) {
    // At (10, 10), 100 by 50 with border 2, this gives QRect(10, 10, 104, 54).
    return QRect(x, y, width + 2 * border, height + 2 * border);
}

} // namespace

XWindows::XWindows(const std::string& display) {
    // The handler is process-wide and is set before the connection exists.
    XSetErrorHandler(IgnoreErrors);
    display_ = XOpenDisplay(display.c_str());
    // The root's substructure is the window manager's frames; answers to
    // pings come to the root for its structure's listeners.
    if (display_)
        XSelectInput(D(display_), DefaultRootWindow(D(display_)), SubstructureNotifyMask | StructureNotifyMask);
}

XWindows::~XWindows() {
    if (display_) XCloseDisplay(D(display_));
}

void XWindows::ReadEvents() {
    Display* d = D(display_);
    const Window root = DefaultRootWindow(d);
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False), ping = XInternAtom(d, "_NET_WM_PING", False);
    // XPending flushes and counts what is queued, so the loop drains events without ever blocking.
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        switch (e.type) {
        case CreateNotify:
            // A new child of the root gets its rectangle but no shown entry until it is mapped.
            if (e.xcreatewindow.parent == root)
                frames_[e.xcreatewindow.window].rect = Outer(e.xcreatewindow.x, e.xcreatewindow.y, e.xcreatewindow.width,
                                                             e.xcreatewindow.height, e.xcreatewindow.border_width);
            break;
        case ConfigureNotify:
            if (e.xconfigure.event == root) {
                Frame& f = frames_[e.xconfigure.window];
                f.rect = Outer(e.xconfigure.x, e.xconfigure.y, e.xconfigure.width, e.xconfigure.height,
                               e.xconfigure.border_width);
                // shown cannot be empty here, because mapped becomes true only in MapNotify, which
                // pushes first; a move while unmapped changes rect alone.
                if (f.mapped && f.shown.back() != f.rect) f.shown.push_back(f.rect);
            }
            break;
        case MapNotify:
            if (e.xmap.event == root) {
                Frame& f = frames_[e.xmap.window];
                f.mapped = true;
                // Every map appends, even at the same rectangle, so an unmap and a remap record
                // the frame twice.
                f.shown.push_back(f.rect);
            }
            break;
        case UnmapNotify:
            if (e.xunmap.event == root) frames_[e.xunmap.window].mapped = false;
            break;
        case ReparentNotify:
            // A window the window manager takes into its frame is no frame.
            if (e.xreparent.event == root && e.xreparent.parent != root) frames_.erase(e.xreparent.window);
            break;
        case DestroyNotify:
            if (e.xdestroywindow.event == root) frames_.erase(e.xdestroywindow.window);
            break;
        case ClientMessage:
            // A client answers a ping by sending it back to the root.
            if (e.xclient.message_type == protocols && static_cast<Atom>(e.xclient.data.l[0]) == ping)
                answered_.insert(e.xclient.data.l[1]);
            break;
        default:
            break;
        }
    }
}

bool XWindows::Ping(unsigned long window, std::chrono::steady_clock::time_point deadline) {
    Display* d = D(display_);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "_NET_WM_PING", False));
    // Our own numbers in the time stamp's place tell our pings apart.
    const long number = ++pings_;
    e.xclient.data.l[1] = number;
    e.xclient.data.l[2] = static_cast<long>(window);
    // With an empty mask, the event goes to the client that created the window.
    XSendEvent(d, window, False, NoEventMask, &e);
    XFlush(d);
    // The caller's deadline bounds the wait, so several pings in a row share one time budget.
    while (Clock::now() < deadline) {
        ReadEvents();
        if (answered_.count(number)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

QRect XWindows::WorkArea() {
    Display* d = D(display_);
    const Window root = DefaultRootWindow(d);
    const std::vector<unsigned long> area = Cardinals(d, root, "_NET_WORKAREA", XA_CARDINAL);
    // Only the first four values, the first desktop's area, are used.
    if (area.size() >= 4)
        return QRect(static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
                     static_cast<int>(area[3]));
    return QRect(0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)));
}

std::vector<XWindow> XWindows::Of(long pid) {
    // Draining first keeps frames_ current for callers that look at it after this.
    ReadEvents();
    Display* d = D(display_);
    const Window root = DefaultRootWindow(d);
    std::vector<XWindow> shown;
    for (const unsigned long id : Cardinals(d, root, "_NET_CLIENT_LIST", XA_WINDOW)) {
        const std::vector<unsigned long> owner = Cardinals(d, id, "_NET_WM_PID", XA_CARDINAL);
        // Windows with no _NET_WM_PID, or with another process's, are skipped.
        if (owner.empty() || static_cast<long>(owner[0]) != pid) continue;
        XWindowAttributes attributes;
        // IsViewable also excludes a mapped window whose ancestor is unmapped.
        if (!XGetWindowAttributes(d, id, &attributes) || attributes.map_state != IsViewable) continue;
        int x = 0, y = 0;
        Window child = 0;
        // Translating the origin to the root gives screen coordinates, however deeply the frame
        // nests the window.
        if (!XTranslateCoordinates(d, id, root, 0, 0, &x, &y, &child)) continue;
        XWindow w;
        w.id = id;
        w.title = Utf8Property(d, id, "_NET_WM_NAME");
        // The first type that has a name is taken; with no property, type stays empty.
        for (const unsigned long type : Cardinals(d, id, "_NET_WM_WINDOW_TYPE", XA_ATOM)) {
            if (char* name = XGetAtomName(d, type)) {
                w.type = QString::fromLatin1(name).remove("_NET_WM_WINDOW_TYPE_");
                XFree(name);
                break;
            }
        }
        w.inside = QRect(x, y, attributes.width, attributes.height);
        const std::vector<unsigned long> extents = Cardinals(d, id, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        w.framed = extents.size() == 4;
        // Extents come as left, right, top, bottom, and adjusted takes x1, y1, x2, y2, hence the
        // indices. Extents 1, 1, 20, 4 round inside (100, 120, 300, 200) give the frame (99, 100,
        // 302, 224).
        w.frame = w.framed ? w.inside.adjusted(-static_cast<int>(extents[0]), -static_cast<int>(extents[2]),
                                               static_cast<int>(extents[1]), static_cast<int>(extents[3]))
                           : w.inside;
        shown.push_back(w);
    }
    return shown;
}

std::optional<XWindow> XWindows::WaitFor(long pid, const QString& title, int timeoutMs) {
    return WaitFor(pid, [&](const XWindow& w) { return w.title == title; }, timeoutMs);
}

std::optional<XWindow> XWindows::WaitFor(long pid, const std::function<bool(const XWindow&)>& which, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::optional<XWindow> last;
    auto stillSince = Clock::now();
    while (Clock::now() < deadline) {
        std::optional<XWindow> now;
        for (const XWindow& w : Of(pid))
            if (w.framed && which(w)) now = w;
        // The timer restarts whenever nothing matches or the match changed, so only 700 ms of
        // unchanged polls, about 14 of them, return a window.
        if (!now || !last || !Same(*now, *last)) stillSince = Clock::now();
        else if (Clock::now() - stillSince >= std::chrono::milliseconds(700)) return now;
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

std::optional<XWindows::Shown> XWindows::WaitPlaced(long pid, const std::function<bool(const XWindow&)>& which,
                                                    int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::optional<XWindow> window;
    unsigned long frame = 0;
    while (!window) {
        for (const XWindow& w : Of(pid)) {
            // The frame is found through the window's top-level ancestor, which is in frames_ only
            // if it was created after the constructor's selection on the root.
            const auto f = frames_.find(TopLevelOf(D(display_), w.id));
            if (w.framed && which(w) && f != frames_.end() && !f->second.shown.empty()) {
                window = w;
                frame = f->first;
            }
        }
        if (window) break;
        // At least one search runs, even with a deadline already past.
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A program answers a ping once it has handled what came before it,
    // the window manager's framing included; what it does about that
    // reaches the window manager before it answers the next one.
    std::size_t seen = 0;
    // At least two pings, then more while the last round grew the history. Sizes 1, 1 stop after
    // two pings; sizes 1, 2 send a third ping.
    for (int round = 0; round < 2 || frames_[frame].shown.size() != seen; ++round) {
        seen = frames_[frame].shown.size();
        if (!Ping(window->id, deadline)) return std::nullopt;
    }
    // The geometry is read again after the pings; if the window is gone, the earlier record is
    // kept.
    for (const XWindow& w : Of(pid))
        if (w.id == window->id) window = w;
    return Shown{*window, frames_[frame].shown};
}

bool XWindows::WaitGone(long pid, const QString& title, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        bool present = false;
        // Any shown window with that title counts, framed or not.
        for (const XWindow& w : Of(pid)) present = present || w.title == title;
        if (!present) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void XWindows::Activate(unsigned long window) {
    Display* d = D(display_);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2; // from a pager: the window manager does as asked
    e.xclient.data.l[1] = CurrentTime;
    // Sending to the root with the redirect mask delivers the request to the window manager; XSync
    // waits until the server has handled it.
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(d, False);
}

bool XWindows::Type(const std::string& keys) {
    Display* d = D(display_);
    std::vector<KeyCode> codes;
    std::size_t start = 0;
    // "Ctrl+r" splits into "Ctrl" and "r". An empty name, from an empty string or a trailing '+',
    // has no keysym, so the call fails before any key is pressed.
    while (start <= keys.size()) {
        const std::size_t end = std::min(keys.find('+', start), keys.size());
        const std::string name = keys.substr(start, end - start);
        const KeySym sym = name == "Alt"    ? XK_Alt_L
                           : name == "Ctrl" ? XK_Control_L
                           : name == "Shift" ? XK_Shift_L
                                             : XStringToKeysym(name.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
        if (code == 0) return false;
        codes.push_back(code);
        start = end + 1;
    }
    // Every key goes down in order and comes up in reverse, so the modifiers are held while the
    // last key is pressed.
    for (const KeyCode c : codes) XTestFakeKeyEvent(d, c, True, CurrentTime);
    for (auto c = codes.rbegin(); c != codes.rend(); ++c) XTestFakeKeyEvent(d, *c, False, CurrentTime);
    XSync(d, False);
    // Each key in its own moment, as fingers type them.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return true;
}

} // namespace orvane::test
