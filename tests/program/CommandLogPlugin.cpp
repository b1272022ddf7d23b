// A plug-in that writes down every command it gets, one line each, to the
// file ORVANE_TEST_COMMAND_LOG names, and that does what a user would once
// the start-up is done, as ORVANE_TEST_ACTION says:
//   "filedialog": opens "Play File..." and cancels its dialog;
//   "record": clicks REC;
//   "exit": picks File / "Exit" and answers the question it may ask with the
//   button that ORVANE_TEST_ANSWER names, writing the question down first
//   ("BOX", its lines joined by " | "); "<Enter>" presses Enter in the box
//   instead, and "<none>" leaves it up;
//   "save": picks File / "Save Workspace";
//   "status": writes down the status line ("STATUS"), its tool tip ("TIP",
//   its lines joined by " | ") and the items of the Plugins menu
//   ("PLUGINS", joined by " | ").
// "ACTION done" follows in the log once that is over (for "record", once five
// groups passed after REC, so the recording holds some).
#include <orvane/plugin.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <string>
#include <unistd.h>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

QPointer<QWidget> gHost;
bool gActed = false;
int gGroupsSinceRec = -1;

// Straight to the file: the program may end without flushing anything.
void Log(const std::string& line) {
    const char* file = std::getenv("ORVANE_TEST_COMMAND_LOG");
    if (!file || !*file) return;
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t n = ::write(fd, text.data(), text.size());
    ::close(fd);
}

void OpenAndCancelAFileDialog() {
    auto* action = gHost ? gHost->findChild<QAction*>("PlayFile1") : nullptr;
    if (!action) return Log("ACTION failed: no Play File...");
    // The dialog runs its own loop inside trigger(); the timer ends it.
    auto* closer = new QTimer(qApp);
    QObject::connect(closer, &QTimer::timeout, closer, [closer] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
            closer->deleteLater();
        }
    });
    closer->start(100);
    action->trigger();
    Log("ACTION done");
}

// A left click in the middle of the button, as the mouse makes one.
void ClickRec() {
    auto* rec = gHost ? gHost->findChild<QWidget*>("BBREC") : nullptr;
    if (!rec) return Log("ACTION failed: no REC");
    const QPointF at = QRectF(rec->rect()).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, rec->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(rec, &event);
    }
    gGroupsSinceRec = 0;
}

void ExitAndAnswer() {
    auto* action = gHost ? gHost->findChild<QAction*>("Exit1") : nullptr;
    if (!action) return Log("ACTION failed: no Exit");
    const QString answer = qEnvironmentVariable("ORVANE_TEST_ANSWER");
    auto* answerer = new QTimer(qApp);
    QObject::connect(answerer, &QTimer::timeout, answerer, [answerer, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        answerer->deleteLater();
        Log("BOX\t" + box->text().replace('\n', " | ").toStdString());
        if (answer == "<none>") return;
        if (answer == "<Enter>") {
            // Where the keyboard's focus is in the box, as a press reaches it.
            QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent key(type, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(focus, &key);
            }
            return;
        }
        for (QAbstractButton* button : box->buttons())
            if (button->text() == answer) return button->click();
        Log("ACTION failed: no button " + answer.toStdString());
    });
    answerer->start(100);
    action->trigger();
    Log("ACTION done");
}

void SaveTheWorkspace() {
    auto* action = gHost ? gHost->findChild<QAction*>("SaveWorkspace1") : nullptr;
    if (!action) return Log("ACTION failed: no Save Workspace");
    action->trigger();
    Log("ACTION done");
}

void WriteDownTheStatus() {
    auto* bar = gHost ? gHost->findChild<QStatusBar*>() : nullptr;
    auto* plugins = gHost ? gHost->findChild<QMenu*>("Plugins1") : nullptr;
    if (!bar || !plugins) return Log("ACTION failed: no status line or Plugins menu");
    Log("STATUS\t" + bar->currentMessage().toStdString());
    Log("TIP\t" + bar->toolTip().replace('\n', " | ").toStdString());
    QStringList items;
    for (const QAction* item : plugins->actions()) items << item->text();
    Log("PLUGINS\t" + items.join(" | ").toStdString());
    Log("ACTION done");
}

void Act() {
    const std::string action = std::getenv("ORVANE_TEST_ACTION") ? std::getenv("ORVANE_TEST_ACTION") : "";
    if (action == "filedialog") OpenAndCancelAFileDialog();
    else if (action == "record") ClickRec();
    else if (action == "exit") ExitAndAnswer();
    else if (action == "save") SaveTheWorkspace();
    else if (action == "status") WriteDownTheStatus();
}

} // namespace

EXPORT intptr_t Initialize(intptr_t appWindow, TValueTable*) {
    gHost = reinterpret_cast<QWidget*>(appWindow);
    return 0;
}

EXPORT void Command(const char* command, const char* parameter) {
    Log(std::string(command) + "\t" + parameter);
    // The workspace is opened during the start-up; the action waits for the
    // program's loop.
    if (std::string(command) == "OPENWORKSPACE" && !gActed) {
        gActed = true;
        QTimer::singleShot(500, qApp, Act);
    }
}

EXPORT void RDSGroup(const TRDSGroupRec*) {
    if (gGroupsSinceRec >= 0 && ++gGroupsSinceRec == 5) Log("ACTION done");
}
