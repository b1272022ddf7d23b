/*
 * Helpers for tests that run the built program on an X display: they find the program file, list a
 * process's windows by asking xprop, tell whether the tools are there, and copy the built program
 * folder with chosen plug-ins. WindowsOf calls xprop once for the client list and once more for
 * each window.
 */
#include "ProgramOnDisplay.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace orvane::test {

namespace {

QString Xprop(const std::string& display, const QStringList& args) {
    QProcess xprop;
    xprop.start("xprop", QStringList{"-display", QString::fromStdString(display)} + args);
    // A hung xprop gives an empty answer, which callers see as no windows, not a stalled test.
    if (!xprop.waitForFinished(5000)) {
        xprop.kill();
        xprop.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

} // namespace

QString ProgramFile() {
    // ORVANE_PROGRAM_DIR, when set and not empty, overrides the build-time folder.
    const QString dir = qEnvironmentVariable("ORVANE_PROGRAM_DIR");
    return (dir.isEmpty() ? QStringLiteral(ORVANE_DEFAULT_PROGRAM_DIR) : dir) + "/orvane";
}

QStringList WindowsOf(const std::string& display, qint64 pid, const QString& type) {
    QStringList titles;
    const QString list = Xprop(display, {"-root", "_NET_CLIENT_LIST"});
    static const QRegularExpression id("0x[0-9a-f]+");
    for (auto it = id.globalMatch(list); it.hasNext();) {
        const QString window = it.next().captured();
        const QString props = Xprop(display, {"-id", window, "_NET_WM_PID", "_NET_WM_WINDOW_TYPE", "_NET_WM_NAME"});
        // The trailing newline keeps pid 12 from matching a window of pid 123.
        if (!props.contains(QString("_NET_WM_PID(CARDINAL) = %1\n").arg(pid))) continue;
        if (!props.contains("_NET_WM_WINDOW_TYPE_" + type)) continue;
        const auto name = QRegularExpression("_NET_WM_NAME\\(UTF8_STRING\\) = \"(.*)\"").match(props);
        // A window with no UTF-8 name still counts, with an empty title.
        titles << (name.hasMatch() ? name.captured(1) : QString());
    }
    return titles;
}

bool ProgramOnDisplayAvailable() {
    return XDisplay::Available() && !QStandardPaths::findExecutable("xprop").isEmpty();
}

bool CopyProgramFolder(const QString& folder, const QStringList& plugins, std::string& error) {
    const QString built = QFileInfo(ProgramFile()).path() + "/";
    if (!QDir().mkpath(folder + "/plugins")) {
        error = "no folder " + folder.toStdString();
        return false;
    }
    for (const char* file : {"orvane", "libdravon.so", "libselvat.so", "liborvanefiles.so", "plugins/kelmira.so"})
        if (!QFile::copy(built + file, folder + "/" + file)) {
            error = "no copy of " + std::string(file);
            return false;
        }
    for (const QString& plugin : plugins)
        if (!QFile::copy(plugin, folder + "/plugins/" + QFileInfo(plugin).fileName())) {
            error = "no copy of " + plugin.toStdString();
            return false;
        }
    return true;
}

} // namespace orvane::test
