// The recorder behind REC, STOP and the file-name button, driven through a
// fake main window and a manual clock.
#include "Recorder.h"

#include "FakeTime.h"
#include "FileName.h"
#include "FullFileSystem.h"
#include "GroupLineParser.h"
#include "GroupRecord.h"
#include "LockHolder.h"
#include "SampleFormat.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace orvane {
namespace {

using test::FakeTime;
using test::ReadFileBytes;

struct TestOptions : IOptions {
    bool addDateTime = true;
    bool timeMachine = true;
    std::set<int> unticked;
    std::string defaultName = "%pi - %date %time.orv";
    std::string name, location, notes;
    bool AddDateTime() const override { return addDateTime; }
    bool TimeMachineEnabled() const override { return timeMachine; }
    bool RecordGroupType(int index) const override { return !unticked.count(index); }
    std::string DefaultFileName() const override { return defaultName; }
    std::string RecorderName() const override { return name; }
    std::string RecorderLocation() const override { return location; }
    std::string RecorderNotes() const override { return notes; }
};

class FakeHost final : public IRecorderHost {
public:
    TestOptions options;
    std::string documents;
    bool playing = false;
    int source = 1;
    bool connected = true;
    std::string pi = "C201", ps = "ORVANE  ", frequency = "101.3";
    std::vector<std::string> messages, commands;
    int groupCount = -1;
    std::string dialogPick;
    int dialogFilter = 0;
    int dialogFilterShown = -1;
    std::string dialogFolder;

    void Show(const std::string& m) override { messages.push_back(m); }
    bool Playing() const override { return playing; }
    int SourceNumber() const override { return source; }
    bool SourceConnected() const override { return connected; }
    std::string PIText() const override { return pi; }
    std::string PSN() const override { return ps; }
    std::string SelectedFrequency() const override { return frequency; }
    const IOptions& Options() const override { return options; }
    const std::string& DocumentsFolder() const override { return documents; }
    void SendCommandToAll(const std::string& c, const std::string& p) override { commands.push_back(c + " " + p); }
    void ResetGroupCount() override { groupCount = 0; }
    void GrowGroupCount() override { ++groupCount; }
    std::string AskRecordingFileName(const std::string& folder, int& filter) override {
        dialogFolder = folder;
        dialogFilterShown = filter;
        filter = dialogFilter;
        return dialogPick;
    }
    void RecordingChanged() override {}
};

TRDSGroupRec Rec(int32_t a, int32_t b, int32_t c, int32_t d, int hundredths = 0) {
    return test::GroupRecord(a, b, c, d, hundredths);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t eol; (eol = text.find("\r\n", from)) != std::string::npos; from = eol + 2)
        out.push_back(text.substr(from, eol - from));
    EXPECT_EQ(from, text.size()) << "every line ends in CR LF";
    return out;
}

class RecorderTest : public ::testing::Test {
protected:
    RecorderTest() {
        host.documents = dir.path().toStdString() + "/";
        time.SetLocal(LocalTime{2024, 5, 1, 13, 5, 9, 420});
        rec.AllocateRecBuffer(115); // as a workspace of 10 seconds does
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir.path().toStdString()))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string Path(const std::string& name) const { return host.documents + name; }

    QTemporaryDir dir;
    FakeTime time;
    FakeHost host;
    Recorder rec{host, time};
};

TEST(EncodeFileName, ExpandsPlaceholdersInAnyCaseFromOneReading) {
    const LocalTime t{2024, 5, 1, 23, 59, 59, 999};
    EXPECT_EQ(EncodeFileName("%PI - %Date %TIME.orv", t, "C201", "X"), "C201 - 2024-05-01 23-59-59.orv");
    EXPECT_EQ(EncodeFileName("%ps%pi%ps", t, "----", "A/B:C*"), "A_B_C_----A_B_C_");
    EXPECT_EQ(EncodeFileName("%ps", t, "", std::string("a\x01\"*?/\\#.%:|<>^z", 16)), "a______________z");
    // "%p" alone and unknown tags stay as they are.
    EXPECT_EQ(EncodeFileName("%p %x 100%", t, "C201", "X"), "%p %x 100%");
}

TEST(EncodeFileName, LeavesOutThePaddingBlanksAtTheEndOfPS) {
    const LocalTime t{2024, 5, 1, 23, 59, 59, 999};
    EXPECT_EQ(EncodeFileName("%date %time %pi %ps.txt", t, "C201", "DEMO FM "), "2024-05-01 23-59-59 C201 DEMO FM.txt");
    // Blanks before and inside the name stay; a blank PS gives nothing.
    EXPECT_EQ(EncodeFileName("[%ps]", t, "C201", " A  B   "), "[ A  B]");
    EXPECT_EQ(EncodeFileName("[%ps]", t, "C201", "        "), "[]");
}

TEST_F(RecorderTest, RecWithNoSourceAndNothingPlayingRecordsNothingAndSaysWhatToDo) {
    host.source = 3;
    rec.BBRECClick();
    EXPECT_FALSE(rec.Recording());
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(host.groupCount, -1);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Nothing to record: select a source or play a file"});
    host.playing = true; // a playing file may be recorded without a source
    rec.BBRECClick();
    EXPECT_TRUE(rec.Recording());
}

TEST_F(RecorderTest, RecWithASourceThatIsNotConnectedRecordsNothingUnlessAFilePlays) {
    host.source = 0;
    host.connected = false;
    rec.BBRECClick();
    EXPECT_FALSE(rec.Recording());
    EXPECT_FALSE(rec.FileNameShown());
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(host.groupCount, -1);
    EXPECT_EQ(host.messages, std::vector<std::string>{Recorder::kSourceNotConnected});
    EXPECT_EQ(std::string(Recorder::kSourceNotConnected), "Nothing to record: the source is not connected");
    host.playing = true; // the file's groups are there to record
    rec.BBRECClick();
    EXPECT_TRUE(rec.Recording());
}

TEST_F(RecorderTest, TextRecordingHasHeaderAndLinesAndAppendsToAnExistingFile) {
    host.options.name = "Ann";
    host.options.notes = "say \"hi\"";
    rec.BBRECClick();
    ASSERT_TRUE(rec.Recording());
    const std::string file = Path("C201 - 2024-05-01 13-05-09.orv");
    EXPECT_EQ(rec.FileName(), file);
    EXPECT_EQ(rec.ShownFileName(), "C201 - 2024-05-01 13-05-09.orv");
    rec.SaveRDSGroup(Rec(0x2A01, 0x0408, 0xE10D, 0x4F52, 42));
    rec.SaveRDSGroup(Rec(0x2A01, -1, 0x10000, 0x4F52, 50));
    rec.BBSTOPClick();
    EXPECT_FALSE(rec.Recording());
    EXPECT_EQ(host.commands, std::vector<std::string>{"FILEWRITTEN " + file});

    rec.BBRECClick(); // same second, same name: appended
    host.options.addDateTime = false;
    rec.SaveRDSGroup(Rec(1, 2, 3, 4));
    rec.StopRecordingFile();

    const std::string header =
        "<recorder=\"Orvane\" date=\"2024-05-01\" time=\"13-05-09\" source=\"1\" name=\"Ann\" location=\"\" "
        "notes=\"say \"hi\"\">";
    EXPECT_EQ(Lines(ReadFileBytes(file)),
              (std::vector<std::string>{header, "2A01 0408 E10D 4F52 @2024/05/01 13:05:09.42",
                                        "2A01 ---- ---- 4F52 @2024/05/01 13:05:09.50", header,
                                        "0001 0002 0003 0004 @2024/05/01 13:05:09.00"}))
        << "the date-and-time option is read when the recording starts";
}

// The option edits limit name, location and notes to 20, 20 and 64
// characters, and the header cuts to the same counts: accented letters take
// two bytes each, but one character.
TEST_F(RecorderTest, HeaderNamesTheFrequencyOfADeviceLinkAndCutsLongFieldsByCharacters) {
    host.source = 2;
    struct Case {
        std::string name, location, notes;
        std::string nameOut, locationOut, notesOut;
    };
    const std::string notes64 = std::string(60, 'x') + "\xE2\x82\xAC\xC3\xA9\xF0\x9F\x93\xBB!"; // 64 characters
    const Case cases[] = {
        {"J\xC3\xB6rg \xC3\x9Cnterwald-Smith", "K\xC3\xB8" "benhavn \xC3\x98sterbro", notes64,
         "J\xC3\xB6rg \xC3\x9Cnterwald-Smith", "K\xC3\xB8" "benhavn \xC3\x98sterbro", notes64},
        {std::string(20, 'n') + "\xC3\xA9", "\xC3\xA9" + std::string(20, 'o'), notes64 + "more",
         std::string(20, 'n'), "\xC3\xA9" + std::string(19, 'o'), notes64},
        {std::string(19, 'n') + "\xC3\xA9", "Ost", std::string(63, 'x') + "\xE2\x82\xAC",
         std::string(19, 'n') + "\xC3\xA9", "Ost", std::string(63, 'x') + "\xE2\x82\xAC"},
        // A byte that is no character counts as one.
        {std::string(19, 'n') + "\xFF\xFF", "", "", std::string(19, 'n') + "\xFF", "", ""},
    };
    int second = 0;
    for (const Case& c : cases) {
        host.options.name = c.name;
        host.options.location = c.location;
        host.options.notes = c.notes;
        time.SetLocal(LocalTime{2024, 12, 31, 23, 59, second++, 999});
        rec.BBRECClick();
        rec.StopRecordingFile();
        const auto lines = Lines(ReadFileBytes(rec.FileName()));
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0], "<recorder=\"Orvane\" date=\"2024-12-31\" time=\"23-59-0" + std::to_string(second - 1) +
                                "\" source=\"2\" name=\"" + c.nameOut + "\" location=\"" + c.locationOut +
                                "\" notes=\"" + c.notesOut + "\" frequency=\"101.3\">");
    }
}

// A clock that moves on with every reading, from just before midnight.
class TickingClock final : public IClock {
public:
    LocalTime Now() const override {
        return reads_++ == 0 ? LocalTime{2024, 12, 31, 23, 59, 59, 999} : LocalTime{2025, 1, 1, 0, 0, 0, 0};
    }
    int64_t MonotonicMs() const override { return reads_; }

private:
    mutable int reads_ = 0;
};

TEST_F(RecorderTest, NameAndHeaderTakeOneReadingOfTheClock) {
    TickingClock clock;
    Recorder midnight(host, clock);
    midnight.BBRECClick();
    midnight.StopRecordingFile();
    EXPECT_EQ(midnight.FileName(), Path("C201 - 2024-12-31 23-59-59.orv"));
    const auto lines = Lines(ReadFileBytes(midnight.FileName()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("date=\"2024-12-31\" time=\"23-59-59\""), std::string::npos) << lines[0];
}

TEST_F(RecorderTest, FilterSkipsUntickedTypesAndGroupsWithoutBlockB) {
    host.options.addDateTime = false;
    host.options.unticked = {kNoGroupType, 4}; // "----" and "2A"
    rec.BBRECClick();
    rec.SaveRDSGroup(Rec(1, 0x0408, 3, 4));  // 0A
    rec.SaveRDSGroup(Rec(1, 0x2000, 3, 4));  // 2A
    rec.SaveRDSGroup(Rec(1, -1, 3, 4));      // no B
    rec.SaveRDSGroup(Rec(1, 0x12345, 3, 4)); // B out of range counts as missing
    rec.SaveRDSGroup(Rec(1, 0x2800, 3, 4));  // 2B
    rec.StopRecordingFile();
    const auto lines = Lines(ReadFileBytes(rec.FileName()));
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
              (std::vector<std::string>{"0001 0408 0003 0004", "0001 2800 0003 0004"}));
}

TEST_F(RecorderTest, TimeMachineWritesAtMost114PreBufferedGroups) {
    host.options.addDateTime = false;
    ASSERT_EQ(rec.RecBufferSize(), 115);
    for (int i = 0; i < 200; ++i) rec.AddToRecBuffer(Rec(i, 0, 0, 0));
    EXPECT_EQ(rec.RecBufferLength(), 114);
    rec.BBRECClick();
    EXPECT_EQ(host.groupCount, 114) << "nothing plays: the pre-buffered groups count";
    rec.StopRecordingFile();
    const auto lines = Lines(ReadFileBytes(rec.FileName()));
    ASSERT_EQ(lines.size(), 115u);
    EXPECT_EQ(lines[1], "0056 0000 0000 0000"); // group 86, the oldest kept
    EXPECT_EQ(lines[114], "00C7 0000 0000 0000");
    EXPECT_EQ(rec.RecBufferLength(), 0);

    // While a file plays the shown count stays as it is.
    host.groupCount = 7;
    host.playing = true;
    for (int i = 0; i < 5; ++i) rec.AddToRecBuffer(Rec(i, 0, 0, 0));
    rec.BBRECClick();
    EXPECT_EQ(host.groupCount, 7);
    rec.StopRecordingFile();

    // Without the time machine the pre-buffer is not written.
    host.options.timeMachine = false;
    rec.SetTemplate("plain.orv");
    for (int i = 0; i < 5; ++i) rec.AddToRecBuffer(Rec(i, 0, 0, 0));
    rec.BBRECClick();
    rec.StopRecordingFile();
    EXPECT_EQ(Lines(ReadFileBytes(Path("plain.orv"))).size(), 1u);
}

TEST_F(RecorderTest, PreBufferHoldsOneGroupLessThanItsEntriesAndEmptiesOnAllocation) {
    for (int entries : {1, 2, 12, 686}) {
        rec.AllocateRecBuffer(entries);
        EXPECT_EQ(rec.RecBufferSize(), entries);
        for (int i = 0; i < 1000; ++i) rec.AddToRecBuffer(Rec(i, 0, 0, 0));
        EXPECT_EQ(rec.RecBufferLength(), entries - 1) << entries;
        if (entries > 1) {
            EXPECT_EQ(rec.ReadFromRecBuffer().BlockA, 1000 - (entries - 1)) << "the oldest kept";
        }
    }
    rec.AllocateRecBuffer(115);
    EXPECT_EQ(rec.RecBufferLength(), 0);
    rec.AddToRecBuffer(Rec(5, 0, 0, 0));
    rec.ClearRecBuffer();
    EXPECT_EQ(rec.RecBufferLength(), 0);
}

TEST_F(RecorderTest, SampleRecordingWritesHeaderRecordsAndTrailer) {
    rec.SetTemplate("%pi.SMP");
    host.options.location = "Ost";
    // The trailer's fields hold 20 bytes: the name loses its last two characters.
    host.options.name = "J\xC3\xB6rg \xC3\x9Cnterwald-Smith";
    rec.AddToRecBuffer(Rec(0x2A01, 0x0408, 0xE10D, 0x4F52));
    rec.BBRECClick();
    ASSERT_TRUE(rec.Recording());
    EXPECT_EQ(rec.Kind(), Recorder::kSample);
    rec.SaveRDSGroup(Rec(-1, -1, -1, -1));
    rec.BBSTOPClick();
    const std::string bytes = ReadFileBytes(Path("C201.SMP"));
    ASSERT_EQ(bytes.size(), 2u + 2 * 16 + 123);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\x06");
    EXPECT_EQ(bytes.substr(2, 16), std::string("\x2A\x01\x02\xC0\x04\x08\x7A\xC0\xE1\x0D\x5B\x00\x4F\x52\xB9\x00", 16));
    EXPECT_EQ(bytes.substr(18, 16), std::string(16, '\0'));
    const SampleTrailer t = BuildSampleTrailer("Ost", "J\xC3\xB6rg \xC3\x9Cnterwald-Smi");
    EXPECT_EQ(bytes.substr(34), std::string(t.begin(), t.end()));
    EXPECT_EQ(bytes.substr(34 + 90, 21), "\x14J\xC3\xB6rg \xC3\x9Cnterwald-Smi");
    EXPECT_EQ(host.commands, std::vector<std::string>{"FILEWRITTEN " + Path("C201.SMP")});
}

// Block C's offset follows the last block B written, also into the next
// sample file: a group whose block B is missing there gets C' after a
// version B group at the end of the file before.
TEST_F(RecorderTest, TheNextSampleFileTakesBlockCsOffsetFromTheLastBlockBBefore) {
    const uint16_t c = 0x1234;
    rec.SetTemplate("first.smp");
    rec.BBRECClick();
    rec.SaveRDSGroup(Rec(1, 0x0800, c, 0)); // version B
    rec.BBSTOPClick();
    rec.SetTemplate("second.smp");
    rec.BBRECClick();
    rec.SaveRDSGroup(Rec(1, -1, c, 0));
    rec.BBSTOPClick();
    for (const char* name : {"first.smp", "second.smp"}) {
        const std::string bytes = ReadFileBytes(Path(name));
        ASSERT_EQ(bytes.size(), 2u + 16 + 123) << name;
        // Block C's check word: bytes 10 and 11 of the record.
        const auto high = static_cast<uint8_t>(bytes[2 + 10]), low = static_cast<uint8_t>(bytes[2 + 11]);
        EXPECT_EQ(static_cast<uint16_t>(high << 8 | low), BlockCRC(c, 2, true)) << name;
    }
}

TEST_F(RecorderTest, TemplateNeverOverwritesASampleFileButAConfirmedPickDoes) {
    rec.SetTemplate("%pi.smp");
    test::WriteFileBytes(Path("C201.smp"), "keep");
    test::WriteFileBytes(Path("C201 (2).smp"), "keep too");
    rec.BBRECClick();
    rec.StopRecordingFile();
    EXPECT_EQ(rec.FileName(), Path("C201 (3).smp"));
    EXPECT_EQ(ReadFileBytes(Path("C201.smp")), "keep");
    EXPECT_EQ(ReadFileBytes(Path("C201 (2).smp")), "keep too");
    ASSERT_FALSE(host.messages.empty());
    EXPECT_NE(host.messages.back().find("C201 (3).smp"), std::string::npos) << host.messages.back();

    // The user picked the file in the save dialog, which asked first.
    host.dialogPick = Path("C201.orv");
    host.dialogFilter = 1;
    rec.BBRECFNClick();
    EXPECT_FALSE(rec.UseDefaultName());
    EXPECT_EQ(rec.ShownFileName(), "C201.smp");
    EXPECT_EQ(host.dialogFolder, host.documents);
    rec.BBRECClick();
    rec.StopRecordingFile();
    EXPECT_EQ(rec.FileName(), Path("C201.smp"));
    EXPECT_EQ(ReadFileBytes(Path("C201.smp")).size(), 2u + 123);
    EXPECT_TRUE(rec.UseDefaultName());
}

TEST_F(RecorderTest, FileNameButtonSetsTheExtensionByFilterAndStopForgetsThePick) {
    host.dialogPick = Path("mine.smp");
    host.dialogFilter = 0;
    rec.SetDialogFilterIndex(2);
    rec.BBRECFNClick();
    EXPECT_EQ(host.dialogFilterShown, 1) << "the filter kept by the workspace is shown first";
    EXPECT_EQ(rec.DialogFilterIndex(), 1);
    EXPECT_EQ(rec.ShownFileName(), "mine.orv");
    EXPECT_TRUE(rec.FileNameShown());
    rec.BBSTOPClick();
    EXPECT_TRUE(rec.UseDefaultName());
    EXPECT_FALSE(rec.FileNameShown());

    host.dialogPick.clear(); // cancelled
    rec.BBRECFNClick();
    EXPECT_TRUE(rec.UseDefaultName());

    host.options.defaultName = "/somewhere/else/%pi.orv";
    rec.BBRECFNClick();
    EXPECT_EQ(host.dialogFolder, "/somewhere/else/");
}

TEST_F(RecorderTest, AMissingDocumentsFolderIsMade) {
    host.documents += "Documents/";
    rec.BBRECClick();
    EXPECT_TRUE(rec.Recording());
    rec.StopRecordingFile();
    EXPECT_TRUE(std::filesystem::exists(rec.FileName()));
    EXPECT_EQ(FolderOf(rec.FileName()), host.documents);
}

TEST_F(RecorderTest, OpenAndWriteFailuresAreReportedAndEndTheRecording) {
    rec.SetTemplate("no/such/folder/x.orv");
    rec.BBRECClick();
    EXPECT_FALSE(rec.Recording());
    EXPECT_EQ(host.messages, std::vector<std::string>{Recorder::kWriteError});
    EXPECT_TRUE(host.commands.empty());

    // /dev/full opens and refuses every write, the header's first; it stays.
    host.messages.clear();
    rec.SetTemplate("/dev/full");
    rec.BBRECClick();
    EXPECT_FALSE(rec.Recording());
    EXPECT_EQ(host.messages, std::vector<std::string>{Recorder::kWriteError});
    EXPECT_TRUE(host.commands.empty());
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

// A full disk with `room` bytes left, a whole number of pages as tmpfs
// counts them; the recordings go in its folder "docs".
void FillLeaving(test::FullFileSystem& fs, size_t room) {
    const std::string spacer = fs.Path("room");
    test::WriteFileBytes(spacer, std::string(room, 'x'));
    fs.Fill();
    ::unlink(spacer.c_str());
}

std::string GroupLine(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "D3C2 0410 %04X 4E44", n);
    return text;
}

// A disk that fills while recording (recordings fill disks; quotas): the
// recording ends on its last whole line, after the file's earlier bytes.
TEST_F(RecorderTest, ATextRecordingOnADiskThatFillsEndsOnItsLastWholeLine) {
    test::FullFileSystem fs;
    ORVANE_NEED_FULL_FILE_SYSTEM(fs);
    host.documents = fs.Path("docs/");
    ASSERT_EQ(::mkdir(host.documents.c_str(), 0755), 0);
    rec.SetTemplate("rec.orv");
    const std::string file = Path("rec.orv"), old = "an earlier recording\r\n";
    test::WriteFileBytes(file, old);
    FillLeaving(fs, 2 * 4096);

    rec.BBRECClick();
    ASSERT_TRUE(rec.Recording());
    int sent = 0;
    for (; rec.Recording() && sent < 10000; ++sent) rec.SaveRDSGroup(Rec(0xD3C2, 0x0410, sent, 0x4E44, sent % 100));
    EXPECT_FALSE(rec.Recording());
    EXPECT_EQ(host.messages, std::vector<std::string>{Recorder::kWriteError});
    EXPECT_EQ(host.commands, std::vector<std::string>{"FILEWRITTEN " + file});

    const std::string bytes = ReadFileBytes(file);
    ASSERT_EQ(bytes.substr(0, old.size()), old);
    const std::vector<std::string> lines = Lines(bytes.substr(old.size()));
    // The header, then every group but the one the disk had no room for.
    ASSERT_EQ(lines.size(), static_cast<size_t>(sent));
    EXPECT_EQ(lines[0].rfind("<recorder=\"Orvane\"", 0), 0u) << lines[0];
    const size_t line = lines[1].size() + 2, room = 3 * 4096 - old.size() - (lines[0].size() + 2);
    ASSERT_NE(room % line, 0u) << "the disk must fill inside a line: change the old file's length";
    for (int n = 1; n < sent; ++n) EXPECT_EQ(lines[static_cast<size_t>(n)].substr(0, 19), GroupLine(n - 1));
}

// A disk that is full when the recording starts: a header that does not
// fit is cut back off, never into what the file held, and REC says the file
// cannot be written; no line follows, even where there is room by then.
TEST_F(RecorderTest, ATextRecordingOnAFullDiskLeavesTheFileAsItWas) {
    test::FullFileSystem fs;
    ORVANE_NEED_FULL_FILE_SYSTEM(fs);
    host.documents = fs.Path("docs/");
    ASSERT_EQ(::mkdir(host.documents.c_str(), 0755), 0);
    rec.SetTemplate("rec.orv");
    // Ten bytes short of a page: part of the header fits, the rest does not.
    const std::string file = Path("rec.orv"), old = std::string(4084, 'o') + "\r\n";
    test::WriteFileBytes(file, old);
    fs.Fill();

    rec.BBRECClick();
    EXPECT_EQ(ReadFileBytes(file), old);
    EXPECT_FALSE(rec.Recording());
    EXPECT_EQ(host.messages, std::vector<std::string>{Recorder::kWriteError});
    // Room again: still no line follows a header that is not there.
    fs.Empty();
    rec.SaveRDSGroup(Rec(0xD3C2, 0x0410, 0, 0x4E44));
    EXPECT_FALSE(rec.Recording());
    EXPECT_EQ(host.messages, std::vector<std::string>{Recorder::kWriteError});
    EXPECT_EQ(ReadFileBytes(file), old);
    EXPECT_EQ(test::FileNamesIn(host.documents), std::vector<std::string>{"rec.orv"});
}

// Two recordings into one file (the same default name in one folder) on a
// disk that fills: each cut-back takes only its own last line, so the file
// holds every line either recording was told was written, all whole.
TEST_F(RecorderTest, TwoRecordingsOfOneFileOnADiskThatFillsKeepEachOthersLines) {
    test::FullFileSystem fs;
    ORVANE_NEED_FULL_FILE_SYSTEM(fs);
    host.documents = fs.Path("docs/");
    ASSERT_EQ(::mkdir(host.documents.c_str(), 0755), 0);
    FakeHost otherHost;
    otherHost.documents = host.documents;
    Recorder other(otherHost, time);
    rec.SetTemplate("rec.orv");
    other.SetTemplate("rec.orv");
    FillLeaving(fs, 2 * 4096);

    rec.BBRECClick();
    other.BBRECClick();
    ASSERT_TRUE(rec.Recording() && other.Recording());
    int sent = 0, otherSent = 0;
    for (int n = 0; (rec.Recording() || other.Recording()) && n < 10000; ++n) {
        if (rec.Recording()) rec.SaveRDSGroup(Rec(0xAAAA, 0x0410, sent++, 0x4E44));
        // The other recording writes two lines to every one of this one's.
        for (int k = 0; k < 2 && other.Recording(); ++k) other.SaveRDSGroup(Rec(0xBBBB, 0x0410, otherSent++, 0x4E44));
    }
    EXPECT_EQ(host.messages, std::vector<std::string>{Recorder::kWriteError});
    EXPECT_EQ(otherHost.messages, std::vector<std::string>{Recorder::kWriteError});

    // Every line whole; each recording's lines in order, all but the one that failed.
    const std::vector<std::string> lines = Lines(ReadFileBytes(Path("rec.orv")));
    std::vector<std::string> mine, theirs;
    int headers = 0;
    for (const std::string& line : lines) {
        if (line.rfind("<recorder=", 0) == 0) ++headers;
        else if (line.rfind("AAAA ", 0) == 0) mine.push_back(line.substr(0, 19));
        else if (line.rfind("BBBB ", 0) == 0) theirs.push_back(line.substr(0, 19));
        else ADD_FAILURE() << "a broken line: " << line;
    }
    EXPECT_EQ(headers, 2);
    ASSERT_EQ(mine.size(), static_cast<size_t>(sent - 1));
    ASSERT_EQ(theirs.size(), static_cast<size_t>(otherSent - 1));
    char text[32];
    for (int n = 0; n < sent - 1; ++n) {
        std::snprintf(text, sizeof text, "AAAA 0410 %04X 4E44", n);
        EXPECT_EQ(mine[static_cast<size_t>(n)], text);
    }
    for (int n = 0; n < otherSent - 1; ++n) {
        std::snprintf(text, sizeof text, "BBBB 0410 %04X 4E44", n);
        EXPECT_EQ(theirs[static_cast<size_t>(n)], text);
    }
}

// A recording whose header line or sample header does not fit is an error
// at REC like any other: nothing recorded, and a file made for it removed;
// a file that was there before stays as it was.
TEST_F(RecorderTest, AHeaderThatDoesNotFitIsAWriteErrorAndLeavesNoNewFile) {
    struct Case {
        std::string name;
        bool existed; // an empty file of that name was there before
    };
    const Case cases[] = {{"new.orv", false}, {"new.smp", false}, {"empty.orv", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FullFileSystem fs;
        ORVANE_NEED_FULL_FILE_SYSTEM(fs);
        FakeHost full;
        full.documents = fs.Path("docs/");
        ASSERT_EQ(::mkdir(full.documents.c_str(), 0755), 0);
        if (c.existed) test::WriteFileBytes(full.documents + c.name, "");
        fs.Fill();
        Recorder r(full, time);
        r.SetTemplate(c.name);
        r.BBRECClick();
        EXPECT_FALSE(r.Recording());
        EXPECT_EQ(full.messages, std::vector<std::string>{Recorder::kWriteError});
        EXPECT_TRUE(full.commands.empty());
        EXPECT_EQ(test::FileNamesIn(full.documents), c.existed ? std::vector<std::string>{c.name}
                                                               : std::vector<std::string>{});
    }
}

// A sample file ends on its last whole record: when the disk fills while
// recording, and when the trailer does not fit at the end.
TEST_F(RecorderTest, ASampleRecordingOnADiskThatFillsEndsOnItsLastWholeRecord) {
    constexpr size_t kHeader = 2, kRecord = 16, kTrailer = 123;
    rec.SetTemplate("rec.smp");
    {
        test::FullFileSystem fs;
        ORVANE_NEED_FULL_FILE_SYSTEM(fs);
        host.documents = fs.Path("docs/");
        ASSERT_EQ(::mkdir(host.documents.c_str(), 0755), 0);
        FillLeaving(fs, 2 * 4096);
        rec.BBRECClick();
        ASSERT_TRUE(rec.Recording());
        int sent = 0;
        for (; rec.Recording() && sent < 10000; ++sent) rec.SaveRDSGroup(Rec(0xD3C2, 0x0410, sent, 0x4E44));
        EXPECT_FALSE(rec.Recording());
        EXPECT_EQ(host.messages, std::vector<std::string>{Recorder::kWriteError});
        // Every record but the one that did not fit; no room for the trailer.
        const std::string bytes = ReadFileBytes(Path("rec.smp"));
        EXPECT_EQ(bytes.size(), kHeader + kRecord * static_cast<size_t>(sent - 1));
        EXPECT_EQ(bytes.substr(0, kHeader), "\xFF\x06");
    }
    {
        test::FullFileSystem fs;
        ORVANE_NEED_FULL_FILE_SYSTEM(fs);
        host.documents = fs.Path("docs/");
        host.messages.clear();
        ASSERT_EQ(::mkdir(host.documents.c_str(), 0755), 0);
        // One page: room for 255 records and 14 bytes, fewer than the trailer needs.
        FillLeaving(fs, 4096);
        const size_t records = (4096 - kHeader) / kRecord;
        ASSERT_LT(4096 - kHeader - kRecord * records, kTrailer);
        rec.BBRECClick();
        for (size_t n = 0; n < records; ++n) rec.SaveRDSGroup(Rec(0xD3C2, 0x0410, static_cast<int32_t>(n), 0x4E44));
        EXPECT_TRUE(rec.Recording());
        rec.BBSTOPClick();
        EXPECT_EQ(ReadFileBytes(Path("rec.smp")).size(), kHeader + kRecord * records);
        // A file without its trailer is told like any other write error.
        EXPECT_EQ(host.messages, std::vector<std::string>{Recorder::kWriteError});
        EXPECT_EQ(host.commands.back(), "FILEWRITTEN " + Path("rec.smp"));
    }
}

// Another program that holds the recording's file with its lock (a backup,
// an editor, a second Orvane stopped in the middle of a write) holds back no
// group: each is written at once after one try of the lock, and every one
// reaches the file.
TEST_F(RecorderTest, AnotherProgramHoldingTheFileHoldsBackNoGroup) {
    constexpr int kGroups = 91;
    for (const char* name : {"held.orv", "held.smp"}) {
        SCOPED_TRACE(name);
        FakeHost h;
        h.documents = host.documents;
        h.options.addDateTime = false;
        Recorder r(h, time);
        const std::string file = Path(name);
        const bool sample = ExtensionOf(file) == ".smp";
        test::WriteFileBytes(file, sample ? "" : "theirs\r\n");
        test::LockHolder holder(file);
        ASSERT_TRUE(holder.Held());
        if (sample) {
            // A sample file is written over only where the save dialog asked.
            h.dialogPick = file;
            h.dialogFilter = 1;
            r.BBRECFNClick();
        } else {
            r.SetTemplate(name);
        }
        int tries = 0;
        SetSinkStepHookForTesting([&tries](SinkStep step) { tries += step == SinkStep::TryLock; });
        r.BBRECClick();
        ASSERT_TRUE(r.Recording());
        for (int n = 0; n < kGroups; ++n) r.SaveRDSGroup(Rec(0xD3C2, 0x0410, n, 0x4E44));
        r.BBSTOPClick();
        SetSinkStepHookForTesting({});

        EXPECT_EQ(tries, 1 + kGroups + (sample ? 1 : 0)) << "one try for the header, each group and the trailer";
        EXPECT_TRUE(holder.Release()) << "the other program held the file throughout";
        EXPECT_TRUE(h.messages.empty()) << h.messages.front();
        const std::string bytes = ReadFileBytes(file);
        if (sample) {
            EXPECT_EQ(bytes.size(), 2u + 16 * kGroups + 123);
        } else {
            const auto lines = Lines(bytes);
            ASSERT_EQ(lines.size(), 2u + kGroups);
            EXPECT_EQ(lines[0], "theirs");
            for (int n = 0; n < kGroups; ++n) EXPECT_EQ(lines[2 + static_cast<size_t>(n)], GroupLine(n));
        }
    }
}

// A recording whose file can no longer be found by its name (its folder
// deleted, another file put in its place) ends as a failed write does, at
// the next check or at STOP, whichever comes first; a file that was only
// moved is still the recording's, and nothing is said of it.
TEST_F(RecorderTest, ARecordingWhoseFileLosesItsNameEndsWithTheWriteError) {
    enum class Then { FolderDeleted, AnotherFileInItsPlace, FolderMoved };
    enum class End { Check, Stop };
    struct Case {
        const char* what;
        const char* name;
        Then then;
        End end;
        bool lost;
    };
    const Case cases[] = {
        {"folder deleted, text", "x.orv", Then::FolderDeleted, End::Check, true},
        {"folder deleted, sample", "x.smp", Then::FolderDeleted, End::Check, true},
        {"folder deleted, then STOP", "x.orv", Then::FolderDeleted, End::Stop, true},
        {"another file in its place, text", "x.orv", Then::AnotherFileInItsPlace, End::Check, true},
        {"another file in its place, sample, then STOP", "x.smp", Then::AnotherFileInItsPlace, End::Stop, true},
        {"folder moved, text", "x.orv", Then::FolderMoved, End::Check, false},
        {"folder moved, sample", "x.smp", Then::FolderMoved, End::Check, false},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "rec" + std::to_string(k++) + "/";
        ASSERT_EQ(::mkdir(Path(folder).c_str(), 0755), 0);
        FakeHost h;
        h.documents = host.documents;
        h.options.addDateTime = false;
        Recorder r(h, time);
        r.SetTemplate(folder + c.name);
        r.BBRECClick();
        ASSERT_TRUE(r.Recording());
        const std::string file = r.FileName();
        r.SaveRDSGroup(Rec(0xD3C2, 0x0410, 0, 0x4E44));
        r.CheckRecordingFile();
        ASSERT_TRUE(r.Recording()) << "a file under its name goes on";

        const std::string other = "another file\r\n", moved = Path("moved/") + c.name;
        if (c.then == Then::FolderDeleted) {
            std::filesystem::remove_all(Path(folder));
        } else if (c.then == Then::AnotherFileInItsPlace) {
            test::WriteFileBytes(Path(folder + "other"), other);
            ASSERT_EQ(::rename(Path(folder + "other").c_str(), file.c_str()), 0);
        } else {
            std::filesystem::remove_all(Path("moved"));
            std::filesystem::rename(Path(folder), Path("moved"));
        }
        if (c.end == End::Check) r.CheckRecordingFile();
        EXPECT_EQ(r.Recording(), c.end == End::Stop || !c.lost);
        r.SaveRDSGroup(Rec(0xD3C2, 0x0410, 1, 0x4E44));
        r.BBSTOPClick();
        EXPECT_FALSE(r.Recording());
        EXPECT_EQ(h.messages, c.lost ? std::vector<std::string>{Recorder::kWriteError} : std::vector<std::string>{});
        EXPECT_EQ(h.commands, std::vector<std::string>{"FILEWRITTEN " + file}) << "as after a failed write";
        if (c.then == Then::AnotherFileInItsPlace) {
            EXPECT_EQ(ReadFileBytes(file), other);
        }
        if (c.then == Then::FolderMoved) {
            // Both groups and, for a sample file, the trailer.
            const std::string bytes = ReadFileBytes(moved);
            if (ExtensionOf(file) == ".smp") {
                EXPECT_EQ(bytes.size(), 2u + 2 * 16 + 123);
            } else {
                const auto lines = Lines(bytes);
                ASSERT_EQ(lines.size(), 3u);
                EXPECT_EQ(lines[2], GroupLine(1));
            }
        }
    }
}

} // namespace
} // namespace orvane
