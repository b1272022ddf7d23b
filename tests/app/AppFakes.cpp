/*
 * Implements the fakes declared in AppFakes.h: a check of how the status line shortens a message,
 * a modal runner that replays scripted inputs and answers, a fake plug-in loader, and builders for
 * test environments. The loader hands out the addresses of two file-scope ints as module handles,
 * and only the recorder handle resolves entry points. The recorder's entry points are free
 * functions with no object, so what they see lives in function-local statics that outlive any one
 * loader. Env creates the program folder and the serial-port links before returning the
 * environment.
 */
#include "AppFakes.h"

#include "Unit1.h"

#include <QDialog>
#include <QDir>
#include <QStatusBar>

#include <filesystem>
#include <stdexcept>

namespace orvane::test {

::testing::AssertionResult ShownNaming(const TForm1& main, const std::string& whole, const std::string& name) {
    const QStatusBar* bar = main.statusBar();
    // The usable width is the bar's width less 12 pixels for its margins, and every width test
    // below compares against it.
    const int room = bar->width() - 12; // the bar's margins
    const QFontMetrics metrics = bar->fontMetrics();
    const QString w = QString::fromStdString(whole), n = QString::fromStdString(name), shown = main.StatusText();
    auto failure = ::testing::AssertionFailure() << "shown \"" << shown.toStdString() << "\" for \"" << whole << "\": ";
    // A message that fits must be shown unchanged and with an empty tool tip.
    if (metrics.horizontalAdvance(w) <= room) {
        if (shown != w || !bar->toolTip().isEmpty()) return failure << "the whole fits";
        return ::testing::AssertionSuccess();
    }
    // The name's first occurrence splits the message into the words before it and after it, which
    // must survive whole.
    const qsizetype at = w.indexOf(n);
    if (at < 0) return failure << "the message does not hold the name";
    const QString before = w.left(at), after = w.mid(at + n.size());
    // The system's reason in some languages leaves no room for the name at
    // all; then "…" stands for the whole name and the tool tip says the rest.
    const QString least = before + QChar(0x2026) + after;
    // When even before + "…" + after is too wide, exactly that text is the only accepted result;
    // otherwise the shown text itself must fit.
    if (metrics.horizontalAdvance(least) > room) {
        if (shown != least) return failure << "the message's own words are wider than the line, the name not \"…\"";
    } else if (metrics.horizontalAdvance(shown) > room) {
        return failure << "wider than the line";
    }
    // The size test keeps the head and tail checks from passing on overlapping text.
    if (!shown.startsWith(before) || !shown.endsWith(after) || shown.size() < before.size() + after.size())
        return failure << "its own words are cut";
    // The middle must split into exactly a head and a tail of the name; for example, name
    // "Stations.rds" shown as "Sta…rds" gives "Sta" and "rds".
    const QStringList halves = shown.mid(before.size(), shown.size() - before.size() - after.size()).split(QChar(0x2026));
    if (halves.size() != 2 || !n.startsWith(halves[0]) || !n.endsWith(halves[1]))
        return failure << "the name is not its head, \"…\" and its tail";
    // Any shortened message must carry the whole text in the tool tip.
    if (bar->toolTip() != w) return failure << "the tool tip is \"" << bar->toolTip().toStdString() << "\"";
    return ::testing::AssertionSuccess();
}

int FakeModal::Run(QDialog& dialog) {
    shown.push_back(dialog.objectName().toStdString());
    // Without onRun, every dialog counts as rejected, though its name is still recorded.
    return onRun ? onRun(dialog) : QDialog::Rejected;
}

bool FakeModal::InputQuery(QWidget*, const std::string&, const std::string& prompt, std::string& value) {
    // The prompt is logged with the value offered, as "prompt=value", before any answer replaces
    // it.
    prompts.push_back(prompt + "=" + value);
    if (inputs.empty()) return false;
    // Answers are used first in, first out: inputs {"a", "b"} give "a", then "b", then false.
    value = inputs.front();
    inputs.erase(inputs.begin());
    return true;
}

bool FakeModal::Question(QWidget*, const std::string& text, const std::string&, const std::string&) {
    questions.push_back(text);
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.erase(answers.begin());
    return yes;
}

std::vector<SeenCommand>& RecordingPlugins::Seen() {
    // Shared by every RecordingPlugins and by the recorder functions, which have no object to hold
    // state.
    static std::vector<SeenCommand> seen;
    return seen;
}

const AppForms*& RecordingPlugins::Forms() {
    static const AppForms* forms = nullptr;
    return forms;
}

std::vector<TRDSGroupRec>& RecordingPlugins::Groups() {
    static std::vector<TRDSGroupRec> groups;
    return groups;
}

bool& RecordingPlugins::FailInitialize() {
    static bool fail = false;
    return fail;
}

std::vector<std::string> RecordingPlugins::CommandsWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& s : Seen())
        if (s.command.rfind(prefix, 0) == 0) out.push_back(s.command + " " + s.parameter);
    return out;
}

namespace {

intptr_t RecorderInitialize(intptr_t, TValueTable*) {
    if (RecordingPlugins::FailInitialize()) throw std::runtime_error("cannot initialise");
    return 0;
}

void RecorderGroup(const TRDSGroupRec* group) { RecordingPlugins::Groups().push_back(*group); }

void RecorderCommand(const char* command, const char* parameter) {
    SeenCommand s{command, parameter};
    // The window flags are filled in only once Forms has been set; otherwise they stay false.
    if (const AppForms* f = RecordingPlugins::Forms()) {
        s.optionsDialogExisted = f->dopt != nullptr;
        s.statusWindowExisted = f->fsi != nullptr;
        s.decoderDataExisted = f->fdd != nullptr;
    }
    RecordingPlugins::Seen().push_back(s);
}

} // namespace

namespace {
// Only their addresses matter: they are two distinct module handles.
int recorderModule, silentModule;
const char* RecorderName() { return "Recorder"; }
} // namespace

std::vector<std::string> RecordingPlugins::List(const std::string&) { return {"recorder.so", "silent.so"}; }

void* RecordingPlugins::Open(const std::string& path, std::string&) {
    // Any path not ending in "recorder.so" gets the silent handle.
    return path.ends_with("recorder.so") ? static_cast<void*>(&recorderModule) : static_cast<void*>(&silentModule);
}

void* RecordingPlugins::Symbol(void* module, const char* name) {
    // The silent module resolves no symbol at all.
    if (module != &recorderModule) return nullptr;
    const std::string n = name;
    if (n == "RDSGroup") return reinterpret_cast<void*>(&RecorderGroup);
    if (n == "Command") return reinterpret_cast<void*>(&RecorderCommand);
    if (n == "PluginName") return reinterpret_cast<void*>(&RecorderName);
    if (n == "Initialize") return reinterpret_cast<void*>(&RecorderInitialize);
    return nullptr;
}

void RecordingPlugins::Close(void*) {}

std::unique_ptr<OrvaneApp> StartOnTheSystem(SystemEnv& system, const std::string& program,
                                            std::vector<std::string> args, FakeModal& modal, FakeTime& time) {
    AppEnv env = system.Make(program, std::move(args));
    env.modal = &modal;
    env.clock = &time;
    env.timers = env.threadedTimers = &time;
    auto app = std::make_unique<OrvaneApp>(env);
    app->CreateWindows();
    return app;
}

AppEnv FakeProgram::Env(std::vector<std::string> args, bool withPlugins) {
    QDir().mkpath(QString::fromStdString(ProgramFolder()));
    AppEnv env;
    env.programPath = ProgramFolder() + "orvane";
    env.args = std::move(args);
    env.clock = &time;
    env.timers = &time;
    env.threadedTimers = &time;
    env.shell = &shell;
    env.modal = &modal;
    env.sleep = [](int) {};
    // A workspace that selects the serial receiver must not reach a real
    // /dev/ttyS line: every low "COMn" leads nowhere inside the test.
    const std::string ports = std::string(qgetenv("XDG_DATA_HOME")) + "/orvane/ports/";
    std::filesystem::create_directories(ports);
    // The error_code overload does not throw, so a link that already exists from an earlier call
    // is skipped.
    for (int n = 1; n <= 16; ++n) {
        std::error_code ec;
        std::filesystem::create_symlink("/nonexistent/serial-line", ports + "COM" + std::to_string(n), ec);
    }
    if (withPlugins) env.pluginLoader = [] { return std::make_unique<RecordingPlugins>(); };
    return env;
}

} // namespace orvane::test
