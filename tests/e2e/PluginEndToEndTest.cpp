// The program with real plug-in libraries: the built group analyser and a
// test plug-in that records what the host hands it, playing a recording.
#include "GroupLineParser.h"
#include "OrvaneApp.h"
#include "RdsEncoder.h"
#include "TestFiles.h"
#include "TestPluginState.h"
#include "AppFakes.h"
#include "Unit1.h"
#include "ValueTable.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace orvane;
using namespace orvane::test;
namespace fs = std::filesystem;

namespace {

// What the process writes to its error output while this lives.
class ErrorOutput {
public:
    ErrorOutput() : file_(dir_.path().toStdString() + "/stderr") {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~ErrorOutput() { Restore(); }
    std::string Text() {
        Restore();
        return ReadFileBytes(file_);
    }

private:
    void Restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    QTemporaryDir dir_;
    std::string file_;
    int saved_ = -1;
};

} // namespace

// Files in plugins/ that are no library: an empty one, noise and a cut-off
// library. Each is named after the message, the loader's reason is in the
// status line's tool tip and on the error output, and the start-up that
// follows (a file played from the command line) leaves the message up.
TEST(PluginEndToEnd, FilesThatDoNotLoadAreNamedWithTheLoadersReason) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/program/";
    const std::string plugins = folder + "plugins/";
    fs::create_directories(plugins);
    fs::copy_file(std::string(BUILT_PLUGIN_DIR) + "/kelmira.so", plugins + "kelmira.so");
    WriteFileBytes(plugins + "aaa.so", "");
    std::string noise(4096, '\0');
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    WriteFileBytes(plugins + "noise.so", noise);
    WriteFileBytes(plugins + "zcut.so", ReadFileBytes(plugins + "kelmira.so").substr(0, 3000));
    // The system's loader maps a cut-off library as far as its headers say
    // and faults past the file's end; the host finds it cut short first.
    const std::pair<std::string, std::string> bad[] = {
        {"aaa.so", LoaderSays(plugins + "aaa.so")},
        {"noise.so", LoaderSays(plugins + "noise.so")},
        {"zcut.so", plugins + "zcut.so: the file is cut short: it ends before the parts the loader maps"},
    };

    const std::string file = dir.path().toStdString() + "/station.orv";
    const char ps[8] = {'B', 'A', 'D', ' ', 'L', 'I', 'B', 'S'};
    WriteRecording(file, StationGroups(0x7827, ps, 8), false);

    SystemEnv system;
    FakeModal modal;
    FakeTime time;
    ErrorOutput errors;
    auto program = StartOnTheSystem(system, folder + "orvane", {file}, modal, time);
    const std::string output = errors.Text();
    TForm1& main = *program->Forms().form1;
    ASSERT_EQ(main.Plugins().Plugins().size(), 1u);
    ASSERT_TRUE(main.Playing());

    const std::string names = "aaa.so, noise.so, zcut.so";
    const std::string message = std::string(PluginHost::kLoadError) + " " + names;
    // The names may be shortened in their middle to fit the line.
    EXPECT_TRUE(main.StatusText().startsWith(QString(PluginHost::kLoadError) + " ")) << main.StatusText().toStdString();
    EXPECT_TRUE(main.StatusText().endsWith(".so")) << main.StatusText().toStdString();
    const std::string tip = main.statusBar()->toolTip().toStdString();
    EXPECT_EQ(tip.substr(0, tip.find('\n')), message);
    for (const auto& [name, reason] : bad) {
        EXPECT_NE(reason, "loaded");
        EXPECT_NE(tip.find("\n" + name + ": " + reason), std::string::npos) << tip;
        EXPECT_NE(output.find(std::string(PluginHost::kLoadError) + " " + name + ": " + reason + "\n"),
                  std::string::npos)
            << output;
    }
}

TEST(PluginEndToEnd, EveryGroupReachesTheAnalyserAndTheRecordingPlugin) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/program/";
    fs::create_directories(folder + "plugins");
    fs::copy_file(std::string(BUILT_PLUGIN_DIR) + "/kelmira.so", folder + "plugins/kelmira.so");
    fs::copy_file(std::string(TEST_PLUGIN_DIR) + "/Test.so", folder + "plugins/recorder.so");

    const std::string file = dir.path().toStdString() + "/station.orv";
    const char ps[8] = {'P', 'L', 'U', 'G', ' ', 'I', 'N', 'S'};
    const auto groups = StationGroups(0x7827, ps, 36);
    WriteRecording(file, groups, false);

    SystemEnv system;
    auto program = std::make_unique<OrvaneApp>(system.Make(folder + "orvane", {file}));
    program->CreateWindows();
    TForm1& main = *program->Forms().form1;
    const auto& plugins = main.Plugins().Plugins();
    ASSERT_EQ(plugins.size(), 2u);
    EXPECT_EQ(plugins[0].displayName, "Group Analyzer");
    EXPECT_EQ(plugins[1].displayName, "recorder");
    auto state = reinterpret_cast<TestPluginState* (*)()>(dlsym(plugins[1].module, "TestState"))();
    EXPECT_EQ(state->table, &main.ValueTable());
    // Hold the test plug-in, so what it saw stays readable after the host unloads it.
    void* hold = dlopen((folder + "plugins/recorder.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(hold, nullptr);

    main.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main.LEND->isHidden(); }, 20000));
    ASSERT_EQ(state->groups.size(), groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(state->groups[i].BlockB, groups[i].b);
        EXPECT_EQ(state->groups[i].BlockD, groups[i].d);
    }

    // The analyser's 4A dump lists every clock-time group, and its best
    // group sequence was published into the host's table.
    QWidget* analyser = main.findChild<QWidget*>("Form1");
    ASSERT_NE(analyser, nullptr);
    QWidget* memo = analyser->findChild<QWidget*>("Memo2");
    ASSERT_NE(memo, nullptr);
    const QString dump = memo->property("plainText").toString();
    const long clockGroups = std::count_if(groups.begin(), groups.end(), [](const Group& g) { return g.b >> 12 == 4; });
    EXPECT_EQ(dump.count("B3C4"), clockGroups) << dump.toStdString();
    QWidget* sequence = analyser->findChild<QWidget*>("RichEdit1");
    ASSERT_NE(sequence, nullptr);
    EXPECT_FALSE(sequence->property("plainText").toString().isEmpty());
    EXPECT_NE(ReadValue(main.ValueTable(), "GroupSequence"), "");

    main.close();
    const std::string workspace = main.WorkspaceFile();
    EXPECT_EQ(state->commands,
              (std::vector<std::string>{"LEFT 20", "TOP 20", "RIGHT " + std::to_string(20 + main.width()),
                                        "BOTTOM " + std::to_string(20 + main.height()), "OPENWORKSPACE " + workspace,
                                        "RESETDATA ", "RESETDATA ", "SAVEWORKSPACE " + workspace, "EXIT ",
                                        "RESETDATA "}));
    program.reset();
    dlclose(hold);
}
