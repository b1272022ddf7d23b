// The options and source dialogs' own handlers.
#include "AppFakes.h"
#include "CheckListBox.h"
#include "ColorBitBtn.h"
#include "FileTypes.h"
#include "OrvaneApp.h"
#include "RadioGroup.h"
#include "SpinEdit.h"
#include "Unit1.h"
#include "opt.h"
#include "src.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace orvane;
using namespace orvane::test;

namespace {

// Fixture that builds a whole app for each test, with its file types rooted in a temporary folder
// and a tool runner that only records the tools asked for. Members are constructed in declaration
// order, so xdg exists before fileTypes reads its path. They are destroyed in reverse, so app goes
// before the fileTypes and program it points into.
class OptionsDialogTest : public ::testing::Test {
protected:
    // The app's data folder under XDG_DATA_HOME is removed before the app is built, so each test
    // starts without what an earlier test in this process left there.
    void SetUp() override {
        QDir(QString::fromStdString(std::string(qgetenv("XDG_DATA_HOME")) + "/orvane")).removeRecursively();
        AppEnv env = program.Env();
        // The app gets a pointer to this member, not a copy, so the test can reassign fileTypes
        // later and the app sees the new value.
        env.fileTypes = &fileTypes;
        app = std::make_unique<OrvaneApp>(env);
        // Main, Opt and Src below dereference Forms() members without a check, so they are used
        // only after this call.
        app->CreateWindows();
    }
    TForm1& Main() { return *app->Forms().form1; }
    TDOPT& Opt() { return *app->Forms().dopt; }
    TDSRC& Src() { return *app->Forms().dsrc; }
    // Empties the spin edit's inner line edit directly instead of calling setValue, the way a user
    // blanks the field, so the exit handlers meet an empty text.
    static void Clear(TSpinEdit* edit) { edit->findChild<QLineEdit*>()->clear(); }
    // Folder that the refilled default and report filenames start with, with the trailing slash
    // already included.
    static std::string Docs() { return std::string(qgetenv("XDG_DOCUMENTS_DIR")) + "/"; }

    QTemporaryDir xdg;
    // Names of the tools the file types ran, in call order; the arguments are dropped.
    std::vector<std::string> tools;
    int mimeExit = 0; // what update-mime-database answers
    XdgFileTypes fileTypes{xdg.path().toStdString() + "/data", xdg.path().toStdString() + "/config",
                           "/opt/orvane/orvane", [this](const std::string& tool, const std::vector<std::string>&) {
                               tools.push_back(tool);
                               return tool == "update-mime-database" ? mimeExit : 0;
                           }};
    FakeProgram program;
    std::unique_ptr<OrvaneApp> app;
};

} // namespace

// The result is set to Rejected first, so Accepted afterwards can only come from closing. Escape
// has to end the same way as ColorBitBtn1, which is not how a plain QDialog treats Escape.
TEST_F(OptionsDialogTest, EscapeClosesLikeClose) {
    for (bool escape : {true, false}) {
        Opt().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Opt()));
        Opt().setResult(QDialog::Rejected);
        if (escape) QTest::keyClick(&Opt(), Qt::Key_Escape);
        else Opt().ColorBitBtn1->click();
        EXPECT_FALSE(Opt().isVisible()) << escape;
        EXPECT_EQ(Opt().result(), QDialog::Accepted) << escape;
    }
}

// All three buttons must share one colour, two glyphs and an 8-point font. Exactly one of Default
// and Cancel is set, following the result each button gives.
TEST_F(OptionsDialogTest, DialogButtonsAreColouredAndCloseWithTheirResult) {
    using controls::TColorBitBtn;
    struct Case {
        QDialog* dialog;
        TColorBitBtn* button;
        int result; // Accepted, or 2 for the Cancel kind
    };
    for (const Case& c : {Case{&Opt(), Opt().ColorBitBtn1, QDialog::Accepted}, Case{&Src(), Src().BBOK, QDialog::Accepted},
                          Case{&Src(), Src().ColorBitBtn2, 2}}) {
        const QString name = c.button->objectName();
        EXPECT_EQ(c.button->Color(), 14278368u) << name.toStdString();
        EXPECT_EQ(c.button->NumGlyphs(), 2) << name.toStdString();
        EXPECT_FALSE(c.button->Glyph().isNull()) << name.toStdString();
        EXPECT_EQ(c.button->font().pointSize(), 8) << name.toStdString();
        EXPECT_EQ(c.button->Default(), c.result == QDialog::Accepted) << name.toStdString();
        EXPECT_EQ(c.button->Cancel(), c.result != QDialog::Accepted) << name.toStdString();
        c.dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.dialog));
        // -1 matches neither expected result, so the result checked below must come from the click
        // itself.
        c.dialog->setResult(-1);
        c.button->click();
        EXPECT_FALSE(c.dialog->isVisible()) << name.toStdString();
        EXPECT_EQ(c.dialog->result(), c.result) << name.toStdString();
    }
}

// Each button must fit its frame on both sides, plus the taller of glyph and text. Its width must
// fit the frame, half the glyph image (NumGlyphs is 2), the spacing and the caption. It must also
// be no smaller than its own sizeHint.
TEST_F(OptionsDialogTest, DialogButtonsAreTallEnoughForFrameGlyphAndCaption) {
    using controls::TColorBitBtn;
    for (auto [dialog, button] : {std::pair<QDialog*, TColorBitBtn*>{&Opt(), Opt().ColorBitBtn1},
                                  {&Src(), Src().BBOK}, {&Src(), Src().ColorBitBtn2}}) {
        SCOPED_TRACE(button->objectName().toStdString());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        const QFontMetrics fm(button->font());
        const int glyphHeight = button->Glyph().height();
        ASSERT_GE(glyphHeight, 18);
        const int frame = 2 * TColorBitBtn::kFrameWidth;
        EXPECT_GE(button->height(), frame + glyphHeight);
        EXPECT_GE(button->height(), frame + fm.height());
        EXPECT_GE(button->width(), frame + button->Glyph().width() / 2 + button->Spacing() +
                                       fm.horizontalAdvance(button->text()));
        EXPECT_GE(button->height(), button->sizeHint().height());
        EXPECT_GE(button->width(), button->sizeHint().width());
        // A screenshot is written only when the variable names a folder, and only for BBOK, so
        // normal runs write no file.
        const char* out = std::getenv("ORVANE_WRITE_SCREENSHOTS");
        if (out && button == Src().BBOK) {
            EXPECT_TRUE(button->grab().save(QDir(out).filePath("source-ok-button.png")));
        }
        // Hidden again because Src appears in two pairs and must be shown fresh for each.
        dialog->hide();
    }
}

TEST_F(OptionsDialogTest, BadBlocksAndSuperPIAreLockedWhileTheDeviceLinkIsTheSource) {
    // FormShow is called directly so that it reads the source number just set. Only source 2 locks
    // both boxes; 0, 1 and 3 leave them enabled.
    for (int source : {0, 1, 2, 3}) {
        Main().SetSourceNumber(source);
        Opt().FormShow();
        EXPECT_EQ(Opt().CBBBAC->isEnabled(), source != 2) << source;
        EXPECT_EQ(Opt().CBSPI->isEnabled(), source != 2) << source;
    }
}

// Leaving an empty filename field fills in Docs() plus a fixed pattern; leaving a field that has
// text changes nothing.
TEST_F(OptionsDialogTest, EmptyFieldsAreRefilledWhenLeft) {
    Opt().EDEFFN->clear();
    Opt().EDEFFNExit();
    EXPECT_EQ(Opt().EDEFFN->text().toStdString(), Docs() + "%pi - %date %time.orv");
    Opt().EREPFN->clear();
    Opt().EREPFNExit();
    EXPECT_EQ(Opt().EREPFN->text().toStdString(), Docs() + "%date %time %pi %ps.txt");
    // A field with text is left as it is.
    Opt().EDEFFN->setText("/x/%pi.orv");
    Opt().EDEFFNExit();
    EXPECT_EQ(Opt().EDEFFN->text(), "/x/%pi.orv");

    // SETMOUTExit serves both edits and gets the edit as its argument. 25 is set first, so ending
    // at 10 cannot be the old value.
    for (TSpinEdit* edit : {Opt().SETMOUT, Opt().SEBUFLEN}) {
        edit->setValue(25);
        Clear(edit);
        Opt().SETMOUTExit(edit);
        EXPECT_EQ(edit->value(), 10) << edit->objectName().toStdString();
    }
    // The source dialog's edits become 1, as far as their ranges allow: the
    // threshold edit bound to the same handler takes its minimum.
    struct Case {
        TSpinEdit* edit;
        int expected;
    };
    // Each edit starts at its maximum, so the result cannot be a leftover. The second check holds
    // for every case, SETH1 included.
    for (const Case& c : {Case{Src().SECOM1, 1}, Case{Src().SECOM2, 1}, Case{Src().SETH2, 1}, Case{Src().SETH1, 100}}) {
        c.edit->setValue(c.edit->maximum());
        Clear(c.edit);
        Src().SECOM1Exit(c.edit);
        EXPECT_EQ(c.edit->value(), c.expected) << c.edit->objectName().toStdString();
        EXPECT_GE(c.edit->value(), c.edit->minimum());
    }
}

// Focus is moved for real instead of calling the handler, so this shows the exit handler is wired
// to losing focus. Page 0 is made current first so SETMOUT can take focus.
TEST_F(OptionsDialogTest, LeavingAnEmptySpinEditRunsItsExitHandler) {
    Opt().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Opt()));
    Opt().activateWindow();
    Opt().PageControl1->setCurrentIndex(0);
    Opt().SETMOUT->setFocus();
    // Focus comes through the window system, so the test waits for it instead of checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Opt().SETMOUT->hasFocus(); }, 2000));
    Clear(Opt().SETMOUT);
    Opt().CBREPI->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Opt().CBREPI->hasFocus(); }, 2000));
    EXPECT_EQ(Opt().SETMOUT->value(), 10);
    // The text is checked as well as the value: the field must show 10, not stay blank.
    EXPECT_EQ(Opt().SETMOUT->text(), "10");
    Opt().hide();
}

// TabSheet3Show sets RGRECEV from CBSTPI at the start; each click on CBSTPI then flips RGRECEV
// with it.
TEST_F(OptionsDialogTest, OnPIChangeFollowsDetectPIChange) {
    Opt().CBSTPI->setChecked(false);
    Opt().TabSheet3Show();
    EXPECT_FALSE(Opt().RGRECEV->isEnabled());
    Opt().CBSTPI->click();
    EXPECT_TRUE(Opt().RGRECEV->isEnabled());
    Opt().CBSTPI->click();
    EXPECT_FALSE(Opt().RGRECEV->isEnabled());
}

// Button5 unticks all 33 group items and Button4 ticks them all. Index 31 is 15B and index 32, the
// last, is "----".
TEST_F(OptionsDialogTest, SelectAllAndNoneTickEveryGroup) {
    Opt().Button5->click();
    for (int i = 0; i < 33; ++i) EXPECT_FALSE(Opt().CLBGREC->Checked(i));
    EXPECT_EQ(Opt().CLBGREC->item(32)->text(), "----");
    EXPECT_EQ(Opt().CLBGREC->item(31)->text(), "15B");
    Opt().Button4->click();
    for (int i = 0; i < 33; ++i) EXPECT_TRUE(Opt().CLBGREC->Checked(i));
}

// With fileToOpen set, Button2 takes that file. With it cleared the dialog counts as cancelled:
// EOTP keeps its text, and the dialog opened in the folder of the last template.
TEST_F(OptionsDialogTest, FindAndEditTheReportTemplate) {
    const std::string templates = QDir::homePath().toStdString() + "/templates/";
    program.modal.fileToOpen = templates + "long.otp";
    Opt().Button2Click();
    EXPECT_EQ(Opt().EOTP->text().toStdString(), templates + "long.otp");
    // The next search starts where the last template was found, and the
    // workspace keeps that folder.
    program.modal.fileToOpen.clear();
    Opt().Button2Click();
    EXPECT_EQ(program.modal.openFolder, templates);
    EXPECT_EQ(Opt().EOTP->text().toStdString(), templates + "long.otp"); // cancelled
    EXPECT_EQ(Opt().WorkspaceOptions().templateDialogDir, templates);

    const std::string prog = Main().ProgramFolder();
    // Button3 resolves the name before opening it. A bare name, or one with only a leading slash,
    // is taken from the program folder. A full path or a relative path with a folder is opened as
    // written.
    for (const auto& [text, file] : std::vector<std::pair<std::string, std::string>>{
             {"orvane.otp", prog + "orvane.otp"},
             {"/orvane.otp", prog + "orvane.otp"},
             {"/home/me/t.otp", "/home/me/t.otp"},
             {"sub/t.otp", "sub/t.otp"}}) {
        Opt().EOTP->setText(QString::fromStdString(text));
        // Cleared so each case expects exactly one opened file.
        program.shell.opened.clear();
        Opt().Button3->click();
        EXPECT_EQ(program.shell.opened, std::vector<std::string>{file}) << text;
    }
}

// A workspace may name folders in Windows-1252: the boxes show them as text,
// and the options keep naming them by their bytes until the user changes a
// box's text, which is then the name.
TEST_F(OptionsDialogTest, StoredPathsKeepTheirBytesUntilTheUserChangesTheBox) {
    // d holds a byte that is not valid UTF-8; shown is the text a box displays for that same
    // folder name.
    const std::string d = "/home/ann/D\xFCsseldorf/";
    const std::string shown = "/home/ann/D\xC3\xBCsseldorf/";
    OptionSettings o = Opt().WorkspaceOptions();
    o.defaultFilename = d + "%pi.orv";
    o.reportFilename = d + "%ps.txt";
    o.reportTemplate = d + "t\xE9.otp";
    // Set through the workspace options, so the boxes are filled from stored bytes, not typed.
    Opt().SetWorkspaceOptions(o);
    const IOptions& options = Main().Options();
    const struct {
        QLineEdit* box;
        std::function<std::string()> path;
        std::string stored, text;
    } boxes[] = {
        {Opt().EDEFFN, [&] { return options.DefaultFileName(); }, d + "%pi.orv", shown + "%pi.orv"},
        {Opt().EREPFN, [&] { return options.ReportFileName(); }, d + "%ps.txt", shown + "%ps.txt"},
        {Opt().EOTP, [&] { return options.ReportTemplate(); }, d + "t\xE9.otp", shown + "t\xC3\xA9.otp"},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.text);
        EXPECT_EQ(b.box->text().toStdString(), b.text);
        EXPECT_EQ(b.path(), b.stored);
    }
    const OptionSettings kept = Opt().WorkspaceOptions();
    EXPECT_EQ(kept.defaultFilename, o.defaultFilename);
    EXPECT_EQ(kept.reportFilename, o.reportFilename);
    EXPECT_EQ(kept.reportTemplate, o.reportTemplate);
    // Opening uses the stored bytes. When no editor starts, the message names the file by its
    // shown text.
    Opt().Button3->click();
    EXPECT_EQ(program.shell.opened, std::vector<std::string>{d + "t\xE9.otp"});
    program.shell.editorMissing = true;
    Opt().Button3->click();
    EXPECT_EQ(program.modal.messages, std::vector<std::string>{"Can't start a text editor for " + shown +
                                                               "t\xC3\xA9.otp. \rOpen the template with an editor "
                                                               "of your choice."});

    // Typed by the user: the text is the name.
    for (const auto& b : boxes) b.box->setText(QString::fromStdString(shown + "K\xC3\xB6ln/x"));
    for (const auto& b : boxes) EXPECT_EQ(b.path(), shown + "K\xC3\xB6ln/x");
    EXPECT_EQ(Opt().WorkspaceOptions().defaultFilename, shown + "K\xC3\xB6ln/x");
}

// No message when the editor starts; exactly one when it does not, with the path inside it.
TEST_F(OptionsDialogTest, EditSaysSoWhenNoEditorStarts) {
    Opt().EOTP->setText("/home/me/t.otp");
    Opt().Button3->click();
    EXPECT_TRUE(program.modal.messages.empty());

    program.shell.editorMissing = true;
    Opt().Button3->click();
    ASSERT_EQ(program.modal.messages.size(), 1u);
    EXPECT_EQ(program.modal.messages[0],
              "Can't start a text editor for /home/me/t.otp. \rOpen the template with an editor of your choice.");
}

// Button1 writes the ticked types. Showing page 1 reads the state back from fileTypes, and SetAll
// on page 0 first proves the ticks come from that read, not from what was left in the box.
TEST_F(OptionsDialogTest, AssociateRoundTripShowsTheStateReadBack) {
    Opt().PageControl1->setCurrentIndex(1);
    EXPECT_FALSE(Opt().CLBFT->Checked(0) || Opt().CLBFT->Checked(1));
    Opt().CLBFT->SetChecked(0, true);
    Opt().CLBFT->SetChecked(1, true);
    Opt().Button1->click();
    Opt().PageControl1->setCurrentIndex(0);
    Opt().CLBFT->SetAll(false);
    Opt().PageControl1->setCurrentIndex(1); // showing the page reads the state back
    EXPECT_TRUE(Opt().CLBFT->Checked(0));
    EXPECT_TRUE(Opt().CLBFT->Checked(1));
    EXPECT_TRUE(fileTypes.Registered(0) && fileTypes.Registered(1));

    // Unticking 0 and associating again reads back as unticked, though type 0's desktop entry file
    // is still there and the status line stays empty.
    Opt().CLBFT->SetChecked(0, false);
    Opt().Button1->click();
    Opt().PageControl1->setCurrentIndex(0);
    Opt().CLBFT->SetAll(true);
    Opt().PageControl1->setCurrentIndex(1);
    EXPECT_FALSE(Opt().CLBFT->Checked(0));
    EXPECT_TRUE(Opt().CLBFT->Checked(1));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(fileTypes.DesktopEntry(0))));
    EXPECT_EQ(Main().StatusText(), "");

    // Opening the dialog on that page reads the state as well.
    Opt().CLBFT->SetAll(true);
    // show() with page 1 current reads the state back, overriding the SetAll just before it.
    Opt().show();
    EXPECT_FALSE(Opt().CLBFT->Checked(0));
    EXPECT_TRUE(Opt().CLBFT->Checked(1));
    Opt().hide();
}

// A plain file named data stands where both roots should be (config lies below data), so no folder
// can be made under them.
TEST_F(OptionsDialogTest, AnAssociationThatCannotBeWrittenIsReported) {
    QTemporaryDir blocked;
    // A file where the data folder should be: nothing can be written below it.
    QFile block(blocked.path() + "/data");
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    // Assigned in place, so the pointer the app holds now reaches the blocked roots; with a null
    // runner no tool is called.
    fileTypes = XdgFileTypes(blocked.path().toStdString() + "/data", blocked.path().toStdString() + "/data/config",
                             "/opt/orvane/orvane", nullptr);
    Opt().CLBFT->SetChecked(0, true);
    Opt().Button1Click();
    EXPECT_EQ(Main().StatusText(),
              "Can't write the file types into your home folder!");
    // The read-back after the failure unticks the box that was ticked.
    EXPECT_FALSE(Opt().CLBFT->Checked(0)); // the state read back
}

// Only update-mime-database fails here; the types are still written, and the user is told to
// install shared-mime-info and associate again.
TEST_F(OptionsDialogTest, AnAssociationTheDesktopCannotTakeUpSaysWhatToDo) {
    mimeExit = kToolMissing;
    Opt().CLBFT->SetChecked(1, true);
    Opt().Button1Click();
    EXPECT_EQ(program.modal.messages, std::vector<std::string>{
                                          "The file types are saved, but the desktop will not know them until "
                                          "update-mime-database has run: install shared-mime-info, then press "
                                          "\"Associate\" again."});
    EXPECT_TRUE(Opt().CLBFT->Checked(1)); // written all the same
}

// The accessor reads the live controls, with no OK or apply step, so each change shows at once.
TEST_F(OptionsDialogTest, TheOptionsAccessorReadsTheControls) {
    const IOptions& o = Main().Options();
    Opt().CBREPI->setChecked(false);
    Opt().SETMOUT->setValue(99);
    Opt().CBBUFLEN->setCurrentIndex(2);
    Opt().RGRECEV->SetItemIndex(1);
    Opt().CBTC->setChecked(false);
    Opt().CBBBAC->setChecked(true);
    EXPECT_FALSE(o.ResetOnPIChange());
    EXPECT_EQ(o.SignalTimeoutSeconds(), 99);
    EXPECT_EQ(o.SoundCardBufferItem(), 2);
    EXPECT_EQ(o.OnPIChangeItem(), 1);
    EXPECT_FALSE(o.SeekingEnabled());
    EXPECT_TRUE(o.ConsiderBadBlocksAsCorrect());

    Opt().SEBUFLEN->setValue(42);
    Opt().CBTMEN->setChecked(false);
    Opt().CLBGREC->SetChecked(32, false);
    Opt().EDEFFN->setText("/rec/%pi.orv");
    Opt().ENAME->setText("Ana");
    Opt().ELOC->setText("Porto");
    Opt().ENOTES->setText("mast");
    EXPECT_EQ(o.RecBufferSeconds(), 42);
    EXPECT_FALSE(o.TimeMachineEnabled());
    EXPECT_TRUE(o.RecordGroupType(0));
    EXPECT_FALSE(o.RecordGroupType(32));
    // Indexes outside 0 to 32 answer false instead of failing.
    EXPECT_FALSE(o.RecordGroupType(33)); // no such item
    EXPECT_FALSE(o.RecordGroupType(-1));
    EXPECT_EQ(o.DefaultFileName(), "/rec/%pi.orv");
    EXPECT_EQ(o.RecorderName(), "Ana");
    EXPECT_EQ(o.RecorderLocation(), "Porto");
    EXPECT_EQ(o.RecorderNotes(), "mast");
}

TEST_F(OptionsDialogTest, TheSourceDialogShowsThresholdsOnlyForAnEncoderInput) {
    // The sequence starts and ends on item 2, so the thresholds and images are both shown and
    // hidden through the handler.
    for (int item : {2, 0, 1, 2}) {
        Src().RGEDGE->SetItemIndex(item);
        Src().RGEDGEClick();
        EXPECT_EQ(!Src().GBTL->isHidden(), item == 2) << item;
        EXPECT_EQ(!Src().Image3->isHidden(), item == 2) << item;
        EXPECT_EQ(!Src().Image1->isHidden(), item != 2) << item;
    }
    Src().SETH1->setValue(190);
    Src().SETH2->setValue(5);
    // Button1 sets SETH1 to 165 and SETH2 to 70 whatever they held before; both start at other
    // values.
    Src().Button1->click();
    EXPECT_EQ(Src().SETH1->value(), 165);
    EXPECT_EQ(Src().SETH2->value(), 70);
}

TEST_F(OptionsDialogTest, TheSourceDialogTakesBackWhatItWasGiven) {
    SourceSettings s;
    s.srcNum = 1;
    s.rdsEnc = true;
    s.invert = true;
    s.threshold1 = 1.31f;
    s.threshold2 = 0.07f;
    s.host = "h";
    s.port = "8";
    s.comPort1 = 255;
    s.comPort2 = 17;
    s.connectionType = 1;
    s.deviceType = 1;
    s.audioInDevice = 1;
    // The device list is set before FillFrom, so audioInDevice 1 names an item that exists.
    Src().SetInputDevices({"default", "hw:1"});
    Src().FillFrom(s);
    // With rdsEnc set, FillFrom selects RGEDGE item 2, and Taken then reports edge as false.
    EXPECT_EQ(Src().RGEDGE->ItemIndex(), 2);
    const SourceSettings t = Src().Taken();
    EXPECT_EQ(t.srcNum, 1);
    EXPECT_TRUE(t.rdsEnc && t.invert);
    EXPECT_FALSE(t.edge);
    // The thresholds are compared with EXPECT_FLOAT_EQ, which allows a few units in the last
    // place.
    EXPECT_FLOAT_EQ(t.threshold1, 1.31f);
    EXPECT_FLOAT_EQ(t.threshold2, 0.07f);
    EXPECT_EQ(t.host, "h");
    EXPECT_EQ(t.port, "8");
    EXPECT_EQ(t.comPort1, 255);
    EXPECT_EQ(t.comPort2, 17);
    EXPECT_EQ(t.connectionType, 1);
    EXPECT_EQ(t.deviceType, 1);
    EXPECT_EQ(t.audioInDevice, 1);
    EXPECT_EQ(Src().InputDevices(), (std::vector<std::string>{"default", "hw:1"}));
}
