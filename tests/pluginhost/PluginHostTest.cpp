#include "ElfBytes.h"
#include "PluginHost.h"
#include "TestFiles.h"
#include "TestPluginState.h"
#include "ValueTable.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace orvane;
using orvane::test::DynamicSectionAtNoAddress;
using orvane::test::ElfBytes;
using orvane::test::FileNamesIn;
using orvane::test::ReadFileBytes;
using orvane::test::WriteFileBytes;
namespace fs = std::filesystem;

using orvane::test::LoaderSays;

namespace {

class PluginHostTest : public ::testing::Test {
protected:
    // Copies the named variants into a fresh plugins folder under new names.
    std::string Folder(const std::vector<std::pair<std::string, std::string>>& files) {
        const std::string folder = dir.path().toStdString() + "/plugins/";
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const auto& [variant, name] : files) {
            if (variant.empty()) {
                std::ofstream(folder + name) << "not a library\n";
                continue;
            }
            fs::copy_file(std::string(TEST_PLUGIN_DIR) + "/" + variant + ".so", folder + name);
        }
        return folder;
    }
    void Load(const std::string& folder, const std::string& notes = {}) {
        failures.clear();
        host.FindPlugins(folder, notes, 0x1234, &table, [this](const PluginLoadFailure& f) { failures.push_back(f); });
    }
    TestPluginState& State(size_t index) {
        auto fn = reinterpret_cast<TestPluginState* (*)()>(dlsym(host.Plugins().at(index).module, "TestState"));
        EXPECT_NE(fn, nullptr);
        return *fn();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& p : host.Plugins()) out.push_back(p.displayName);
        return out;
    }

    QTemporaryDir dir;
    TValueTable table{};
    PluginHost host;
    std::vector<PluginLoadFailure> failures;
};

TRDSGroupRec Group(int32_t a) {
    TRDSGroupRec g{};
    g.BlockA = a;
    g.BlockB = 0x0400;
    return g;
}

} // namespace

TEST_F(PluginHostTest, NamesOrderAndTheLibrariesThatAreNeverLoaded) {
    Load(Folder({{"analyzer_a", "b_second.so"},
                 {"analyzer_b", "A_first.so"},
                 {"Test", "Test.so"},
                 {"selvat", "SELVAT.so"},
                 {"LibSelvat", "libselvat.SO"},
                 {"", "broken.so"},
                 {"nocmd", "zz.so"},
                 {"Test", "readme.txt"}}));
    // File-name order ignoring case; the data-exchange library is skipped in
    // any case; the broken file gives the message and the next one loads.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Group Analyzer", "Group Analyzer (2)", "Test", "zz"}));
    EXPECT_EQ(host.Plugins()[0].fileName, "A_first.so");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].file, "broken.so");
    EXPECT_EQ(failures[0].reason, LoaderSays(dir.path().toStdString() + "/plugins/broken.so"));
    EXPECT_EQ(host.State(), "justcreated");
    for (size_t i = 0; i < host.Plugins().size(); ++i) {
        EXPECT_TRUE(host.Plugins()[i].initialised);
        EXPECT_EQ(host.Plugins()[i].initializeResult, 42);
        EXPECT_EQ(State(i).appWindow, 0x1234);
        EXPECT_EQ(State(i).table, &table);
    }
    EXPECT_EQ(host.FindPlugin("Group &Analyzer (2)"), 1);
    EXPECT_EQ(host.FindPlugin("nothing"), -1);
}

// The status line names each file that failed, as text; its tool tip says why.
TEST(PluginLoadErrors, NameEachFileAndItsReason) {
    const std::vector<PluginLoadFailure> failures = {{"empty.so", "/p/empty.so: file too short"},
                                                     {"D\xFC.so", "/p/D\xFC.so: invalid ELF header"}};
    EXPECT_EQ(PluginHost::LoadErrorMessage({failures[0]}), std::string(PluginHost::kLoadError) + " empty.so");
    EXPECT_EQ(PluginHost::LoadErrorMessage(failures), std::string(PluginHost::kLoadError) + " empty.so, D\xC3\xBC.so");
    EXPECT_EQ(PluginHost::LoadErrorReasons(failures),
              "empty.so: /p/empty.so: file too short\nD\xC3\xBC.so: /p/D\xC3\xBC.so: invalid ELF header");
}

// A library cut short, as a copy that stopped leaves it: the system's loader
// would map it past the file's end and fault. Cut inside its headers, the
// loader refuses it itself.
TEST_F(PluginHostTest, ALibraryCutShortIsRefusedAndTheNextLoads) {
    const std::string folder = Folder({{"Test", "whole.so"}});
    const std::string library = ReadFileBytes(folder + "whole.so");
    for (const size_t size : {size_t(40), size_t(1000), size_t(3000)}) {
        SCOPED_TRACE(size);
        WriteFileBytes(folder + "cut.so", library.substr(0, size));
        Load(folder);
        ASSERT_EQ(Names(), std::vector<std::string>{"whole"});
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].file, "cut.so");
        EXPECT_NE(failures[0].reason.find(folder + "cut.so: "), std::string::npos) << failures[0].reason;
    }
}

TEST_F(PluginHostTest, NumbersStopAt32) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 34; ++i) files.push_back({i % 2 ? "analyzer_a" : "analyzer_b", "p" + std::to_string(100 + i) + ".so"});
    Load(Folder(files));
    const auto names = Names();
    ASSERT_EQ(names.size(), 34u);
    EXPECT_EQ(names[0], "Group Analyzer");
    EXPECT_EQ(names[1], "Group Analyzer (2)");
    EXPECT_EQ(names[30], "Group Analyzer (31)");
    EXPECT_EQ(names[31], "Group Analyzer (32)");
    EXPECT_EQ(names[33], "Group Analyzer (32)");
}

TEST_F(PluginHostTest, CommandsAndGroupsReachOnlyWhatCanTakeThem) {
    Load(Folder({{"Test", "a.so"}, {"nocmd", "b.so"}, {"failinit", "c.so"}}));
    ASSERT_EQ(host.Plugins().size(), 3u);
    EXPECT_FALSE(host.Plugins()[1].hasCommand);
    EXPECT_FALSE(host.Plugins()[2].initialised);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].file, "c.so");
    EXPECT_EQ(failures[0].reason, "cannot initialise");

    host.SendCommandToAll("TUNE", "098500");
    host.SendGroupToAll(Group(0x1234));
    host.CommandTo(2, "SHOW", "");
    host.CommandTo(9, "SHOW", "");
    EXPECT_EQ(State(0).commands, std::vector<std::string>{"TUNE 098500"});
    ASSERT_EQ(State(0).groups.size(), 1u);
    EXPECT_EQ(State(1).groups.size(), 1u); // no Command, but groups
    EXPECT_TRUE(State(2).commands.empty()); // Initialize failed: nothing at all
    EXPECT_TRUE(State(2).groups.empty());
    EXPECT_EQ(State(0).groups[0].BlockA, 0x1234);
}

TEST_F(PluginHostTest, LongTextsAreCutAtTheBuffer) {
    Load(Folder({{"Test", "a.so"}}));
    host.SendCommandToAll("FILEWRITTEN", std::string(1500, 'x') + "tail");
    ASSERT_EQ(State(0).commands.size(), 1u);
    EXPECT_EQ(State(0).commands[0], "FILEWRITTEN " + std::string(1023, 'x'));
    // A cut never splits a character.
    host.SendCommandToAll("FILEWRITTEN", std::string(1022, 'y') + "\xC3\xA4");
    EXPECT_EQ(State(0).commands[1], "FILEWRITTEN " + std::string(1022, 'y'));
}

TEST_F(PluginHostTest, TheCommandRelayEmptiesTheKeyAndReachesEveryPlugin) {
    Load(Folder({{"Test", "a.so"}, {"analyzer_a", "b.so"}}));
    ClearValueTable(table);
    AddValue(table, "COMMAND", "SHOWHIDE\r");
    host.RelayCommand(table);
    EXPECT_EQ(ReadValue(table, "COMMAND"), "");
    EXPECT_EQ(State(0).commands, std::vector<std::string>{"SHOWHIDE "});
    EXPECT_EQ(State(1).commands, std::vector<std::string>{"SHOWHIDE "});
    AddValue(table, "COMMAND", "SAVE\rto\rfile");
    host.RelayCommand(table);
    EXPECT_EQ(State(0).commands.back(), "SAVE to\rfile");
    AddValue(table, "COMMAND", "\rjust a parameter");
    host.RelayCommand(table);
    EXPECT_EQ(State(0).commands.size(), 2u);
    EXPECT_EQ(ReadValue(table, "COMMAND"), "");
}

TEST_F(PluginHostTest, NothingPassesAfterFreeDLL) {
    Load(Folder({{"Test", "a.so"}}));
    TestPluginState* s = &State(0);
    host.SendCommandToAll("EXIT", "");
    EXPECT_EQ(s->commands.size(), 1u);
    void* keep = dlopen((dir.path().toStdString() + "/plugins/a.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(keep, nullptr); // hold the library so its state stays readable
    host.FreeDLL();
    EXPECT_EQ(host.State(), "exit");
    host.SendCommandToAll("RESETDATA", "");
    host.SendGroupToAll(Group(1));
    host.CommandTo(0, "SHOW", "");
    EXPECT_EQ(s->commands.size(), 1u);
    EXPECT_TRUE(s->groups.empty());
    dlclose(keep);
}

// The ELF pre-check -------------------------------------------------------------------

namespace {

const std::string kCutShort = ": the file is cut short: it ends before the parts the loader maps";

} // namespace

// Whole files with one field changed: what the system's loader would map
// past the file's end is refused before it maps it; a whole library, and one
// whose unmapped segments say anything, load.
TEST_F(PluginHostTest, TheLoaderRefusesWhatItWouldMapPastTheFilesEnd) {
    const std::string folder = Folder({});
    const std::string whole = ReadFileBytes(std::string(TEST_PLUGIN_DIR) + "/Test.so");
    struct Case {
        const char* what;
        std::function<void(ElfBytes&)> change;
        bool refused;
    };
    const Case cases[] = {
        {"the whole library", [](ElfBytes&) {}, false},
        {"the program headers begin past the end",
         [](ElfBytes& elf) {
             ElfW(Ehdr) h = elf.Header();
             h.e_phoff = elf.Size() + 8;
             elf.SetHeader(h);
         },
         true},
        {"the program headers, moved to the end, lose their last bytes",
         [](ElfBytes& elf) {
             ElfW(Ehdr) h = elf.Header();
             const size_t table = h.e_phnum * sizeof(ElfW(Phdr));
             elf.bytes += elf.bytes.substr(h.e_phoff, table - 8);
             h.e_phoff = elf.Size() - (table - 8);
             elf.SetHeader(h);
         },
         true},
        {"a load segment begins past the end",
         [](ElfBytes& elf) {
             const size_t i = elf.Last(PT_LOAD);
             ElfW(Phdr) p = elf.Segment(i);
             // Past the end by whole alignments, so that only the file's end is wrong.
             p.p_offset += (elf.Size() / p.p_align + 1) * p.p_align;
             elf.SetSegment(i, p);
         },
         true},
        {"a load segment runs a page past the end",
         [](ElfBytes& elf) {
             const size_t i = elf.Last(PT_LOAD);
             ElfW(Phdr) p = elf.Segment(i);
             p.p_filesz = elf.Size() - p.p_offset + 4096;
             p.p_memsz = std::max(p.p_memsz, p.p_filesz);
             elf.SetSegment(i, p);
         },
         true},
        {"a load segment so long that its end wraps around to the file's start",
         [](ElfBytes& elf) {
             const size_t i = elf.Last(PT_LOAD);
             ElfW(Phdr) p = elf.Segment(i);
             p.p_filesz = std::numeric_limits<decltype(p.p_filesz)>::max() - p.p_offset + 2;
             elf.SetSegment(i, p);
         },
         true},
        {"the stack segment, which nothing maps, lies past the end",
         [](ElfBytes& elf) {
             const size_t i = elf.Last(PT_GNU_STACK);
             ElfW(Phdr) p = elf.Segment(i);
             p.p_offset = elf.Size() + 4096;
             p.p_filesz = 4096;
             elf.SetSegment(i, p);
         },
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElfBytes elf(whole);
        c.change(elf);
        // A name of its own each: the system's loader keeps what it loaded by name.
        const std::string path = folder + "case" + std::to_string(++n) + ".so";
        WriteFileBytes(path, elf.bytes);
        DlopenPluginLoader loader;
        std::string error;
        void* module = loader.Open(path, error);
        if (c.refused) {
            EXPECT_EQ(module, nullptr);
            EXPECT_EQ(error, path + kCutShort);
        } else {
            EXPECT_NE(module, nullptr) << error;
            EXPECT_NE(loader.Symbol(module, "Initialize"), nullptr);
        }
        if (module) loader.Close(module);
    }
}

// A plug-in whose loading ends the program -----------------------------------------------

namespace {

const char* const kChildPlugins = "ORVANE_TEST_CHILD_PLUGINS";
const char* const kChildNotes = "ORVANE_TEST_CHILD_NOTES";

struct ChildLoad {
    bool ended = false; // by a signal or a failure exit, before it said what it did
    std::string said;   // "FAILED file: reason" for each file that failed, then "LOADED file" for each loaded
    std::string output;
};

// Loads the plug-ins of `folder` in a process of its own, as a start of the
// program does, with its notes in `notes`.
ChildLoad LoadInAnotherProcess(const std::string& folder, const std::string& notes) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildPlugins, QString::fromStdString(folder));
    env.insert(kChildNotes, QString::fromStdString(notes));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=PluginLoadingChild.DISABLED_LoadsThePlugins"});
    ChildLoad result;
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished(5000);
        ADD_FAILURE() << "the child that loads the plug-ins did not end within 120 s";
        return result;
    }
    const std::string out = child.readAllStandardOutput().toStdString();
    result.output = out + child.readAllStandardError().toStdString();
    const size_t begin = out.find("BEGIN\n");
    const size_t end = out.find("END\n");
    result.ended = child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0 || begin == std::string::npos ||
                   end == std::string::npos;
    if (!result.ended) result.said = out.substr(begin + 6, end - begin - 6);
    return result;
}

void Touch(const std::string& path) {
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(1));
}

} // namespace

// The child's part, run only by LoadInAnotherProcess; disabled, so nothing
// else runs it.
TEST(PluginLoadingChild, DISABLED_LoadsThePlugins) {
    const char* folder = std::getenv(kChildPlugins);
    const char* notes = std::getenv(kChildNotes);
    if (!folder || !notes) GTEST_SKIP() << "run by the tests of plug-ins whose loading ends the program";
    TValueTable table{};
    PluginHost host;
    std::string said = "BEGIN\n";
    host.FindPlugins(folder, notes, 0, &table,
                     [&](const PluginLoadFailure& f) { said += "FAILED " + f.file + ": " + f.reason + "\n"; });
    for (const TPlugins& p : host.Plugins()) said += "LOADED " + p.fileName + "\n";
    std::fputs((said + "END\n").c_str(), stdout);
    std::fflush(stdout);
}

// A library that faults in the system's loader (its dynamic section placed
// where no address is), in its constructors or in Initialize ends the
// process that loads it. The next start names it and loads the rest, and so
// does every start after, until the file changes: it is tried then.
TEST_F(PluginHostTest, AFileWhoseLoadingEndedTheProgramIsSkippedUntilItChanges) {
    const std::string good = ReadFileBytes(std::string(TEST_PLUGIN_DIR) + "/Test.so");
    const std::pair<const char*, std::string> crashes[] = {
        {"dynamic section at no address", DynamicSectionAtNoAddress(good)},
        {"constructor faults", ReadFileBytes(std::string(TEST_PLUGIN_DIR) + "/crashload.so")},
        {"Initialize faults", ReadFileBytes(std::string(TEST_PLUGIN_DIR) + "/crashinit.so")},
    };
    for (const auto& [what, bytes] : crashes) {
        SCOPED_TRACE(what);
        const std::string folder = Folder({{"Test", "a.so"}, {"analyzer_a", "z.so"}});
        const std::string crash = folder + "crash.so";
        WriteFileBytes(crash, bytes);
        const std::string notes = dir.path().toStdString() + "/notes/";
        fs::remove_all(notes);
        fs::create_directories(notes);

        const ChildLoad first = LoadInAnotherProcess(folder, notes);
        ASSERT_TRUE(first.ended) << first.output;
        for (int start = 0; start < 2; ++start) {
            const ChildLoad next = LoadInAnotherProcess(folder, notes);
            ASSERT_FALSE(next.ended) << next.output;
            EXPECT_EQ(next.said, std::string("FAILED crash.so: ") + PluginHost::kCrashedWhileLoading +
                                     "\nLOADED a.so\nLOADED z.so\n");
        }

        Touch(crash);
        const ChildLoad again = LoadInAnotherProcess(folder, notes);
        EXPECT_TRUE(again.ended) << again.output;

        // Mended: it loads, and nothing is left of the notes.
        WriteFileBytes(crash, good);
        Load(folder, notes);
        EXPECT_EQ(Names(), (std::vector<std::string>{"a", "crash", "Group Analyzer"}));
        EXPECT_TRUE(failures.empty());
        EXPECT_EQ(FileNamesIn(notes), std::vector<std::string>{});
    }
}

namespace {

// Opens through the system's loader, after calling `before` with the path.
class LoaderWithAHook final : public IPluginLoader {
public:
    explicit LoaderWithAHook(std::function<void(const std::string&)> before) : before_(std::move(before)) {}
    std::vector<std::string> List(const std::string& folder) override { return real_.List(folder); }
    void* Open(const std::string& path, std::string& error) override {
        before_(path);
        return real_.Open(path, error);
    }
    void* Symbol(void* module, const char* name) override { return real_.Symbol(module, name); }
    void Close(void* module) override { real_.Close(module); }

private:
    std::function<void(const std::string&)> before_;
    DlopenPluginLoader real_;
};

} // namespace

// Several programs start at once on one data folder: a load under way in one
// is no crash to another, and no load leaves a note behind.
TEST_F(PluginHostTest, ALoadUnderWayElsewhereIsNoCrash) {
    const std::string folder = Folder({{"Test", "a.so"}, {"failinit", "b.so"}, {"", "c.so"}, {"nocmd", "d.so"}});
    const std::string notes = dir.path().toStdString() + "/notes/";
    fs::create_directories(notes);
    std::vector<std::vector<std::string>> seen;
    PluginHost outer(std::make_unique<LoaderWithAHook>([&](const std::string&) {
        PluginHost other;
        std::vector<PluginLoadFailure> otherFailures;
        other.FindPlugins(folder, notes, 0, &table, [&](const PluginLoadFailure& f) { otherFailures.push_back(f); });
        std::vector<std::string> names;
        for (const auto& p : other.Plugins()) names.push_back(p.fileName);
        seen.push_back(names);
        for (const PluginLoadFailure& f : otherFailures)
            EXPECT_NE(f.reason, PluginHost::kCrashedWhileLoading) << f.file;
    }));
    outer.FindPlugins(folder, notes, 0, &table, {});
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& names : seen) EXPECT_EQ(names, (std::vector<std::string>{"a.so", "b.so", "d.so"}));
    EXPECT_EQ(outer.Plugins().size(), 3u);
    EXPECT_EQ(FileNamesIn(notes), std::vector<std::string>{});

    // Where no note can be written, the plug-ins load all the same.
    for (const std::string& nowhere : {dir.path().toStdString() + "/missing/", folder + "a.so/"}) {
        Load(folder, nowhere);
        EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "d"})) << nowhere;
    }
}
