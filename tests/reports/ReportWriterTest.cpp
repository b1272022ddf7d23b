// The report writer against a fake main window: the template search, HTML
// mode, the fixed fields and lists, failures, and when automatic reports are
// written.
#include "FakeTime.h"
#include "FullFileSystem.h"
#include "ReportWriter.h"
#include "TestFiles.h"
#include "ValueTable.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvane;
using namespace orvane::test;
namespace fs = std::filesystem;

namespace {

// Fake options whose fields tests change between saves. Each later save follows the new values, as
// the template-search and frequency tests show. The default name pattern expands %date, %time, %pi
// and %ps.
struct ReportOptions : IOptions {
    std::string fileName = "%date %time %pi %ps.txt", templ = "orvane.otp";
    bool automatic = false, confirm = false;
    std::string ReportFileName() const override { return fileName; }
    std::string ReportTemplate() const override { return templ; }
    bool SaveReportsAutomatically() const override { return automatic; }
    bool AlwaysConfirmFrequency() const override { return confirm; }
};

// Records every command sent to the plug-ins and every message shown, so tests compare them whole.
// A pi of "----" is what the "no PI" case below sets to stop automatic reports.
struct FakeHost : IReportHost {
    std::unique_ptr<TValueTable> table = std::make_unique<TValueTable>();
    ReportOptions options;
    std::vector<std::string> commands, messages;
    std::string programFolder, documentsFolder;
    std::string pi = "----", ps = "--------";
    bool playing = false, endShown = false;
    // The confirmed frequency starts as "not specified". ConfirmFrequency counts its calls and
    // sets "99.9 MHz", so a test can tell both whether the dialog ran and which value the report
    // used.
    std::string frequency, confirmed = "not specified";
    int frequencyDialogs = 0;
    std::string askedFile, pickedFile;

    // The table starts cleared, so only keys a test adds are present.
    FakeHost() { ClearValueTable(*table); }
    TValueTable& ValueTable() override { return *table; }
    const IOptions& Options() const override { return options; }
    void SendCommandToAll(const std::string& c, const std::string& p) override { commands.push_back(c + " " + p); }
    void Show(const std::string& m) override { messages.push_back(m); }
    const std::string& ProgramFolder() const override { return programFolder; }
    const std::string& DocumentsFolder() const override { return documentsFolder; }
    std::string PIText() const override { return pi; }
    std::string PSN() const override { return ps; }
    bool Playing() const override { return playing; }
    bool PlaybackEndShown() const override { return endShown; }
    std::string FrequencyText() const override { return frequency; }
    void ConfirmFrequency() override {
        ++frequencyDialogs;
        confirmed = "99.9 MHz";
    }
    std::string ConfirmedFrequency() const override { return confirmed; }
    // Records the file the dialog would open on and returns pickedFile. An empty pickedFile is
    // treated as a cancelled dialog, as the create-report test shows.
    std::string AskReportFile(const std::string& initialFile) override {
        askedFile = initialFile;
        return pickedFile;
    }
};

// Each test gets its own temporary folder with program/ and docs/ inside. Template() writes
// orvane.otp, the default template name, into the program folder. Report() reads from the
// documents folder.
class ReportWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.programFolder = dir.path().toStdString() + "/program/";
        host.documentsFolder = dir.path().toStdString() + "/docs/";
        fs::create_directories(host.programFolder);
        fs::create_directories(host.documentsFolder);
        // Fixed local time 13:05:09.420 on 2024-05-01 prints as 2024/05/01 13:05:09: the
        // milliseconds are dropped.
        time.SetLocal({2024, 5, 1, 13, 5, 9, 420});
    }
    void Template(const std::string& text) { WriteFileBytes(host.programFolder + "orvane.otp", text); }
    std::string Report(const std::string& name = "r.txt") { return ReadFileBytes(host.documentsFolder + name); }
    void Set(const std::string& key, const std::string& value) { AddValue(*host.table, key, value); }

    TemporaryFolder dir;
    FakeTime time;
    FakeHost host;
    // Members are built in declaration order, so the writer must stay after host and time or it
    // would be handed objects not yet constructed.
    ReportWriter writer{host, time};
};

// Mixed-case keys such as %PI% and %ps% both resolve from the table's "PI" and "PS", so the lookup
// ignores case. Each single template line comes out ending in CR LF.
TEST_F(ReportWriterTest, FillsTableKeysAndFixedFieldsAndTellsThePlugins) {
    Template("%PI% %ps%\r\n%date% %time%\r\nreset %rsdate% %rstime%\r\n%BER% of %BERC%\r\n");
    // The reset time given here, and not the clock, fills %rsdate% and %rstime%: 2024/04/30
    // 23:59:58.
    writer.DataReset({2024, 4, 30, 23, 59, 58, 0});
    Set("PI", "D3C2");
    // The trailing space of the PS value reaches the report unchanged.
    Set("PS", "RADIO 1 ");
    // A '%' inside a value is not expanded again, so "12 %" and "7 %" print as given.
    Set("BER", "12 %");
    Set("BERC", "7 %");
    writer.SaveReport("r.txt");
    EXPECT_EQ(Report(), "D3C2 RADIO 1 \r\n2024/05/01 13:05:09\r\nreset 2024/04/30 23:59:58\r\n12 % of 7 %\r\n");
    const std::string path = host.documentsFolder + "r.txt";
    // The plug-ins are asked for decoder data before the write and told the full path afterwards,
    // in that order.
    EXPECT_EQ(host.commands, (std::vector<std::string>{"REQUEST DECODERDATA", "FILEWRITTEN " + path}));
    EXPECT_TRUE(writer.ReportWritten());
    EXPECT_TRUE(host.messages.empty());
}

// In HTML mode the values' &, < and > become entities. The same values in a plain template saved
// to .txt stay as they are. A final CR LF is added even though neither template ends in a line
// break.
TEST_F(ReportWriterTest, HtmlTemplateEscapesValuesPlainTextKeepsThem) {
    Set("RT", "Tom & Jerry <live>");
    Set("AF.MethodB.1", "<1>");
    Template("<html><body>%RT%\n%af.methodb%</body></html>");
    writer.SaveReport("r.html");
    // An AF entry prints as "List", the number right-aligned to two places, " = " and the value.
    EXPECT_EQ(Report("r.html"), "<html><body>Tom &amp; Jerry &lt;live&gt;\r\nList  1 = &lt;1&gt;</body></html>\r\n");

    Template("%RT%\n%af.methodb%");
    writer.SaveReport("r.txt");
    EXPECT_EQ(Report(), "Tom & Jerry <live>\r\nList  1 = <1>\r\n");
}

TEST_F(ReportWriterTest, ListsAndHistories) {
    Template("[%af.methodb%]\n[%ps.history%]\n[%rt.history%]\n[%pty.history%]");
    writer.SaveReport("empty.txt");
    // No AF keys and no histories: every list is empty.
    EXPECT_EQ(Report("empty.txt"), "[]\r\n[]\r\n[]\r\n[]\r\n");

    // AF.MethodB.1 to 10 are listed. Index 11 is missing, so the list stops there and entry 12 is
    // never reached.
    for (int n = 1; n <= 10; ++n) Set("AF.MethodB." + std::to_string(n), "AF" + std::to_string(n));
    Set("AF.MethodB.12", "after a gap, not listed");
    // Histories are printed from the highest number down: SECOND comes before FIRST.
    Set("PS.History.1", "FIRST");
    Set("PS.History.2", "SECOND");
    Set("RT.History.1", "only text");
    // A history without entry 1 prints nothing, even when entry 2 exists.
    Set("PTY.History.2", "no entry 1, none listed");
    writer.SaveReport("r.txt");
    std::string af;
    // Builds the expected list: numbers below 10 get two spaces after "List", so "List  9" and
    // "List 10" line up.
    for (int n = 1; n <= 10; ++n) af += (n > 1 ? "\r\n" : "") + std::string(n < 10 ? "List  " : "List ") +
                                       std::to_string(n) + " = AF" + std::to_string(n);
    EXPECT_EQ(Report(), "[" + af + "]\r\n[SECOND\r\nFIRST]\r\n[only text]\r\n[]\r\n");
}

TEST_F(ReportWriterTest, FrequencyField) {
    // With no frequency from the host the field reads "not specified". A frequency of "101.3" gets
    // " MHz" appended.
    Template("%frequency%");
    writer.SaveReport("none.txt");
    EXPECT_EQ(Report("none.txt"), "not specified\r\n");

    host.frequency = "101.3";
    writer.SaveReport("main.txt");
    EXPECT_EQ(Report("main.txt"), "101.3 MHz\r\n");

    // With confirmation the dialog's own choice counts, shown or not.
    host.options.confirm = true;
    // With confirmation on, SaveReport opens no dialog and prints the still-unconfirmed initial
    // value.
    writer.SaveReport("dialog.txt");
    EXPECT_EQ(Report("dialog.txt"), "not specified\r\n");
    EXPECT_EQ(host.frequencyDialogs, 0);
}

TEST_F(ReportWriterTest, TemplateSearch) {
    WriteFileBytes(host.programFolder + "mine.otp", "bare %PI%");
    fs::create_directories(dir.path().toStdString() + "/elsewhere");
    const std::string absolute = dir.path().toStdString() + "/elsewhere/t.otp";
    WriteFileBytes(absolute, "absolute %PI%");
    Set("PI", "1234");

    // A bare name is looked up in the program folder.
    host.options.templ = "mine.otp";
    writer.SaveReport("bare.txt");
    EXPECT_EQ(Report("bare.txt"), "bare 1234\r\n");

    host.options.templ = absolute;
    writer.SaveReport("abs.txt");
    EXPECT_EQ(Report("abs.txt"), "absolute 1234\r\n");

    // A name with a folder part is not looked for in the program folder.
    WriteFileBytes(host.programFolder + "t.otp", "wrong one");
    // A relative name with a folder part is resolved against the current folder. The test switches
    // that folder to its temporary folder and restores it before checking.
    host.options.templ = "elsewhere/t.otp";
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    writer.SaveReport("relative.txt");
    QDir::setCurrent(before);
    EXPECT_EQ(Report("relative.txt"), "absolute 1234\r\n");
}

// Folders copied from old media may be named in Windows-1252: the template
// and the report are found and written by their own bytes, and a message
// shows the name as text.
TEST_F(ReportWriterTest, TemplateAndReportInFoldersNotInUtf8) {
    // 0xFC is not valid UTF-8, so the folder, template and report names are raw non-UTF-8 bytes.
    const std::string folder = dir.path().toStdString() + "/D\xFCsseldorf/";
    fs::create_directories(folder);
    host.documentsFolder = dir.path().toStdString() + "/D\xFC docs/";
    fs::create_directories(host.documentsFolder);
    WriteFileBytes(folder + "t\xE9.otp", "PI %PI%");
    Set("PI", "D3C2");
    host.options.templ = folder + "t\xE9.otp";
    writer.SaveReport("r \xE9t\xE9.txt");
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(Report("r \xE9t\xE9.txt"), "PI D3C2\r\n");
    // An absolute report name is written where it names, not in the documents folder, and the
    // plug-ins get that same path.
    writer.SaveReport(folder + "abs.txt");
    EXPECT_EQ(ReadFileBytes(folder + "abs.txt"), "PI D3C2\r\n");
    EXPECT_EQ(host.commands.back(), "FILEWRITTEN " + folder + "abs.txt");

    host.options.templ = folder + "gone.otp";
    writer.SaveReport("new.txt");
    // The message gives the folder's name with 0xFC read as Windows-1252 and written as UTF-8 ü.
    // The raw bytes stay untouched on disk.
    EXPECT_EQ(host.messages, std::vector<std::string>{"Cannot find the report template file (" + dir.path().toStdString() +
                                                      "/D\xC3\xBCsseldorf/gone.otp)!"});
    // No name on disk gained a replacement character, so every file was made under its original
    // bytes.
    EXPECT_TRUE(NamesWithReplacementCharacter(dir.path().toStdString()).empty());
}

TEST_F(ReportWriterTest, RelativeNameLandsInTheDocumentsFolderWithoutChangingTheCurrentFolder) {
    Template("x");
    const QString before = QDir::currentPath();
    writer.SaveReport("rel.txt");
    // The report lands in the documents folder, while the process's current folder is both
    // unchanged and left without a stray copy.
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_EQ(Report("rel.txt"), "x\r\n");
    EXPECT_FALSE(fs::exists(before.toStdString() + "/rel.txt"));
}

TEST_F(ReportWriterTest, AMissingDocumentsFolderIsMadeForAutomaticAndManualReports) {
    Template("%PI%");
    Set("PI", "D3C2");
    host.pi = "D3C2";
    host.options.automatic = true;
    host.options.fileName = "auto.txt";
    // Points the documents folder at a subfolder that does not exist yet.
    host.documentsFolder += "Documents/";
    // A reset followed by a check, with the option on and a PI, writes the automatic report.
    writer.DataReset(time.Now());
    writer.ChkReport();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(Report("auto.txt"), "D3C2\r\n");

    // The folder is removed again before the manual report, so this path must recreate it as well.
    fs::remove_all(host.documentsFolder);
    host.pickedFile = host.documentsFolder + "manual.txt";
    writer.CreateReport1Click();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(Report("manual.txt"), "D3C2\r\n");

    // Only the documents folder is made: another missing folder still fails.
    host.pickedFile = dir.path().toStdString() + "/elsewhere/r.txt";
    writer.CreateReport1Click();
    EXPECT_EQ(host.messages, std::vector<std::string>{ReportWriter::kCannotWrite});
    EXPECT_FALSE(fs::exists(dir.path().toStdString() + "/elsewhere"));
}

// A missing template gives a message naming the template as configured, and a new empty report is
// still written.
TEST_F(ReportWriterTest, MissingTemplateWritesAnEmptyReportButNeverReplacesAFileUnasked) {
    host.options.templ = "gone.otp";
    writer.SaveReport("new.txt");
    EXPECT_EQ(host.messages, std::vector<std::string>{"Cannot find the report template file (gone.otp)!"});
    ASSERT_TRUE(fs::exists(host.documentsFolder + "new.txt"));
    EXPECT_EQ(Report("new.txt"), "");

    // An automatic report onto an existing file leaves the file alone.
    WriteFileBytes(host.documentsFolder + "kept.txt", "earlier report");
    host.commands.clear();
    // Without the second argument an existing file is kept, and no FILEWRITTEN goes to the
    // plug-ins.
    writer.SaveReport("kept.txt");
    EXPECT_EQ(Report("kept.txt"), "earlier report");
    EXPECT_EQ(host.commands, std::vector<std::string>{"REQUEST DECODERDATA"});

    // The save dialog asked: the user chose to replace it.
    writer.SaveReport("kept.txt", true);
    EXPECT_EQ(Report("kept.txt"), "");
}

TEST_F(ReportWriterTest, ATargetThatCannotBeWrittenShowsTheMessageAndTellsNoPlugin) {
    Template("x");
    // Permission bits do not stop root, who runs these tests in containers:
    // a folder in the way and a missing folder stop everyone.
    fs::create_directories(host.documentsFolder + "taken.txt");
    // Both a name taken by a folder and a path through missing folders fail with the same message,
    // and no FILEWRITTEN is sent.
    for (const std::string& name : {std::string("taken.txt"), host.documentsFolder + "no/such/folder/r.txt"}) {
        host.commands.clear();
        host.messages.clear();
        writer.SaveReport(name);
        EXPECT_EQ(host.messages, std::vector<std::string>{"Can't write to the file, please remove write protection!"})
            << name;
        EXPECT_EQ(host.commands, std::vector<std::string>{"REQUEST DECODERDATA"}) << name;
    }
}

// A full disk (recordings fill disks; quotas) keeps the last report whole,
// adds no cut one, and tells no plug-in that a file was written.
TEST_F(ReportWriterTest, OnAFullDiskTheOldReportStaysAndTheMessageIsShown) {
    FullFileSystem disk;
    ORVANE_NEED_FULL_FILE_SYSTEM(disk);
    // A template of 6000 bytes plus a field makes a report far larger than the old one.
    Template(std::string(6000, 'r') + "%PI%\r\n");
    Set("PI", "D3C2");
    host.documentsFolder = disk.Path("docs/");
    fs::create_directories(host.documentsFolder);
    const std::string old = "an earlier report\r\n";
    WriteFileBytes(host.documentsFolder + "r.txt", old);
    disk.Fill();
    // The save fails the same way both when replacing an existing report and when creating a new
    // one, even with replacement agreed.
    for (const std::string& name : {std::string("r.txt"), std::string("new.txt")}) {
        host.commands.clear();
        host.messages.clear();
        writer.SaveReport(name, true);
        EXPECT_EQ(host.messages, std::vector<std::string>{ReportWriter::kCannotWrite}) << name;
        EXPECT_EQ(host.commands, std::vector<std::string>{"REQUEST DECODERDATA"}) << name;
    }
    EXPECT_EQ(Report("r.txt"), old);
    // Only the old report is left: no cut new.txt and no other file.
    EXPECT_EQ(FileNamesIn(host.documentsFolder), std::vector<std::string>{"r.txt"});
}

// A report the user made read-only is not replaced, as a write in place
// would not have been: the message says to remove the protection.
TEST_F(ReportWriterTest, AWriteProtectedReportIsLeftAsItIs) {
    Template("%PI%");
    Set("PI", "D3C2");
    const std::string file = host.documentsFolder + "locked.txt";
    WriteFileBytes(file, "kept");
    // Read-only for everyone, owner included.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    // True only when the save showed exactly the cannot-write message.
    auto save = [this] {
        writer.SaveReport("locked.txt", true);
        return host.messages == std::vector<std::string>{ReportWriter::kCannotWrite};
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(save());
    } else {
        // Root may write any file: the save runs as a user who owns none of
        // these, in a folder that user may write.
        for (const std::string& folder : {dir.path().toStdString(), host.programFolder})
            ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(host.documentsFolder.c_str(), 0777), 0);
        // The user change happens in a forked child so the test process keeps its rights. The
        // child exits with 0 for the right refusal, 1 for none and 2 if it could not switch.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group is changed first, because after setuid the process could no longer change
            // it. _exit skips the test framework's exit handlers in the child.
            const bool asNobody = ::setgid(65534) == 0 && ::setuid(65534) == 0;
            ::_exit(!asNobody ? 2 : save() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not refused with the message; 2: could not become another user";
    }
    EXPECT_EQ(Report("locked.txt"), "kept");
    // The protected file keeps its text, and no other file was left beside it.
    EXPECT_EQ(FileNamesIn(host.documentsFolder), std::vector<std::string>{"locked.txt"});
}

TEST_F(ReportWriterTest, AutomaticReportOncePerResetAndOnlyWhenDue) {
    Template("%PI%");
    // The automatic name pattern is expanded with the PI, giving "auto D3C2.txt".
    host.options.fileName = "auto %pi.txt";
    host.pi = "D3C2";
    Set("PI", "D3C2");
    const std::string file = host.documentsFolder + "auto D3C2.txt";

    // Straight after creation no report is due.
    writer.ChkReport();
    EXPECT_FALSE(fs::exists(file));

    writer.DataReset(time.Now());
    writer.ChkReport(); // the option is off
    EXPECT_FALSE(fs::exists(file));

    host.options.automatic = true;
    // Each blocker sets one condition that must stop the automatic report. The loop restores all
    // three conditions after each case.
    struct Blocker {
        const char* name;
        std::function<void(FakeHost&)> set;
    };
    const Blocker blockers[] = {
        {"no PI", [](FakeHost& h) { h.pi = "----"; }},
        {"playing", [](FakeHost& h) { h.playing = true; }},
        {"playback just ended", [](FakeHost& h) { h.endShown = true; }},
    };
    for (const auto& b : blockers) {
        b.set(host);
        writer.ChkReport();
        // The whole documents folder stays empty, not just the expected file name.
        EXPECT_TRUE(fs::is_empty(host.documentsFolder)) << b.name;
        host.pi = "D3C2";
        host.playing = host.endShown = false;
    }

    // With every condition cleared and a reset since the last report, the report is written.
    writer.ChkReport();
    EXPECT_EQ(ReadFileBytes(file), "D3C2\r\n");
    fs::remove(file);
    writer.ChkReport(); // written already since the last reset
    EXPECT_FALSE(fs::exists(file));

    // A new reset makes the next check write again.
    writer.DataReset(time.Now());
    writer.ChkReport();
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(ReportWriterTest, CreateReportAsksForTheFileAndRemembersItsFolder) {
    Template("%frequency% %PI%");
    Set("PI", "D3C2");
    host.pi = "D3C2";
    host.ps = "A/B:C";
    // Only the name part of the pattern is used: the dialog opens in the documents folder. The '/'
    // and ':' in PS become '_'.
    host.options.fileName = "/some/where/%pi %ps.txt";

    host.pickedFile.clear();
    writer.CreateReport1Click();
    // The dialog opens in the documents folder on the file-name part expanded.
    EXPECT_EQ(host.askedFile, host.documentsFolder + "D3C2 A_B_C.txt");
    EXPECT_TRUE(host.commands.empty()); // cancelled: nothing more

    fs::create_directories(dir.path().toStdString() + "/picked");
    const std::string picked = dir.path().toStdString() + "/picked/mine.txt";
    WriteFileBytes(picked, "replaced after the dialog asked");
    host.pickedFile = picked;
    // Unlike SaveReport, creating a report with confirmation on opens the frequency dialog once,
    // and its value is printed.
    host.options.confirm = true;
    writer.CreateReport1Click();
    EXPECT_EQ(host.frequencyDialogs, 1);
    // The existing file is replaced without a further question.
    EXPECT_EQ(ReadFileBytes(picked), "99.9 MHz D3C2\r\n");
    // The picked file's folder, with a trailing slash, is remembered, and the next dialog opens
    // there.
    EXPECT_EQ(writer.ReportFolder(), dir.path().toStdString() + "/picked/");

    writer.CreateReport1Click();
    EXPECT_EQ(host.askedFile, dir.path().toStdString() + "/picked/D3C2 A_B_C.txt");
}

TEST_F(ReportWriterTest, ShippedTemplatesFillWithoutLeftOverFields) {
    // The shipped templates' folder comes from ORVANE_PROGRAM_DIR. The test fails rather than
    // skips when it is unset.
    const std::string shipped = std::getenv("ORVANE_PROGRAM_DIR") ? std::getenv("ORVANE_PROGRAM_DIR") : "";
    ASSERT_FALSE(shipped.empty());
    for (const char* name : {"orvane.otp", "orvane-html.otp"}) {
        const std::string text = ReadFileBytes(shipped + "/" + name);
        ASSERT_FALSE(text.empty()) << name;
        // Requires at least one CR LF, with the first LF preceded by CR.
        EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << name; // CR LF line ends
        host.options.templ = shipped + "/" + name;
        Set("PI", "D3C2");
        writer.SaveReport("shipped.txt");
        const std::string report = Report("shipped.txt");
        EXPECT_NE(report.find("D3C2"), std::string::npos) << name;
        // No '%' remains, so every field in the shipped template was replaced.
        EXPECT_EQ(report.find('%'), std::string::npos) << name;
        EXPECT_TRUE(host.messages.empty()) << name;
    }
}

} // namespace
