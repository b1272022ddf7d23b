#include "DisplayLoss.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace orvane {

namespace {

// Read by the handlers on any thread.
std::atomic<DisplayLoss*> watcher_{nullptr};
QtMessageHandler previousMessages_ = nullptr;
XIOErrorHandler previousIOError_ = nullptr;

bool OnGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (previousMessages_) previousMessages_(type, context, text);
    // Qt tells of the broken connection with a warning, just before it exits.
    if (type != QtWarningMsg && type != QtCriticalMsg) return;
    if (DisplayLoss* watcher = watcher_.load()) watcher->Check();
}

int OnIOError(Display*) {
    // A call on another thread returns failed; the GUI thread learns of the
    // loss soon after and ends the program.
    if (DisplayLoss* watcher = watcher_.load(); watcher && OnGuiThread()) watcher->Lost();
    return 0;
}

// Returning lets libX11's call come back failed instead of ending the
// process: the close, once under way, goes on without the display.
void OnIOErrorExit(Display*, void*) {}

} // namespace

DisplayLoss::DisplayLoss(Actions actions) : actions_(std::move(actions)) {}

DisplayLoss::~DisplayLoss() {
    if (!watching_) return;
    qInstallMessageHandler(previousMessages_);
    if (display_) {
        XSetIOErrorHandler(previousIOError_);
        XSetIOErrorExitHandler(display_, nullptr, nullptr);
    }
    // The previous handlers stay known: a message on another thread may be
    // on its way through ours still.
    watcher_.store(nullptr);
}

void DisplayLoss::Watch(Display* display) {
    DisplayLoss* none = nullptr;
    if (watching_ || !watcher_.compare_exchange_strong(none, this)) return;
    watching_ = true;
    previousMessages_ = qInstallMessageHandler(OnMessage);
    display_ = display;
    if (display_) {
        previousIOError_ = XSetIOErrorHandler(OnIOError);
        XSetIOErrorExitHandler(display_, OnIOErrorExit, nullptr);
    }
}

void DisplayLoss::Check() {
    if (!OnGuiThread() || ending_ || !actions_.broken || !actions_.broken()) return;
    Lost();
}

void DisplayLoss::Lost() {
    if (ending_) return;
    ending_ = true;
    // Called from Qt's message output and from libX11: nothing may leave.
    try {
        if (actions_.close) actions_.close();
    } catch (...) {
    }
    if (actions_.end) actions_.end();
}

Display* DisplayLoss::ApplicationDisplay() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

bool DisplayLoss::ApplicationConnectionBroken() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    return connection && xcb_connection_has_error(connection) != 0;
}

void DisplayLoss::EndProcess() {
    // exit's handlers would delete windows (a plug-in's in static storage)
    // while Qt's own statics are being taken down; the close has saved all
    // there is to save.
    std::fflush(nullptr);
    ::_exit(0);
}

} // namespace orvane
