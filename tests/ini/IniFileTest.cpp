/*
 * Checks TIniFile and the free functions IsIniText and HoldsOtherData by writing exact bytes into
 * files in a per-test temporary folder, loading them, and comparing what is read back and what a
 * save leaves on disk. A TIniFile keeps its changes in memory until UpdateFile. The save is
 * expected to rewrite only the lines it changed, keep every other line byte for byte, and replace
 * the file rather than write into it. It must refuse, with EIniFileError or EIniFileOtherData, a
 * value a line cannot carry, a file it cannot read, and a file that holds other data. A last group
 * fills a disk to check that ENOSPC is reported and the old file stays whole.
 */
#include "IniFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "FullFileSystem.h"
#include "TestFiles.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

using orvane::test::Numbered;

// Each test gets a fresh QTemporaryDir, which is removed with the fixture, so file names can be
// reused across tests without clashing.
class IniFileTest : public ::testing::Test {
protected:
    // A folder that could not be created has an empty path, so stopping here keeps Path from
    // building names outside any temporary folder.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // Only joins with "/", so a name holding slashes, such as "no/such/folder/x.ini", points into
    // folders that do not exist.
    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }

    // The expected file texts below are compared with what these helpers return, byte for byte,
    // line breaks included.
    static void WriteRaw(const std::string& path, const std::string& bytes) { orvane::test::WriteFileBytes(path, bytes); }
    static std::string ReadRaw(const std::string& path) { return orvane::test::ReadFileBytes(path); }

    QTemporaryDir dir_;
};

// Every read on a missing file falls back to the caller's default, and no section or key is
// reported.
TEST_F(IniFileTest, MissingFileReadsAsEmpty) {
    const std::string path = Path("absent.ini");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "k", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("S", "k", -3), -3);
    EXPECT_TRUE(ini.ReadBool("S", "k", true));
    EXPECT_FALSE(ini.SectionExists("S"));
    EXPECT_FALSE(ini.ValueExists("S", "k"));
    EXPECT_TRUE(ini.ReadSection("S").empty());
    EXPECT_TRUE(ini.ReadSectionValues("S").empty());

    // Buffered: nothing reaches the disk before UpdateFile, nor on destruction.
    {
        TIniFile w(path);
        w.WriteString("S", "k", "v");
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));

    // This object was built before any file existed and still starts from empty; a new file gets
    // LF breaks and no blank line before its first section.
    ini.WriteString("S", "k", "v");
    ini.UpdateFile();
    EXPECT_EQ(ReadRaw(path), "[S]\nk=v\n");
}

TEST_F(IniFileTest, SectionsAndKeysIgnoreCase) {
    const std::string path = Path("case.ini");
    // The file's own spellings are "Main" and "Width", so every lookup below differs from them
    // only in case.
    WriteRaw(path, "[Main]\nWidth=5\n[\xC3\x84rger]\n\xC3\x96l=fett\n");
    TIniFile ini(path);
    EXPECT_TRUE(ini.SectionExists("MAIN"));
    EXPECT_TRUE(ini.ValueExists("main", "WIDTH"));
    EXPECT_EQ(ini.ReadInteger("mAiN", "width", 0), 5);
    // Non-ASCII letters fold too: "ärger" / "öl".
    EXPECT_EQ(ini.ReadString("\xC3\xA4RGER", "\xC3\xB6L", ""), "fett");
    EXPECT_FALSE(ini.ValueExists("Main", "Width2"));

    // Writing under another spelling replaces the entry and keeps the file's spelling.
    ini.WriteString("MAIN", "width", "7");
    ini.UpdateFile();
    EXPECT_EQ(ReadRaw(path), "[Main]\nWidth=7\n[\xC3\x84rger]\n\xC3\x96l=fett\n");
    // Names come back as the file spells them, not as the last writer spelled them.
    EXPECT_EQ(ini.ReadSection("main"), std::vector<std::string>{"Width"});
}

TEST_F(IniFileTest, RewriteKeepsOrderAndLeavesTheRestAsItWas) {
    const std::string path = Path("order.ini");
    // The file mixes a comment above every section, blanks around "=", a line without "=" and
    // blank lines between sections.
    WriteRaw(path,
             "; written by hand\n"
             "[Alpha]\n"
             "z = 1\n"
             "y=\"quoted\"\n"
             "a=3\n"
             "\n"
             "[Beta]\n"
             "  odd  =  spaced  \n"
             "no equals sign here\n"
             "\n"
             "[Gamma]\n"
             "k=v\n");
    TIniFile ini(path);
    // Keys are listed in file order and trimmed: "z = 1" yields the key "z".
    EXPECT_EQ(ini.ReadSection("Alpha"), (std::vector<std::string>{"z", "y", "a"}));
    // The key is trimmed, but the value keeps every blank after "=", so "  odd  =  spaced  " reads
    // as "  spaced  ".
    EXPECT_EQ(ini.ReadString("Beta", "odd", ""), "  spaced  ");

    // A changed key keeps its place, a new key goes after the section's last key and before its
    // blank line, and a new section is appended after a blank line.
    ini.WriteString("Alpha", "y", "new");
    ini.WriteInteger("Alpha", "added", 9);
    ini.WriteString("Delta", "first", "1");
    ini.UpdateFile();
    EXPECT_EQ(ReadRaw(path),
              "; written by hand\n"
              "[Alpha]\n"
              "z = 1\n"
              "y=new\n"
              "a=3\n"
              "added=9\n"
              "\n"
              "[Beta]\n"
              "  odd  =  spaced  \n"
              "no equals sign here\n"
              "\n"
              "[Gamma]\n"
              "k=v\n"
              "\n"
              "[Delta]\n"
              "first=1\n");

    // The value of "z = 1" is " 1": only the key loses its blanks. A fresh object reading "alpha"
    // also shows the saved order.
    const std::vector<std::pair<std::string, std::string>> alpha{
        {"z", " 1"}, {"y", "new"}, {"a", "3"}, {"added", "9"}};
    EXPECT_EQ(TIniFile(path).ReadSectionValues("alpha"), alpha);
}

TEST_F(IniFileTest, ValuesRoundTripAsTheyStand) {
    const std::string path = Path("values.ini");
    // Quotes, "=", brackets, a leading ";", a tab, blanks at both ends and the empty string must
    // all come back unchanged, so none of them may be stripped or read as syntax.
    const std::vector<std::string> values{
        "", "  leading and trailing  ", "\"quoted\"", "'single'", "a=b=c", "[not a section]",
        "; not a comment", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", "tab\there"};
    {
        TIniFile ini(path);
        for (size_t i = 0; i < values.size(); ++i) ini.WriteString("V", Numbered('k', i), values[i]);
        ini.UpdateFile();
    }
    TIniFile back(path);
    // This count matches only if each index gives its own key, so no value overwrites another.
    EXPECT_EQ(back.ReadSection("V").size(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(back.ReadString("V", Numbered('k', i), "missing"), values[i]) << i;
}

// A file that an editor of the original platform wrote in Windows-1252.
TEST_F(IniFileTest, AFileInWindows1252ReadsAsTextAndWhatIsWrittenIsUtf8) {
    const std::string path = Path("cp1252.ini");
    // The comment line above the first section is kept as written through the save below.
    const std::string note = "; Notizen f\xFCr K\xF6ln";
    WriteRaw(path, note + "\n[General]\nLocation=K\xF6ln\nName=M\xFCnchen Stra\xDF" "e\nPrice=\x80 5\n"
                   "[Stra\xDF" "e]\nGr\xF6\xDF" "e=12\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("General", "Location", ""), "Köln");
    EXPECT_EQ(ini.ReadString("General", "Name", ""), "München Straße");
    EXPECT_EQ(ini.ReadString("General", "Price", ""), "€ 5");
    // A name is the same name in either encoding and any case.
    EXPECT_EQ(ini.ReadInteger("straße", "GRÖßE", 0), 12);
    EXPECT_EQ(ini.ReadInteger("Stra\xDF" "e", "Gr\xF6\xDF" "e", 0), 12);
    EXPECT_EQ(ini.ReadSection("Straße"), std::vector<std::string>{"Größe"});

    // What is written goes in as text, in UTF-8; the rest stays as it stands.
    ini.WriteString("General", "Location", ini.ReadString("General", "Location", ""));
    // A value that is not UTF-8 is stored in UTF-8, as the saved "Caf\xC3\xA9" shows, and reads
    // back as the same text.
    ini.WriteString("General", "Notes", "Caf\xE9");
    // The key line is rewritten with the file's spelling "Größe" in UTF-8, not the caller's
    // "größe"; the untouched header keeps its single byte.
    ini.WriteInteger("Straße", "größe", 13);
    EXPECT_EQ(ini.ReadString("General", "Notes", ""), "Café");
    ini.UpdateFile();
    EXPECT_EQ(ReadRaw(path), note + "\n[General]\nLocation=K\xC3\xB6ln\nName=M\xFCnchen Stra\xDF" "e\nPrice=\x80 5\n"
                             "Notes=Caf\xC3\xA9\n[Stra\xDF" "e]\nGr\xC3\xB6\xC3\x9F" "e=13\n");
    const TIniFile back(path);
    EXPECT_EQ(back.ReadString("General", "Location", ""), "Köln");
    EXPECT_EQ(back.ReadString("General", "Name", ""), "München Straße");
    EXPECT_EQ(back.ReadInteger("Straße", "Größe", 0), 13);
}

TEST_F(IniFileTest, WhatALineCannotCarryIsRefusedAndChangesNothing) {
    const std::string path = Path("inject.ini");
    WriteRaw(path, "[S]\nk=old\n");
    struct Case {
        const char* name;
        std::string section, key, value;
    };
    // Each refused write would leave a line that reads back differently: a line break splits it,
    // "=" in a key moves the split, and a key starting with "[" next to a "]" later on would read
    // as a section header, whose text ends at its last bracket.
    const std::vector<Case> refused{
        {"line breaks in a value", "S", "k", "a\r\n[Evil]\r\nx=1"},
        {"LF in a key", "S", "bad\nkey", "v"},
        {"CR in a section", "Sec\r[Other]", "k", "v"},
        {"= in a key", "S", "a=b", "v"},
        {"[ key with ] value", "S", "[k", "v]"},
        {"[ key with ] value and trailing blanks", "S", "  [k", "x] \t"},
        {"[ key with ] inside the value", "S", "[k", "a]b"},
        {"[ key holding ]", "S", "[General] ; note", "v"},
        {"NUL in a value", "S", "k", "a\0b"s},
        {"NUL in a key", "S", "k\0"s, "v"},
    };
    TIniFile ini(path);
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // The exception comes before any change, so the loop can check that nothing was stored.
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), EIniFileError);
        // The old value stays; a name that cannot be stored is found nowhere.
        EXPECT_EQ(ini.ReadString(c.section, c.key, "none"), c.section == "S" && c.key == "k" ? "old" : "none");
    }
    EXPECT_EQ(ini.ReadSectionValues("S"), (std::vector<std::pair<std::string, std::string>>{{"k", "old"}}));
    ini.UpdateFile();
    EXPECT_EQ(ReadRaw(path), "[S]\nk=old\n");
}

TEST_F(IniFileTest, EveryValueWrittenReadsBackUnchangedWhateverItsNames) {
    const std::string path = Path("roundtrip.ini");
    struct Entry {
        std::string section, key, value;
    };
    // Names here are bytes that are no valid UTF-8, names with a byte-order mark, and brackets or
    // "=" in section names; each must stay a name of its own.
    const std::vector<Entry> entries{
        {"S", "[key", "value"},
        {"S", "key]", "[value]"},
        {"S", "k", "v]"},
        {"S", "a", "plain a"},
        {"S", "a\xC3", "incomplete tail"},       // not folded onto "a"
        {"S", "a\xE2\x82", "two of three bytes"}, // nor onto "a" or each other
        {"S", "\xC0\xAF", "overlong"},
        {"S", "\xED\xA0\x80", "surrogate"},
        {"S", "\xF4\x90\x80\x80", "beyond U+10FFFF"},
        {"S", "\xEF\xBB\xBF" "bom", "key with a mark"},
        {"S", "bom", "key without"},
        {"[x", "k", "section beginning with ["},
        {"x]", "k", "section ending with ]"},
        {"a=b", "k", "section with ="},
        {"a\xC3", "k", "section with an incomplete tail"},
        {"a", "k", "section a"},
    };
    {
        TIniFile ini(path);
        for (const Entry& e : entries) ini.WriteString(e.section, e.key, e.value);
        ini.UpdateFile();
    }
    // Odd names and bytes that are no UTF-8 still make an ini file.
    EXPECT_FALSE(HoldsOtherData(path));
    // The second pass loads a file saved by an object that changed nothing, so a plain reload and
    // save must also keep every entry readable.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "after the first save" : "after a second save");
        TIniFile back(path);
        for (const Entry& e : entries)
            EXPECT_EQ(back.ReadString(e.section, e.key, "missing"), e.value) << e.section << " / " << e.key;
        back.UpdateFile();
    }
}

TEST_F(IniFileTest, ReadsEveryLineEndingAndKeepsTheFilesOwn) {
    struct Case {
        const char* name;
        std::string text;
        std::string lineBreak;  // the one the rewritten file uses
    };
    const std::vector<Case> cases{
        {"LF", "[A]\nx=1\ny=two\n[B]\nz=3\n", "\n"},
        {"CR LF", "[A]\r\nx=1\r\ny=two\r\n[B]\r\nz=3\r\n", "\r\n"},
        {"CR", "[A]\rx=1\ry=two\r[B]\rz=3\r", "\r"},
        {"mixed, no final break", "[A]\r\nx=1\ry=two\n[B]\r\nz=3", "\r\n"},
        {"byte-order mark", "\xEF\xBB\xBF[A]\nx=1\ny=two\n[B]\nz=3\n", "\n"},
        // Saved without the marks, it must read as it did before the save.
        {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF[A]\nx=1\ny=two\n[B]\nz=3\n", "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("endings.ini");
        WriteRaw(path, c.text);
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadSection("A"), (std::vector<std::string>{"x", "y"}));
        EXPECT_EQ(ini.ReadInteger("A", "x", 0), 1);
        EXPECT_EQ(ini.ReadString("A", "y", ""), "two");
        EXPECT_EQ(ini.ReadInteger("B", "z", 0), 3);

        ini.WriteString("B", "n", "1");
        ini.UpdateFile();
        const std::string& br = c.lineBreak;
        // Every line, changed or not, gets the chosen break, and the byte-order marks are not
        // written back.
        EXPECT_EQ(ReadRaw(path), "[A]" + br + "x=1" + br + "y=two" + br + "[B]" + br + "z=3" + br + "n=1" + br);
    }
}

TEST_F(IniFileTest, IntegersAreOptionalMinusAndDecimalDigitsBetweenBlanks) {
    const std::string path = Path("int.ini");
    const std::vector<std::pair<std::string, int32_t>> cases{
        {"42", 42}, {"-7", -7}, {"007", 7}, {"0", 0},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {" 47", 47}, {"12 ", 12}, {"\t-3 \t", -3}, {"  0  ", 0},
        {"2147483648", -99}, {"+5", -99}, {"4 7", -99}, {"- 5", -99}, {" ", -99}, {"\t", -99},
        {"0x10", -99}, {"$10", -99}, {"", -99}, {"-", -99}, {"12abc", -99}, {"1.5", -99}};
    TIniFile ini(path);
    for (const auto& [text, expected] : cases) {
        ini.WriteString("N", "v", text);
        EXPECT_EQ(ini.ReadInteger("N", "v", -99), expected) << '"' << text << '"';
    }

    // Any integer other than 0 reads as true, and the blanks allowed around integers are allowed
    // here too.
    const std::vector<std::pair<std::string, bool>> bools{
        {"1", true}, {"0", false}, {"-3", true}, {" 1", true}, {"0 \t", false}, {"\t0", false}};
    for (const auto& [text, expected] : bools) {
        ini.WriteString("N", "b", text);
        EXPECT_EQ(ini.ReadBool("N", "b", !expected), expected) << text;
    }
    // A text that is no integer gives the default, shown by reading it with both defaults.
    ini.WriteString("N", "b", "yes");
    EXPECT_FALSE(ini.ReadBool("N", "b", false));
    EXPECT_TRUE(ini.ReadBool("N", "b", true));

    // Booleans are written as "1" and "0", and INT32_MIN is written out in full.
    ini.WriteBool("N", "t", true);
    ini.WriteBool("N", "f", false);
    ini.WriteInteger("N", "i", -2147483647 - 1);
    EXPECT_EQ(ini.ReadString("N", "t", ""), "1");
    EXPECT_EQ(ini.ReadString("N", "f", ""), "0");
    EXPECT_EQ(ini.ReadString("N", "i", ""), "-2147483648");
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey) {
    const std::string path = Path("erase.ini");
    // Section A holds x twice, and a second section "a" differs from "A" only in case.
    WriteRaw(path, "[A]\nx=1\ny=2\nx=dup\n[B]\nk=v\n[a]\nw=late\n");
    TIniFile ini(path);
    // The first key and the first section of a name count.
    EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
    EXPECT_EQ(ini.ReadSection("A"), (std::vector<std::string>{"x", "y"}));
    // w lives in the later "a" section, which a lookup of "A" never reaches.
    EXPECT_FALSE(ini.ValueExists("A", "w"));

    // The saved file below shows that both x lines of the first A section go, so the duplicate
    // cannot become visible; the later "a" section is untouched.
    ini.DeleteKey("a", "X");
    EXPECT_FALSE(ini.ValueExists("A", "x"));
    // A key or section that does not exist is ignored without an exception.
    ini.DeleteKey("A", "absent");
    ini.DeleteKey("Absent", "x");
    ini.UpdateFile();
    EXPECT_EQ(ReadRaw(path), "[A]\ny=2\n[B]\nk=v\n[a]\nw=late\n");

    // The saved file shows that erasing "A" also removes the later "a" section, not only the first
    // one of that name.
    ini.EraseSection("A");
    EXPECT_FALSE(ini.SectionExists("a"));
    ini.EraseSection("Absent");
    ini.UpdateFile();
    EXPECT_EQ(ReadRaw(path), "[B]\nk=v\n");
}

// Lines above the first section that hold text read as other data once no
// header follows them; the class never leaves a file it would then refuse.
TEST_F(IniFileTest, WhatASaveLeavesIsAlwaysIniText) {
    const struct {
        const char* what;
        std::string text;
        void (*change)(TIniFile&);
        std::string saved;
    } cases[] = {
        {"the only section erased under a key", "note=x\n[S]\nk=v\n",
         [](TIniFile& ini) { ini.EraseSection("s"); }, "note=x\n[S]\n"},
        {"every section erased under a note", "my notes\r\n[A] ; first\r\na=1\r\n[B]\r\nb=2\r\n[a]\r\nc=3\r\n",
         [](TIniFile& ini) {
             ini.EraseSection("B");
             ini.EraseSection("A");
         },
         "my notes\r\n[A] ; first\r\n"},
        // Without text above them, erased sections go whole.
        {"every section erased under comments", "; mine\n\n# notes\n[S]\nk=v\n",
         [](TIniFile& ini) { ini.EraseSection("S"); }, "; mine\n\n# notes\n"},
        {"the last key deleted", "note=x\n[S]\nk=v\n",
         [](TIniFile& ini) { ini.DeleteKey("S", "k"); }, "note=x\n[S]\n"},
    };
    for (const auto& c : cases) {
        const std::string path = Path("kept.ini");
        WriteRaw(path, c.text);
        {
            TIniFile ini(path);
            c.change(ini);
            ini.UpdateFile();
        }
        EXPECT_EQ(ReadRaw(path), c.saved) << c.what;
        EXPECT_TRUE(IsIniText(ReadRaw(path))) << c.what;
        // And it can be saved again.
        TIniFile again(path);
        // The kept header reads as an empty section, and writing into it must work like any other.
        EXPECT_TRUE(again.ReadSectionValues("S").empty()) << c.what;
        again.WriteString("S", "k", "back");
        EXPECT_NO_THROW(again.UpdateFile()) << c.what;
        EXPECT_EQ(TIniFile(path).ReadString("S", "k", ""), "back") << c.what;
    }
}

TEST_F(IniFileTest, UnwritableFileRaisesTheError) {
    const std::string inMissingFolder = Path("no/such/folder/x.ini");
    TIniFile a(inMissingFolder);
    a.WriteString("S", "k", "v");
    try {
        a.UpdateFile();
        FAIL() << "no error raised";
    } catch (const EIniFileError& e) {
        // The error message names the path that failed.
        EXPECT_NE(std::string(e.what()).find(inMissingFolder), std::string::npos) << e.what();
    }

    // A folder by that name cannot be read, so it is never replaced.
    const std::string folder = Path("folder.ini");
    // A folder under the ini's name cannot be read as a file, so the save must throw before
    // touching anything inside it.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    WriteRaw(folder + "/inside", "keep");
    TIniFile b(folder);
    b.WriteString("S", "k", "v");
    EXPECT_THROW(b.UpdateFile(), EIniFileError);
    EXPECT_EQ(ReadRaw(folder + "/inside"), "keep");
}

TEST_F(IniFileTest, UpdateReplacesTheFileInsteadOfOverwritingIt) {
    // A write into a fresh file that is renamed over the old one leaves the
    // old contents whole until the new ones are complete: a reader holding
    // the old file still sees it all, and no temporary file is left behind.
    const std::string path = Path("swap.ini");
    WriteRaw(path, "[S]\nk=old\n");
    // Opened before the save, this stream must still read the old bytes afterwards.
    std::ifstream old(path, std::ios::binary);
    ASSERT_TRUE(old.is_open());

    TIniFile ini(path);
    ini.WriteString("S", "k", "new");
    ini.UpdateFile();

    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>()),
              "[S]\nk=old\n");
    EXPECT_EQ(ReadRaw(path), "[S]\nk=new\n");
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // also fail this check.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"swap.ini"});
}

// Two writers of one file, each with its own copy: the one that writes
// second finds the file changed, reads it again and applies its own changes
// again (values, a deleted key, an erased section), so it keeps the first
// one's. Where the file became other data meanwhile, it is left as it is.
TEST_F(IniFileTest, AWriterThatFindsTheFileChangedAppliesItsChangesAgainAndKeepsTheOthers) {
    const std::string path = Path("shared.owk");
    WriteRaw(path, "[General]\nTop=1\nLeft=1\n\n[Old]\nx=1\n");
    TIniFile mine(path);
    mine.WriteInteger("General", "Top", 2);
    mine.DeleteKey("General", "Left");
    mine.EraseSection("Old");
    // The path bytes are not UTF-8 and appear unchanged in the saved file.
    mine.WritePath("Paths", "Dir", "/media/D\xFCsseldorf");

    TIniFile other(path);
    other.WriteString("kelmira", "Font", "Terminal");
    // Left is written here, but mine's deletion is applied again on top of it and wins.
    other.WriteInteger("General", "Left", 9); // deleted again by mine
    other.UpdateFile();

    mine.UpdateFile();
    // The other writer's new section stays, mine's changes are applied on top of it, and the
    // erased Old section and the deleted Left key are gone.
    EXPECT_EQ(ReadRaw(path), "[General]\nTop=2\n\n[kelmira]\nFont=Terminal\n\n[Paths]\nDir=/media/D\xFCsseldorf\n");
    // Written, its changes are done with: a later save starts from there.
    WriteRaw(path, "[General]\nTop=5\n");
    // Only Width is pending now; Top=5 written in between is not set back to 2.
    mine.WriteInteger("General", "Width", 3);
    mine.UpdateFile();
    EXPECT_EQ(ReadRaw(path), "[General]\nTop=5\nWidth=3\n");

    // The file is replaced by data that is not an ini file between loading and saving, so the save
    // must throw and leave those bytes alone.
    const std::string recording = "C201 0140 E0CD 4F52\r\n";
    TIniFile late(path);
    late.WriteInteger("General", "Top", 6);
    WriteRaw(path, recording);
    try {
        late.UpdateFile();
        FAIL() << "other data was written over";
    } catch (const EIniFileOtherData& e) {
        EXPECT_NE(std::string(e.what()).find("no longer holds an ini file"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadRaw(path), recording);
}

// A file that exists but cannot be read is not written over, and the error
// says why in the system's words: it is no write protection.
TEST_F(IniFileTest, AFileThatCannotBeReadIsNotWrittenAndTheErrorSaysWhy) {
    const std::string folder = Path("folder.owk");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    TIniFile ini(folder);
    ini.WriteString("S", "k", "v");
    try {
        ini.UpdateFile();
        FAIL() << "a file that could not be read was taken as written";
    } catch (const EIniFileError& e) {
        // Error() carries the errno value and Reason() the system's text for it, so EISDIR is not
        // reported as write protection.
        EXPECT_EQ(e.Error(), EISDIR);
        EXPECT_EQ(e.Reason(), orvane::files::SystemWords(EISDIR));
        EXPECT_NE(std::string(e.what()).find(folder), std::string::npos) << e.what();
    }
}

// A path is bytes: one that is not UTF-8 keeps them through a save, while
// the same value read as text shows its letters.
TEST_F(IniFileTest, AStoredPathKeepsItsBytesAndReadsAsTextForShowing) {
    const std::string path = Path("paths.owk");
    const std::string duesseldorf = "/media/D\xFCsseldorf/take.orv";
    WriteRaw(path, "[General]\r\nPlayDialogDir=" + duesseldorf + "\r\nName=J\xFCrgen\r\n");
    {
        TIniFile ini(path, TIniFile::ForUpdate);
        // ReadPath returns the stored bytes unchanged, while ReadString gives the same value as
        // text.
        EXPECT_EQ(ini.ReadPath("General", "PlayDialogDir", ""), duesseldorf);
        EXPECT_EQ(ini.ReadString("General", "PlayDialogDir", ""), "/media/Düsseldorf/take.orv");
        EXPECT_EQ(ini.ReadPath("General", "Missing", "/def"), "/def");
        // WritePath stores the bytes as given, while WriteString turns the rewritten Name line
        // into UTF-8.
        ini.WritePath("General", "RecDialogDir", "/tmp/K\xF6ln/");
        ini.WriteString("General", "Name", "Jürgen");
        ini.UpdateFile();
    }
    EXPECT_EQ(ReadRaw(path), "[General]\r\nPlayDialogDir=" + duesseldorf +
                                 "\r\nName=Jürgen\r\nRecDialogDir=/tmp/K\xF6ln/\r\n");
    const TIniFile again(path);
    EXPECT_EQ(again.ReadPath("General", "RecDialogDir", ""), "/tmp/K\xF6ln/");
    EXPECT_EQ(again.ReadString("General", "RecDialogDir", ""), "/tmp/Köln/");
    // A path is refused where a text would be: it cannot break the line.
    TIniFile ini(path);
    // A path holding a line break is refused like text, and the stored path stays.
    EXPECT_THROW(ini.WritePath("General", "RecDialogDir", "/a\nb"), EIniFileError);
    EXPECT_EQ(ini.ReadPath("General", "RecDialogDir", ""), "/tmp/K\xF6ln/");
}

// Other data read is never written over, whatever the caller does.
TEST_F(IniFileTest, AFileReadAsOtherDataIsNeverWritten) {
    const std::string take = Path("take.orv"), bytes = "C201 0140 E0CD 4F52\r\n";
    WriteRaw(take, bytes);
    TIniFile ini(take, TIniFile::ForUpdate);
    EXPECT_TRUE(ini.HoldsOtherData());
    // The write is accepted in memory; only the save refuses to replace the other data.
    ini.WriteString("General", "Top", "1");
    EXPECT_THROW(ini.UpdateFile(), EIniFileOtherData);
    EXPECT_EQ(ReadRaw(take), bytes);
    // A file of comments only is no other data and becomes an ini file.
    WriteRaw(Path("notes.owk"), "; to be filled\n");
    TIniFile notes(Path("notes.owk"));
    EXPECT_FALSE(notes.HoldsOtherData());
    notes.WriteString("General", "Top", "1");
    notes.UpdateFile();
    // A comments-only file keeps its comments, and the new section follows after a blank line.
    EXPECT_EQ(ReadRaw(Path("notes.owk")), "; to be filled\n\n[General]\nTop=1\n");
}

// Other data the user confirmed to overwrite gives way whole, but only the
// data read: a file written by another since stays.
TEST_F(IniFileTest, OtherDataReplacedOnRequestIsReplacedWhole) {
    const std::string take = Path("take.orv");
    // The unclosed "[not a section" line gives no section at all, and after ReplaceOtherData
    // nothing of this file survives the save.
    WriteRaw(take, "C201 0140 E0CD 4F52\r\n[not a section\r\n");
    TIniFile ini(take, TIniFile::ForUpdate);
    ini.ReplaceOtherData();
    EXPECT_FALSE(ini.HoldsOtherData());
    EXPECT_FALSE(ini.SectionExists("not a section"));
    ini.WriteString("DecoderData", "PI", "D3C2");
    ini.UpdateFile();
    EXPECT_EQ(ReadRaw(take), "[DecoderData]\nPI=D3C2\n");

    // An ini file is no other data: it keeps every line.
    const std::string mine = Path("mine.txt");
    WriteRaw(mine, "notes\n[Other]\nkeep=1\n");
    TIniFile kept(mine);
    // This file is read as an ini file, so ReplaceOtherData changes nothing and every line stays.
    kept.ReplaceOtherData();
    kept.WriteString("DecoderData", "PI", "D3C2");
    kept.UpdateFile();
    EXPECT_EQ(ReadRaw(mine), "notes\n[Other]\nkeep=1\n\n[DecoderData]\nPI=D3C2\n");

    const std::string note = Path("note.txt");
    WriteRaw(note, "call back\n");
    TIniFile late(note);
    late.ReplaceOtherData();
    late.WriteString("DecoderData", "PI", "D3C2");
    // The replacement was granted only for the bytes read; a file written over meanwhile makes the
    // save throw and stay as it is.
    WriteRaw(note, "call back at six\n");
    EXPECT_THROW(late.UpdateFile(), EIniFileOtherData);
    EXPECT_EQ(ReadRaw(note), "call back at six\n");
}

TEST(IniFileOnAFullDisk, TheSaveFailsAndTheFileStaysByteForByte) {
    orvane::test::FullFileSystem fs;
    ORVANE_NEED_FULL_FILE_SYSTEM(fs);
    const std::string path = fs.Path("orvane.ini"), old = "[General]\nWorkspaceFile=/a.owk\n";
    orvane::test::WriteFileBytes(path, old);
    fs.Fill();
    TIniFile ini(path, TIniFile::ForUpdate);
    // Two hundred keys of 30 characters make the new file several kilobytes larger than the old
    // one, more than the filled disk can take.
    for (int i = 0; i < 200; ++i) ini.WriteString("General", "Key" + std::to_string(i), std::string(30, 'v'));
    // The system's cause comes with the error, so that a full disk is not
    // told as write protection.
    const auto causeOf = [](TIniFile& file) {
        try {
            file.UpdateFile();
        } catch (const EIniFileError& e) {
            return e.Error();
        }
        return -1;
    };
    EXPECT_EQ(causeOf(ini), ENOSPC);
    // The failed save leaves the old file byte for byte.
    EXPECT_EQ(orvane::test::ReadFileBytes(path), old);
    TIniFile fresh(fs.Path("new.owk"));
    fresh.WriteString("General", "Top", std::string(5000, '1'));
    EXPECT_EQ(causeOf(fresh), ENOSPC);
    // Only the two files present before the saves remain, so neither failed save leaves a
    // temporary or partial file behind.
    EXPECT_EQ(QDir(QString::fromStdString(fs.Folder())).entryList(QDir::Files | QDir::Hidden),
              (QStringList{".filler", "orvane.ini"}));
}

TEST(IsIniText, TakesEveryTextWithASectionAndNothingElse) {
    const struct {
        const char* what;
        std::string text;
        bool ini;
    } cases[] = {
        {"nothing: a new file", "", true},
        {"blank lines and a byte-order mark", "\xEF\xBB\xBF\r\n \t\n\n", true},
        {"comments alone: a new file", "; my workspace\r\n# to be filled\r\n", true},
        {"sections, keys and comments",
         "; note\n# note\n[General]\nTop=20\n\n[kelmira]\n  Font Name = Terminal \n", true},
        {"CR line breaks and blanks around a header", "[A]\rx=1\r  [ B ]  \ry=\r", true},
        {"a key named like a recording's header", "[S]\n<recorder=\"Orvane\">\n", true},
        {"UTF-8 and other bytes in names and values", "[\xC3\x84rger]\na\xC3=\xFF\x01\tz\n", true},
        {"no final line break", "[S]\nk=v", true},
        // What people write into a workspace by hand.
        {"a note line in a section", "[General]\nfor the car radio\nTop=5\n", true},
        {"a key above the first section", "Owner=me\n[General]\nTop=5\n", true},
        {"a comment after a header", "[General] ; for the car\nTop=5\n", true},
        {"a section after text", "notes\nmore notes\n[General]\n", true},
        {"a recording", "<recorder=\"Orvane\">\r\nC201 0140 E0CD 4F52 @2024/05/01 13:05:09.08\r\n", false},
        {"a recording's header alone", "<recorder=\"Orvane\" name=\"x\">\r\n", false},
        {"keys without a section", "Top=5\nLeft=7\n", false},
        {"a header that does not close", "[General\nTop=1\n", false},
        {"a bracket that only closes", "]General[\nTop=1\n", false},
        {"a sample file", "\xFF\x06\xC2\x01\x02\x4D\x01\x40\x01\x2C"s, false},
        {"a NUL byte in a key line", "[S]\nk=\0\n"s, false},
        {"UTF-16", "[\0S\0]\0\n\0"s, false},
    };
    // A text counts as ini text when it is empty or comments only, or when some header appears;
    // keys or notes with no header, an unclosed header, NUL bytes and UTF-16 do not.
    for (const auto& c : cases) EXPECT_EQ(IsIniText(c.text), c.ini) << c.what;
}

TEST_F(IniFileTest, AHeaderEndsAtItsLastBracketAndLinesItCannotUseStay) {
    const std::string path = Path("hand.owk");
    const std::string text = "Owner=me\n"
                             "[General] ; for the car\n"
                             "my notes, no key here\n"
                             "Top=5\n"
                             "  [a]b] ] tail\n"
                             "k=v\n";
    WriteRaw(path, text);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("General", "Top", 0), 5);
    // "  [a]b] ] tail" is a header up to its last bracket, with the blanks inside trimmed, so the
    // section is "a]b]" and " tail" is dropped.
    EXPECT_EQ(ini.ReadString("a]b]", "k", ""), "v");
    // The note line holds no "=" and gives no key.
    EXPECT_EQ(ini.ReadSection("General"), std::vector<std::string>{"Top"});
    // A key above every section belongs to none.
    EXPECT_FALSE(ini.ValueExists("", "Owner"));

    ini.WriteInteger("General", "Top", 6);
    ini.UpdateFile();
    std::string expected = text;
    // Only the changed Top line differs; the key above the sections, the header comment, the note
    // and the odd header stay as written.
    expected.replace(expected.find("Top=5"), 5, "Top=6");
    EXPECT_EQ(ReadRaw(path), expected);
}

TEST_F(IniFileTest, HoldsOtherDataOnlyForAFileThatReadsAsOtherData) {
    // An absent or empty file is not other data, and neither is a well-formed ini file.
    EXPECT_FALSE(HoldsOtherData(Path("absent.ini")));
    WriteRaw(Path("empty.owk"), "");
    EXPECT_FALSE(HoldsOtherData(Path("empty.owk")));
    WriteRaw(Path("ws.owk"), "[General]\nTop=1\n");
    EXPECT_FALSE(HoldsOtherData(Path("ws.owk")));
    WriteRaw(Path("take.orv"), "C201 0140 E0CD 4F52\r\n");
    EXPECT_TRUE(HoldsOtherData(Path("take.orv")));
    // What cannot be read is left to TIniFile, which never replaces it.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("folder.owk"))));
    // A folder cannot be read at all, so it is not reported as other data here.
    EXPECT_FALSE(HoldsOtherData(Path("folder.owk")));
}

} // namespace
