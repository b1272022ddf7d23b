// The plug-in through its exports: window, commands, workspace settings,
// dump windows, group sequence, saving and life cycle.
#include "KelmiraHost.h"
#include "RdsEncoder.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFileSystemWatcher>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QAbstractScrollArea>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kelmira_host;

// The sequence text the window shows for these type names; and what the
// value table receives for it, written independently of the plug-in.
std::string Entries(const std::vector<std::string>& names) {
    // Each name becomes a four-character entry followed by a space: two-character names get a
    // leading space, so {"0A", "10B"} gives " 0A " + "10B ", that is " 0A 10B ", and {"0A", "--"}
    // gives " 0A  -- ".
    std::string s;
    for (const std::string& n : names) s += (n.size() == 2 ? " " : "") + n + " ";
    return s;
}
// Replaces each non-overlapping pair of spaces with one, scanning left to right. " 0A  -- "
// becomes " 0A -- ", and the leading and trailing spaces stay. Entries() never puts three spaces
// in a row, so one pass is enough.
std::string Collapsed(const std::string& s) {
    return QString::fromStdString(s).replace("  ", " ").toStdString();
}

// Red is taken from the lowest byte, green from the next and blue from the third, so 0x0000FF is
// pure red and 0x030201 is QColor(1, 2, 3). The top byte is ignored.
QColor Rgb(uint32_t colorRef) {
    return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                  static_cast<int>((colorRef >> 16) & 0xFF));
}

// Minimal RTF reading: the colour table and, per paragraph, the text of
// each run with the colour selected by \cf, the character background that
// \highlight, \cb or \chcbpat select (until \plain) and the paragraph
// shading of \cbpat (until \pard).
struct RtfRun {
    // Characters collected since the last \cf, or since the paragraph began when no \cf has come
    // yet.
    std::string text;
    // Foreground selected by the latest \cf. It is invalid for index 0 or an index outside the
    // table.
    QColor color;
    // Character background in force when the run began, or set on the run while it was still
    // empty.
    QColor background;
    // Paragraph shading from \cbpat. It is cleared by \pard and not by \plain.
    QColor shading;
};
using RtfParagraph = std::vector<RtfRun>;

// Gives one vector of runs per paragraph, split at \par. When a table is asked for, it also
// receives the colour table with the RTF empty entry 0 as an invalid QColor. Without any \pard the
// result is empty, although the table is still filled.
std::vector<RtfParagraph> ParseRtf(const std::string& rtf, std::vector<QColor>* table = nullptr) {
    std::vector<QColor> colors{QColor()};
    const size_t ct = rtf.find("{\\colortbl ;");
    if (ct != std::string::npos) {
        // 12 is the length of "{\colortbl ;", so p lands on the first "\red".
        size_t p = ct + 12;
        const size_t end = rtf.find('}', p);
        while (p < end) {
            int r = 0, g = 0, b = 0;
            // The table stops at the first entry that does not match all three components. Entries
            // must be written exactly as \redR\greenG\blueB;.
            if (std::sscanf(rtf.c_str() + p, "\\red%d\\green%d\\blue%d;", &r, &g, &b) != 3) break;
            colors.emplace_back(r, g, b);
            // Moves past this entry's ';' to the next entry.
            p = rtf.find(';', p) + 1;
        }
    }
    if (table) *table = colors;
    // Starts with one empty paragraph, so text without any \par still forms a paragraph, and an
    // empty document gives one paragraph with no runs.
    std::vector<RtfParagraph> paras(1);
    const size_t body = rtf.find("\\pard");
    if (body == std::string::npos) return {};
    QColor current, background, shading;
    auto colorAt = [&colors](int index) {
        return index >= 0 && index < static_cast<int>(colors.size()) ? colors[static_cast<size_t>(index)] : QColor();
    };
    auto newRun = [&] { paras.back().push_back({"", current, background, shading}); };
    // The body is read from the first \pard. Reading ends at the first unescaped '}', which also
    // ends it at a group that closes inside the body.
    for (size_t i = body; i < rtf.size();) {
        const char c = rtf[i];
        if (c == '}') break;
        // Raw line breaks are source layout only; paragraph breaks come from \par.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c == '\\') {
            // An escaped backslash or brace is literal text. It is added to the current run, and a
            // run is opened first if the paragraph has none.
            const char n = rtf[i + 1];
            if (n == '\\' || n == '{' || n == '}') {
                if (paras.back().empty()) newRun();
                paras.back().back().text += n;
                i += 2;
                continue;
            }
            // Reads a control word: the letters, then an optional '-' or digit followed by digits
            // as the argument, then one delimiting space that is consumed. "\cf3 x" gives word
            // "cf", argument 3, and text starting at 'x'.
            size_t j = i + 1;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
            const std::string word = rtf.substr(i + 1, j - i - 1);
            size_t k = j;
            if (k < rtf.size() && (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k])))) ++k;
            while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[k]))) ++k;
            // A word with no argument counts as 0, so a bare \cf selects the invalid entry 0.
            const int arg = k > j ? std::atoi(rtf.substr(j, k - j).c_str()) : 0;
            if (k < rtf.size() && rtf[k] == ' ') ++k;
            // A new paragraph starts with no runs. The colours in force carry over until the next
            // \cf, \plain or \pard.
            if (word == "par") paras.emplace_back();
            // \pard clears only the shading. It leaves the foreground and the character background
            // unchanged.
            if (word == "pard") shading = QColor();
            // \plain clears only the character background. The foreground stays until the next
            // \cf.
            if (word == "plain") background = QColor();
            if (word == "cbpat") shading = colorAt(arg);
            if (word == "highlight" || word == "cb" || word == "chcbpat") {
                // Also patches the current run when it has no text yet, so "\cf1\highlight2 text"
                // and "\highlight2\cf1 text" both give a run with background 2.
                background = colorAt(arg);
                if (!paras.back().empty() && paras.back().back().text.empty()) paras.back().back().background = background;
            }
            // Every \cf opens a new run, even with the colour unchanged. Runs can therefore be
            // empty, and callers that check colours skip those.
            if (word == "cf") {
                current = colorAt(arg);
                newRun();
            }
            i = k;
            continue;
        }
        // Text that comes before any \cf in a paragraph gets a run with the colours currently in
        // force.
        if (paras.back().empty()) newRun();
        paras.back().back().text += c;
        ++i;
    }
    return paras;
}

// Joins the runs' text, which gives the paragraph's plain text for comparison with a window line.
std::string ParagraphText(const RtfParagraph& p) {
    std::string s;
    for (const RtfRun& r : p) s += r.text;
    return s;
}


// Checks the state right after loading, before any command: the exported name, a hidden top-level
// window owned by the host window, the five pages, and the default selections of the settings
// controls.
TEST_F(KelmiraTest, NameWindowAndPages) {
    EXPECT_STREQ(lib_->PluginName(), "Group Analyzer");
    EXPECT_TRUE(form_->isWindow());
    EXPECT_EQ(form_->parentWidget(), host_.get());
    EXPECT_EQ(form_->windowTitle(), "Group Analyzer");
    EXPECT_FALSE(form_->isVisible());

    auto* pages = Child<QTabWidget>("PageControl1");
    const char* const names[] = {"Group Statistics", "Group Content HEX", "Group Content Full", "ODA AID", "Setup"};
    ASSERT_EQ(pages->count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pages->tabText(i), names[i]);
    EXPECT_EQ(Child<QPushButton>("Button9")->text(), "Reset All");
    EXPECT_EQ(Child<QPushButton>("Button10")->text(), "Save...");

    // Selectors as stored: 1A, 4A, 8A, 14A; 36 items ending in the masks.
    const int stored[] = {2, 8, 16, 28};
    // The stored selector values are indices into the 36-item lists. Items 32 to 35 are "Unknown"
    // and then "Mask 1" to "Mask 3".
    const char* const cbs[] = {"CB1", "CB2", "CB3", "CB4"};
    for (int k = 0; k < 4; ++k) {
        auto* cb = Child<QComboBox>(cbs[k]);
        EXPECT_EQ(cb->currentIndex(), stored[k]);
        ASSERT_EQ(cb->count(), 36);
        EXPECT_EQ(cb->itemText(32), "Unknown");
        EXPECT_EQ(cb->itemText(35), "Mask 3");
    }
    auto* sgb = Child<QTableWidget>("SGB");
    EXPECT_EQ(sgb->item(0, 2)->text(), "Rate per sec.");
    EXPECT_EQ(sgb->item(16, 0)->text(), "15B");
    EXPECT_EQ(Child<QTableWidget>("SGAID")->item(0, 3)->text(), "App. group type");
    EXPECT_EQ(Child<QTableWidget>("SGMASK")->item(0, 3)->text(), "Block 4");
    EXPECT_EQ(Child<QTableWidget>("SGMASK")->item(2, 0)->text(), "Mask 2");
    // There is one show flag per selector item, 36 in all, matching the ShowGroup0..35 keys of a
    // workspace.
    EXPECT_EQ(Child<QListWidget>("CLBSHOW")->count(), 36);
    EXPECT_EQ(Child<QListWidget>("CLBGD")->item(16)->text(), "0B");
    // There are 33 colour rows, matching the Color0..Color32 keys.
    EXPECT_EQ(Child<QListWidget>("ListBox1")->count(), 33);
    EXPECT_EQ(Child<QSpinBox>("SELINES")->value(), 80000);
    EXPECT_TRUE(Child<QRadioButton>("RBLIMIT")->isChecked());
    EXPECT_EQ(Child<QLabel>("STTS")->text(), "Text sample 0123 ABCD");
}

TEST_F(KelmiraTest, CommandsIgnoreCaseButNothingElse) {
    // A command must match exactly, apart from letter case. "SHOW " with a trailing space does
    // nothing. ShowHide toggles visibility, CONFIGURE also selects page 4 (Setup), and unknown or
    // empty commands leave both the visibility and the page unchanged.
    struct Case {
        const char* command;
        bool visibleBefore;
        bool visibleAfter;
        int pageAfter;
    } cases[] = {
        {"show", false, true, 0},      {"Show", false, true, 0},           {"SHOW", false, true, 0},
        {"SHOW", true, true, 0},       {"SHOW ", false, false, 0},         {"showhide", false, true, 0},
        {"ShowHide", true, false, 0},  {"configure", false, true, 4},      {"CONFIGURE", true, true, 4},
        {"TUNE", false, false, 0},     {"MINIMIZE", true, true, 0},        {"REQUEST", false, false, 0},
        {"", true, true, 0},           {"LEFT", false, false, 0},
    };
    auto* pages = Child<QTabWidget>("PageControl1");
    for (const Case& c : cases) {
        // Each case starts from its own visibility and page 0, so no case depends on the one
        // before it.
        form_->setVisible(c.visibleBefore);
        pages->setCurrentIndex(0);
        // Every command is sent with the same parameter string. The table shows that these
        // commands act on the command text alone.
        Cmd(c.command, "087600");
        EXPECT_EQ(form_->isVisible(), c.visibleAfter) << '"' << c.command << '"';
        EXPECT_EQ(pages->currentIndex(), c.pageAfter) << '"' << c.command << '"';
    }
    // A null parameter or command does no harm.
    lib_->Command("SAVEWORKSPACE", nullptr);
    lib_->Command(nullptr, nullptr);
}

TEST_F(KelmiraTest, WorkspaceRoundTripOfEveryKey) {
    const std::string file = Path("ws.owk");
    form_->show();
    // Top and Left are saved as 77 and 25 further down, so the window position is what the
    // workspace records.
    form_->move(25, 77); // the whole window on the 1280-wide screen
    const char* const cbs[] = {"CB1", "CB2", "CB3", "CB4"};
    const int selectors[] = {5, 33, 0, 35};
    for (int k = 0; k < 4; ++k) Child<QComboBox>(cbs[k])->setCurrentIndex(selectors[k]);

    auto* fonts = Child<QComboBox>("ComboBox1");
    const int serif = fonts->findText("DejaVu Serif");
    ASSERT_GE(serif, 0);
    fonts->setCurrentIndex(serif);
    Child<QSpinBox>("SpinEdit1")->setValue(8); // smaller: the window keeps its size and place
    Child<QCheckBox>("CheckBox1")->setChecked(false);
    // Button15 applies the font chosen on the Setup page, here size 8 and not bold. Lines sent
    // later use it.
    Child<QPushButton>("Button15")->click();

    // Mask m's cell for block b sits at row m and column b-1 and is saved under the key
    // "Mask<m><b>". Row 1, block 2 holds "12-10?" and is saved as Mask12.
    auto* masks = Child<QTableWidget>("SGMASK");
    for (int m = 1; m <= 3; ++m)
        for (int b = 2; b <= 4; ++b) masks->item(m, b - 1)->setText(QString("%1%2-10?").arg(m).arg(b));

    auto* list = Child<QListWidget>("ListBox1");
    list->setCurrentRow(3);
    // Colour row 3 set to Red is saved as Color3 = 0x0000FF, with red in the lowest byte.
    ChooseColor("ColorBox1", "Red");
    list->setCurrentRow(5);
    ChooseColor("ColorBox1", "Custom...");
    // Choosing "Custom..." opens this colour dialog and returns at once, so the test can set the
    // colour and accept it itself.
    auto* dialog = form_->findChild<QColorDialog*>("ColorDialog1");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible()); // opened without blocking
    // QColor(1, 2, 3) is stored as 0x030201: blue in the high byte, red in the low byte.
    dialog->setCurrentColor(QColor(1, 2, 3));
    static_cast<QDialog*>(dialog)->accept();

    auto* show = Child<QListWidget>("CLBSHOW");
    // Only the show flags of items 0, 7 and 35 are checked, so exactly those ShowGroup keys are 1.
    for (int n : {0, 7, 35}) show->item(n)->setCheckState(Qt::Checked);
    // Navy is item 4 of the background list and is saved as BackgroudColor = 4.
    ChooseColor("CBBG", "Navy");
    Child<QSpinBox>("SELINES")->setValue(12345);
    // RBNOLIMIT selected is saved as Limit = 0.
    Child<QRadioButton>("RBNOLIMIT")->click();
    Child<QTabWidget>("PageControl1")->setCurrentIndex(2);

    // The file does not exist yet, so it is written fresh and holds only what the plug-in writes.
    Cmd("SAVEWORKSPACE", file);

    // Every key, in order.
    std::vector<std::string> expectedKeys = {"Top", "Left", "Visible", "GroupContent1", "GroupContent2",
                                             "GroupContent3", "GroupContent4", "FontSize", "FontStyle", "FontName"};
    // The expected order is 9 mask keys, then 33 colour keys, then 36 show keys. Together with the
    // fixed keys before and after, that makes 82 keys.
    for (int m = 1; m <= 3; ++m)
        for (int b = 2; b <= 4; ++b) expectedKeys.push_back("Mask" + std::to_string(m) + std::to_string(b));
    for (int n = 0; n <= 32; ++n) expectedKeys.push_back("Color" + std::to_string(n));
    for (int n = 0; n <= 35; ++n) expectedKeys.push_back("ShowGroup" + std::to_string(n));
    for (const char* k : {"BackgroudColor", "MaxLines", "Limit", "Page"}) expectedKeys.push_back(k);
    // Collects the key names in file order, only from the plug-in's own section. Lines are split
    // on CRLF or LF, so either line end is accepted.
    std::vector<std::string> keys;
    bool inSection = false;
    for (const QString& line : QString::fromStdString(ReadFile(file)).split(QRegularExpression("\r?\n"))) {
        if (line.startsWith('[')) inSection = line == QString("[%1]").arg(kSection);
        else if (inSection && line.contains('=')) keys.push_back(line.section('=', 0, 0).toStdString());
    }
    EXPECT_EQ(keys, expectedKeys);

    // The default -999 can never be stored, so a missing key shows up as a mismatch instead of as
    // a plausible value.
    auto integer = [&](const char* key) { return LoadInteger(file.c_str(), kSection, key, -999); };
    auto text = [&](const std::string& key) { return std::string(LoadPChar(file.c_str(), kSection, key.c_str(), "?")); };
    EXPECT_EQ(integer("Top"), 77);
    EXPECT_EQ(integer("Left"), 25);
    // Visible is 1 because the window was shown before saving.
    EXPECT_EQ(integer("Visible"), 1);
    EXPECT_EQ(integer("GroupContent1"), 5);
    EXPECT_EQ(integer("GroupContent2"), 33);
    EXPECT_EQ(integer("GroupContent3"), 0);
    EXPECT_EQ(integer("GroupContent4"), 35);
    EXPECT_EQ(integer("FontSize"), 8);
    EXPECT_EQ(integer("FontStyle"), 0);
    EXPECT_EQ(text("FontName"), "DejaVu Serif");
    EXPECT_EQ(text("Mask12"), "12-10?");
    EXPECT_EQ(text("Mask34"), "34-10?");
    EXPECT_EQ(integer("Color0"), 0xFFFFFF); // the default until a workspace brings colours
    EXPECT_EQ(integer("Color3"), 0x0000FF);
    EXPECT_EQ(integer("Color5"), 0x030201);
    // The show flags are stored as 0 or 1.
    for (int n = 0; n <= 35; ++n)
        EXPECT_EQ(integer(("ShowGroup" + std::to_string(n)).c_str()), n == 0 || n == 7 || n == 35 ? 1 : 0) << n;
    EXPECT_EQ(integer("BackgroudColor"), 4);
    EXPECT_EQ(integer("MaxLines"), 12345);
    EXPECT_EQ(integer("Limit"), 0);
    EXPECT_EQ(integer("Page"), 2);

    // A fresh library takes all of it back.
    Reload();
    // A freshly loaded library is back at its defaults (CB1 at index 2) until the workspace is
    // opened.
    EXPECT_EQ(Child<QComboBox>("CB1")->currentIndex(), 2);
    // A lower-case command name opens the workspace as well, since commands ignore case.
    Cmd("openworkspace", file);
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(form_->pos(), QPoint(25, 77));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Child<QComboBox>(cbs[k])->currentIndex(), selectors[k]);
    EXPECT_EQ(Child<QSpinBox>("SpinEdit1")->value(), 8);
    EXPECT_FALSE(Child<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_EQ(Child<QComboBox>("ComboBox1")->currentText(), "DejaVu Serif");
    EXPECT_EQ(Child<QTableWidget>("SGMASK")->item(2, 3)->text(), "24-10?");
    Child<QListWidget>("ListBox1")->setCurrentRow(3);
    EXPECT_EQ(Child<QComboBox>("ColorBox1")->currentText(), "Red");
    Child<QListWidget>("ListBox1")->setCurrentRow(5);
    // A custom colour is shown as item 0 of the colour list, and its RGB value is carried as that
    // item's data.
    EXPECT_EQ(Child<QComboBox>("ColorBox1")->currentIndex(), 0);
    EXPECT_EQ(Child<QComboBox>("ColorBox1")->currentData().toUInt(), 0x030201u);
    EXPECT_EQ(Child<QListWidget>("CLBSHOW")->item(7)->checkState(), Qt::Checked);
    EXPECT_EQ(Child<QListWidget>("CLBSHOW")->item(8)->checkState(), Qt::Unchecked);
    EXPECT_EQ(Child<QComboBox>("CBBG")->currentIndex(), 4);
    // The background choice reaches all five dump windows. Scrolling mode (Limit 0) also turns
    // their vertical scroll bars permanently on.
    for (const char* w : {"Memo1", "Memo4", "RichEdit1", "RichEdit2", "RichEdit3"}) {
        EXPECT_EQ(Child<QAbstractScrollArea>(w)->palette().color(QPalette::Base), QColor(0, 0, 128)) << w;
        EXPECT_EQ(Child<QAbstractScrollArea>(w)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << w;
    }
    EXPECT_EQ(Child<QSpinBox>("SELINES")->value(), 12345);
    EXPECT_TRUE(Child<QRadioButton>("RBNOLIMIT")->isChecked());
    EXPECT_EQ(Child<QTabWidget>("PageControl1")->currentIndex(), 2);

    // Lines now carry the workspace's font and colours.
    Send(OfType(3)); // 1B, shown by no selector but in the sequence
    // Row 3's colour, Red, and the applied font reach the new line in the sequence window.
    EXPECT_EQ(LineLook("RichEdit1", 0).color, QColor(255, 0, 0));
    EXPECT_EQ(LineLook("RichEdit1", 0).font.family(), "DejaVu Serif");
    EXPECT_EQ(LineLook("RichEdit1", 0).font.pointSize(), 8);
    EXPECT_FALSE(LineLook("RichEdit1", 0).font.bold());

    // Saving again after the round trip gives identical bytes, so loading keeps every value and
    // the key order.
    const std::string again = Path("again.owk");
    Cmd("SAVEWORKSPACE", again);
    EXPECT_EQ(ReadFile(again), ReadFile(file));
}

TEST_F(KelmiraTest, LinesHaveTheirTypeColoursBeforeAnyWorkspace) {
    // 1A and 4A land in the first two dump windows, in their default colours.
    Send(OfType(2));
    // CB2's default selection makes the 4A group land in Memo2. CB1's default makes the 1A group
    // sent just before land in Memo1.
    Send(OfType(8));
    QColor first, second;
    // RunColor is called through the meta-object system with both int arguments 0, and it returns
    // the colour of that run.
    QMetaObject::invokeMethod(Child<QAbstractScrollArea>("Memo1"), "RunColor", Q_RETURN_ARG(QColor, first),
                              Q_ARG(int, 0), Q_ARG(int, 0));
    QMetaObject::invokeMethod(Child<QAbstractScrollArea>("Memo2"), "RunColor", Q_RETURN_ARG(QColor, second),
                              Q_ARG(int, 0), Q_ARG(int, 0));
    EXPECT_EQ(first, QColor(0x80, 0x80, 0x00)); // olive
    EXPECT_EQ(second, QColor(0xFF, 0x00, 0xFF)); // fuchsia
}

// A workspace without the plug-in's section still shows the window and resets the masks, show
// flags, background, line limit and font. The selectors and the current page are left as they
// were.
TEST_F(KelmiraTest, MissingSectionAppliesTheDefaults) {
    const std::string file = Path("other.owk");
    {
        // Binary mode keeps the CRLF line ends exactly as written.
        std::ofstream out(file, std::ios::binary);
        out << "[Other]\r\nKey=1\r\n";
    }
    // Page 3 and CB1 at item 7 are set before opening, to show that a missing section leaves them
    // alone.
    Child<QTabWidget>("PageControl1")->setCurrentIndex(3);
    Child<QComboBox>("CB1")->setCurrentIndex(7);
    Cmd("OPENWORKSPACE", file);

    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(form_->pos(), QPoint(20, 230)); // below the main window, which opens at 20, 20
    EXPECT_EQ(Child<QComboBox>("CB1")->currentIndex(), 7); // selectors unchanged
    // CB2 keeps its initial item 8, since the selectors are only read from a present section.
    EXPECT_EQ(Child<QComboBox>("CB2")->currentIndex(), 8);
    auto* masks = Child<QTableWidget>("SGMASK");
    // Each mask defaults to 16 '?' characters for every block.
    for (int m = 1; m <= 3; ++m)
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(masks->item(m, c)->text(), "????????????????");
    auto* show = Child<QListWidget>("CLBSHOW");
    for (int n = 0; n < 36; ++n) EXPECT_EQ(show->item(n)->checkState(), Qt::Unchecked) << n;
    // Background item 0 is black, as the Memo2 check below shows.
    EXPECT_EQ(Child<QComboBox>("CBBG")->currentIndex(), 0);
    EXPECT_EQ(Child<QAbstractScrollArea>("Memo2")->palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(Child<QSpinBox>("SELINES")->value(), 80000);
    EXPECT_TRUE(Child<QRadioButton>("RBLIMIT")->isChecked());
    // Limited mode (the default RBLIMIT) keeps the vertical scroll bars off.
    EXPECT_EQ(Child<QAbstractScrollArea>("Memo2")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(Child<QTabWidget>("PageControl1")->currentIndex(), 3);
    // The default font is size 9, and CheckBox1 checked makes it bold (FontStyle 1 once saved).
    EXPECT_EQ(Child<QSpinBox>("SpinEdit1")->value(), 9);
    EXPECT_TRUE(Child<QCheckBox>("CheckBox1")->isChecked());
    // Where no "Terminal" family is installed, the list shows the family that Qt actually resolves
    // for the system fixed font.
    if (!QFontDatabase::hasFamily("Terminal")) { // the list shows the family drawn in its place
        EXPECT_EQ(Child<QComboBox>("ComboBox1")->currentText(),
                  QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family());
    }

    auto* list = Child<QListWidget>("ListBox1");
    // These are default colours for some of the rows, as shown by the colour list.
    const std::pair<int, const char*> colours[] = {{0, "White"}, {4, "Sky Blue"}, {16, "Red"}, {29, "Cream"}, {31, "Teal"}};
    for (const auto& [row, name] : colours) {
        list->setCurrentRow(row);
        EXPECT_EQ(Child<QComboBox>("ColorBox1")->currentText(), name) << row;
    }

    // "Terminal" stays the stored name; the lines are drawn in the system's
    // fixed-pitch font, in the 8A colour.
    Send(OfType(16, 5)); // CB3 shows 8A
    // The line is read back with its colour, its font and the name the plug-in keeps for that
    // font.
    const Look f = LineLook("Memo3", 0);
    EXPECT_EQ(f.color, QColor(255, 0, 0));
    EXPECT_EQ(f.fontName, "Terminal");
    if (!QFontDatabase::hasFamily("Terminal")) {
        EXPECT_EQ(f.font.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    }
    EXPECT_TRUE(f.font.bold());
    EXPECT_EQ(f.font.pointSize(), 9);

    // Saving over the file keeps the other section's key while it writes the plug-in's own.
    Cmd("SAVEWORKSPACE", file);
    EXPECT_STREQ(LoadPChar(file.c_str(), kSection, "FontName", ""), "Terminal");
    EXPECT_EQ(LoadInteger(file.c_str(), kSection, "FontSize", 0), 9);
    EXPECT_EQ(LoadInteger(file.c_str(), kSection, "FontStyle", 0), 1);
    // Key=1 in [Other] survives, so the save only touches the plug-in's section.
    EXPECT_EQ(LoadInteger(file.c_str(), "Other", "Key", 0), 1);
}

TEST_F(KelmiraTest, StoredInvisibleNeverHides) {
    const std::string file = Path("hidden.owk");
    // The file holds only Visible=0 in the plug-in's section.
    SaveInteger(file.c_str(), kSection, "Visible", 0);
    Cmd("OPENWORKSPACE", file);
    // Visible=0 does not show a hidden window.
    EXPECT_FALSE(form_->isVisible());
    form_->show();
    // Visible=0 does not hide a shown window either. Only a visible flag can change the
    // visibility, and only to shown.
    Cmd("OPENWORKSPACE", file);
    EXPECT_TRUE(form_->isVisible());
}

TEST_F(KelmiraTest, OutOfRangeWorkspaceValuesAreClamped) {
    // Each case stores raw values and gives the clamped results expected. The first case shows the
    // lower limits (selector 0, font 5, background 0, 32 lines, page 0), the second the upper ones
    // (35, 20, 15, 999999, 4).
    struct Case {
        int top, left, content, fontSize, background, maxLines, page, color3;
        int wantContent, wantFontSize, wantBackground, wantMaxLines, wantPage;
    } cases[] = {
        {-5000, -100000, -3, 1, -1, 5, -2, -1, 0, 5, 0, 32, 0},
        {100000, 100000, 50, 99, 99, 5000000, 9, 0x1000000, 35, 20, 15, 999999, 4},
    };
    // The available geometry excludes task bars and panels, so "on the screen" means fully usable.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    int n = 0;
    // Each case gets its own file, so nothing is kept between cases.
    for (const Case& c : cases) {
        const std::string file = Path("range" + std::to_string(n++) + ".owk");
        const char* f = file.c_str();
        SaveInteger(f, kSection, "Top", c.top);
        SaveInteger(f, kSection, "Left", c.left);
        SaveInteger(f, kSection, "GroupContent1", c.content);
        SaveInteger(f, kSection, "FontSize", c.fontSize);
        SaveInteger(f, kSection, "BackgroudColor", c.background);
        SaveInteger(f, kSection, "MaxLines", c.maxLines);
        SaveInteger(f, kSection, "Page", c.page);
        SaveInteger(f, kSection, "Color3", c.color3);
        // A 40-character mask is cut to its first 16 characters, as checked below.
        SavePChar(f, kSection, "Mask12", std::string(40, '1').c_str());
        // The 3000-character font name is kept, and saved again, as its first 1023 characters.
        SavePChar(f, kSection, "FontName", std::string(3000, 'x').c_str());
        Cmd("OPENWORKSPACE", file);

        // The out-of-range values land on the nearest end of each range.
        EXPECT_EQ(Child<QComboBox>("CB1")->currentIndex(), c.wantContent);
        EXPECT_EQ(Child<QSpinBox>("SpinEdit1")->value(), c.wantFontSize);
        EXPECT_EQ(Child<QComboBox>("CBBG")->currentIndex(), c.wantBackground);
        EXPECT_EQ(Child<QSpinBox>("SELINES")->value(), c.wantMaxLines);
        EXPECT_EQ(Child<QTabWidget>("PageControl1")->currentIndex(), c.wantPage);
        // Row 1, column 1 is the Mask12 cell.
        EXPECT_EQ(Child<QTableWidget>("SGMASK")->item(1, 1)->text(), QString(16, '1'));
        // The whole window lies on the screen's available area.
        form_->show();
        // The stored position is moved so that the whole frame lies in the available area, at both
        // extremes.
        EXPECT_TRUE(screen.contains(form_->frameGeometry())) << form_->frameGeometry().x() << ","
                                                              << form_->frameGeometry().y();
        // A colour that is no RGB value falls back to the default (1B olive).
        Child<QListWidget>("ListBox1")->setCurrentRow(-1);
        // Moving to another row and back makes the colour list show row 3 again. Both -1 and
        // 0x1000000 are rejected as colours.
        Child<QListWidget>("ListBox1")->setCurrentRow(3);
        EXPECT_EQ(Child<QComboBox>("ColorBox1")->currentText(), "Olive");

        // The font size is written back clamped, and the font name at 1023 characters.
        Cmd("SAVEWORKSPACE", file);
        EXPECT_EQ(LoadInteger(f, kSection, "FontSize", 0), c.wantFontSize);
        EXPECT_EQ(std::string(LoadPChar(f, kSection, "FontName", "")).size(), 1023u);
    }
}

// Each header line is the time as hh:mm:ss, followed by blocks A to D as four upper-case hex
// digits. A missing block (passed as -1) is written as "----".
TEST_F(KelmiraTest, HeaderAndSequenceLinesByteForByte) {
    Child<QComboBox>("CB1")->setCurrentIndex(0);  // 0A
    Child<QComboBox>("CB2")->setCurrentIndex(32); // Unknown
    // Block B 0x0410 is a version A group of type 0, so CB1 (0A) takes it.
    Send(Rec(9, 5, 33, 0xD3C2, 0x0410, 0xE0CD, 0x4E44));
    // With block B missing the group type is not known, so only the "Unknown" selector (CB2) takes
    // it.
    Send(Rec(9, 5, 33, 0xD3C2, -1, 0xE0CD, 0x4E44));
    Send(Rec(12, 0, 1, 0x1234, 21 << 11, -1, 0xFFFF)); // 10B

    // Each selected group adds one line to its window.
    EXPECT_EQ(Lines("Memo1"), std::vector<std::string>{"09:05:33 D3C2 0410 E0CD 4E44"});
    EXPECT_EQ(Lines("Memo2"), std::vector<std::string>{"09:05:33 D3C2 ---- E0CD 4E44"});
    // The 10B group matches neither CB3 nor CB4, so those windows stay empty. It still enters the
    // sequence window.
    EXPECT_TRUE(Lines("Memo3").empty());
    EXPECT_TRUE(Lines("Memo4").empty());
    EXPECT_EQ(Child<QLabel>("LCNT1")->text(), "1");
    EXPECT_EQ(Child<QLabel>("LCNT2")->text(), "1");
    EXPECT_EQ(Child<QLabel>("LCNT3")->text(), "0");
    // Each entry takes four characters, so " 0A " + " -- " + "10B " gives " 0A  -- 10B ".
    EXPECT_EQ(Text("RichEdit1").toStdString(), " 0A  -- 10B ");
    EXPECT_EQ(Value("GroupSequence"), ""); // no line is complete yet

    // The host's record is copied, not kept.
    TRDSGroupRec g = Rec(1, 2, 3, 1, 0x0410, 3, 4);
    // The record is passed to the plug-in and then changed. The window must still show the values
    // as they were when sent.
    Send(g);
    g.BlockA = 0x7777;
    EXPECT_EQ(Lines("Memo1").back(), "01:02:03 0001 0410 0003 0004");
}

TEST_F(KelmiraTest, GroupSequenceKeepsTheBestLineInTheHostsTable) {
    const char ps[8] = {'O', 'R', 'V', 'A', 'N', 'E', ' ', ' '};
    // The generator gives 23 groups for the station, whose types repeat 0A, 0A, 0A, 0A, 2A, 4A in
    // steps of six.
    const auto station = orvane::test::StationGroups(0xD3C2, ps, 23);
    const char* const names[] = {"0A", "0A", "0A", "0A", "2A", "4A"};
    // One line of the station's groups with block B missing at the given places.
    auto line = [&](std::vector<int> missing) {
        // Sends the 23 groups at 10:00:i, with block B given as -1 at the listed indices. It
        // returns the text the sequence window should show for that line.
        std::vector<std::string> entries;
        for (int i = 0; i < 23; ++i) {
            const auto& s = station[static_cast<size_t>(i)];
            const bool gone = std::find(missing.begin(), missing.end(), i) != missing.end();
            // Block B is replaced by -1 where it is missing, and that entry then shows as "--".
            Send(Rec(10, 0, i, s.a, gone ? -1 : s.b, s.c, s.d));
            entries.push_back(gone ? "--" : names[i % 6]);
        }
        return Entries(entries);
    };

    // Two missing entries make this the first complete line, so it becomes the best line so far.
    const std::string first = line({1, 2});
    EXPECT_EQ(Lines("RichEdit1"), std::vector<std::string>{first});
    // 23 entries of four characters each make 92.
    ASSERT_EQ(first.size(), 92u);
    // The value table receives the line in collapsed form, with single spaces between entries.
    EXPECT_EQ(Value("GroupSequence"), Collapsed(first));
    bool inTable = false; // through the host reference
    // The key is looked up through the host's table directly, to show that the plug-in wrote into
    // the host's own table.
    for (int i = 0; i < orvane::ValueCount(*table_); ++i) inTable = inTable || orvane::KeyAt(*table_, i) == "GroupSequence";
    EXPECT_TRUE(inTable);

    // Three missing entries are worse than two, so the stored line stays.
    line({3, 4, 5}); // more missing blocks: not better
    EXPECT_EQ(Value("GroupSequence"), Collapsed(first));
    // Two missing entries at other places equal the best so far, and the newer line replaces it.
    const std::string tie = line({7, 8});
    EXPECT_NE(tie, first);
    EXPECT_EQ(Value("GroupSequence"), Collapsed(tie)); // ties go to the newer line
    // A line with nothing missing beats everything before it.
    const std::string clean = line({});
    EXPECT_EQ(Value("GroupSequence"), Collapsed(clean));

    // "Clear" of the sequence window restarts the line but keeps the best.
    for (int i = 0; i < 10; ++i) Send(OfType(0, i));
    // Button5 clears the sequence window after 10 groups, in the middle of a line. The next groups
    // start a fresh line.
    Child<QPushButton>("Button5")->click();
    EXPECT_TRUE(Lines("RichEdit1").empty());
    // One missing entry is worse than the clean line, so the value stays the clean one.
    const std::string worse = line({0});
    EXPECT_EQ(Lines("RichEdit1"), std::vector<std::string>{worse});
    EXPECT_EQ(Value("GroupSequence"), Collapsed(clean));

    // A reset forgets it: the next complete line wins whatever it holds.
    Cmd("RESETDATA");
    // After the reset the best line is forgotten, so even a line with four missing entries wins.
    const std::string afterReset = line({0, 1, 2, 3});
    EXPECT_EQ(Value("GroupSequence"), Collapsed(afterReset));
}

TEST_F(KelmiraTest, SequenceLineStaysWholeWhenTheWindowIsEmptiedMidLine) {
    // With a limit of 32 lines the window is emptied just after the first
    // entry of line 33; the line that completes must still hold 23 groups.
    Child<QRadioButton>("RBNOLIMIT")->click();
    // In scrolling mode the window keeps 32 lines before it is emptied.
    Child<QSpinBox>("SELINES")->setValue(32);
    // Each line holds one missing-B entry followed by 22 0A entries.
    std::vector<std::string> names{"--"};
    names.insert(names.end(), 22, "0A");
    const std::string expected = Collapsed(Entries(names));
    bool emptied = false;
    for (int l = 0; l < 34; ++l) {
        // A group with block B missing starts each line. It is the "--" entry.
        Send(MissingB());
        for (int i = 0; i < 22; ++i) Send(OfType(0, i));
        // Sending fewer lines than were shown means the window was emptied at some point.
        emptied = emptied || Lines("RichEdit1").size() < static_cast<size_t>(l + 1);
        // Every complete line gives the same text, even the one during which the window was
        // emptied.
        ASSERT_EQ(Value("GroupSequence"), expected) << "line " << l + 1;
    }
    EXPECT_TRUE(emptied);
}

TEST_F(KelmiraTest, LineLimitToTheWindow) {
    // CB1 set to 0A puts every OfType(0, n) line in Memo1.
    Child<QComboBox>("CB1")->setCurrentIndex(0);
    // OfType(0, n) times group n at n seconds (n=65 gives 00:01:05) and puts n in block D.
    for (int n = 0; n < 100; ++n) Send(OfType(0, n));
    // Trimmed to 34 before each line, so 35 are shown.
    const auto memo = Lines("Memo1");
    // When the limit is on, the window is trimmed to 34 lines before each new line, so 35 are
    // shown.
    ASSERT_EQ(memo.size(), 35u);
    // Of the 100 lines (groups 0 to 99), the last 35 remain: groups 65 to 99.
    EXPECT_EQ(memo.front().substr(0, 8), "00:01:05"); // group 65: the oldest go first
    EXPECT_EQ(memo.back().substr(0, 8), "00:01:39");
    // The counter counts every line added, including the lines trimmed away.
    EXPECT_EQ(Child<QLabel>("LCNT1")->text(), "100"); // counts every line added

    // 690 1A groups make 30 sequence lines of 23. The limit keeps only the last 14 or 15 of them.
    for (int n = 0; n < 23 * 30; ++n) Send(OfType(2, n));
    EXPECT_LE(Lines("RichEdit1").size(), 15u);
    EXPECT_GE(Lines("RichEdit1").size(), 14u);

    // More than 200 lines (left from scrolling mode): emptied at the next line.
    Child<QRadioButton>("RBNOLIMIT")->click();
    // In scrolling mode with the default limit of 80000, nothing is trimmed: 35 + 250 = 285 lines.
    for (int n = 0; n < 250; ++n) Send(OfType(0, n));
    EXPECT_EQ(Lines("Memo1").size(), 285u);
    // Back to limited mode, the window still holds more than 200 lines from scrolling mode.
    Child<QRadioButton>("RBLIMIT")->click();
    Send(OfType(0, 7));
    // The window is emptied and then holds only the new line, instead of being trimmed to 34.
    EXPECT_EQ(Lines("Memo1"), std::vector<std::string>{"00:00:07 D3C2 0000 E0CD 0007"});
    // 100 + 250 + 1 lines have been added in all.
    EXPECT_EQ(Child<QLabel>("LCNT1")->text(), "351");
}

TEST_F(KelmiraTest, LineLimitWhileScrolling) {
    // Item 32 selects "Unknown" groups, which MissingB() produces.
    Child<QComboBox>("CB4")->setCurrentIndex(32);
    Child<QRadioButton>("RBNOLIMIT")->click();
    auto* lines = Child<QSpinBox>("SELINES");
    lines->setValue(32);
    // 33 lines, one above the limit of 32, are still all kept.
    for (int n = 0; n < 33; ++n) Send(MissingB(n));
    EXPECT_EQ(Lines("Memo4").size(), 33u);
    Send(MissingB(33));
    // The 34th line finds more than 32 lines, so the window is emptied and then holds only that
    // line.
    EXPECT_EQ(Lines("Memo4").size(), 1u);
    EXPECT_EQ(Child<QLabel>("LCNT4")->text(), "34");

    // An emptied field comes back as the minimum when it loses the focus.
    lines->setValue(500);
    // The spin box's editor is cleared directly, leaving an empty field.
    lines->findChild<QLineEdit*>()->clear();
    // The signal is raised directly, as when the field loses focus.
    QMetaObject::invokeMethod(lines, "editingFinished", Qt::DirectConnection);
    // The empty field comes back as the minimum of 32, not as the earlier 500.
    EXPECT_EQ(lines->value(), 32);
}

TEST_F(KelmiraTest, SavesRichOrPlainTextByExtensionOrTheChosenFilter) {
    // The file does not exist, so every setting, including the colours, goes to its default.
    Cmd("OPENWORKSPACE", Path("none.owk")); // default colours
    const char ps[8] = {'O', 'R', 'V', 'A', 'N', 'E', ' ', ' '};
    int n = 0;
    // 30 groups plus the one below make 31 entries, shown as two lines: 23 and 8.
    for (const auto& s : orvane::test::StationGroups(0xD3C2, ps, 30)) Send(Rec(8, 0, n++ % 60, s.a, s.b, s.c, s.d));
    Send(MissingB());
    const auto shown = Lines("RichEdit1");
    ASSERT_EQ(shown.size(), 2u);

    // Clicks a save button, which opens a file dialog without blocking. A file is then selected
    // and accepted, and the dialog must be closed afterwards.
    auto save = [&](const char* button, const std::string& name) {
        Child<QPushButton>(button)->click();
        auto* dialog = SaveDialog();
        ASSERT_NE(dialog, nullptr); // opened without blocking
        dialog->selectFile(QString::fromStdString(Path(name)));
        static_cast<QDialog*>(dialog)->accept();
        EXPECT_FALSE(dialog->isVisible());
    };

    // The extension is matched regardless of case, so ".RTF" writes rich text.
    save("Button10", "seq.RTF");
    std::vector<QColor> table;
    const std::string rtf = ReadFile(Path("seq.RTF"));
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    // The colour table and two paragraphs are read back. Each paragraph's text must match the
    // window line.
    const auto paras = ParseRtf(rtf, &table);
    ASSERT_EQ(paras.size(), 2u);
    EXPECT_EQ(ParagraphText(paras[0]), shown[0]);
    EXPECT_EQ(ParagraphText(paras[1]), shown[1]);
    // These are default colours of the entry types in this data: 0A white, 2A, 4A and "--" for a
    // missing block B.
    const std::map<std::string, QColor> colourOf = {
        {"0A", Rgb(0xFFFFFF)}, {"2A", Rgb(0xF0CAA6)}, {"4A", Rgb(0xFF00FF)}, {"--", Rgb(0x808080)}};
    for (const auto& para : paras)
        for (const RtfRun& run : para)
            for (size_t i = 0; i + 4 <= run.text.size(); i += 4) {
                const QString entry = QString::fromStdString(run.text.substr(i, 4)).trimmed();
                ASSERT_TRUE(colourOf.count(entry.toStdString())) << entry.toStdString();
                EXPECT_EQ(run.color, colourOf.at(entry.toStdString())) << entry.toStdString();
            }
    EXPECT_NE(rtf.find("Terminal;"), std::string::npos); // the stored font name, not its stand-in

    // ".txt" writes plain text: the lines joined by CRLF, with no line end after the last.
    save("Button10", "seq.txt");
    EXPECT_EQ(ReadFile(Path("seq.txt")), shown[0] + "\r\n" + shown[1]);

    // A name without an extension gets the chosen filter's, and its format;
    // a name with one keeps it, and its extension decides.
    QFileDialog* dialog = nullptr;
    // Each case gives the filter chosen, the name typed, the file that must appear and whether it
    // is rich text.
    struct Typed {
        const char* filter;
        const char* name;
        const char* written;
        bool rich;
    };
    // With no extension, the filter's extension and format are used. An existing extension decides
    // the format whatever filter is chosen (".log" gives plain text, ".Rtf" gives rich text).
    const Typed typed[] = {{"RTF (*.rtf)", "seq2", "seq2.rtf", true},
                           {"Plain Text (*.txt)", "seq3", "seq3.txt", false},
                           {"RTF (*.rtf)", "seq4.log", "seq4.log", false},
                           {"Plain Text (*.txt)", "seq5.Rtf", "seq5.Rtf", true}};
    // The filter picked the way the user does, in the dialog's own list.
    auto chooseFilter = [&](const char* filter) {
        // The filter is changed with arrow keys in the dialog's own combo box, as a user would.
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        const int i = types->findText(filter);
        ASSERT_GE(i, 0) << filter;
        while (types->currentIndex() != i) QTest::keyClick(types, types->currentIndex() < i ? Qt::Key_Down : Qt::Key_Up);
        // The dialog must report the new filter before the name is set.
        ASSERT_EQ(dialog->selectedNameFilter(), filter);
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.name);
        Child<QPushButton>("Button10")->click();
        dialog = SaveDialog();
        ASSERT_NE(dialog, nullptr);
        // The filter is chosen before the file name, so the extension is added after the name is
        // typed.
        chooseFilter(t.filter);
        dialog->selectFile(QString::fromStdString(Path(t.name)));
        static_cast<QDialog*>(dialog)->accept();
        const std::string written = ReadFile(Path(t.written));
        // Rich text only needs to start with the RTF header. Plain text must match the lines
        // exactly.
        if (t.rich) {
            EXPECT_EQ(written.rfind("{\\rtf1", 0), 0u);
        } else {
            EXPECT_EQ(written, shown[0] + "\r\n" + shown[1]);
        }
        // When an extension was added, no file under the bare name may appear.
        if (std::string(t.name) != t.written) {
            EXPECT_FALSE(QFile::exists(QString::fromStdString(Path(t.name))));
        }
    }
    // Also when the dialog hands back the name as typed.
    Child<QPushButton>("Button10")->click();
    dialog = SaveDialog();
    ASSERT_NE(dialog, nullptr);
    chooseFilter("RTF (*.rtf)");
    // The signal is raised with the bare name and the dialog is rejected. The save still writes
    // "typed.rtf", not "typed".
    QMetaObject::invokeMethod(dialog, "fileSelected", Qt::DirectConnection,
                              Q_ARG(QString, QString::fromStdString(Path("typed"))));
    dialog->reject();
    EXPECT_EQ(ReadFile(Path("typed.rtf")).rfind("{\\rtf1", 0), 0u);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("typed"))));

    // An empty window saves as an empty document.
    save("Button12", "aid.Rtf");
    // Button12's window is empty here, and its file reads back as one paragraph with no text.
    const auto empty = ParseRtf(ReadFile(Path("aid.Rtf")));
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(ParagraphText(empty[0]), "");

    // A file that cannot be written is passed over without a word.
    Child<QPushButton>("Button13")->click();
    // Button13 opens a dialog in the same way.
    dialog = SaveDialog();
    ASSERT_NE(dialog, nullptr);
    // seq.txt is a file, so a path inside it cannot be written. The save fails without any message
    // box.
    QMetaObject::invokeMethod(dialog, "fileSelected", Qt::DirectConnection,
                              Q_ARG(QString, QString::fromStdString(Path("seq.txt/inside.txt"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("seq.txt/inside.txt"))));
    dialog->reject();
    // After the failed save the plug-in goes on. The new entry joins the second sequence line,
    // which still leaves two lines.
    Send(OfType(0));
    EXPECT_EQ(Lines("RichEdit1").size(), 2u);
}

// White 0A lines on a white page cannot be read: the document carries the
// window's background, behind each line and each run.
TEST_F(KelmiraTest, TheRtfSaveCarriesTheWindowsBackground) {
    // With the default colours, 0A entries are drawn in white.
    Cmd("OPENWORKSPACE", Path("none.owk")); // default colours: 0A white
    for (int n = 0; n < 30; ++n) Send(OfType(0, n));
    auto* window = Child<QAbstractScrollArea>("RichEdit1");
    // The first pass keeps the default background and the second chooses Navy.
    for (const char* background : {"", "Navy"}) {
        SCOPED_TRACE(background);
        if (*background) ChooseColor("CBBG", background);
        // Whatever the window's base colour is, the saved document must use it.
        const QColor shown = window->palette().color(QPalette::Base);
        Child<QPushButton>("Button10")->click();
        auto* dialog = SaveDialog();
        ASSERT_NE(dialog, nullptr);
        const std::string name = Path(std::string("bg") + background + ".rtf");
        dialog->selectFile(QString::fromStdString(name));
        static_cast<QDialog*>(dialog)->accept();
        // 30 0A groups give two lines, a full one of 23 and a partial one of 7.
        const auto paras = ParseRtf(ReadFile(name));
        ASSERT_EQ(paras.size(), 2u);
        int runs = 0;
        for (const auto& para : paras)
            for (const RtfRun& run : para) {
                // Runs without text come from colour changes not followed by text, so they are
                // skipped.
                if (run.text.empty()) continue;
                ++runs;
                EXPECT_EQ(run.color, QColor(Qt::white)) << run.text;
                // Both the paragraph shading and each run's own background match the window, so
                // the white text stays readable.
                EXPECT_EQ(run.shading, shown) << run.text;
                EXPECT_EQ(run.background, shown) << run.text;
            }
        EXPECT_GE(runs, 1);
    }
}

// Save... opens where it last saved, for each of the three windows; at
// first in the documents folder, not wherever the program was started.
TEST_F(KelmiraTest, SaveOpensInTheFolderItLastSavedTo) {
    // The first save dialog opens in the documents folder. The check only means something when the
    // working folder is different.
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_NE(QDir(docs).absolutePath(), QDir::currentPath()) << "the test needs another working folder";
    // One entry gives the sequence window something to save.
    Send(OfType(0));
    Child<QPushButton>("Button10")->click();
    QFileDialog* dialog = SaveDialog();
    ASSERT_NE(dialog, nullptr);
    // Reads the folder of whichever dialog `dialog` holds at the time of the call.
    auto folder = [&dialog] { return dialog->directory().absolutePath().toStdString(); };
    EXPECT_EQ(folder(), QDir(docs).absolutePath().toStdString());
    const QString saved = QString::fromStdString(Path("saved"));
    // A new folder under the temporary directory becomes the last folder saved to.
    ASSERT_TRUE(QDir().mkpath(saved));
    dialog->selectFile(saved + "/seq.txt");
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(QFile::exists(saved + "/seq.txt"));

    // Looking elsewhere and cancelling, or a save that fails, keeps it.
    for (const char* button : {"Button13", "Button12", "Button10"}) {
        // All three save buttons share the remembered folder. Browsing elsewhere and cancelling
        // does not change it.
        SCOPED_TRACE(button);
        Child<QPushButton>(button)->click();
        dialog = SaveDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(folder(), saved.toStdString());
        dialog->setDirectory(dir_.path());
        dialog->reject();
    }
    Child<QPushButton>("Button10")->click();
    dialog = SaveDialog();
    ASSERT_NE(dialog, nullptr);
    // A failed save into a path inside a file does not change the remembered folder either.
    QMetaObject::invokeMethod(dialog, "fileSelected", Qt::DirectConnection,
                              Q_ARG(QString, saved + "/seq.txt/inside.txt"));
    dialog->reject();
    Child<QPushButton>("Button10")->click();
    dialog = SaveDialog();
    ASSERT_NE(dialog, nullptr);
    // The folder is still the one where the last successful save went.
    EXPECT_EQ(folder(), saved.toStdString());
    dialog->reject();
}

// A file dialog watches the folder it shows. Kept hidden after Save..., it
// went on reading that folder at every change another program made there.
TEST_F(KelmiraTest, TheSaveDialogGoesWhenItClosesAndLeavesTheFolderAlone) {
    // 20 files are put in the folder before the dialog lists it, so the dialog has something to
    // read.
    const QString busy = QString::fromStdString(Path("busy"));
    ASSERT_TRUE(QDir().mkpath(busy));
    for (int i = 0; i < 20; ++i) std::ofstream((busy + QString("/old%1.txt").arg(i)).toStdString()) << i;
    Send(OfType(0));
    form_->show();

    // Events to what reads a folder: a file dialog, its model, a watcher and
    // the model's gatherer, or anything they own.
    struct FolderWork : QObject {
        // Counts every event sent to a file dialog, a file-system model, a watcher or the model's
        // gatherer, or to any object owned by one of them. Events for the test's own watcher and
        // its children are excluded.
        const QObject* reference = nullptr;
        int events = 0;
        bool eventFilter(QObject* watched, QEvent*) override {
            for (const QObject* o = watched; o; o = o->parent()) {
                // Walking up from the watched object, reaching the reference watcher first means
                // the event is the test's own and is not counted.
                if (o == reference) return false;
                // inherits() also matches subclasses, so any object of those kinds is counted.
                for (const char* c : {"QFileDialog", "QFileSystemModel", "QFileSystemWatcher", "QFileInfoGatherer"})
                    if (o->inherits(c)) {
                        ++events;
                        return false;
                    }
            }
            return false;
        }
    } work;

    // The dialog is closed once by cancelling and once by saving. Both times it must be deleted.
    for (const char* end : {"cancelled", "saved"}) {
        SCOPED_TRACE(end);
        Child<QPushButton>("Button10")->click();
        // QPointer becomes null when the dialog is deleted, which is what the checks below wait
        // for.
        QPointer<QFileDialog> dialog = SaveDialog();
        ASSERT_FALSE(dialog.isNull());
        // The user looks into the busy folder; the dialog lists it.
        QPointer<QFileSystemModel> model = dialog->findChild<QFileSystemModel*>();
        ASSERT_FALSE(model.isNull());
        bool loaded = false;
        // Waits for the model to report that the busy folder was loaded, so the dialog has really
        // read it before closing.
        const auto listed = QObject::connect(model.data(), &QFileSystemModel::directoryLoaded, model.data(),
                                             [&](const QString& path) { loaded = loaded || QDir(path) == QDir(busy); });
        dialog->setDirectory(busy);
        // Events are processed for up to 10 seconds until the folder is listed.
        const bool shown = QTest::qWaitFor([&] { return loaded; }, 10000);
        QObject::disconnect(listed);
        ASSERT_TRUE(shown) << "the dialog never listed the folder";
        if (std::string(end) == "saved") {
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            // The name is typed into the dialog's own field instead of being passed by
            // selectFile().
            name->setText("seq.txt"); // typed
            static_cast<QDialog*>(dialog.data())->accept();
            EXPECT_TRUE(QFile::exists(busy + "/seq.txt"));
        } else {
            // Escape cancels the dialog as a user would.
            QTest::keyClick(dialog.data(), Qt::Key_Escape);
        }
        // Deletion may be deferred, so events are processed for up to 5 seconds until the pointer
        // becomes null.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 5000)) << "the closed dialog is kept";
        EXPECT_TRUE(model.isNull());
        // No file dialog or model is left anywhere under the window or at top level.
        EXPECT_TRUE(form_->findChildren<QFileDialog*>().isEmpty());
        EXPECT_TRUE(form_->findChildren<QFileSystemModel*>().isEmpty());
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<QFileDialog*>(w), nullptr) << w->objectName().toStdString();
    }

    // Another program makes and deletes files there; a watcher of our own
    // tells when it is done. The idle plug-in does nothing for it.
    QFileSystemWatcher reference({busy});
    // Set when the watcher first sees the "end" file, the other thread's last write.
    bool sawTheEnd = false;
    QObject::connect(&reference, &QFileSystemWatcher::directoryChanged, &reference,
                     [&] { sawTheEnd = sawTheEnd || QFile::exists(busy + "/end"); });
    work.reference = &reference;
    // The filter is installed on the application, so it sees events for every object. It is only
    // installed after the dialogs are gone.
    qApp->installEventFilter(&work);
    // Makes and deletes 30 files 5 ms apart, then writes "end". The changes come from another
    // thread, as from another program.
    std::thread other([busy] {
        for (int i = 0; i < 30; ++i) {
            const std::string name = (busy + QString("/churn%1.tmp").arg(i)).toStdString();
            std::ofstream(name) << i;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::remove(name.c_str());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::ofstream((busy + "/end").toStdString()) << "end";
    });
    // The wait also runs the event loop, so anything still watching the folder would get its
    // events during it.
    const bool seen = QTest::qWaitFor([&] { return sawTheEnd; }, 10000);
    other.join();
    qApp->removeEventFilter(&work);
    ASSERT_TRUE(seen) << "the other program's changes never showed";
    // No event reached any object that reads folders, so nothing of the dialog is left.
    EXPECT_EQ(work.events, 0);
}

TEST_F(KelmiraTest, ResetKeepsSettingsAndEmptiesWindows) {
    // Every setting is at its default before each reset, 0A included in white.
    Cmd("OPENWORKSPACE", Path("none.owk"));
    const char* const windows[] = {"Memo1", "Memo2", "Memo3", "Memo4", "RichEdit1", "RichEdit2", "RichEdit3"};
    // The same checks run once for the RESETDATA command and once for the Reset All button.
    for (const char* trigger : {"RESETDATA", "Button9"}) {
        for (const char* cb : {"CB1", "CB2", "CB3", "CB4"}) Child<QComboBox>(cb)->setCurrentIndex(0);
        for (int n = 0; n < 40; ++n) Send(OfType(0, n));
        // Table cells are filled by hand, so that clearing them can be seen.
        Child<QTableWidget>("SGA")->item(1, 1)->setText("50.0 %");
        Child<QTableWidget>("SGAID")->item(1, 0)->setText("CD46");
        EXPECT_EQ(Child<QLabel>("LCNT1")->text(), "40");
        EXPECT_FALSE(Lines("RichEdit1").empty());
        // The command is given in lower case, which reset also accepts.
        if (std::string(trigger) == "RESETDATA")
            Cmd("resetdata");
        else
            Child<QPushButton>(trigger)->click();
        for (const char* w : windows) EXPECT_TRUE(Text(w).isEmpty()) << w;
        // All five line counters go back to 0.
        for (const char* l : {"LCNT1", "LCNT2", "LCNT3", "LCNT4", "LCNT5"}) EXPECT_EQ(Child<QLabel>(l)->text(), "0");
        EXPECT_TRUE(Child<QTableWidget>("SGA")->item(1, 1)->text().isEmpty());
        EXPECT_EQ(Child<QTableWidget>("SGA")->item(1, 0)->text(), "0A"); // captions stay
        EXPECT_TRUE(Child<QTableWidget>("SGAID")->item(1, 0)->text().isEmpty());
        // Settings, masks and colours stay.
        EXPECT_EQ(Child<QComboBox>("CB1")->currentIndex(), 0);
        // The masks stay as they were.
        EXPECT_EQ(Child<QTableWidget>("SGMASK")->item(1, 1)->text(), "????????????????");
        Send(OfType(0));
        // The colours stay too: a new 0A line is still white after the reset.
        EXPECT_EQ(LineLook("Memo1", 0).color, QColor(Qt::white)) << trigger;
        Child<QPushButton>("Button1")->click();
    }
}

// A colour change applies only to lines added after it. Lines already shown keep their colour.
TEST_F(KelmiraTest, ColourChangeReachesOnlyLaterLines) {
    Cmd("OPENWORKSPACE", Path("none.owk"));
    Child<QComboBox>("CB1")->setCurrentIndex(0);
    Send(OfType(0, 1));
    // Row 0's colour is changed, and it applies to the 0A lines.
    Child<QListWidget>("ListBox1")->setCurrentRow(0);
    ChooseColor("ColorBox1", "Lime");
    Send(OfType(0, 2));
    // The first line keeps its white, and the line sent after the change is lime.
    EXPECT_EQ(LineLook("Memo1", 0).color, QColor(255, 255, 255));
    EXPECT_EQ(LineLook("Memo1", 1).color, QColor(0, 255, 0));

    // The font applies only on "Apply", and also only to later lines.
    Child<QSpinBox>("SpinEdit1")->setValue(17);
    // Until Apply is pressed, new lines keep the current size 9.
    Send(OfType(0, 3));
    EXPECT_EQ(LineLook("Memo1", 2).font.pointSize(), 9);
    // The sample label uses the new size straight away.
    EXPECT_EQ(Child<QLabel>("STTS")->font().pointSize(), 17); // the sample follows at once
    Child<QPushButton>("Button15")->click();
    Send(OfType(0, 4));
    EXPECT_EQ(LineLook("Memo1", 2).font.pointSize(), 9);
    EXPECT_EQ(LineLook("Memo1", 3).font.pointSize(), 17);
}

TEST_F(KelmiraTest, ClosingOnlyHides) {
    form_->show();
    // Closing the window must not delete it. The QPointer must stay set.
    form_->close();
    // Closing only hides the window, and SHOW brings it back.
    ASSERT_FALSE(form_.isNull());
    EXPECT_FALSE(form_->isVisible());
    Cmd("SHOW");
    EXPECT_TRUE(form_->isVisible());
}

// Life cycle ----------------------------------------------------------------------

TEST_F(KelmiraTest, ExitIsIgnoredAndTheWindowLivesUntilTheLibraryIsUnloaded) {
    // Also when another plug-in relays it: the analyser stays usable.
    Cmd("SHOW");
    // Exit in either case is ignored. The window stays, visible, and goes on taking groups.
    Cmd("Exit");
    Cmd("EXIT");
    ASSERT_FALSE(form_.isNull());
    EXPECT_TRUE(form_->isVisible());
    form_->hide();
    Cmd("SHOW");
    EXPECT_TRUE(form_->isVisible());
    Send(OfType(2));
    EXPECT_EQ(Lines("Memo1").size(), 1u);
    // Unloading the library deletes the window and every object it gave the host window, and
    // unmaps the module.
    lib_.reset();
    EXPECT_TRUE(form_.isNull());
    EXPECT_TRUE(host_->findChildren<QObject*>().isEmpty());
    EXPECT_FALSE(Mapped());
}

TEST_F(KelmiraTest, UnloadWithoutExitLeavesNothingBehind) {
    Cmd("CONFIGURE");
    // A save dialog is left open. Unloading must still delete it along with the window.
    Child<QPushButton>("Button10")->click(); // a save dialog left open
    // After unloading, the window is gone and the host window has no children left.
    lib_.reset();
    EXPECT_TRUE(form_.isNull());
    EXPECT_TRUE(host_->findChildren<QObject*>().isEmpty());
    EXPECT_FALSE(Mapped());
}

TEST_F(KelmiraTest, HostWindowDestroyedBeforeUnload) {
    Cmd("SHOW");
    // The host window owns the plug-in's window, so deleting the host window deletes it too.
    host_.reset();
    EXPECT_TRUE(form_.isNull()); // went with its owner
    // Unloading after that must not touch the window that is already gone, and the module is
    // unmapped.
    lib_.reset();
    EXPECT_FALSE(Mapped());
}

// A process ended by exit() while the application is up (libX11 and Qt's X11
// platform do so when the display goes; so may any library) runs the static
// destructors while Qt's own statics are being taken down: the module object
// leaves its window alone then. A file dialog shown and closed first makes Qt
// statics that go before the module's.
TEST_F(KelmiraTest, AnExitWhileTheApplicationIsUpLeavesTheWindowAlone) {
    // The threadsafe style runs the death statement in a freshly started process, with the plug-in
    // loaded again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child shows the window, opens and closes a file dialog, then calls exit(0) while the
    // application is up. The window's destroyed signal must not fire during the static
    // destructors, so "window deleted" must not appear.
    EXPECT_EXIT(
        {
            Cmd("SHOW");
            {
                QFileDialog dialog(form_);
                dialog.show();
                QCoreApplication::processEvents();
                dialog.reject();
            }
            QObject::connect(form_.data(), &QObject::destroyed, [] { std::fputs("window deleted\n", stderr); });
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("window deleted")));
}

TEST_F(KelmiraTest, WithoutHostWindowTheWindowHasNoParent) {
    lib_.reset();
    // Loading with 0 as the host window gives a window without a parent.
    Load(0);
    EXPECT_EQ(form_->parentWidget(), nullptr);
    Cmd("SHOW");
    EXPECT_TRUE(form_->isVisible());
    // Without an owner, unloading alone deletes the window and unmaps the module.
    lib_.reset();
    EXPECT_TRUE(form_.isNull());
    EXPECT_FALSE(Mapped());
}

} // namespace
