#include "ElfBytes.h"
#include "PluginHost.h"
#include "TestFiles.h"
#include "TestPluginState.h"
#include "ValueTable.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace orvane;
using orvane::test::ElfBytes;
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
    void Load(const std::string& folder) {
        failures.clear();
        host.FindPlugins(folder, 0x1234, &table, [this](const PluginLoadFailure& f) { failures.push_back(f); });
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
