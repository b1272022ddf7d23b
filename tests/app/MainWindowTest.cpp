/*
 * Drives the whole program through its main window, with fakes standing in for the outside world:
 * FakeProgram supplies the environment, the modal boxes, the shell and a clock that only moves
 * when a test advances it, so timers fire at exact times. RecordingPlugins keeps every command the
 * plug-ins receive, in order, as static state shared by all tests. Start builds an OrvaneApp from
 * the fake environment and creates its windows, and the tests then call the window's handlers
 * directly and check the commands, status text, menus and files that result. A few plain tests
 * check the command-line rule and the manual's table of status messages.
 */
#include "AppFakes.h"
#include "OrvaneApp.h"
#include "GradButton.h"
#include "Unit1.h"
#include "StreamServer.h"
#include "ValueTable.h"
#include "about.h"
#include "dd.h"
#include "freq.h"
#include "opt.h"
#include "si.h"
#include "src.h"
#include "TcpErrors.h"
#include "TestFiles.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QStatusBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

using namespace orvane;
using namespace orvane::test;

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    // The recording state is static and outlives each fixture, so without this reset a test would
    // also see the commands and forms of the one before it.
    void SetUp() override {
        RecordingPlugins::Seen().clear();
        RecordingPlugins::Forms() = nullptr;
    }
    // Cleared before the fixture's app is destroyed, so nothing later holds a pointer into forms
    // that are about to go away.
    void TearDown() override { RecordingPlugins::Forms() = nullptr; }

    // The forms are handed to the recording plug-ins before CreateWindows because commands are
    // already sent while the windows are being created, and their records note which windows
    // existed at that moment.
    TForm1& Start(std::vector<std::string> args = {}) {
        app = std::make_unique<OrvaneApp>(program.Env(std::move(args)));
        RecordingPlugins::Forms() = &app->Forms();
        app->CreateWindows();
        return *app->Forms().form1;
    }
    // Only the command names, in the order they were sent; parameters and the window flags are
    // read from Seen() directly where a test needs them.
    std::vector<std::string> Commands() const {
        std::vector<std::string> out;
        for (const auto& s : RecordingPlugins::Seen()) out.push_back(s.command);
        return out;
    }
    // A prefix match, so "MOVE" picks up both "MOVEX -7" and "MOVEY 11", and "LEFT" picks up "LEFT
    // 120".
    std::vector<std::string> CommandsWith(const std::string& prefix) const {
        return RecordingPlugins::CommandsWith(prefix);
    }

    // Its modal fake records the boxes shown and gives canned answers, time is advanced by hand,
    // shell records what was opened, and dir is a scratch folder.
    FakeProgram program;
    std::unique_ptr<OrvaneApp> app;
};

} // namespace

TEST_F(MainWindowTest, CreatesTheWindowsInOrderAndTheOptionsDialogCompletesStartup) {
    TForm1& main = Start();
    const AppForms& f = app->Forms();
    ASSERT_TRUE(f.dsrc && f.about && f.fdd && f.dopt && f.fsi && f.dfreq);
    EXPECT_EQ(QCoreApplication::applicationName(), "Orvane");
    EXPECT_EQ(main.windowTitle(), "Orvane - default.owk");
    EXPECT_EQ(f.dsrc->windowTitle(), "Select RDS Source");
    EXPECT_EQ(f.about->windowTitle(), "About");
    EXPECT_EQ(f.fdd->windowTitle(), "Decoder Data");
    EXPECT_EQ(f.dopt->windowTitle(), "Options");
    EXPECT_EQ(f.fsi->windowTitle(), "Status Information");
    EXPECT_EQ(f.dfreq->windowTitle(), "Saving Report");

    // The workspace and the start-up's reset of the decoded data ran while
    // the options dialog was being created: the decoder-data window existed,
    // the options dialog and the status window did not yet.
    const auto& seen = RecordingPlugins::Seen();
    // ASSERT rather than EXPECT because the next lines index seen[4] and seen[5]; the four
    // rectangle commands come first, then the workspace is opened, then the data reset.
    ASSERT_EQ(Commands(), (std::vector<std::string>{"LEFT", "TOP", "RIGHT", "BOTTOM", "OPENWORKSPACE", "RESETDATA"}));
    EXPECT_EQ(seen[4].parameter, main.WorkspaceFile());
    EXPECT_TRUE(seen[5].decoderDataExisted);
    EXPECT_FALSE(seen[5].optionsDialogExisted);
    EXPECT_FALSE(seen[5].statusWindowExisted);

    // "justcreated" is the state the plug-in host reports once startup is done and nothing has
    // been played or closed.
    EXPECT_EQ(main.Plugins().State(), "justcreated");
    EXPECT_EQ(main.SourceNumber(), TForm1::kSourceNone);
    EXPECT_EQ(main.ProgramFolder(), program.ProgramFolder());
    EXPECT_EQ(main.DataFolder(), std::string(qgetenv("XDG_DATA_HOME")) + "/orvane/");
    EXPECT_EQ(main.WorkspaceFile(), main.DataFolder() + "default.owk");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(main.DataFolder())).isDir());
}

TEST_F(MainWindowTest, ClosingSendsExitBeforeResetDataThenFreesThePlugins) {
    TForm1& main = Start();
    RecordingPlugins::Seen().clear();
    main.close();
    // The workspace is saved while the plug-ins are still live; RESETDATA comes only after EXIT.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"SAVEWORKSPACE", "EXIT", "RESETDATA"}));
    EXPECT_EQ(main.Plugins().State(), "exit");
    // Once the host is in the "exit" state a further command reaches no plug-in, so the count
    // stays at the three recorded by the close.
    main.Plugins().SendCommandToAll("RESETDATA", "");
    EXPECT_EQ(Commands().size(), 3u);
}

// A close asked for (a signal) while a box runs its own loop waits until the
// box has ended and its caller, which goes on using the window, has returned.
TEST_F(MainWindowTest, AnAskedCloseWaitsForTheCallerOfABoxThatIsUp) {
    TForm1& main = Start();
    std::vector<std::string> order;
    QObject::connect(&main, &TForm1::Closed, [&] { order.push_back("closed"); });
    // Queued with a zero delay, this runs only after app->Run() has started its event loop, which
    // is where a real box would be opened from.
    QTimer::singleShot(0, [&] {
        QEventLoop box; // as a box's exec() runs it
        // The close is requested from inside the nested loop, as a signal handler would do while a
        // box is up.
        QTimer::singleShot(0, [&] { app->RequestClose(); });
        // The box ends on its own after 100 ms; if the close were carried out at once, the
        // plug-ins would already be in "exit" when the next line reads their state.
        QTimer::singleShot(100, &box, &QEventLoop::quit);
        box.exec();
        order.push_back("box ended, plug-ins " + main.Plugins().State());
    });
    // Bounded: a close that never comes fails instead of hanging.
    bool timedOut = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        // Ends Run() with code 1, so a close that never happens fails the EXPECT_EQ below instead
        // of hanging the test run.
        QCoreApplication::exit(1);
    });
    watchdog.start(20000);
    EXPECT_EQ(app->Run(), 0);
    EXPECT_FALSE(timedOut) << "the program did not close";
    // "justcreated" recorded after the box ended shows that nothing of the close had run yet, and
    // "closed" comes after it.
    EXPECT_EQ(order, (std::vector<std::string>{"box ended, plug-ins justcreated", "closed"}));
    EXPECT_EQ(main.Plugins().State(), "exit");
}

TEST_F(MainWindowTest, FirstStartOpensTheSourceDialogOnlyWithoutSettingsFile) {
    for (bool settingsExist : {false, true}) {
        SCOPED_TRACE(settingsExist);
        program.modal.shown.clear();
        // The settings file sits in the data folder, under the XDG data directory the fake
        // environment sets.
        QFile settings(QString::fromStdString(std::string(qgetenv("XDG_DATA_HOME")) + "/orvane/orvane.ini"));
        if (settingsExist) {
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
            settings.close();
        } else {
            settings.remove();
        }
        Start();
        // 499 ms and then 1 more put the source dialog exactly at the 500 ms mark; the 5000 ms
        // after that checks it does not come back.
        program.time.Advance(499);
        EXPECT_TRUE(program.modal.shown.empty());
        program.time.Advance(1);
        program.time.Advance(5000); // once only
        if (settingsExist) EXPECT_TRUE(program.modal.shown.empty());
        else EXPECT_EQ(program.modal.shown, std::vector<std::string>{"DSRC"});
        // Destroying the app ends this start, so the next pass of the loop starts the program
        // again from scratch.
        app.reset();
        settings.remove();
    }
}

TEST_F(MainWindowTest, MovementFollowsTheRectangleSentWithTheWorkspace) {
    TForm1& main = Start();
    // Loading the workspace sent the rectangle before the window was shown.
    EXPECT_TRUE(main.RectangleSent());
    // The window has to be shown and exposed before its frame geometry is the one the window
    // system really placed.
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const QPoint start = main.frameGeometry().topLeft();
    main.move(start + QPoint(20, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return main.frameGeometry().topLeft() == start + QPoint(20, 0); }, 2000));
    // Lets the move's events be handled before the record is cleared, so the 20-pixel move cannot
    // show up in the MOVE checks below.
    QCoreApplication::processEvents();
    RecordingPlugins::Seen().clear();

    main.SendWindowRect();
    const QRect r = main.frameGeometry();
    EXPECT_EQ(CommandsWith("LEFT").at(0), "LEFT " + std::to_string(r.left()));
    EXPECT_EQ(CommandsWith("TOP").at(0), "TOP " + std::to_string(r.top()));
    // RIGHT and BOTTOM are left plus width and top plus height, one past QRect::right() and
    // bottom(): a frame at left 100 and width 640 sends "RIGHT 740".
    EXPECT_EQ(CommandsWith("RIGHT").at(0), "RIGHT " + std::to_string(r.left() + r.width()));
    EXPECT_EQ(CommandsWith("BOTTOM").at(0), "BOTTOM " + std::to_string(r.top() + r.height()));

    // The remembered position followed the first move, so only this one counts.
    main.move(main.pos() + QPoint(-7, 11));
    // MOVEY is sent after MOVEX, so waiting for MOVEY means both have arrived.
    EXPECT_TRUE(QTest::qWaitFor([&] { return CommandsWith("MOVEY").size() == 1; }, 2000));
    EXPECT_EQ(CommandsWith("MOVE"), (std::vector<std::string>{"MOVEX -7", "MOVEY 11"}));
}

TEST_F(MainWindowTest, StatusMessageGivesWayToHintsFiveSecondsAfterTheLastMessage) {
    TForm1& main = Start();
    auto hint = [&] {
        QStatusTipEvent tip("Program Identification");
        QCoreApplication::sendEvent(&main, &tip);
    };
    // A hint that comes while a message is fresh does not replace it.
    main.Show("Connection error!");
    hint();
    EXPECT_EQ(main.StatusText(), "Connection error!");
    program.time.Advance(3000);
    main.Show("Playback error: gone"); // restarts the five seconds
    // 3000 ms after the first message and 4999 ms after the second: the first message's five
    // seconds are long gone, yet the hint is still held back because the second restarted the
    // count.
    program.time.Advance(4999);
    hint();
    EXPECT_EQ(main.StatusText(), "Playback error: gone");
    // At exactly 5000 ms after the last message the line goes back to showing hints.
    program.time.Advance(1);
    EXPECT_TRUE(main.AutoHint());
    hint();
    EXPECT_EQ(main.StatusText(), "Program Identification");

    main.Show("Sound card error!");
    EXPECT_FALSE(main.AutoHint());
    // An empty message clears the line and hands it back to hints at once, without waiting five
    // seconds.
    main.Show("");
    EXPECT_TRUE(main.AutoHint());
    EXPECT_EQ(main.StatusText(), "");
}

TEST_F(MainWindowTest, AStatusTextTooLongForTheLineShowsWholeInItsToolTip) {
    TForm1& main = Start();
    QStatusBar* bar = main.statusBar();
    const std::string longText =
        "Playback error: Unable to open the file " + std::string(40, 'x') + "/" + std::string(60, 'y') + ".orv";
    // Makes sure the text really is too wide for the bar, or the tooltip check below would prove
    // nothing.
    ASSERT_GT(bar->fontMetrics().horizontalAdvance(QString::fromStdString(longText)), bar->width());
    main.Show(longText);
    EXPECT_EQ(bar->toolTip().toStdString(), longText);
    // A text that fits needs none, nor does an empty line.
    main.Show("Normal speed");
    EXPECT_TRUE(bar->toolTip().isEmpty());
    main.Show(longText);
    main.Show("");
    EXPECT_TRUE(bar->toolTip().isEmpty());
}

// The messages that name nothing fit the line whole: the main window cannot
// be widened to show what is cut.
TEST_F(MainWindowTest, EveryFixedStatusMessageFitsTheLine) {
    TForm1& main = Start();
    // The bar has its real width only once the window is shown.
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QStatusBar* bar = main.statusBar();
    // With written set to false, Message() gives the text reported when the association could not
    // be written.
    AssociationResult unwritten;
    unwritten.written = false;
    const std::string messages[] = {
        unwritten.Message(),
        Recorder::kWriteError,
        Recorder::kNothingToRecord,
        Recorder::kSourceNotConnected,
        WorkspaceManager::kCannotWrite,
        PluginHost::kLoadError,
        "Connection error: Unable to open the COM port (COM255)!",
        "Connection error: COM port line error (COM255)!",
        "Playback error: Unable to read from the file!",
        "Playback error: Unable to access the stream",
        TcpErrorText(10000 + EMSGSIZE),
        TcpErrorText(10054),
        TForm1::kPriorityRefused + std::string(std::strerror(EACCES)),
        TForm1::kPriorityRefused + std::string(std::strerror(EPERM)),
    };
    for (const std::string& m : messages) {
        main.Show(m);
        // The 12-pixel margin leaves room around the text inside the status line.
        EXPECT_LE(bar->fontMetrics().horizontalAdvance(main.StatusText()), bar->width() - 12) << m;
    }
}

// A user who meets a message looks it up in the manual's table of messages.
TEST(StatusMessages, TheManualsTableListsEveryFixedOne) {
    // The manual's path comes from the build through ORVANE_MANUAL_MD.
    const std::string manual = ReadFileBytes(ORVANE_MANUAL_MD);
    const size_t table = manual.find("### Messages on the status line");
    ASSERT_NE(table, std::string::npos);
    // Only the part from the heading on is searched, so a message quoted earlier in the manual
    // does not count as listed.
    const std::string rows = manual.substr(table);
    AssociationResult unwritten;
    unwritten.written = false;
    const std::string messages[] = {
        unwritten.Message(),       Recorder::kWriteError,  Recorder::kNothingToRecord, Recorder::kSourceNotConnected,
        WorkspaceManager::kCannotWrite, PluginHost::kLoadError, TForm1::kPriorityRefused,
    };
    // Each message must open a table row, that is, follow a line end and the row's leading "| ".
    for (const std::string& m : messages) EXPECT_NE(rows.find("\n| " + m), std::string::npos) << m;
    // A fixed reason given after a file's name.
    EXPECT_NE(rows.find(std::string("\"") + PluginHost::kCrashedWhileLoading + "\""), std::string::npos);
}

TEST_F(MainWindowTest, MenuTableAndFrequencyList) {
    TForm1& main = Start();
    struct Item {
        const char* name;
        const char* caption;
        const char* shortcut;
    };
    const Item items[] = {
        {"PlayFile1", "Play File...", "Ctrl+P"},
        {"FileInformation1", "File Information...", "Ctrl+I"},
        {"PlayLocation1", "Play Stream...", ""},
        {"CreateReport1", "Create Report...", "Ctrl+R"},
        {"OpenWorkspace1", "Open Workspace...", ""},
        {"SaveWorkspace1", "Save Workspace", ""},
        {"SaveWorkspaceAs1", "Save Workspace As...", ""},
        {"Exit1", "Exit", ""},
        {"Data1", "Decoder Data...", ""},
        {"Clear1", "Reset Data", "Ctrl+N"},
        {"MSI", "Status Information...", ""},
        {"SelectRDSInput1", "Select RDS Source...", ""},
        {"Options1", "Options...", ""},
        {"OrvaneHelp1", "Orvane Help...", ""},
        {"About1", "About...", ""},
    };
    for (const Item& it : items) {
        SCOPED_TRACE(it.name);
        auto* a = main.findChild<QAction*>(it.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), it.caption);
        EXPECT_EQ(a->shortcut().toString(), it.shortcut);
        // Every item leads to its window or action.
        EXPECT_TRUE(a->isEnabled());
    }
    // 87.5 to 108.0 MHz in steps of 0.1 gives (108.0 - 87.5) / 0.1 + 1 = 206 entries; index 125 is
    // 87.5 + 12.5 = 100.0.
    ASSERT_EQ(main.CBFREQ->count(), 206);
    EXPECT_EQ(main.CBFREQ->itemText(0), "87.5");
    EXPECT_EQ(main.CBFREQ->itemText(125), "100.0");
    EXPECT_EQ(main.CBFREQ->itemText(205), "108.0");
}

TEST_F(MainWindowTest, FrequencyListUsesAPointWhateverTheLocale) {
    const QLocale saved;
    // The list is filled when the window is created, so the comma-decimal locale must be the
    // default during Start and is put back right after it.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TForm1& main = Start();
    QLocale::setDefault(saved);
    EXPECT_EQ(main.CBFREQ->itemText(1), "87.6");
}

TEST_F(MainWindowTest, PluginItemsReachTheirPluginByIndex) {
    TForm1& main = Start();
    auto* plugins = main.findChild<QMenu*>("Plugins1");
    ASSERT_NE(plugins, nullptr);
    // Only the plug-in with a Command entry gets items.
    ASSERT_EQ(plugins->actions().size(), 1);
    EXPECT_EQ(plugins->actions()[0]->text(), "Recorder");
    RecordingPlugins::Seen().clear();
    // The plug-in's menu item sends CONFIGURE and miShowHideClick(0) sends SHOW; index 7 matches
    // no loaded plug-in and adds nothing to the record.
    plugins->actions()[0]->trigger();
    main.miShowHideClick(0);
    main.miShowHideClick(7); // no such plug-in: nothing happens
    EXPECT_EQ(Commands(), (std::vector<std::string>{"CONFIGURE", "SHOW"}));
}

// A plug-in file named in Windows-1252, with no name of its own: its items
// show the file name as text.
TEST_F(MainWindowTest, APluginFileNamedInWindows1252ShowsItsNameAsText) {
    // A loader that lists one file whose name is not UTF-8 and resolves only the Command symbol,
    // so the plug-in has no name of its own; Open hands back the loader itself as the handle.
    struct Windows1252Plugin : IPluginLoader {
        static void Command(const char*, const char*) {}
        std::vector<std::string> List(const std::string&) override { return {"Gr\xFCn.so"}; }
        void* Open(const std::string&, std::string&) override { return this; }
        void* Symbol(void*, const char* name) override {
            return std::string(name) == "Command" ? reinterpret_cast<void*>(&Command) : nullptr;
        }
        void Close(void*) override {}
    };
    AppEnv env = program.Env();
    env.pluginLoader = [] { return std::make_unique<Windows1252Plugin>(); };
    app = std::make_unique<OrvaneApp>(env);
    app->CreateWindows();
    auto* plugins = app->Forms().form1->findChild<QMenu*>("Plugins1");
    ASSERT_NE(plugins, nullptr);
    ASSERT_EQ(plugins->actions().size(), 1);
    // The menu text is the file name without its extension, turned into UTF-8.
    EXPECT_EQ(plugins->actions()[0]->text().toStdString(), "Gr\xC3\xBCn");
}

TEST_F(MainWindowTest, APluginWhoseInitializeFailedGetsNoMenuItems) {
    // Failing initialisation is switched on only for Start, so no later test inherits it.
    RecordingPlugins::FailInitialize() = true;
    TForm1& main = Start();
    RecordingPlugins::FailInitialize() = false;
    EXPECT_TRUE(main.StatusText().startsWith(PluginHost::kLoadError)) << main.StatusText().toStdString();
    // The status line begins with the load error, and its tooltip gives the full text with the
    // file name and the reason on its own line.
    EXPECT_EQ(main.statusBar()->toolTip().toStdString(),
              std::string(PluginHost::kLoadError) + " recorder.so\nrecorder.so: cannot initialise");
    // Both plug-ins are still listed; the first is the one that failed, and because of it no menu
    // item named "Recorder" is made anywhere.
    ASSERT_EQ(main.Plugins().Plugins().size(), 2u);
    EXPECT_FALSE(main.Plugins().Plugins()[0].initialised);
    EXPECT_TRUE(main.findChild<QMenu*>("Plugins1")->actions().isEmpty());
    for (const QAction* a : main.menuBar()->findChildren<QAction*>()) EXPECT_NE(a->text(), "Recorder");
}

TEST_F(MainWindowTest, HelpOpensTheManualOrSaysWhyNot) {
    TForm1& main = Start();
    main.OrvaneHelp1Click();
    // With no manual in the program folder the shell is not asked to open anything; only a message
    // is shown.
    EXPECT_TRUE(program.shell.opened.empty());
    EXPECT_EQ(program.modal.messages, std::vector<std::string>{"The manual " + program.ProgramFolder() +
                                                               "orvane.pdf is missing. \rInstall Orvane again "
                                                               "to get it back."});
    // The manual the build laid out, placed where an installed program has it.
    const QString built = qEnvironmentVariable("ORVANE_PROGRAM_DIR") + "/orvane.pdf";
    // Copied from the folder the build fills, named by ORVANE_PROGRAM_DIR, into the fake program
    // folder.
    ASSERT_TRUE(QFile::copy(built, QString::fromStdString(program.ProgramFolder() + "orvane.pdf")))
        << built.toStdString();
    main.OrvaneHelp1Click();
    EXPECT_EQ(program.shell.opened, std::vector<std::string>{program.ProgramFolder() + "orvane.pdf"});
    EXPECT_EQ(program.modal.messages.size(), 1u) << "opened, so nothing more to say";
    // No PDF viewer on the desktop.
    program.shell.refuseOpen = true;
    main.OrvaneHelp1Click();
    ASSERT_EQ(program.modal.messages.size(), 2u);
    EXPECT_EQ(program.modal.messages.back(), "Can't start a PDF viewer for " + program.ProgramFolder() +
                                                 "orvane.pdf. \rOpen the manual with a PDF viewer of your choice.");
}

// A program folder named in Windows-1252: the manual is looked for and opened
// by the folder's bytes, and a message names it as text.
TEST_F(MainWindowTest, HelpInAProgramFolderNotInUtf8NamesTheManualAsText) {
    // folder holds the raw bytes used on disk and shown is the same name as UTF-8 text; the shell
    // gets the bytes while the messages use the text.
    const std::string folder = program.dir.path().toStdString() + "/D\xFCsseldorf/";
    const std::string shown = program.dir.path().toStdString() + "/D\xC3\xBCsseldorf/";
    std::filesystem::create_directories(folder);
    AppEnv env = program.Env();
    env.programPath = folder + "orvane";
    app = std::make_unique<OrvaneApp>(env);
    app->CreateWindows();
    TForm1& main = *app->Forms().form1;
    main.OrvaneHelp1Click();
    EXPECT_EQ(program.modal.messages,
              std::vector<std::string>{"The manual " + shown + "orvane.pdf is missing. \rInstall Orvane again to get "
                                       "it back."});
    // A file with just a PDF header is enough, since the shell is set to refuse the open anyway.
    WriteFileBytes(folder + "orvane.pdf", "%PDF-1.4\n");
    program.shell.refuseOpen = true;
    main.OrvaneHelp1Click();
    EXPECT_EQ(program.shell.opened, std::vector<std::string>{folder + "orvane.pdf"});
    EXPECT_EQ(program.modal.messages.back(), "Can't start a PDF viewer for " + shown +
                                                 "orvane.pdf. \rOpen the manual with a PDF viewer of your choice.");
}

TEST(CommandLine, WhichArgumentIsAFileToPlay) {
    struct Case {
        std::vector<std::string> args;
        std::string file;
    };
    // A file to play is found only when there is exactly one argument that is not an option; /WS:,
    // /C: and their dash forms count as options in any letter case, while "/x" is an absolute path
    // and is returned as given.
    const Case cases[] = {
        {{}, ""},
        {{"-x"}, ""},
        {{"/WS:my.owk"}, ""},
        {{"/ws:my.owk"}, ""},
        {{"/c:soc:host:23"}, ""},
        {{"-C:SOC:host:23"}, ""},
        {{"a.orv", "b.orv"}, ""},
        {{"-WS:x", "a.orv"}, ""},
        {{"rec.orv"}, "rec.orv"},
        {{"/x"}, "/x"}, // on Linux an absolute path, not an option
        {{"/home/dx/rec.orv"}, "/home/dx/rec.orv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
        EXPECT_EQ(CommandLineFile(c.args), c.file);
    }
}

TEST_F(MainWindowTest, APluginCommandIsRelayedWithin200ms) {
    TForm1& main = Start();
    RecordingPlugins::Seen().clear();
    // The trailing carriage return is stripped from the value before it is sent as the command.
    AddValue(main.ValueTable(), "COMMAND", "SHOWHIDE\r");
    // The value table is polled every 200 ms: nothing is relayed at 199 ms, and at 200 ms it is
    // sent once and the value is cleared.
    program.time.Advance(199);
    EXPECT_TRUE(RecordingPlugins::Seen().empty());
    program.time.Advance(1);
    ASSERT_EQ(Commands(), std::vector<std::string>{"SHOWHIDE"});
    EXPECT_EQ(RecordingPlugins::Seen()[0].parameter, "");
    EXPECT_EQ(ReadValue(main.ValueTable(), "COMMAND"), "");
}

TEST_F(MainWindowTest, ControlLinesOfAGroupStreamResetOrClose) {
    TForm1& main = Start();
    main.show();
    // A group whose first block is 0x1234 shows PI "1234"; the other fields are left at zero or
    // one.
    main.SendRDSGroup(TRDSGroupRec{2024, 1, 1, 0, 0, 0, 0, 0, {0, 0}, 0x1234, 0x2000, 0, 0});
    ASSERT_EQ(main.LPI->text().toStdString(), "1234");
    RecordingPlugins::Seen().clear();
    // An ordinary group of four hex blocks is not a control line, so false is returned and nothing
    // is sent.
    EXPECT_FALSE(main.GroupLines().CommandsInGroup("1234 2000 0000 0000"));
    EXPECT_TRUE(main.GroupLines().CommandsInGroup("RESET"));
    EXPECT_EQ(main.LPI->text().toStdString(), "----");
    EXPECT_EQ(Commands(), std::vector<std::string>{"RESETDATA"});
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.GroupLines().CommandsInGroup("EXIT now"));
    // The caller's event returns first; the window closes right after.
    EXPECT_TRUE(main.isVisible());
    // The close was queued, so it only takes effect once the event loop runs again.
    QCoreApplication::processEvents();
    EXPECT_FALSE(main.isVisible());
    // The close after "EXIT now" follows the same order as a normal close, after the RESETDATA
    // from "RESET".
    EXPECT_EQ(Commands(), (std::vector<std::string>{"RESETDATA", "SAVEWORKSPACE", "EXIT", "RESETDATA"}));
}

TEST_F(MainWindowTest, PlayStreamAndTuneThroughTheStreamsSocket) {
    StreamServer server;
    ASSERT_TRUE(server.Listening());
    TForm1& main = Start();
    main.show();
    program.modal.inputs = {"127.0.0.1", std::to_string(server.Port())};
    main.findChild<QAction*>("PlayLocation1")->trigger();
    // The prompts offer the defaults, and the fake answers with the server's address and port.
    EXPECT_EQ(program.modal.prompts, (std::vector<std::string>{"Host=localhost", "Port=23"}));
    ASSERT_TRUE(server.WaitForClient());
    ASSERT_TRUE(main.Playing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.Stream().Connected(); }, 10000));

    // One group of four blocks as the stream sends it; its first block becomes the PI shown.
    server.Send("C201 0408 E0CD 4F52\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.LPI->text() == "C201"; }, 10000));
    RecordingPlugins::Seen().clear();
    // Index 0 is 87.5 MHz, sent as 87500 kHz padded to six digits, "087500", both on the socket
    // and in the TUNE command to the plug-ins.
    main.CBFREQ->setCurrentIndex(0);
    main.BBTUNE->Click();
    ASSERT_TRUE(server.WaitForReceived("087500*F*D*R"));
    EXPECT_EQ(server.Received(), "087500*F*D*R");
    EXPECT_EQ(CommandsWith("TUNE"), std::vector<std::string>{"TUNE 087500"});
    EXPECT_EQ(main.LPI->text().toStdString(), "----"); // the complete reset
    const std::string workspace = main.WorkspaceFile();
    // Closing saves the workspace, which is where the host and port typed this time are kept.
    main.close();
    // The values offered next time are kept in the workspace.
    QFile saved(QString::fromStdString(workspace));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    EXPECT_TRUE(text.contains("StreamHost=127.0.0.1")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString("StreamPort=%1").arg(server.Port()))) << text.toStdString();
}
