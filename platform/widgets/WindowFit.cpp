#include "WindowFit.h"

#include "FitInArea.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include <xcb/xcb.h>

namespace orvane {

void FitTabs(QTabWidget* tabs) {
    tabs->setUsesScrollButtons(false);
    tabs->setElideMode(Qt::ElideNone);
}

void LimitDropDown(QComboBox* combo, int rows) {
    combo->setStyleSheet("QComboBox { combobox-popup: 0; }");
    combo->setMaxVisibleItems(rows);
}

int TitleBarWidth(const QWidget* window) {
    QFont bold = window->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    return fm.horizontalAdvance(window->windowTitle()) + 8 * (fm.height() + 4);
}

void CarryTitleBarWidth(QWidget* child) {
    const QWidget* window = child->window();
    const QLayout* layout = window->layout();
    const QMargins m = layout ? layout->contentsMargins() : QMargins();
    child->setMinimumWidth(TitleBarWidth(window) - m.left() - m.right());
}

void SetMessage(QMessageBox& box, const QString& title, const QString& text) {
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setWindowTitle(title);
    box.setText(shown);
    if (auto* buttons = box.findChild<QDialogButtonBox*>()) CarryTitleBarWidth(buttons);
}

QRect AvailableArea(const QWidget* window) {
    const QScreen* s = QGuiApplication::screenAt(window->frameGeometry().center());
    if (!s) s = window->screen();
    if (!s) s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

namespace {

QMargins KnownFrame(const QWidget* window) {
    const QWindow* w = window->windowHandle();
    return w ? w->frameMargins() : QMargins();
}

template <class T>
std::unique_ptr<T, decltype(&std::free)> Reply(T* reply) {
    return {reply, &std::free};
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    const auto reply = Reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The window manager lists the request among those it serves.
bool Supported(xcb_connection_t* c, xcb_window_t root, xcb_atom_t request) {
    const auto reply = Reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, request) != atoms + count;
}

// The frame an X11 window manager says it puts round a window, asked for
// (_NET_REQUEST_FRAME_EXTENTS) about a window of our own that is never
// shown. Not about the window itself: Qt makes a window when it is shown,
// and a position given before then places the frame, given after, the
// inside. Asked once per process; empty elsewhere and where the window
// manager cannot tell or does not answer in time.
QMargins AnnouncedFrame() {
    static const QMargins announced = [] {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* c = x11 ? x11->connection() : nullptr;
        if (!c || xcb_connection_has_error(c)) return QMargins();
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        if (!screen) return QMargins();
        const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS"), extents = Atom(c, "_NET_FRAME_EXTENTS");
        if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE || !Supported(c, screen->root, request))
            return QMargins();
        const xcb_window_t probe = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_client_message_event_t ask{};
        ask.response_type = XCB_CLIENT_MESSAGE;
        ask.format = 32;
        ask.window = probe;
        ask.type = request;
        xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&ask));
        xcb_flush(c);
        // The window manager answers as soon as it reads the request; one
        // that is busy or hung holds the first window back this long, once.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        QMargins m;
        for (;;) {
            const auto reply = Reply(xcb_get_property_reply(
                c, xcb_get_property(c, 0, probe, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
            if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 16) {
                // Left, right, top, bottom.
                const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
                m = QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                             static_cast<int>(v[3]));
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline || xcb_connection_has_error(c)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        xcb_destroy_window(c, probe);
        xcb_flush(c);
        return m;
    }();
    return announced;
}

// The window manager's frame round the window; until it has framed it, the
// frame of another window of the program, which it frames alike, else the
// frame the window manager says it will draw.
QMargins FrameOf(const QWidget* window) {
    QMargins m = KnownFrame(window);
    if (!m.isNull()) return m;
    if (const QWidget* parent = window->parentWidget()) {
        m = KnownFrame(parent->window());
        if (!m.isNull()) return m;
    }
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !(m = KnownFrame(w)).isNull()) return m;
    return AnnouncedFrame();
}

// Holds a stored position for a window until the window manager has framed
// it and it stays put. Before the frame is known, the frame Qt reports is the
// inside; some window managers put the inside where the frame was asked for,
// at mapping or again when they carry out a resize sent before they framed
// the window, each time a title bar higher than the stored position.
class FramePlacer final : public QObject {
public:
    static constexpr const char* kName = "orvane_frame_placer";
    FramePlacer(QWidget* window, QPoint topLeft) : QObject(window), window_(window), target_(topLeft) {
        setObjectName(kName);
        window->installEventFilter(this);
    }
    QPoint Target() const { return target_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != window_) return false;
        const QEvent::Type t = e->type();
        if (t == QEvent::Hide && placedInFrame_) {
            Finish();
            return false;
        }
        // Not at Show: Qt itself puts a frame it knows already only after that.
        if (t != QEvent::Move && t != QEvent::Resize && t != QEvent::Paint) return false;
        const bool windowManagerMove = t == QEvent::Move && e->spontaneous();
        // A move the program makes itself is where it wants the window now;
        // one while shown but not yet placed in its frame is Qt putting the
        // frame round it.
        if (t == QEvent::Move && !e->spontaneous() && (placedInFrame_ || !window_->isVisible()))
            target_ = window_->pos();
        if (!window_->isVisible()) return false;
        if (!FrameKnown()) {
            // Moved by a window manager that draws no frame: where it is, it is placed.
            if (windowManagerMove) Finish();
        } else if (!placedInFrame_) {
            placedInFrame_ = true;
            PutBack();
        } else if (windowManagerMove && window_->frameGeometry().topLeft() != target_) {
            // The inside where the frame belongs is the window manager's doing;
            // any other move is the user's, and ends the watch.
            if (window_->geometry().topLeft() == target_) PutBack();
            else Finish();
        }
        return false;
    }

private:
    // The window manager has framed the window and Qt knows the frame.
    bool FrameKnown() const {
        const QWindow* w = window_->windowHandle();
        return w && !w->frameMargins().isNull();
    }
    void PutBack() {
        if (window_->frameGeometry().topLeft() != target_) window_->move(target_);
        KeepOnScreen(window_);
    }
    void Finish() {
        window_->removeEventFilter(this);
        setObjectName(QString());
        deleteLater();
    }

    QWidget* window_;
    QPoint target_;
    // The frame was put at the target once it was known.
    bool placedInFrame_ = false;
};

FramePlacer* PendingPlacer(const QWidget* window) {
    return window->findChild<FramePlacer*>(FramePlacer::kName, Qt::FindDirectChildrenOnly);
}

} // namespace

void PlaceFrameAt(QWidget* window, QPoint topLeft) {
    // Only the last placement counts.
    while (FramePlacer* earlier = PendingPlacer(window)) {
        window->removeEventFilter(earlier);
        delete earlier;
    }
    window->move(topLeft);
    KeepOnScreen(window);
    if (!window->isVisible()) new FramePlacer(window, window->pos());
}

QPoint FramePositionToStore(const QWidget* window) {
    const FramePlacer* pending = PendingPlacer(window);
    return pending && window->isVisible() ? pending->Target() : window->pos();
}

void KeepOnScreen(QWidget* window) {
    QRect frame = window->frameGeometry();
    // Not framed yet, the window stands where its frame will.
    if (KnownFrame(window).isNull()) frame.setSize(frame.size().grownBy(FrameOf(window)));
    const QPoint fitted = FitInArea(frame.topLeft(), frame.size(), AvailableArea(window));
    if (fitted != frame.topLeft()) window->move(fitted);
}

namespace {

// A tab page in a scroll area that asks for the page's whole size; Qt's own
// would ask for a few dozen lines at most and shrink every window.
class PageScroller final : public QScrollArea {
public:
    explicit PageScroller(QWidget* page) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        // The tab widget's pane shows through, as it did behind the page.
        const bool filled = page->autoFillBackground();
        setWidget(page);
        page->setAutoFillBackground(filled);
        viewport()->setAutoFillBackground(false);
    }
    QSize sizeHint() const override {
        const int f = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(f, f) : QScrollArea::sizeHint();
    }
};

class AreaFitter final : public QObject {
public:
    static constexpr const char* kName = "orvane_area_fitter";
    AreaFitter(QWidget* window, std::function<void(QSize)> makeRoom)
        : QObject(window), window_(window), makeRoom_(std::move(makeRoom)) {
        setObjectName(kName);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != window_) return false;
        const QEvent::Type t = e->type();
        if (t == QEvent::Show && !e->spontaneous()) {
            // Before a dialog centres itself on its parent with this size.
            framed_ = false;
            Fit();
        } else if ((t == QEvent::Move || t == QEvent::Resize || t == QEvent::Paint) && !framed_ &&
                   window_->isVisible() && !KnownFrame(window_).isNull()) {
            framed_ = true;
            Fit();
            KeepOnScreen(window_);
        }
        return false;
    }

private:
    void Fit() {
        const QSize room = RoomFor(window_);
        if (!room.isValid()) return;
        const QSize least = window_->minimumSize();
        if (makeRoom_ && (least.width() > room.width() || least.height() > room.height())) makeRoom_(room);
        // Qt gives a window it sizes itself no more than two thirds of the
        // screen; a window that scrolls may have all the room there is.
        QSize wanted = window_->size();
        if (!window_->testAttribute(Qt::WA_Resized)) wanted = wanted.expandedTo(window_->sizeHint());
        // What scrolls one way needs a scroll bar's room the other way.
        const int bar = window_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window_);
        if (wanted.height() > room.height()) wanted.rwidth() += bar;
        if (wanted.width() > room.width()) wanted.rheight() += bar;
        const QSize fitted = wanted.boundedTo(room).expandedTo(window_->minimumSize());
        if (fitted != window_->size()) window_->resize(fitted);
    }

    QWidget* window_;
    std::function<void(QSize)> makeRoom_;
    // The fit with the window manager's own frame is done for this showing.
    bool framed_ = false;
};

} // namespace

void ScrollPages(QTabWidget* tabs) {
    const int current = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget* page = tabs->widget(i);
        if (dynamic_cast<PageScroller*>(page)) continue;
        const QString caption = tabs->tabText(i), tip = tabs->tabToolTip(i);
        const QIcon icon = tabs->tabIcon(i);
        const bool enabled = tabs->isTabEnabled(i);
        tabs->removeTab(i);
        tabs->insertTab(i, new PageScroller(page), icon, caption);
        tabs->setTabToolTip(i, tip);
        tabs->setTabEnabled(i, enabled);
    }
    tabs->setCurrentIndex(current);
}

QSize RoomFor(const QWidget* window) {
    const QRect area = AvailableArea(window);
    if (area.isEmpty()) return {};
    const QMargins frame = FrameOf(window);
    return area.size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

void FitOnScreen(QWidget* window, std::function<void(QSize room)> makeRoom) {
    if (!window->findChild<AreaFitter*>(AreaFitter::kName, Qt::FindDirectChildrenOnly))
        new AreaFitter(window, std::move(makeRoom));
}

QString ElidedWithin(const QString& text, const QString& part, const QFontMetrics& metrics, int width) {
    const qsizetype at = text.indexOf(part);
    if (at < 0 || part.isEmpty() || metrics.horizontalAdvance(text) <= width) return text;
    const QString before = text.left(at), after = text.mid(at + part.size());
    // Kerning across the joins may add a pixel to the parts' sum.
    // Qt gives an empty text where not even the ellipsis fits; the message
    // keeps "…" there, so it still shows that something was named.
    const QString ellipsis(QChar(0x2026));
    for (int room = width - metrics.horizontalAdvance(before + after); room >= 0; --room) {
        const QString elided = metrics.elidedText(part, Qt::ElideMiddle, room);
        if (elided.isEmpty()) break;
        const QString fitted = before + elided + after;
        if (metrics.horizontalAdvance(fitted) <= width) return fitted;
    }
    return before + ellipsis + after;
}

} // namespace orvane
