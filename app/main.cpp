#include "AccessibilityBridge.h"
#include "DisplayLoss.h"
#include "FilePath.h"
#include "GpWrap.h"
#include "OrvaneApp.h"
#include "SockLib.h"
#include "TerminationSignals.h"
#include "Unit1.h"

#include <QApplication>
#include <QSocketNotifier>

namespace {

orvane::SockLibUnit sockLib;

} // namespace

int main(int argc, char** argv) {
    // SIGTERM, SIGINT and SIGHUP close the main window the ordinary way, so
    // the workspace is saved, a recording ends whole and plug-ins see "EXIT". The handler is in place
    // before Qt and the windows are made: a signal that comes before any
    // message loop runs waits in the pipe instead of killing the program.
    orvane::TerminationSignals terminate;

    QApplication app(argc, argv);
    orvane::StartAccessibilityBridge();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

    const orvane::controls::TGdiplusSession gdiplus;
    orvane::SystemEnv system;
    // The program's own path as the system names it: Qt's would lose a
    // folder name that is not UTF-8, and with it the plug-ins, the libraries
    // and the template beside the program.
    std::string programPath = orvane::files::ProgramFile();
    if (programPath.empty()) programPath = orvane::files::PathOfText(QCoreApplication::applicationFilePath());
    orvane::OrvaneApp program(system.Make(programPath, args));

    // Watched before the windows are made: a box shown while they are (a
    // refused workspace) runs its own loop, and the signal must end it too.
    if (terminate.Caught()) {
        auto* notifier = new QSocketNotifier(terminate.ReadFd(), QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, [&] {
            if (!terminate.Drain()) return;
            system.modal.CancelAll();
            program.RequestClose();
        });
    }
    // The display going away (a closed remote session, a dead X server) ends
    // the program as a close does, boxes up or not: the loops they run never
    // come back, so the close runs from where the loss is found.
    orvane::DisplayLoss displayLoss({orvane::DisplayLoss::ApplicationConnectionBroken,
                                     [&] {
                                         system.modal.CancelAll();
                                         program.CloseNow();
                                     },
                                     orvane::DisplayLoss::EndProcess});
    displayLoss.Watch(orvane::DisplayLoss::ApplicationDisplay());
    program.CreateWindows();
    return program.Run();
}
