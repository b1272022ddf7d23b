/*
 * Tests for the veltutil helpers, run against their expected results: number padding, XML
 * escaping, bit tests, case-blind combo lookups, and the program's data and documents folders. The
 * folder tests use EnvVar to set XDG_DATA_HOME, HOME and XDG_CONFIG_HOME for one scope, so each
 * case picks one step of the fallback chain. Nested EnvVar objects on one variable undo in reverse
 * order, so the outer value comes back before the original.
 */
#include "veltutil.h"

#include "TestFiles.h"

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace orvane;
using orvane::test::NamesWithReplacementCharacter;
using orvane::test::TemporaryFolder;
using orvane::test::WriteFileBytes;

TEST(Veltutil, PaddedIntegers) {
    EXPECT_EQ(IntToStrZero(7, 2), "07");
    // The width is a minimum, so three digits stay three with a width of two.
    EXPECT_EQ(IntToStrZero(123, 2), "123"); // never cut
    EXPECT_EQ(IntToStrZero(-5, 4), "00-5"); // zeros go before the sign
    EXPECT_EQ(IntToStrZero(0, 0), "0");
    EXPECT_EQ(IntToStrSpace(7, 3), "  7");
    EXPECT_EQ(IntToStrSpace(-12, 2), "-12");
}

TEST(Veltutil, XmlEscapeReplacesEachCharacterOnce) {
    EXPECT_EQ(XmlEscape("a&b<c>d", true), "a&amp;b&lt;c&gt;d");
    EXPECT_EQ(XmlEscape("&amp;", true), "&amp;amp;");
    EXPECT_EQ(XmlEscape("a&b<c>", false), "a&b<c>");
}

TEST(Veltutil, BitIsSetUsesTheLowFiveBitsOfTheBitNumber) {
    EXPECT_TRUE(BitIsSet(0x0800, 11));
    // Only the low five bits of the bit number count: 43 & 31 = 11, the same bit as the line
    // above.
    EXPECT_TRUE(BitIsSet(0x0800, 43));
    EXPECT_FALSE(BitIsSet(0x0800, 10));
    // INT32_MIN has only bit 31 set, and 0x7FFFFFFF has every bit but that one.
    EXPECT_TRUE(BitIsSet(INT32_MIN, 31));
    EXPECT_FALSE(BitIsSet(0x7FFFFFFF, 31));
}

TEST(Veltutil, ComboIndexOfIgnoresCase) {
    QComboBox combo;
    combo.addItems({"16 kB", "(Default)", "Größe"});
    EXPECT_EQ(ComboIndexOf(combo, "(DEFAULT)", -1), 1);
    // Case folding does not turn "ß" into "SS", so this finds nothing.
    EXPECT_EQ(ComboIndexOf(combo, "GRÖSSE", -1), -1);
    EXPECT_EQ(ComboIndexOf(combo, "größe", -1), 2);
    // When nothing matches, the third argument comes back unchanged.
    EXPECT_EQ(ComboIndexOf(combo, "none", 7), 7);
    EXPECT_EQ(ComboIndexOf(std::vector<std::string>{"a", "B"}, "b", 0), 1);
}

TEST(Veltutil, AppFolderName) {
    EXPECT_EQ(GetAppFolderName("/opt/Decoder/orvane"), "Decoder");
    // With no parent folder name, the file name is used, its dots turned into underscores.
    EXPECT_EQ(GetAppFolderName("/orvane.bin"), "orvane_bin"); // in the root folder
    EXPECT_EQ(GetAppFolderName("/a.b.c"), "a_b_c");
    // The empty name between the two slashes also falls back to the file name.
    EXPECT_EQ(GetAppFolderName("/opt/Decoder//orvane"), "orvane");
}

namespace {

// Sets an environment variable for one scope.
struct EnvVar {
    // old and had hold the value from before, so the destructor can restore it.
    std::string name, old;
    bool had;
    EnvVar(const char* n, const char* value) : name(n) {
        const char* o = std::getenv(n);
        had = o != nullptr;
        if (had) old = o;
        // A null value means the variable is unset for the scope.
        if (value) setenv(n, value, 1);
        else unsetenv(n);
    }
    ~EnvVar() {
        if (had) setenv(name.c_str(), old.c_str(), 1);
        else unsetenv(name.c_str());
    }
};

} // namespace

TEST(Veltutil, DataFolderIsCreatedWithItsParentsWithoutChangingTheCurrentFolder) {
    QTemporaryDir tmp;
    const std::string base = tmp.path().toStdString() + "/deep/er/share";
    EnvVar data("XDG_DATA_HOME", base.c_str());
    const auto cwd = std::filesystem::current_path();
    const std::string folder = GetDataFolder(false, true, "/opt/Decoder/orvane");
    // The folder name comes from the program path, as in GetAppFolderName, and ends with a
    // separator.
    EXPECT_EQ(folder, base + "/Decoder/");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(std::filesystem::current_path(), cwd);
    // Without create nothing is made.
    EnvVar data2("XDG_DATA_HOME", (tmp.path().toStdString() + "/other").c_str());
    // data2 points at a fresh path, so anything found there could only have been made by this
    // call.
    EXPECT_FALSE(std::filesystem::exists(GetDataFolder(false, false, "/opt/Decoder/orvane")));
}

TEST(Veltutil, DataFolderFallsBackToHomeThenToTheProgramFolder) {
    EnvVar data("XDG_DATA_HOME", nullptr);
    {
        EnvVar home("HOME", "/home/dx");
        // With XDG_DATA_HOME unset, the folder is under HOME/.local/share.
        EXPECT_EQ(GetDataFolder(false, false, "/opt/orvane/orvane"), "/home/dx/.local/share/orvane/");
    }
    EnvVar home("HOME", nullptr);
    // With HOME unset as well, the program's own folder is used.
    EXPECT_EQ(GetDataFolder(false, true, "/opt/orvane/orvane"), "/opt/orvane/");
}

TEST(Veltutil, DocumentsFolderEndsWithASeparator) {
    const std::string docs = GetDocumentsFolder("/opt/orvane/orvane");
    ASSERT_FALSE(docs.empty());
    EXPECT_EQ(docs.back(), '/');
    EXPECT_EQ(GetWindowsFolder(), "/");
}

// A home or data folder copied from old media may be named in Windows-1252:
// the folders are made and named by the environment's own bytes.
TEST(Veltutil, FoldersFromTheEnvironmentKeepTheirBytes) {
    TemporaryFolder tmp;
    // \xFC is not valid UTF-8, so any conversion of the name would change its bytes.
    const std::string base = tmp.path().toStdString() + "/D\xFCsseldorf";
    {
        EnvVar data("XDG_DATA_HOME", (base + "/share").c_str());
        const std::string folder = GetDataFolder(false, true, "/opt/orvane/orvane");
        EXPECT_EQ(folder, base + "/share/orvane/");
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
    {
        EnvVar data("XDG_DATA_HOME", nullptr);
        EnvVar home("HOME", (base + "/home").c_str());
        EXPECT_EQ(GetDataFolder(false, true, "/opt/orvane/orvane"), base + "/home/.local/share/orvane/");
        EXPECT_TRUE(std::filesystem::is_directory(base + "/home/.local/share/orvane/"));
    }
    // No name under the temporary folder picked up a replacement character.
    EXPECT_TRUE(NamesWithReplacementCharacter(tmp.path().toStdString()).empty());

    // The documents folder under such a home, where the desktop's folder list
    // puts it or where it is without one.
    const std::string home = base + "/home";
    EnvVar homeVar("HOME", home.c_str());
    EnvVar config("XDG_CONFIG_HOME", (tmp.path().toStdString() + "/config").c_str());
    // Without user-dirs.dirs, the folder is Documents under HOME.
    EXPECT_EQ(GetDocumentsFolder("/opt/orvane/orvane"), home + "/Documents/");
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/config"));
    WriteFileBytes(tmp.path().toStdString() + "/config/user-dirs.dirs",
                   "XDG_DOCUMENTS_DIR=\"$HOME/Unterlagen/B\xC3\xBC" "cher\"\n");
    // $HOME in the config file is expanded, and a separator is added at the end.
    EXPECT_EQ(GetDocumentsFolder("/opt/orvane/orvane"), home + "/Unterlagen/B\xC3\xBC" "cher/");
    WriteFileBytes(tmp.path().toStdString() + "/config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
    // An absolute entry is taken as it stands.
    EXPECT_EQ(GetDocumentsFolder("/opt/orvane/orvane"), "/srv/docs/");
}
