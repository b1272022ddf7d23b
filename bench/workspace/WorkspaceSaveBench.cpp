// Saving the workspace, through the real program with the built group
// analyser loaded; the scratch folder lies under the system's temporary
// folder (point TMPDIR elsewhere to measure another disk). Counted: the
// writes that reach a file (renames onto it and writes in place, as inotify
// reports them), and the time, syncs included, of
// - BM_SaveWorkspace: "Save Workspace" on a workspace of 200 and of 3,000
//   lines (the rest another program's section), with nothing changed since
//   the last Save (changed:0) or the playback speed moved (changed:1);
// - BM_StartAndExit: a start and an exit that change nothing;
// - BM_SaveInteger: 300 values saved through the data-exchange library
//   outside a batch, each a read, change and write of the workspace; new
//   values (same:0) or the ones the file holds (same:1), with the workspace
//   alone in its folder (others:0) or beside 10,000 other files
//   (others:10000): a save's cost must not grow with its folder.
#include "FileBench.h"
#include "FileWrites.h"
#include "OrvaneApp.h"
#include "SeekTrackBar.h"
#include "Unit1.h"

#include <orvane/selvat.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path g_scratch;

long LineCount(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    long lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

void Append(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::app) << text;
}

// A program folder with the built analyser, and the settings file naming
// workspace as the one to open.
fs::path PrepareProgram(const fs::path& root, const fs::path& workspace) {
    const fs::path program = root / "orvane";
    const fs::path data = fs::path(std::getenv("XDG_DATA_HOME")) / "orvane";
    fs::remove_all(data);
    fs::create_directories(program / "plugins");
    fs::create_directories(data);
    const char* dir = std::getenv("ORVANE_PROGRAM_DIR");
    // A new file, not the old one written over: a run before this one may
    // have it mapped still.
    fs::remove(program / "plugins/kelmira.so");
    fs::copy_file(fs::path(dir && *dir ? dir : ORVANE_DEFAULT_PROGRAM_DIR) / "plugins/kelmira.so",
                  program / "plugins/kelmira.so");
    std::ofstream(workspace, std::ios::binary | std::ios::trunc) << "[General]\nSignalTimeout=30\n";
    std::ofstream(data / "orvane.ini", std::ios::binary | std::ios::trunc)
        << "[General]\nWorkspaceFile=" << workspace.string() << "\n";
    return program;
}

fs::path SettingsFile() { return fs::path(std::getenv("XDG_DATA_HOME")) / "orvane" / "orvane.ini"; }

// What the running program uses of the system; it outlives each program.
std::unique_ptr<orvane::SystemEnv> g_system;

std::unique_ptr<orvane::OrvaneApp> Start(const fs::path& program) {
    g_system = std::make_unique<orvane::SystemEnv>();
    auto app = std::make_unique<orvane::OrvaneApp>(g_system->Make((program / "orvane").string(), {}));
    app->CreateWindows();
    return app;
}

void Exit(std::unique_ptr<orvane::OrvaneApp>& app) {
    app->Forms().form1->close();
    app.reset();
    g_system.reset();
}

void BM_SaveWorkspace(benchmark::State& state) {
    const long target = state.range(0);
    const bool changed = state.range(1) != 0;
    const fs::path root = g_scratch / ("lines_" + std::to_string(target) + (changed ? "_changed" : ""));
    const fs::path workspace = root / "studio.owk";
    auto app = Start(PrepareProgram(root, workspace));
    orvane::TForm1& main = *app->Forms().form1;
    // The first Save writes every section the program and the analyser own;
    // another program's section fills the file up to its size.
    main.SaveWorkspace1Click();
    std::string padding = "\n[Stations]\n";
    for (long n = LineCount(workspace) + 2; n < target; ++n)
        padding += "Station" + std::to_string(n) + "=C201 ORVANE 87.60 MHz, heard " + std::to_string(n % 97) + " times\n";
    Append(workspace, padding);

    orvane::test::FileWrites writes(workspace.string());
    int round = 0;
    for (auto _ : state) {
        if (changed) main.TBSpeed->SetPosition(++round % 2);
        main.SaveWorkspace1Click();
    }
    const double saves = static_cast<double>(state.iterations());
    state.counters["writes_per_save"] = writes.Count() / saves;
    state.counters["lines"] = static_cast<double>(LineCount(workspace));
    state.counters["kB"] = static_cast<double>(fs::file_size(workspace)) / 1024.0;
    Exit(app);
}

void BM_StartAndExit(benchmark::State& state) {
    const fs::path root = g_scratch / "start_exit";
    const fs::path workspace = root / "studio.owk";
    const fs::path program = PrepareProgram(root, workspace);
    // The first run writes what a start and exit will write back unchanged.
    auto app = Start(program);
    Exit(app);

    orvane::test::FileWrites workspaceWrites(workspace.string()), settingsWrites(SettingsFile().string());
    for (auto _ : state) {
        app = Start(program);
        Exit(app);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["workspace_writes"] = workspaceWrites.Count() / runs;
    state.counters["settings_writes"] = settingsWrites.Count() / runs;
}

void BM_SaveInteger(benchmark::State& state) {
    constexpr int kSaves = 300;
    const bool unchanged = state.range(0) != 0;
    const long others = state.range(1);
    const fs::path root =
        g_scratch / ("save_integer_" + std::string(unchanged ? "same" : "new") + "_" + std::to_string(others));
    const fs::path workspace = root / "studio.owk";
    // A workspace as the program and the analyser leave it.
    auto app = Start(PrepareProgram(root, workspace));
    app->Forms().form1->SaveWorkspace1Click();
    Exit(app);
    // Beside it, a folder's worth of recordings.
    for (long n = 0; n < others; ++n)
        std::ofstream(root / ("take" + std::to_string(n) + ".orv"), std::ios::binary) << "C201 0140 E0CD 4F52\r\n";

    const std::string file = workspace.string();
    std::vector<std::string> keys;
    for (int k = 0; k < 50; ++k) keys.push_back("Value" + std::to_string(k));
    for (const std::string& key : keys) SaveInteger(file.c_str(), "Bench", key.c_str(), 0);
    orvane::test::FileWrites writes(file);
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int n = 0; n < kSaves; ++n)
            SaveInteger(file.c_str(), "Bench", keys[static_cast<size_t>(n) % keys.size()].c_str(),
                        unchanged ? 0 : round * kSaves + n);
    }
    state.counters["writes_per_save"] = writes.Count() / (static_cast<double>(state.iterations()) * kSaves);
    state.counters["lines"] = static_cast<double>(LineCount(workspace));
    long files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root)) ++files;
    state.counters["files_in_folder"] = static_cast<double>(files);
}

} // namespace

BENCHMARK(BM_SaveWorkspace)
    ->ArgsProduct({{200, 3000}, {0, 1}})
    ->ArgNames({"lines", "changed"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
BENCHMARK(BM_StartAndExit)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SaveInteger)
    ->ArgsProduct({{0, 1}, {0, 10000}})
    ->ArgNames({"same", "others"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

int main(int argc, char** argv) {
    g_scratch = orvane::bench::ScratchFolder("bench_workspace");
    // The user data folder and the documents folder lie in the scratch folder.
    for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const fs::path p = g_scratch / var;
        fs::create_directories(p);
        setenv(var, p.c_str(), 1);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qapp(argc, argv);
    return orvane::bench::RunBenchmarks(argc, argv, g_scratch);
}
