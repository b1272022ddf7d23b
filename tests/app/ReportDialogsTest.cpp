// The report wiring of the main window, the decoder data window, the
// frequency dialog and the about box, in the running program.
#include "AppFakes.h"
#include "GroupRecord.h"
#include "IniFile.h"
#include "LinkLabel.h"
#include "TestFiles.h"
#include "Unit1.h"
#include "ValueTable.h"
#include "veltutil.h"
#include "about.h"
#include "dd.h"
#include "freq.h"
#include "opt.h"

#include <orvane/plugin.h>
#include <orvane/version.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QGroupBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace orvane;
using namespace orvane::test;
namespace fs = std::filesystem;

namespace {

struct ReportOptions : IOptions {
    bool automatic = false;
    std::string fileName = "auto %pi.txt";
    bool SaveReportsAutomatically() const override { return automatic; }
    std::string ReportFileName() const override { return fileName; }
};

// A plug-in that answers "REQUEST" by writing its keys into the table it was
// given, as the group analyser refreshes its statistics.
struct AnsweringPlugin : IPluginLoader {
    // Static because the host reaches Initialize and Command through plain function pointers that
    // carry no object; Symbol hands those pointers out.
    static inline TValueTable* table = nullptr;
    // Counts answered requests and is written into Answer.Count, so a test can tell one refresh
    // from the next; Start() sets it back to 0.
    static inline int requests = 0;
    // Stores the table the host hands over, so that Command can later write its answers into it.
    static intptr_t Initialize(intptr_t, TValueTable* hostRef) {
        table = hostRef;
        return 0;
    }
    static void Command(const char* command, const char* parameter) {
        // Any other command or parameter is ignored; only REQUEST with DECODERDATA counts as an
        // answer.
        if (std::string(command) != "REQUEST" || std::string(parameter) != "DECODERDATA") return;
        ++requests;
        AddValue(*table, "Answer.Count", std::to_string(requests));
        // Stored in the table but never listed: the refresh test expects three rows without it.
        AddValue(*table, "", "a value under no key");
        // Markup characters that must come back in the list as the same plain text.
        AddValue(*table, "Answer.Text", "<b>&</b>");
    }
    static const char* Name() { return "Answering"; }
    // One library name, so the loader opens one plug-in and each refresh sends one request.
    std::vector<std::string> List(const std::string&) override { return {"answering.so"}; }
    // Symbol and Close ignore the handle, so any pointer returned here serves.
    void* Open(const std::string&, std::string&) override { return &requests; }
    // Resolves the three entry points by name to the static functions; any other name gives
    // nullptr.
    void* Symbol(void*, const char* name) override {
        const std::string n = name;
        if (n == "Initialize") return reinterpret_cast<void*>(&Initialize);
        if (n == "Command") return reinterpret_cast<void*>(&Command);
        if (n == "PluginName") return reinterpret_cast<void*>(&Name);
        return nullptr;
    }
    void Close(void*) override {}
};

// Each test calls a Start overload first; Fdd, Rows and app->Forms() need the windows that Start
// creates.
class ReportDialogsTest : public ::testing::Test {
protected:
    // Replaces any app from an earlier Start and returns the main window that CreateWindows made.
    TForm1& Start(AppEnv env) {
        app = std::make_unique<OrvaneApp>(std::move(env));
        app->CreateWindows();
        return *app->Forms().form1;
    }
    // Builds the default environment with the answering plug-in as the only loader, and resets the
    // request count so each test counts from 0.
    TForm1& Start() {
        AppEnv env = program.Env({}, false);
        AnsweringPlugin::requests = 0;
        env.pluginLoader = [] { return std::make_unique<AnsweringPlugin>(); };
        return Start(std::move(env));
    }
    TFDD& Fdd() { return *app->Forms().fdd; }
    // Reads the key and value columns of every row of VLEDB in order; it expects both cells of
    // each row to exist.
    std::vector<std::pair<std::string, std::string>> Rows() {
        std::vector<std::pair<std::string, std::string>> rows;
        for (int r = 0; r < Fdd().VLEDB->rowCount(); ++r)
            rows.emplace_back(Fdd().VLEDB->item(r, 0)->text().toStdString(),
                              Fdd().VLEDB->item(r, 1)->text().toStdString());
        return rows;
    }
    // Sends four groups, segments 0 to 3, each carrying two letters in its last word: segment 2
    // gives ('A'+4)<<8 | ('B'+4), that is "EF". Together they spell the ABCDEFGH that reports
    // print for %PS%.
    void SendStation(TForm1& main, int32_t pi) {
        for (int seg = 0; seg < 4; ++seg)
            main.SendRDSGroup(GroupRecord(pi, seg, 0xE0CD, ('A' + 2 * seg) << 8 | ('B' + 2 * seg)));
    }

    // Supplies the environment, the temporary folder, the modal answers (fileToSave, messages),
    // the shell and the clock that the tests steer.
    FakeProgram program;
    // Null until Start creates it.
    std::unique_ptr<OrvaneApp> app;
};

using Row = std::pair<std::string, std::string>;

TEST_F(ReportDialogsTest, FrequencyDialogListsNotSpecifiedThen87_5To108MHz) {
    Start();
    TDFREQ& f = *app->Forms().dfreq;
    // One "not specified" entry plus 87.5 to 108.0 MHz in 0.1 MHz steps: (108.0 - 87.5) / 0.1 =
    // 205 steps, so 206 frequencies and 207 items. Index 6 is 87.5 + 5 × 0.1 = 88.0.
    ASSERT_EQ(f.CBFREQ->count(), 207);
    EXPECT_EQ(f.CBFREQ->itemText(0), "not specified");
    EXPECT_EQ(f.CBFREQ->itemText(1), "87.5 MHz");
    EXPECT_EQ(f.CBFREQ->itemText(6), "88.0 MHz");
    EXPECT_EQ(f.CBFREQ->itemText(206), "108.0 MHz");
    EXPECT_EQ(f.FrequencyText(), "not specified");
    EXPECT_TRUE(f.Button1->isDefault());
    EXPECT_EQ(f.Button1->text(), "Save");
}

// The style's menu-like popup ignores the item limit and runs the 207 items
// down the whole screen.
TEST_F(ReportDialogsTest, FrequencyListDropsDownSixteenItems) {
    Start();
    TDFREQ& f = *app->Forms().dfreq;
    f.show();
    f.CBFREQ->showPopup();
    QAbstractItemView* list = f.CBFREQ->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const int row = list->sizeHintForRow(0);
    ASSERT_GT(row, 0);
    // The number of whole rows visible is the viewport height over the first row's height; 15 is
    // allowed because the last row may be cut off.
    const int rows = list->viewport()->height() / row;
    EXPECT_GE(rows, 15);
    EXPECT_LE(rows, 16);
    f.CBFREQ->hidePopup();
    f.hide();
}

TEST_F(ReportDialogsTest, DecoderDataShowsNothingForTheResetCommandEntry) {
    // The environment has no plug-in loader, so nothing answers the refresh.
    TForm1& main = Start(program.Env({}, false));
    // After clearing, the table still holds the entry the test name calls the reset command entry
    // (saved as COMMAND with an empty value), and the list must not show it.
    ClearValueTable(main.ValueTable());
    Fdd().Button3Click();
    EXPECT_EQ(Fdd().VLEDB->rowCount(), 0);
    // The label keeps four trailing spaces after the count.
    EXPECT_EQ(Fdd().LTR->text(), "Total records: 0    ");
}

TEST_F(ReportDialogsTest, DecoderDataRefreshAsksThePluginsFirstAndCountsTheRowsShown) {
    TForm1& main = Start();
    ClearValueTable(main.ValueTable());
    AddValue(main.ValueTable(), "PI", "D3C2");
    Fdd().Button3Click();
    // The refresh sends one request before it lists anything, so the plug-in's rows follow the PI
    // row.
    EXPECT_EQ(AnsweringPlugin::requests, 1);
    EXPECT_EQ(Rows(), (std::vector<Row>{{"PI", "D3C2"}, {"Answer.Count", "1"}, {"Answer.Text", "<b>&</b>"}}));
    // "COMMAND" and the entry without a key are in the table but not shown.
    EXPECT_EQ(Fdd().LTR->text(), "Total records: 3    ");

    // Showing the window refreshes it.
    Fdd().show();
    // show() triggers a refresh of its own, so the plug-in answers again and Answer.Count reads 2.
    EXPECT_EQ(AnsweringPlugin::requests, 2);
    EXPECT_EQ(Rows()[1], Row("Answer.Count", "2"));
    // Escape closes it, as "Close" does.
    QTest::keyClick(&Fdd(), Qt::Key_Escape);
    EXPECT_FALSE(Fdd().isVisible());
    // A plain QDialog rejects on Escape; here the result is Accepted, the same as the Close button
    // gives.
    EXPECT_EQ(Fdd().result(), QDialog::Accepted);
}

TEST_F(ReportDialogsTest, DecoderDataKeepsTheSelectedRowWhileTheListIsLongEnough) {
    TForm1& main = Start();
    for (int i = 0; i < 5; ++i) AddValue(main.ValueTable(), "K" + std::to_string(i), "v");
    Fdd().Button3Click(); // BERC, 5 keys and the plug-in's 2
    // Row 6 lives on only while the list has at least seven rows.
    Fdd().VLEDB->selectRow(6);
    Fdd().Button3Click();
    EXPECT_EQ(Fdd().VLEDB->currentRow(), 6);

    ClearValueTable(main.ValueTable()); // two rows are left after the plug-in answers
    Fdd().Button3Click();
    EXPECT_EQ(Fdd().VLEDB->rowCount(), 2);
    // With two rows left, row 6 is gone and the selection is cleared rather than moved to another
    // row.
    EXPECT_TRUE(Fdd().VLEDB->selectedItems().isEmpty());
}

TEST_F(ReportDialogsTest, DecoderDataCapsTheCountInTheTableAndListsNothingForANegativeOne) {
    TForm1& main = Start(program.Env({}, false));
    TValueTable& table = main.ValueTable();
    for (int i = 1; i < 256; ++i) AddValue(table, "K" + std::to_string(i), std::to_string(i));
    // Far more than the table holds: the refresh clamps Count to 256, which is the 255 added keys
    // plus the entry already present. It lists 255 rows because that entry is not shown.
    table.Count = 100000;
    Fdd().Button3Click();
    EXPECT_EQ(table.Count, 256);
    EXPECT_EQ(Fdd().VLEDB->rowCount(), 255);
    EXPECT_EQ(Fdd().LTR->text(), "Total records: 255    ");

    // A negative count lists no rows and resets the total to 0.
    table.Count = -5;
    Fdd().Button3Click();
    EXPECT_EQ(Fdd().VLEDB->rowCount(), 0);
    EXPECT_EQ(Fdd().LTR->text(), "Total records: 0    ");
}

TEST_F(ReportDialogsTest, DecoderDataSavesAnIniFileThatReadsBack) {
    TForm1& main = Start();
    AddValue(main.ValueTable(), "PS", "RADIO 1");
    AddValue(main.ValueTable(), "Multi", "line\r\nbreak");
    const std::string file = program.dir.path().toStdString() + "/data";
    program.modal.fileToSave = file; // no extension: the dialog adds ".txt"
    Fdd().Button1Click();
    TIniFile ini(file + ".txt");
    EXPECT_EQ(ini.ReadString("DecoderData", "PS", "?"), "RADIO 1");
    // The CR LF pair is written as two spaces, so a value always stays on one INI line.
    EXPECT_EQ(ini.ReadString("DecoderData", "Multi", "?"), "line  break");
    // The COMMAND entry is saved with an empty value even though the list never shows it.
    EXPECT_EQ(ini.ReadString("DecoderData", "COMMAND", "?"), "");
    // The file is only ever written under the name with ".txt" added.
    EXPECT_FALSE(fs::exists(file));

    // Cancelled: nothing is written; unwritable: the status line says so.
    program.modal.fileToSave.clear();
    Fdd().Button1Click();
    // A folder named like the file cannot be opened for writing, so the save fails and the status
    // line reports it.
    fs::create_directories(program.dir.path().toStdString() + "/folder.txt");
    program.modal.fileToSave = program.dir.path().toStdString() + "/folder.txt";
    Fdd().Button1Click();
    EXPECT_EQ(main.StatusText(), "Can't write to the file, please remove write protection!");
}

// The save dialog asked before the user picked an existing file: whatever
// it held gives way to the values.
TEST_F(ReportDialogsTest, DecoderDataSavedOverAnExistingNoteReplacesIt) {
    TForm1& main = Start();
    AddValue(main.ValueTable(), "PS", "RADIO 1");
    const std::string note = program.dir.path().toStdString() + "/note.txt";
    WriteFileBytes(note, "call the station back\n");
    program.modal.fileToSave = note;
    Fdd().Button1Click();
    EXPECT_EQ(main.StatusText().toStdString(), "");
    // rfind(..., 0) == 0 checks that the file starts with the section header and the empty COMMAND
    // line, so no part of the note is left before the values.
    EXPECT_EQ(ReadFileBytes(note).rfind("[DecoderData]\nCOMMAND=\n", 0), 0u) << ReadFileBytes(note);
    EXPECT_EQ(TIniFile(note).ReadString("DecoderData", "PS", "?"), "RADIO 1");
}

TEST_F(ReportDialogsTest, AutomaticReportBeforeEveryResetAndAtClose) {
    ReportOptions options;
    options.automatic = true;
    TForm1& main = Start(program.Env({}, false));
    main.SetOptions(&options);
    // Template read from the program folder; %PI% and %PS% are replaced by the station's values.
    WriteFileBytes(main.ProgramFolder() + "orvane.otp", "%PI% %PS%");
    fs::create_directories(main.DocumentsFolder());
    const std::string report = main.DocumentsFolder() + "auto D3C2.txt";

    // With no PI received, no report is written, not even one under a placeholder name.
    main.Clear1Click(); // no PI yet
    EXPECT_FALSE(fs::exists(main.DocumentsFolder() + "auto ----.txt"));
    SendStation(main, 0xD3C2);
    main.Clear1Click();
    // Each report line ends in CR LF.
    EXPECT_EQ(ReadFileBytes(report), "D3C2 ABCDEFGH\r\n") << main.StatusText().toStdString();

    // The reset made the next report due: closing writes it.
    fs::remove(report);
    SendStation(main, 0xD3C2);
    // Closing writes the report that the reset made due.
    main.close();
    EXPECT_EQ(ReadFileBytes(report), "D3C2 ABCDEFGH\r\n");
}

TEST_F(ReportDialogsTest, CreateReportFromTheMenuWithTheChosenFile) {
    // Fixes the local clock so that the default file name handed to the save dialog can be checked
    // exactly.
    program.time.SetLocal({2024, 5, 1, 13, 5, 9, 0});
    TForm1& main = Start(program.Env({}, false));
    WriteFileBytes(main.ProgramFolder() + "orvane.otp", "%PI% on %frequency%");
    SendStation(main, 0x1234);
    // The main window's frequency choice fills %frequency%, with " MHz" appended.
    main.CBFREQ->setCurrentIndex(main.CBFREQ->findText("101.3"));
    const std::string file = program.dir.path().toStdString() + "/chosen.txt";
    program.modal.fileToSave = file;
    main.CreateReport1Click();
    EXPECT_EQ(ReadFileBytes(file), "1234 on 101.3 MHz\r\n");
    // The dialog opened in the documents folder on the default name expanded.
    EXPECT_EQ(program.modal.saveFolder, main.DocumentsFolder() + "2024-05-01 13-05-09 1234 ABCDEFGH.txt");
}

TEST_F(ReportDialogsTest, TheOptionsDialogDrivesReportsAndTheWorkspaceKeepsTheirFolder) {
    const std::string root = program.dir.path().toStdString();
    fs::create_directories(root + "/templates");
    WriteFileBytes(root + "/templates/mine.otp", "mine %PI%");
    // The user data folder of the fake program, as the settings tests find it.
    const std::string data = GetDataFolder(false, true, program.ProgramFolder() + "orvane");
    // Workspace read at start-up that sets the report folder, automatic saving, the name pattern
    // and the template; the automatic report below uses that template.
    WriteFileBytes(data + "default.owk", "[General]\nReportDir=" + root + "/reports/\nAutosaveReports=1\n"
                                         "ReportFilename=auto %pi.txt\nReportTemplate=" + root +
                                         "/templates/mine.otp\n");
    TForm1& main = Start(program.Env({}, false));
    fs::create_directories(main.DocumentsFolder());
    SendStation(main, 0xD3C2);
    main.Clear1Click();
    EXPECT_EQ(ReadFileBytes(main.DocumentsFolder() + "auto D3C2.txt"), "mine D3C2\r\n");

    // The save dialog starts in the workspace's folder; the folder of the
    // report saved by hand goes back into the workspace.
    SendStation(main, 0xD3C2);
    fs::create_directories(root + "/picked");
    program.modal.fileToSave = root + "/picked/by hand.txt";
    main.CreateReport1Click();
    // rfind(..., 0) == 0: the dialog's starting path lies under the workspace's ReportDir.
    EXPECT_EQ(program.modal.saveFolder.rfind(root + "/reports/", 0), 0u) << program.modal.saveFolder;
    EXPECT_EQ(ReadFileBytes(root + "/picked/by hand.txt"), "mine D3C2\r\n");
    main.SaveWorkspace();
    // After a save by hand, the folder of the chosen file becomes the workspace's ReportDir.
    EXPECT_EQ(TIniFile(main.WorkspaceFile()).ReadString("General", "ReportDir", ""), root + "/picked/");
}

TEST_F(ReportDialogsTest, MainWindowAndAboutBoxShowOurIcon) {
    TForm1& main = Start();
    EXPECT_FALSE(main.windowIcon().isNull());
    // Same as asserting that the about box's icon pixmap is not null.
    ASSERT_NE(app->Forms().about->ProgramIcon->pixmap().isNull(), true);
}

TEST_F(ReportDialogsTest, AboutBoxLinksOpenTheFoldersAsFileUrls) {
    // A folder name that a hand-made "file:///" link would break.
    const std::string folder = program.dir.path().toStdString() + "/odd #1 100% [x]/";
    fs::create_directories(folder);
    AppEnv env = program.Env({}, false);
    // Setting the program path inside the odd folder makes that folder the program folder that
    // URL2 shows.
    env.programPath = folder + "orvane";
    TForm1& main = Start(std::move(env));
    TAboutBox& about = *app->Forms().about;
    EXPECT_EQ(about.ProductName->text(), "Orvane");
    EXPECT_TRUE(about.ProductName->font().bold());
    EXPECT_EQ(about.Version->text(), "RDS Decoder and Analyser");
    // The version of the build, as the manual names it.
    EXPECT_EQ(about.Comments->text(), "Version " ORVANE_VERSION);

    // Folder links and their expected text: URL2 the program folder, URL3 the user data folder,
    // URL4 the plug-ins folder under the program folder.
    const std::pair<controls::TLinkLabel*, std::string> links[] = {
        {about.URL2, folder}, {about.URL3, main.DataFolder()}, {about.URL4, folder + "plugins/"}};
    // Keeps URL2 and URL3 from checking the same path.
    EXPECT_NE(main.DataFolder(), folder);
    for (const auto& [label, path] : links) {
        EXPECT_EQ(label->text().toStdString(), path);
        EXPECT_FALSE(label->isHidden()) << path;
        program.shell.opened.clear();
        label->Click();
        ASSERT_EQ(program.shell.opened.size(), 1u) << path;
        // StrictMode rejects a raw '%', '#' or '[' in the link, so the link must be properly
        // percent-encoded; toLocalFile must then give back the exact folder.
        const QUrl url(QString::fromStdString(program.shell.opened[0]), QUrl::StrictMode);
        EXPECT_TRUE(url.isValid()) << program.shell.opened[0];
        EXPECT_EQ(url.scheme(), "file");
        EXPECT_EQ(url.toLocalFile().toStdString(), path);
    }
}

// A program folder copied from old media, named in Windows-1252: each label
// shows the folder as text, and its link names the folder's own bytes.
TEST_F(ReportDialogsTest, AboutBoxLinksOfAFolderNotInUtf8OpenThatFolder) {
    // The folder name holds the raw bytes; shown is the text the labels are expected to display
    // for it.
    const std::string folder = program.dir.path().toStdString() + "/D\xFCsseldorf 100%/";
    const std::string shown = program.dir.path().toStdString() + "/D\xC3\xBCsseldorf 100%/";
    fs::create_directories(folder + "plugins");
    AppEnv env = program.Env({}, false);
    env.programPath = folder + "orvane";
    Start(std::move(env));
    TAboutBox& about = *app->Forms().about;
    const std::pair<controls::TLinkLabel*, std::string> links[] = {{about.URL2, ""}, {about.URL4, "plugins/"}};
    for (const auto& [label, under] : links) {
        SCOPED_TRACE(under);
        EXPECT_EQ(label->text().toStdString(), shown + under);
        program.shell.opened.clear();
        label->Click();
        ASSERT_EQ(program.shell.opened.size(), 1u);
        const std::string link = program.shell.opened[0];
        ASSERT_TRUE(link.starts_with("file://")) << link;
        EXPECT_TRUE(QUrl(QString::fromStdString(link), QUrl::StrictMode).isValid()) << link;
        EXPECT_EQ(QByteArray::fromPercentEncoding(QByteArray::fromStdString(link.substr(7))).toStdString(),
                  folder + under);
        // With the shell refusing, the click shows one message that names the folder as shown
        // text.
        program.shell.refuseOpen = true;
        program.modal.messages.clear();
        label->Click();
        // Reset so the next label's first click opens normally.
        program.shell.refuseOpen = false;
        EXPECT_EQ(program.modal.messages, std::vector<std::string>{"Can't start a file manager for " + shown + under +
                                                                   ". \rOpen the folder with a file manager of your "
                                                                   "choice."});
    }
}

// A desktop with no file manager or browser set up: the click says what
// could not be opened and what to do instead.
TEST_F(ReportDialogsTest, AboutBoxLinksThatNothingOpensSaySo) {
    TForm1& main = Start();
    TAboutBox& about = *app->Forms().about;
    about.URL4->Click();
    // When the shell opens the link, no message appears.
    EXPECT_TRUE(program.modal.messages.empty());
    program.shell.refuseOpen = true;
    const std::pair<controls::TLinkLabel*, std::string> links[] = {
        {about.URL2, "Can't start a file manager for " + main.ProgramFolder() +
                         ". \rOpen the folder with a file manager of your choice."},
        {about.URL4, "Can't start a file manager for " + main.ProgramFolder() +
                         "plugins/. \rOpen the folder with a file manager of your choice."},
        {about.URL1, "Can't start a web browser for https://www.orvane.org. \rEnter the address in a browser of your "
                     "choice."}};
    for (const auto& [label, message] : links) {
        program.modal.messages.clear();
        program.shell.opened.clear();
        label->Click();
        // Even when refused, each click still makes exactly one attempt to open.
        EXPECT_EQ(program.shell.opened.size(), 1u);
        EXPECT_EQ(program.modal.messages, std::vector<std::string>{message});
    }
}

TEST_F(ReportDialogsTest, AboutBoxLinksLookLikeLinks) {
    Start();
    TAboutBox& about = *app->Forms().about;
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    // The folder links are expected in the group box's text colour; only the web link, URL1, is
    // blue.
    const QColor windowText = about.GroupBox1->palette().color(QPalette::WindowText);
    const std::pair<controls::TLinkLabel*, QColor> links[] = {
        {about.URL1, QColor(Qt::blue)}, {about.URL2, windowText}, {about.URL3, windowText}, {about.URL4, windowText}};
    for (const auto& [label, colour] : links) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(label->font().underline());
        EXPECT_EQ(label->palette().color(QPalette::WindowText), colour);
        // Under the mouse: white and underlined; then back.
        QTest::mouseMove(label, label->rect().center());
        // The enter event is sent by hand as well, so the hover colour does not depend on the
        // synthetic move producing one.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(label, &enter);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
        EXPECT_TRUE(label->font().underline());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(label, &leave);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), colour);
    }
    // The picture a reviewer looks at.
    if (const char* out = std::getenv("ORVANE_WRITE_SCREENSHOTS")) {
        // Written only when the variable names an output folder; the picture is saved as
        // about-box.png there.
        EXPECT_TRUE(about.grab().save(QDir(out).filePath("about-box.png")));
    }
}

TEST_F(ReportDialogsTest, AboutBoxHidesTheUserDataLinkWhenItIsTheProgramFolder) {
    // The user data folder is <XDG_DATA_HOME>/<program folder's name>.
    const std::string saved = std::getenv("XDG_DATA_HOME");
    // Points the user data folder at the temporary folder, so that it becomes <temporary
    // folder>/<program folder's name>, which equals the program folder.
    setenv("XDG_DATA_HOME", program.dir.path().toUtf8().constData(), 1);
    TForm1& main = Start(program.Env({}, false));
    // Restored right after Start, once the data folder has been worked out.
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
    // Only when both folders match is the URL3 link hidden; the other two stay visible.
    ASSERT_EQ(main.DataFolder(), main.ProgramFolder());
    TAboutBox& about = *app->Forms().about;
    EXPECT_TRUE(about.URL3->isHidden());
    EXPECT_FALSE(about.URL2->isHidden());
    EXPECT_FALSE(about.URL4->isHidden());
}

TEST_F(ReportDialogsTest, AboutBoxClosesOnEscape) {
    Start();
    TAboutBox& about = *app->Forms().about;
    about.show();
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
    // As with the decoder data window, Escape leaves the result Accepted.
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

} // namespace

// A template that is gone is named on the status line, a long path shortened
// in its middle so that the message's own words stay whole.
TEST_F(ReportDialogsTest, AMissingTemplateIsNamedWithinTheStatusLine) {
    TForm1& main = Start();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // A short path and a 146-character one (1 + 60 + 1 + 80 + 4) too long for a status line; the
    // second must be shortened in its middle.
    const std::string templates[] = {"/gone/t.otp", "/" + std::string(60, 'd') + "/" + std::string(80, 't') + ".otp"};
    int report = 0;
    for (const std::string& templ : templates) {
        SCOPED_TRACE(templ);
        app->Forms().dopt->EOTP->setText(QString::fromStdString(templ));
        // Each template is saved to its own file, r1.txt then r2.txt, so the two runs do not share
        // an output.
        main.Reports().SaveReport(main.DocumentsFolder() + "r" + std::to_string(++report) + ".txt");
        EXPECT_TRUE(ShownNaming(main, "Cannot find the report template file (" + templ + ")!", templ));
    }
}
