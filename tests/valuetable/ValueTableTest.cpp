/*
 * Checks the value table shared with plug-ins: adding, replacing, reading and clearing keyed
 * entries, the 256-entry limit, the byte cut of keys and values on UTF-8 boundaries, and the
 * export to the DecoderData section of an ini file. Every table comes from GarbageTable, so a test
 * fails if the code reads past the count or relies on zeroed bytes. PokeEntry and direct writes to
 * Count imitate a plug-in that bypasses AddValue, feeding the functions counts and entries they
 * must tolerate. Export tests write real files in a temporary folder and read them back through
 * TIniFile or as raw bytes.
 */
#include "ValueTable.h"

#include "IniFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "FullFileSystem.h"
#include "TestFiles.h"


#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvane {
namespace {

using namespace std::string_literals;

using orvane::test::Numbered;

// The record is large; the tests keep it on the heap, filled with garbage so
// that nothing relies on a zeroed record.
std::unique_ptr<TValueTable> GarbageTable() {
    auto t = std::make_unique<TValueTable>();
    // Fills the whole record, including the lengths and texts of every entry, with one fill byte
    // so that stale bytes look like data; Count is then set to 0 so the table starts empty.
    std::memset(t.get(), 0xA5, sizeof(TValueTable));
    t->Count = 0;
    return t;
}

// Writes an entry the way a plug-in does: straight into the record.
void PokeEntry(TValueTable& t, int i, const std::string& key, const std::string& value) {
    // Callers keep the index below 256 and each text under 256 bytes, because the one-byte Length
    // would wrap for longer text.
    t.Entries[i].Key.Length = static_cast<uint8_t>(key.size());
    std::memcpy(t.Entries[i].Key.Text, key.data(), key.size());
    t.Entries[i].Value.Length = static_cast<uint8_t>(value.size());
    std::memcpy(t.Entries[i].Value.Text, value.data(), value.size());
}

TEST(ValueTableTest, SettingAnExistingKeyKeepsItsPosition) {
    auto t = GarbageTable();
    AddValue(*t, "PI", "D3C2");
    AddValue(*t, "PS", "RADIO");
    AddValue(*t, "BER", "0");
    // Replacing PI rewrites slot 0 in place, so the count stays 3 and PS stays in slot 1.
    AddValue(*t, "PI", "1234");
    ASSERT_EQ(ValueCount(*t), 3);
    EXPECT_EQ(KeyAt(*t, 0), "PI");
    EXPECT_EQ(ValueAt(*t, 0), "1234");
    EXPECT_EQ(KeyAt(*t, 1), "PS");
    EXPECT_EQ(ReadValue(*t, "PI"), "1234");
    EXPECT_EQ(ReadValue(*t, "PS"), "RADIO");
    EXPECT_EQ(ReadValue(*t, "absent"), "");
}

TEST(ValueTableTest, KeepsTheFirst256KeysAndDropsTheRest) {
    auto t = GarbageTable();
    // Of the 257 distinct keys K0 to K256, the first 256 fill the table and the last is dropped
    // without error, so Count stops at 256.
    for (int i = 0; i < 257; ++i) AddValue(*t, Numbered('K', i), std::to_string(i));
    EXPECT_EQ(t->Count, 256);
    EXPECT_EQ(ReadValue(*t, "K255"), "255");
    EXPECT_EQ(ReadValue(*t, "K256"), "");
    EXPECT_EQ(KeyAt(*t, 255), "K255");
    // A full table still takes new values for keys it holds.
    AddValue(*t, "K0", "again");
    EXPECT_EQ(ReadValue(*t, "K0"), "again");
    EXPECT_EQ(t->Count, 256);
}

TEST(ValueTableTest, KeysMatchExactly) {
    auto t = GarbageTable();
    // Letter case and a trailing blank each make a distinct key, and a prefix such as "Ke" finds
    // nothing.
    AddValue(*t, "Key", "1");
    AddValue(*t, "KEY", "2");
    AddValue(*t, "Key ", "3");
    EXPECT_EQ(ValueCount(*t), 3);
    EXPECT_EQ(ReadValue(*t, "Key"), "1");
    EXPECT_EQ(ReadValue(*t, "KEY"), "2");
    EXPECT_EQ(ReadValue(*t, "key"), "");
    EXPECT_EQ(ReadValue(*t, "Ke"), "");
}

TEST(ValueTableTest, ResetLeavesOnlyAnEmptyCommand) {
    auto t = GarbageTable();
    AddValue(*t, "PI", "D3C2");
    AddValue(*t, "COMMAND", "SHOWHIDE");
    AddValue(*t, "PS", "RADIO");
    // Whatever the table held, and wherever COMMAND sat, clearing leaves exactly one entry:
    // COMMAND with an empty value.
    ClearValueTable(*t);
    ASSERT_EQ(t->Count, 1);
    EXPECT_EQ(KeyAt(*t, 0), "COMMAND");
    EXPECT_EQ(ValueAt(*t, 0), "");
    // The old entries are still in the record beyond the count, never read.
    EXPECT_EQ(ReadValue(*t, "PS"), "");
    EXPECT_EQ(ReadValue(*t, "PI"), "");
}

TEST(ValueTableTest, CountWrittenByAPlugInIsLimited) {
    struct Case {
        int32_t count;
        int expectedInUse;
    };
    // ValueCount clamps the count a plug-in wrote into 0..256: 300 and INT32_MAX read as 256,
    // while -5 and INT32_MIN read as 0.
    for (const Case c : {Case{300, 256}, Case{-5, 0}, Case{INT32_MIN, 0}, Case{INT32_MAX, 256}}) {
        SCOPED_TRACE(c.count);
        auto t = GarbageTable();
        for (int i = 0; i < 256; ++i) PokeEntry(*t, i, Numbered('K', i), "v");
        t->Count = c.count;
        EXPECT_EQ(ValueCount(*t), c.expectedInUse);
        EXPECT_EQ(ReadValue(*t, "K255"), c.expectedInUse == 256 ? "v" : "");

        // With 256 in use the new key is dropped and Count stays 256; with 0 in use it lands in
        // slot 0, Count becomes 1, and the poked K1 in slot 1 stays hidden.
        AddValue(*t, "new", "x");
        if (c.expectedInUse == 256) {
            EXPECT_EQ(t->Count, 256);
            EXPECT_EQ(ReadValue(*t, "new"), "");
        } else {
            EXPECT_EQ(t->Count, 1);
            EXPECT_EQ(KeyAt(*t, 0), "new");
            EXPECT_EQ(ReadValue(*t, "K1"), "");
        }
    }
}

TEST(ValueTableTest, EntriesBeyondTheCountAreNeverRead) {
    auto t = GarbageTable();
    PokeEntry(*t, 0, "A", "1");
    PokeEntry(*t, 1, "B", "stale");
    t->Count = 1;
    // B sits in slot 1 but Count is 1, so the lookup stops after A.
    EXPECT_EQ(ReadValue(*t, "B"), "");
    // Setting B appends over the stale entry rather than reusing its value.
    AddValue(*t, "B", "fresh");
    EXPECT_EQ(t->Count, 2);
    EXPECT_EQ(ReadValue(*t, "B"), "fresh");
}

TEST(ValueTableTest, CutUtf8StopsOnACharacterBoundary) {
    struct Case {
        const char* name;
        std::string text;
        size_t max;
        std::string expected;
    };
    const std::string eur = "\xE2\x82\xAC";  // 3 bytes
    const std::string emoji = "\xF0\x9F\x93\xBB";  // 4 bytes
    const std::vector<Case> cases{
        {"short enough", "abc", 5, "abc"},
        {"ASCII", "abcdef", 4, "abcd"},
        {"zero", "abc", 0, ""},
        {"two-byte split", "a\xC3\xA4", 2, "a"},
        {"two-byte whole", "a\xC3\xA4" "b", 3, "a\xC3\xA4"},
        {"three-byte split after 1", "ab" + eur, 3, "ab"},
        {"three-byte split after 2", "ab" + eur, 4, "ab"},
        {"four-byte split after 3", "x" + emoji, 4, "x"},
        {"four-byte whole", "x" + emoji + "y", 5, "x" + emoji},
        {"stray continuation bytes count one each", "ab\x80\x80\x80\x80", 4, "ab\x80\x80"},
        {"invalid lead kept bytewise", "a\xFF\xFF\xFF", 2, "a\xFF"},
        {"stray byte after a whole character", "a\xC3\xA4\x80\x80", 4, "a\xC3\xA4\x80"},
        // Not well-formed, so not one character: cut like single bytes.
        {"overlong form", "a\xE0\x80\x80", 3, "a\xE0\x80"},
        {"surrogate", "a\xED\xA0\x80", 3, "a\xED\xA0"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 3, "\xF4\x90\x80"},
    };
    // CutUtf8 keeps the longest prefix of at most max bytes that does not split a well-formed
    // sequence; bytes forming no valid character count as one-byte units. Example: "ab" followed
    // by a three-byte character with max 4 keeps "ab", because the character would end at byte 5.
    for (const Case& c : cases) EXPECT_EQ(CutUtf8(c.text, c.max), c.expected) << c.name;
}

TEST(ValueTableTest, LongTextsAreCutTo255BytesOnABoundary) {
    auto t = GarbageTable();
    const std::string longKey(300, 'k');
    // 127 two-byte letters = 254 bytes, then a 2-byte letter that would end at 256.
    std::string longValue;
    for (int i = 0; i < 128; ++i) longValue += "\xC3\xA4";
    AddValue(*t, longKey, longValue);
    ASSERT_EQ(t->Count, 1);
    // The 300-byte key is cut to 255 bytes; the value stops at 254, because the 128th two-byte
    // letter would occupy bytes 255 and 256.
    EXPECT_EQ(KeyAt(*t, 0), std::string(255, 'k'));
    EXPECT_EQ(ValueAt(*t, 0).size(), 254u);
    EXPECT_EQ(ValueAt(*t, 0), longValue.substr(0, 254));
    // The full key finds the entry it was stored under, and replaces it.
    EXPECT_EQ(ReadValue(*t, longKey), longValue.substr(0, 254));
    // The key plus "tail" is cut to the same 255 'k' bytes, so it replaces the one entry instead
    // of adding a second.
    AddValue(*t, longKey + "tail", "short");
    EXPECT_EQ(t->Count, 1);
    EXPECT_EQ(ReadValue(*t, longKey), "short");
}

class SaveValuesToIniTest : public ::testing::Test {
protected:
    // Stops the test in SetUp, before any file is written, when the temporary folder could not be
    // made.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
    QTemporaryDir dir_;
};

TEST_F(SaveValuesToIniTest, ExportsEntriesWithKeysInOrderAndKeepsTheRest) {
    const std::string path = Path("export.ini");
    {
        std::ofstream out(path, std::ios::binary);
        // The existing DecoderData keys and the whole Other section must survive the export.
        out << "[Other]\nkeep=1\n[DecoderData]\nold=stays\nPS=before\n";
    }
    auto t = GarbageTable();
    ClearValueTable(*t);
    AddValue(*t, "PI", "D3C2");
    // With Count 4, slots 0 to 3 are in use: COMMAND, PI, an entry with an empty key, and PS; slot
    // 4 lies beyond the count.
    PokeEntry(*t, 2, "", "no key");
    PokeEntry(*t, 3, "PS", "RADIO 1");
    PokeEntry(*t, 4, "beyond", "count");
    t->Count = 4;
    SaveValuesToIni(*t, path);

    TIniFile ini(path);
    // PS keeps its old place and takes the new value, and new keys follow in table order; neither
    // the empty-key entry nor slot 4 is written.
    EXPECT_EQ(ini.ReadSection("DecoderData"), (std::vector<std::string>{"old", "PS", "COMMAND", "PI"}));
    EXPECT_EQ(ini.ReadString("DecoderData", "COMMAND", "missing"), "");
    EXPECT_EQ(ini.ReadString("DecoderData", "PI", ""), "D3C2");
    EXPECT_EQ(ini.ReadString("DecoderData", "PS", ""), "RADIO 1");
    EXPECT_EQ(ini.ReadString("DecoderData", "old", ""), "stays");
    EXPECT_EQ(ini.ReadInteger("Other", "keep", 0), 1);
}

TEST_F(SaveValuesToIniTest, ExportOfThreeEntriesWritesExactlyThoseKeys) {
    const std::string path = Path("three.ini");
    auto t = GarbageTable();
    ClearValueTable(*t);
    AddValue(*t, "PI", "D3C2");
    AddValue(*t, "PS", "RADIO");
    SaveValuesToIni(*t, path);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"COMMAND", ""}, {"PI", "D3C2"}, {"PS", "RADIO"}};
    // COMMAND comes first because ClearValueTable put it in slot 0.
    EXPECT_EQ(TIniFile(path).ReadSectionValues("DecoderData"), expected);
}

TEST_F(SaveValuesToIniTest, AValueCannotInjectIniLines) {
    const std::string path = Path("inject.ini");
    auto t = GarbageTable();
    // The value carries a CR LF and an LF that would start an [Evil] section on a line of its own.
    AddValue(*t, "RT", "text\r\n[Evil]\nx=1");
    AddValue(*t, "[odd", "key]");
    AddValue(*t, "a=b", "c");
    AddValue(*t, "after", "still written");
    SaveValuesToIni(*t, path);
    TIniFile ini(path);
    EXPECT_FALSE(ini.SectionExists("Evil"));
    // Line breaks and "=" show as blanks; the one entry whose line would
    // read as a section header is left out, the others are all there.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"RT", "text  [Evil] x=1"}, {"a b", "c"}, {"after", "still written"}};
    // Each CR and LF becomes one blank, so "\r\n" turns into two; "=" in a key becomes a blank;
    // the "[odd" entry would start a line with "[" and is skipped.
    EXPECT_EQ(ini.ReadSectionValues("DecoderData"), expected);
}

// Other data is written over only when the caller says the user confirmed
// it; an ini file keeps its sections either way.
TEST_F(SaveValuesToIniTest, OtherDataIsReplacedWholeOnlyWhenTheCallerSaysSo) {
    auto t = GarbageTable();
    ClearValueTable(*t);
    AddValue(*t, "PI", "D3C2");
    const std::string note = Path("note.txt"), take = Path("take.txt");
    const std::string noteText = "call the station back\n", takeText = "C201 0140 E0CD 4F52\r\n";
    test::WriteFileBytes(note, noteText);
    test::WriteFileBytes(take, takeText);

    // Without OtherData::Replace, a file that is not an ini file is refused with EIniFileOtherData
    // and left byte for byte as it was.
    EXPECT_THROW(SaveValuesToIni(*t, take), EIniFileOtherData);
    EXPECT_EQ(test::ReadFileBytes(take), takeText);

    SaveValuesToIni(*t, note, OtherData::Replace);
    // Replace writes a fresh file holding only the DecoderData section, with LF line ends.
    EXPECT_EQ(test::ReadFileBytes(note), "[DecoderData]\nCOMMAND=\nPI=D3C2\n");
    SaveValuesToIni(*t, take, OtherData::Replace);
    EXPECT_EQ(test::ReadFileBytes(take), "[DecoderData]\nCOMMAND=\nPI=D3C2\n");

    const std::string ini = Path("mine.txt");
    test::WriteFileBytes(ini, "notes\r\n[Other]\r\nkeep=1\r\n");
    // A file that already has a section counts as an ini file, so Replace keeps the text before it
    // and [Other], adds a blank line before the new section, and follows the file's CRLF line
    // ends.
    SaveValuesToIni(*t, ini, OtherData::Replace);
    EXPECT_EQ(test::ReadFileBytes(ini), "notes\r\n[Other]\r\nkeep=1\r\n\r\n[DecoderData]\r\nCOMMAND=\r\nPI=D3C2\r\n");
}

TEST_F(SaveValuesToIniTest, UnwritableFileRaisesTheIniError) {
    auto t = GarbageTable();
    ClearValueTable(*t);
    // A path inside a folder that does not exist cannot be opened, which raises EIniFileError.
    EXPECT_THROW(SaveValuesToIni(*t, Path("missing/folder/x.ini")), EIniFileError);
}

TEST(SaveValuesToIniOnAFullDisk, FailsAndLeavesTheFileAsItWas) {
    orvane::test::FullFileSystem fs;
    ORVANE_NEED_FULL_FILE_SYSTEM(fs);
    const std::string path = fs.Path("export.ini"), old = "[Other]\nkeep=1\n";
    orvane::test::WriteFileBytes(path, old);
    // The old file is written before the disk is filled, so only the export itself can run out of
    // space.
    fs.Fill();
    auto t = GarbageTable();
    ClearValueTable(*t);
    // A hundred entries with 100-byte values make the export far larger than the old file, so
    // writing it needs new space.
    for (int i = 0; i < 100; ++i) AddValue(*t, "Key" + std::to_string(i), std::string(100, 'v'));
    EXPECT_THROW(SaveValuesToIni(*t, path), EIniFileError);
    // A failed save must leave the old bytes in place, so the export may not empty the file before
    // the new content is safely written.
    EXPECT_EQ(orvane::test::ReadFileBytes(path), old);
}

// A file of other data that the user confirmed to overwrite stays too: the
// save fails on the disk, not on what the file held.
TEST(SaveValuesToIniOnAFullDisk, LeavesOtherDataItWouldReplace) {
    orvane::test::FullFileSystem fs;
    ORVANE_NEED_FULL_FILE_SYSTEM(fs);
    const std::string path = fs.Path("note.txt"), old = "call the station back\n";
    orvane::test::WriteFileBytes(path, old);
    fs.Fill();
    auto t = GarbageTable();
    ClearValueTable(*t);
    for (int i = 0; i < 100; ++i) AddValue(*t, "Key" + std::to_string(i), std::string(100, 'v'));
    // Records which exception came out, so the check can tell a refusal because of other data
    // apart from a disk error.
    std::string failure = "none";
    try {
        SaveValuesToIni(*t, path, OtherData::Replace);
    } catch (const EIniFileOtherData&) {
        failure = "refused as other data";
    } catch (const EIniFileError&) {
        failure = "the disk";
    }
    EXPECT_EQ(failure, "the disk");
    EXPECT_EQ(orvane::test::ReadFileBytes(path), old);
}

} // namespace
} // namespace orvane
