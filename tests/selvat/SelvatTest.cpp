// Drives the real libselvat.so through its C interface.
#include <orvane/selvat.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "FileError.h"
#include "FileWrites.h"
#include "FullFileSystem.h"
#include "TestFiles.h"

#include <dlfcn.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using orvane::test::FileWrites;
using orvane::test::Numbered;

// What the library told of the saves it could not write.
struct Told {
    std::string file, reason;
    int error;
    bool operator==(const Told&) const = default;
};
std::vector<Told> told;
void Tell(void*, const char* file, int32_t error, const char* reason) { told.push_back({file, reason, error}); }
std::ostream& operator<<(std::ostream& out, const Told& t) {
    return out << t.file << " (" << t.error << ") " << t.reason;
}

class SelvatTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        file_ = Path("workspace.orv");
        told.clear();
        SetSaveFailureProc(&Tell, nullptr);
    }
    void TearDown() override { SetSaveFailureProc(nullptr, nullptr); }
    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
    static void WriteRaw(const std::string& path, const std::string& bytes) { orvane::test::WriteFileBytes(path, bytes); }
    static std::string ReadRaw(const std::string& path) { return orvane::test::ReadFileBytes(path); }

    QTemporaryDir dir_;
    std::string file_;
};

TEST_F(SelvatTest, IntegersRoundTrip) {
    for (const int32_t v : {0, 1, -1, 123456, 2147483647, -2147483647 - 1}) {
        SaveInteger(file_.c_str(), "Group Analyzer", "Value", v);
        EXPECT_EQ(LoadInteger(file_.c_str(), "Group Analyzer", "Value", 99), v);
    }
}

TEST_F(SelvatTest, TextsRoundTrip) {
    const std::vector<std::string> texts{"", "plain", "  blanks kept  ", "\"quoted\"", "a=b",
                                         "Fran\xC3\xA7" "ais \xE2\x82\xAC"};
    for (const std::string& t : texts) {
        SavePChar(file_.c_str(), "Sec", "Text", t.c_str());
        EXPECT_STREQ(LoadPChar(file_.c_str(), "Sec", "Text", "default"), t.c_str());
    }
}

TEST_F(SelvatTest, MissingFileSectionOrKeyGiveTheDefault) {
    const std::string missing = Path("none.orv");
    EXPECT_EQ(LoadInteger(missing.c_str(), "S", "k", 42), 42);
    EXPECT_STREQ(LoadPChar(missing.c_str(), "S", "k", "def"), "def");

    SaveInteger(file_.c_str(), "S", "k", 5);
    EXPECT_EQ(LoadInteger(file_.c_str(), "Other", "k", 42), 42);
    EXPECT_EQ(LoadInteger(file_.c_str(), "S", "other", 42), 42);
    EXPECT_STREQ(LoadPChar(file_.c_str(), "Other", "k", "def"), "def");
    EXPECT_STREQ(LoadPChar(file_.c_str(), "S", "other", nullptr), "");
    // Section and key names ignore case, as in any ini file.
    EXPECT_EQ(LoadInteger(file_.c_str(), "s", "K", 42), 5);
}

TEST_F(SelvatTest, TextThatIsNoDecimalIntegerGivesTheDefault) {
    for (const char* text : {"abc", "12x", "", " ", "1 7", "+7", "0x10", "99999999999"}) {
        SavePChar(file_.c_str(), "S", "k", text);
        EXPECT_EQ(LoadInteger(file_.c_str(), "S", "k", -8), -8) << '"' << text << '"';
    }
    // Blanks around a number, as a hand edit leaves them, do not count.
    for (const char* text : {"-17", " -17", "-17 \t", "\t-17"}) {
        SavePChar(file_.c_str(), "S", "k", text);
        EXPECT_EQ(LoadInteger(file_.c_str(), "S", "k", -8), -17) << '"' << text << '"';
    }
}

TEST_F(SelvatTest, SavingKeepsEverythingElseInTheFile) {
    WriteRaw(file_, "[Main]\r\nWidth = 640\r\n; note\r\n\r\n[Group Analyzer]\r\nOld=1\r\n\r\n[Tail]\r\nx=y\r\n");
    SaveInteger(file_.c_str(), "Group Analyzer", "Old", 2);
    SavePChar(file_.c_str(), "Group Analyzer", "Name", "BBC");
    SaveInteger(file_.c_str(), "New", "k", 3);
    // The file's CR LF line breaks are kept, new lines included.
    EXPECT_EQ(ReadRaw(file_),
              "[Main]\r\nWidth = 640\r\n; note\r\n\r\n[Group Analyzer]\r\nOld=2\r\nName=BBC\r\n\r\n"
              "[Tail]\r\nx=y\r\n\r\n[New]\r\nk=3\r\n");
}

// A value that cannot be written is kept, seen by the loads, told, and
// written with the next save of that file once it can be.
TEST_F(SelvatTest, AFailedSaveIsToldKeptAndWrittenWithTheNextSave) {
    const std::string folder = Path("no"), unwritable = folder + "/w.orv";
    SaveInteger(unwritable.c_str(), "S", "k", 1);
    SavePChar(unwritable.c_str(), "S", "t", "text");
    EXPECT_EQ(told, (std::vector<Told>{{unwritable, orvane::files::SystemWords(ENOENT), ENOENT},
                                       {unwritable, orvane::files::SystemWords(ENOENT), ENOENT}}));
    EXPECT_EQ(LoadInteger(unwritable.c_str(), "S", "k", 7), 1);
    EXPECT_STREQ(LoadPChar(unwritable.c_str(), "S", "t", ""), "text");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(unwritable)));

    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    SaveInteger(unwritable.c_str(), "S", "n", 2);
    EXPECT_EQ(ReadRaw(unwritable), "[S]\nk=1\nt=text\nn=2\n");
    EXPECT_EQ(told.size(), 2u);
    // Written, they are no longer held: the file alone answers.
    WriteRaw(unwritable, "[S]\nk=5\n");
    EXPECT_EQ(LoadInteger(unwritable.c_str(), "S", "k", 7), 5);
    EXPECT_STREQ(LoadPChar(unwritable.c_str(), "S", "t", "none"), "none");

    // A folder in place of the file is neither read nor replaced.
    const std::string inTheWay = Path("folder.orv");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(inTheWay)));
    SaveInteger(inTheWay.c_str(), "S", "k", 1);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(inTheWay)).isDir());
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told.back().file, inTheWay);
    EXPECT_EQ(told.back().error, EISDIR) << told.back();
}

// Without a host to tell, a failed save is told on standard error.
TEST_F(SelvatTest, WithoutAHostAFailedSaveIsToldOnTheErrorOutput) {
    SetSaveFailureProc(nullptr, nullptr);
    const std::string unwritable = Path("no/folder/w.orv");
    testing::internal::CaptureStderr();
    SaveInteger(unwritable.c_str(), "S", "k", 1);
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(output, "libselvat: Can't write to the file \"" + unwritable + "\": " +
                          orvane::files::SystemWords(ENOENT) + "\n");
}

// The host's batch ends: the values kept from failed saves of the file go
// first, to the host that writes them (TakeSaveBatch) or into the file
// (EndSaveBatch, even when the batch held none).
TEST_F(SelvatTest, AHostsBatchCarriesTheValuesKeptForItsFile) {
    const std::string folder = Path("later"), file = folder + "/w.owk";
    SaveInteger(file.c_str(), "kelmira", "Kept", 1);
    ASSERT_EQ(told.size(), 1u);
    std::vector<std::string> taken;
    const auto take = [](void* context, const char* section, const char* key, const char* value) {
        static_cast<std::vector<std::string>*>(context)->push_back(std::string(section) + "/" + key + "=" + value);
    };
    BeginSaveBatch(file.c_str());
    SaveInteger(file.c_str(), "kelmira", "Held", 2);
    TakeSaveBatch(file.c_str(), take, &taken);
    EXPECT_EQ(taken, (std::vector<std::string>{"kelmira/Kept=1", "kelmira/Held=2"}));
    // Handed over, they are the host's: not handed twice.
    taken.clear();
    BeginSaveBatch(file.c_str());
    TakeSaveBatch(file.c_str(), take, &taken);
    EXPECT_TRUE(taken.empty());

    SaveInteger(file.c_str(), "kelmira", "Again", 3);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    BeginSaveBatch(file.c_str());
    EndSaveBatch(file.c_str());
    EXPECT_EQ(ReadRaw(file), "[kelmira]\nAgain=3\n");
}

TEST_F(SelvatTest, AFileOfOtherDataIsNeverWrittenAnEmptyOneIs) {
    const struct {
        const char* what;
        std::string bytes;
    } others[] = {
        {"a recording", "<recorder=\"Orvane\" name=\"x\">\r\nC201 0140 E0CD 4F52 @2024/05/01 13:05:09.08\r\n"},
        {"a recording's header alone", "<recorder=\"Orvane\" name=\"x\">\r\n"},
        {"a sample file", std::string("\xFF\x06\xC2\x01\x02\x4D\x01\x40\x01\x2C\xE0\xCD\x00\x00\x4F\x52\x03\x0B", 18)},
        {"binary bytes", std::string("[S]\nk=\0\x01\x02", 10)},
    };
    for (const auto& o : others) {
        SCOPED_TRACE(o.what);
        WriteRaw(file_, o.bytes);
        told.clear();
        SaveInteger(file_.c_str(), "kelmira", "Top", 20);
        SavePChar(file_.c_str(), "kelmira", "FontName", "Terminal");
        EXPECT_EQ(ReadRaw(file_), o.bytes);
        ASSERT_EQ(told.size(), 2u);
        EXPECT_NE(told[0].reason.find("holds other data"), std::string::npos) << told[0];
    }
    // An empty file is a new workspace: the values kept for it go in too.
    WriteRaw(file_, "");
    SaveInteger(file_.c_str(), "kelmira", "Top", 21);
    EXPECT_EQ(ReadRaw(file_), "[kelmira]\nTop=21\nFontName=Terminal\n");
}

TEST_F(SelvatTest, WhatTheFileCannotCarryIsNotSavedAndTheRestReadsBackUnchanged) {
    SavePChar(file_.c_str(), "S", "k", "old");
    const std::string before = ReadRaw(file_);
    SavePChar(file_.c_str(), "S", "k", "two\r\nlines");
    SavePChar(file_.c_str(), "S", "[x", "y]");
    SaveInteger(file_.c_str(), "S", "a=b", 5);
    EXPECT_EQ(ReadRaw(file_), before);
    EXPECT_STREQ(LoadPChar(file_.c_str(), "S", "k", "def"), "old");
    // Names that differ only in an incomplete last character stay apart.
    SavePChar(file_.c_str(), "S", "a", "plain");
    SavePChar(file_.c_str(), "S", "a\xC3", "tail");
    SaveInteger(file_.c_str(), "S", "[x", 7);
    EXPECT_STREQ(LoadPChar(file_.c_str(), "S", "a", "def"), "plain");
    EXPECT_STREQ(LoadPChar(file_.c_str(), "S", "a\xC3", "def"), "tail");
    EXPECT_EQ(LoadInteger(file_.c_str(), "S", "[x", 0), 7);
}

TEST_F(SelvatTest, NullArgumentsAreHarmless) {
    SaveInteger(nullptr, "S", "k", 1);
    SaveInteger(file_.c_str(), nullptr, "k", 1);
    SaveInteger(file_.c_str(), "S", nullptr, 1);
    SavePChar(nullptr, "S", "k", "t");
    SavePChar(file_.c_str(), nullptr, "k", "t");
    SavePChar(file_.c_str(), "S", nullptr, "t");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file_)));
    EXPECT_EQ(LoadInteger(nullptr, "S", "k", 4), 4);
    EXPECT_EQ(LoadInteger(file_.c_str(), nullptr, "k", 4), 4);
    EXPECT_STREQ(LoadPChar(nullptr, nullptr, nullptr, "d"), "d");
    EXPECT_STREQ(LoadPChar(nullptr, nullptr, nullptr, nullptr), "");

    // A null text is the empty text.
    SavePChar(file_.c_str(), "S", "k", nullptr);
    EXPECT_STREQ(LoadPChar(file_.c_str(), "S", "k", "d"), "");
}

TEST_F(SelvatTest, LoadPCharResultOutlivesTheCallAndMayBeTheNextDefault) {
    SavePChar(file_.c_str(), "S", "a", "first");
    const char* a = LoadPChar(file_.c_str(), "S", "a", "");
    const std::string copy = a;
    EXPECT_EQ(copy, "first");
    // The previous result handed back as a default is copied before it is replaced.
    EXPECT_STREQ(LoadPChar(file_.c_str(), "S", "missing", a), "first");
}

// The host's batch around one "SAVEWORKSPACE": what the plug-ins save is
// held and reaches the file in one write when the batch ends.
TEST_F(SelvatTest, ABatchWritesEveryHeldValueInOneWriteAndKeepsTheRest) {
    WriteRaw(file_, "[General]\r\nTop=5\r\n\r\n[kelmira]\r\nFontSize=9\r\n");
    FileWrites writes(file_);
    BeginSaveBatch(file_.c_str());
    for (int n = 0; n < 40; ++n) SaveInteger(file_.c_str(), "kelmira", Numbered('C', n).c_str(), n * 7);
    SaveInteger(file_.c_str(), "kelmira", "FontSize", 12);
    SavePChar(file_.c_str(), "kelmira", "FontName", "DejaVu Sans Mono");
    SavePChar(file_.c_str(), "Another", "Name", "K\xC3\xB6ln");
    EXPECT_EQ(writes.Count(), 0);
    EndSaveBatch(file_.c_str());
    EXPECT_EQ(writes.Count(), 1);

    const std::string saved = ReadRaw(file_);
    EXPECT_EQ(saved.rfind("[General]\r\nTop=5\r\n\r\n[kelmira]\r\nFontSize=12\r\nC0=0\r\n", 0), 0u) << saved;
    for (int n = 0; n < 40; ++n) EXPECT_EQ(LoadInteger(file_.c_str(), "kelmira", Numbered('C', n).c_str(), -1), n * 7);
    EXPECT_STREQ(LoadPChar(file_.c_str(), "kelmira", "FontName", ""), "DejaVu Sans Mono");
    EXPECT_STREQ(LoadPChar(file_.c_str(), "Another", "Name", ""), "K\xC3\xB6ln");

    // After the batch every save is written at once again.
    SaveInteger(file_.c_str(), "kelmira", "Top", 3);
    EXPECT_EQ(writes.Count(), 2);
    // A batch in which nothing was saved writes nothing; pairs may nest and
    // the outermost end writes.
    BeginSaveBatch(file_.c_str());
    EndSaveBatch(file_.c_str());
    EXPECT_EQ(writes.Count(), 2);
    BeginSaveBatch(file_.c_str());
    BeginSaveBatch(file_.c_str());
    SaveInteger(file_.c_str(), "kelmira", "Top", 4);
    EndSaveBatch(file_.c_str());
    EXPECT_EQ(writes.Count(), 2);
    EndSaveBatch(file_.c_str());
    EXPECT_EQ(writes.Count(), 3);
    EXPECT_EQ(LoadInteger(file_.c_str(), "kelmira", "Top", -1), 4);
    // An end without a beginning, and null names, do nothing.
    EndSaveBatch(file_.c_str());
    BeginSaveBatch(nullptr);
    EndSaveBatch(nullptr);
    SaveInteger(file_.c_str(), "kelmira", "Top", 6);
    EXPECT_EQ(writes.Count(), 4);
}

TEST_F(SelvatTest, LoadsDuringABatchSeeTheHeldValues) {
    WriteRaw(file_, "[S]\nkept=old\nn=1\n");
    BeginSaveBatch(file_.c_str());
    SaveInteger(file_.c_str(), "S", "n", 2);
    SaveInteger(file_.c_str(), "S", "n", 3); // the last save of a key counts
    SavePChar(file_.c_str(), "New", "t", "held");
    SavePChar(file_.c_str(), "S", "kept", "two\r\nlines"); // refused alone, as at once
    EXPECT_EQ(LoadInteger(file_.c_str(), "S", "n", 0), 3);
    EXPECT_STREQ(LoadPChar(file_.c_str(), "new", "T", "def"), "held");
    EXPECT_STREQ(LoadPChar(file_.c_str(), "S", "kept", "def"), "old");
    EXPECT_STREQ(LoadPChar(file_.c_str(), "S", "missing", "def"), "def");
    EXPECT_EQ(ReadRaw(file_), "[S]\nkept=old\nn=1\n");
    EndSaveBatch(file_.c_str());
    EXPECT_EQ(ReadRaw(file_), "[S]\nkept=old\nn=3\n\n[New]\nt=held\n");
}

TEST_F(SelvatTest, SavesOutsideTheBatchAreWrittenAtOnceAndKeptByIt) {
    WriteRaw(file_, "[S]\na=0\n");
    const std::string other = Path("other.owk");
    WriteRaw(other, "[S]\n");
    FileWrites writes(file_), otherWrites(other);
    BeginSaveBatch(file_.c_str());
    SaveInteger(file_.c_str(), "S", "a", 1);
    // Another file, and the same file from another thread, are written at
    // once; that thread reads the file as it is.
    SavePChar(other.c_str(), "S", "b", "now");
    EXPECT_EQ(otherWrites.Count(), 1);
    int seen = -1;
    std::thread([&] {
        SaveInteger(file_.c_str(), "T", "c", 2);
        seen = LoadInteger(file_.c_str(), "S", "a", -1);
    }).join();
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(writes.Count(), 1);
    EXPECT_EQ(ReadRaw(file_), "[S]\na=0\n\n[T]\nc=2\n");
    // The batch's one write lands on the file as it is by then.
    EndSaveBatch(file_.c_str());
    EXPECT_EQ(writes.Count(), 2);
    EXPECT_EQ(ReadRaw(file_), "[S]\na=1\n\n[T]\nc=2\n");
}

// The host that writes the plug-ins' values with its own takes them from the
// batch instead of letting it write.
TEST_F(SelvatTest, ATakenBatchHandsEveryHeldValueInOrderAndWritesNothing) {
    WriteRaw(file_, "[S]\nn=1\n");
    FileWrites writes(file_);
    using Taken = std::vector<std::vector<std::string>>;
    Taken taken;
    const TSaveBatchValueProc take = [](void* context, const char* section, const char* key, const char* value) {
        static_cast<Taken*>(context)->push_back({section, key, value});
    };
    BeginSaveBatch(file_.c_str());
    BeginSaveBatch(file_.c_str()); // a plug-in command's own pair inside the host's
    SaveInteger(file_.c_str(), "S", "n", 2);
    SavePChar(file_.c_str(), "New", "t", "K\xC3\xB6ln");
    SaveInteger(file_.c_str(), "S", "n", 3);
    EndSaveBatch(file_.c_str());
    // Still held: the plug-ins read their values, the file is untouched.
    EXPECT_EQ(LoadInteger(file_.c_str(), "S", "n", 0), 3);
    EXPECT_STREQ(LoadPChar(file_.c_str(), "new", "T", ""), "K\xC3\xB6ln");
    TakeSaveBatch(file_.c_str(), take, &taken);
    EXPECT_EQ(taken, (Taken{{"S", "n", "2"}, {"New", "t", "K\xC3\xB6ln"}, {"S", "n", "3"}}));
    EXPECT_EQ(writes.Count(), 0);
    EXPECT_EQ(ReadRaw(file_), "[S]\nn=1\n");
    // The batch is over: loads read the file, saves are written at once.
    EXPECT_EQ(LoadInteger(file_.c_str(), "S", "n", 0), 1);
    SaveInteger(file_.c_str(), "S", "n", 4);
    EXPECT_EQ(writes.Count(), 1);

    // An inner take only ends its pair; the outer end writes what is held.
    taken.clear();
    BeginSaveBatch(file_.c_str());
    BeginSaveBatch(file_.c_str());
    SaveInteger(file_.c_str(), "S", "n", 5);
    TakeSaveBatch(file_.c_str(), take, &taken);
    EXPECT_TRUE(taken.empty());
    EndSaveBatch(file_.c_str());
    EXPECT_EQ(writes.Count(), 2);
    EXPECT_EQ(ReadRaw(file_), "[S]\nn=5\n");
    // Without a batch, or with null names, nothing is handed.
    TakeSaveBatch(file_.c_str(), take, &taken);
    TakeSaveBatch(nullptr, take, &taken);
    EXPECT_TRUE(taken.empty());
}

TEST_F(SelvatTest, AFileThatBecameOtherDataDuringABatchOrCannotBeWrittenStaysAsItIs) {
    const std::string recording =
        "<recorder=\"Orvane\" name=\"x\">\r\nC201 0140 E0CD 4F52 @2024/05/01 13:05:09.08\r\n";
    WriteRaw(file_, "[kelmira]\nTop=1\n");
    BeginSaveBatch(file_.c_str());
    SaveInteger(file_.c_str(), "kelmira", "Top", 20);
    WriteRaw(file_, recording); // another program puts its file in place
    SavePChar(file_.c_str(), "kelmira", "FontName", "Terminal");
    EndSaveBatch(file_.c_str());
    EXPECT_EQ(ReadRaw(file_), recording);

    // A folder in place of the file: the held values go nowhere.
    const std::string folder = Path("folder.owk");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    BeginSaveBatch(folder.c_str());
    SaveInteger(folder.c_str(), "S", "k", 1);
    EndSaveBatch(folder.c_str());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(folder)).isDir());
    // And the next batch of a file that is good again writes, with what
    // was kept for it.
    WriteRaw(file_, "");
    BeginSaveBatch(file_.c_str());
    SaveInteger(file_.c_str(), "kelmira", "Left", 5);
    EndSaveBatch(file_.c_str());
    EXPECT_EQ(ReadRaw(file_), "[kelmira]\nTop=20\nFontName=Terminal\nLeft=5\n");
    EXPECT_EQ(told.size(), 2u) << "the recording, then the folder";
}

// A full disk: a plug-in's save, alone or in the host's batch, leaves the
// workspace as it was, and the values it holds are there once there is room.
TEST(SelvatOnAFullDisk, ASaveThatCannotBeWrittenLeavesTheWorkspaceAsItWas) {
    orvane::test::FullFileSystem fs;
    ORVANE_NEED_FULL_FILE_SYSTEM(fs);
    const std::string file = fs.Path("studio.owk");
    const std::string old = "[General]\nTop=20\n\n[kelmira]\nFontSize=9\n";
    orvane::test::WriteFileBytes(file, old);
    fs.Fill();
    const std::string big(4000, 'x');
    SavePChar(file.c_str(), "kelmira", "Mask", big.c_str());
    EXPECT_EQ(orvane::test::ReadFileBytes(file), old);
    BeginSaveBatch(file.c_str());
    for (int i = 0; i < 100; ++i) SaveInteger(file.c_str(), "kelmira", ("Color" + std::to_string(i)).c_str(), i);
    EndSaveBatch(file.c_str());
    EXPECT_EQ(orvane::test::ReadFileBytes(file), old);
    EXPECT_EQ(LoadInteger(file.c_str(), "kelmira", "FontSize", 0), 9);

    fs.Empty();
    SavePChar(file.c_str(), "kelmira", "Mask", big.c_str());
    EXPECT_EQ(LoadPChar(file.c_str(), "kelmira", "Mask", ""), big);
    EXPECT_EQ(LoadInteger(file.c_str(), "General", "Top", 0), 20);
}

std::unique_ptr<TValueTable> EmptyTable() {
    auto t = std::make_unique<TValueTable>();
    std::memset(t.get(), 0x5A, sizeof(TValueTable));
    t->Count = 0;
    return t;
}

std::string KeyOf(const TValueTable& t, int i) { return {t.Entries[i].Key.Text, t.Entries[i].Key.Length}; }
std::string ValueOf(const TValueTable& t, int i) {
    return {t.Entries[i].Value.Text, t.Entries[i].Value.Length};
}

TEST(SelvatValueTest, AddValueLandsInTheHostTable) {
    auto t = EmptyTable();
    AddValue("PI", "D3C2", t.get());
    AddValue("PS", "RADIO", t.get());
    AddValue("PI", "1234", t.get());
    ASSERT_EQ(t->Count, 2);
    EXPECT_EQ(KeyOf(*t, 0), "PI");
    EXPECT_EQ(ValueOf(*t, 0), "1234");
    EXPECT_EQ(KeyOf(*t, 1), "PS");
    EXPECT_EQ(ValueOf(*t, 1), "RADIO");

    // Cut to 255 bytes on a character boundary.
    std::string longValue = std::string(254, 'x') + "\xC3\xA4";
    AddValue("RT", longValue.c_str(), t.get());
    EXPECT_EQ(ValueOf(*t, 2), std::string(254, 'x'));
}

TEST(SelvatValueTest, AddValueLimitsACountThePlugInBroke) {
    auto t = EmptyTable();
    for (int i = 0; i < 256; ++i) AddValue(Numbered('K', i).c_str(), "v", t.get());
    ASSERT_EQ(t->Count, 256);
    AddValue("dropped", "v", t.get());
    EXPECT_EQ(t->Count, 256);
    t->Count = 300;
    AddValue("K3", "changed", t.get());
    EXPECT_EQ(t->Count, 256);
    EXPECT_EQ(ValueOf(*t, 3), "changed");
    t->Count = -5;
    AddValue("first", "1", t.get());
    EXPECT_EQ(t->Count, 1);
    EXPECT_EQ(KeyOf(*t, 0), "first");
}

TEST(SelvatValueTest, AddValueIgnoresNullPointers) {
    auto t = EmptyTable();
    AddValue("k", "v", nullptr);
    AddValue(nullptr, "v", t.get());
    EXPECT_EQ(t->Count, 0);
    AddValue("k", nullptr, t.get());
    ASSERT_EQ(t->Count, 1);
    EXPECT_EQ(ValueOf(*t, 0), "");
}

TEST(SelvatCharConvTest, MapsTheRdsBasicCharacterSet) {
    const std::vector<std::pair<int32_t, uint32_t>> codes{
        {0x80, 0x00E1},  // á
        {0x82, 0x00E9},  // é
        {0x8B, 0x00C7},  // Ç
        {0x8D, 0x00DF},  // ß
        {0x91, 0x00E4},  // ä
        {0x97, 0x00F6},  // ö
        {0x99, 0x00FC},  // ü
        {0x9B, 0x00E7},  // ç
        {0xAA, 0x00A3},  // £
        {0xAB, 0x0024},  // $
        {0xBB, 0x00B0},  // °
        {0xCC, 0x0160},  // Š
        {0xD1, 0x00C4},  // Ä
        {0xD7, 0x00D6},  // Ö
        {0xD9, 0x00DC},  // Ü
        {0x41, 0x0041},  // below 128 unchanged
    };
    for (const auto& [code, expected] : codes) EXPECT_EQ(CharConv(code, 1), expected) << std::hex << code;
    // Only the low byte counts.
    EXPECT_EQ(CharConv(0x191, 1), 0x00E4u);
    EXPECT_EQ(CharConv(-111, 1), 0x00E4u);  // 0x...FF91
}

TEST(SelvatExportTest, OnlyTheInterfaceIsExported) {
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&CharConv), &info), 0);
    void* lib = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr) << info.dli_fname;
    for (const char* name : {"CharConv", "AddValue", "SaveInteger", "SavePChar", "LoadInteger", "LoadPChar",
                             "BeginSaveBatch", "EndSaveBatch", "TakeSaveBatch", "SetSaveFailureProc"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    // The linked-in ini and value-table code stays private.
    for (const char* name : {"_ZN8TIniFile10UpdateFileEv", "_ZN6orvane15ClearValueTableER11TValueTable"})
        EXPECT_EQ(dlsym(lib, name), nullptr) << name;
    dlclose(lib);
}

} // namespace
