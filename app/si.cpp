/*
 * Builds the "Status Information" window: a two-column key and value list above a panel that holds
 * a 301 by 200 navy plot with "L" and "R" labels, a "Please wait..." label and the Close and
 * Save... buttons. The window passes itself twice to status_, and status_'s Show and Hide follow
 * the window's own show and hide. Timer1 runs status_'s Tick only between those two calls.
 * ReadStatus gathers one snapshot of the main window's readings, and the Zero methods reset the
 * counters and peaks behind it. The row and visibility methods change the list and panel by row
 * name. Saving writes the window as it looks on screen to a JPEG file.
 */
#include "si.h"

#include "FileName.h"
#include "JpegWriter.h"
#include "PainterCanvas.h"
#include "StatusPlot.h"
#include "Unit1.h"
#include "WindowFit.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvane {

TFSI::TFSI(TForm1& main, AppEnv& env)
    : QWidget(&main, Qt::Window), main_(main), env_(env), status_(*this, *this, *env.clock) {
    setObjectName("FSI");
    setWindowTitle("Status Information");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    VLESI = new QTreeWidget(this);
    VLESI->setObjectName("VLESI");
    VLESI->setColumnCount(2);
    VLESI->setHeaderLabels({"Key", "Value"});
    VLESI->setRootIsDecorated(false);
    VLESI->setSelectionBehavior(QAbstractItemView::SelectRows);
    VLESI->header()->setStretchLastSection(false);
    // At least the stored widths; wider where the font needs it for the
    // longest name and a typical long value.
    const QFontMetrics fm(VLESI->font());
    // The padding covers the focus frame's margin on both sides, one more pixel on each side, and
    // 8 pixels of air; a margin of 2 gives 2 * 3 + 8 = 14.
    const int pad = 2 * (VLESI->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, VLESI) + 1) + 8;
    // Each column starts at its stored width (200 for keys, 170 for values) and only grows, so a
    // small font never narrows it.
    int keyWidth = 200;
    for (const std::string& name : StatusInfo::KeyNames())
        keyWidth = std::max(keyWidth, fm.horizontalAdvance(QString::fromStdString(name)) + pad);
    const int valueWidth = std::max(170, fm.horizontalAdvance("0 dB (It's probably too much)") + pad);
    VLESI->setColumnWidth(0, keyWidth);
    VLESI->setColumnWidth(1, valueWidth);
    layout->addWidget(VLESI, 1);

    // The scope on the left, its channel labels beside it; "Please wait..."
    // and the buttons on the right. Without the scope the panel is only as
    // tall as the buttons, and the list takes the room.
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(Panel1);
    auto* panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(6, 5, 8, 5);
    auto* channels = new QVBoxLayout;
    LL = new QLabel("L", Panel1);
    LL->setObjectName("LL");
    LR = new QLabel("R", Panel1);
    LR->setObjectName("LR");
    // Each beside the middle of its half of the plot.
    channels->addStretch(1);
    channels->addWidget(LL);
    channels->addStretch(2);
    channels->addWidget(LR);
    channels->addStretch(1);
    panel->addLayout(channels);
    PaintBox1 = new TPaintBox(Panel1);
    PaintBox1->setObjectName("PaintBox1");
    // The plot's size is fixed, so the panel's height follows from it rather than from the window.
    PaintBox1->setFixedSize(301, 200);
    PaintBox1->setAutoFillBackground(true);
    QPalette navy = PaintBox1->palette();
    navy.setColor(QPalette::Window, ToQColor(clNavy));
    PaintBox1->setPalette(navy);
    // The plot is drawn from this window's paint handler, which reads the scope through Scope() on
    // each paint.
    PaintBox1->OnPaint = [this] { PaintBox1Paint(); };
    panel->addWidget(PaintBox1);
    // The stretch pushes the labels and buttons to the right edge when the window is wider than
    // the panel needs.
    panel->addStretch(1);
    auto* right = new QVBoxLayout;
    LPW = new QLabel("Please wait...", Panel1);
    LPW->setObjectName("LPW");
    right->addWidget(LPW);
    right->addStretch(1);
    Button1 = new QPushButton("Close", Panel1);
    Button1->setObjectName("Button1");
    // Close is the default button, so Enter closes the window just as Escape does in
    // keyPressEvent.
    Button1->setDefault(true);
    Button2 = new QPushButton("Save...", Panel1);
    Button2->setObjectName("Button2");
    right->addWidget(Button1);
    right->addWidget(Button2);
    panel->addLayout(right);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    // Wide enough for both columns and the scope with the buttons, tall
    // enough for the sound card's rows above the scope.
    constexpr int kSoundCardRows = 14;
    // The scroll bar's width is counted so that both columns still fit, without a horizontal
    // scroll bar, once the list grows a vertical one.
    const int listWidth = keyWidth + valueWidth + 2 * VLESI->frameWidth() +
                          VLESI->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, VLESI);
    // The list has no rows yet, so the font height plus 4 is the floor when there is no row to
    // measure.
    const int rowHeight = std::max(fm.height() + 4, VLESI->sizeHintForRow(0));
    // For example, a 24 px header, 14 rows of 20 px and a 1 px frame give 24 + 280 + 2 = 306 px
    // for the list, and the panel's height is added below it.
    const int listHeight = VLESI->header()->sizeHint().height() + kSoundCardRows * rowHeight + 2 * VLESI->frameWidth();
    VLESI->setMinimumWidth(listWidth);
    resize(std::max(listWidth, Panel1->sizeHint().width()), listHeight + Panel1->sizeHint().height());
    FitOnScreen(this);

    // The timer is created switched off; FormShow turns it on, so no status work runs while the
    // window has never been shown.
    Timer1 = env_.timers->Create(StatusInfo::kInterval, false);
    Timer1->OnTimer = [this] { Timer1Timer(); };
}

TFSI::~TFSI() = default;

void TFSI::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show and hide events come from the window system, for example restoring from or
    // going to the taskbar. These events keep the timer and status_ as they are; only the
    // program's own show() and hide() calls start or stop them.
    if (e->spontaneous()) return;
    KeepOnScreen(this);
    FormShow();
}

void TFSI::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (!e->spontaneous()) FormHide();
}

void TFSI::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Escape hides the window just like the Close button, rather than falling through to the
        // base class.
        Button1Click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TFSI::FormShow() {
    Timer1->SetEnabled(true);
    status_.Show();
}

void TFSI::FormHide() {
    Timer1->SetEnabled(false);
    status_.Hide();
}

void TFSI::Button1Click() { hide(); }

void TFSI::Timer1Timer() {
    try {
        // An exception from a tick is shown on the main window's status line instead of leaving
        // the timer callback; the timer keeps running.
        status_.Tick();
    } catch (const std::exception& e) {
        main_.Show(e.what());
    }
}

void TFSI::PaintBox1Paint() {
    QPainter* painter = PaintBox1->Painter();
    if (!painter) return;
    PainterCanvas canvas(*painter);
    try {
        PaintStatusPlot(canvas, PaintBox1->width(), PaintBox1->height(),
                        main_.SourceNumber() == TForm1::kSourceSoundCard && !main_.Playing(), Scope(),
                        status_.Left(), status_.Right());
    } catch (const std::exception& e) {
        // A pass cut short must not keep this paint event's canvas.
        plot::InitPlotLibrary();
        main_.Show(e.what());
    }
}

void TFSI::Button2Click() {
    // The first save starts in the documents folder. Each later save starts in the folder of the
    // last file that was chosen.
    const std::string start = saveFolder_.empty() ? main_.DocumentsFolder() : saveFolder_;
    const std::string file = main_.AskSaveFile("JPEG Image (*.jpg)", start + "status.jpg");
    // An empty name means the dialog was cancelled, and nothing is written or remembered.
    if (file.empty()) return;
    saveFolder_ = FolderOf(file);
    // The window's client area as it is on screen.
    const QImage image = grab().toImage();
    std::string error;
    // The JPEG is written at quality 95. A failure is shown in a modal message that gives the file
    // and the writer's error text.
    if (!WriteJpeg(image, file, 95, error)) env_.modal->Message(this, "Cannot save " + file + ": " + error);
}

StatusReadings TFSI::ReadStatus() const {
    StatusReadings r;
    r.groups = main_.GroupsThisSecond();
    r.source = main_.SourceNumber();
    r.playing = main_.Playing();
    r.lastResync = main_.Decoder().LastResync();
    r.bits = main_.Ring().BitsOffered();
    r.ones = main_.Ring().OnesOffered();
    SerialReceiver& serial = main_.Sources().Serial();
    r.lastInputByte = serial.LastByte();
    r.inputGood = serial.LastByteValid();
    r.portOpen = serial.ScComm1().IsOpen();
    r.comPort = main_.SerialComPort();
    const SlicerFigures& f = main_.Slicer().Figures();
    r.buffers = f.buffers;
    r.balance = f.correction;
    r.samples = f.frames;
    r.peakLeft = f.peak1;
    r.peakRight = f.peak2;
    r.bitRate = f.bitRate;
    r.inverted = main_.Slicer().settings.invert;
    r.encoderInput = main_.Slicer().settings.mono;
    r.frameRate = main_.Slicer().WaveIn1().FrameRate();
    r.bufferSize = main_.Slicer().WaveIn1().BufferSize();
    // The device link counts the characters of its replies in place of bits.
    if (r.source == TForm1::kSourceDevice) r.bits = main_.ReceivedCharacters();
    r.deviceKind = main_.Source().deviceType;
    return r;
}

// Only the counters that measure a rate are reset here; the peaks and the serial input's last byte
// each have their own reset method.
void TFSI::ZeroRateCounters() {
    main_.ResetGroupsThisSecond();
    main_.Ring().ResetCounters();
    SlicerFigures& f = main_.Slicer().Figures();
    f.buffers = f.correction = f.frames = 0;
    main_.ResetReceivedCharacters();
}

void TFSI::ZeroSerialInput() { main_.Sources().Serial().ClearLastByte(); }

void TFSI::ZeroPeaks() {
    SlicerFigures& f = main_.Slicer().Figures();
    f.peak1 = f.peak2 = 0;
}

// The copies in Scope() rely on this check: equal sizes mean that neither copy can run past the
// end of scope_.
static_assert(SlicerFigures::kScope == ScopeSamples::kCount);

// The method is const but still refills the member scope_ on each call. The returned reference
// therefore shows the slicer's samples as they were at the latest call, and the next call
// overwrites them.
const ScopeSamples& TFSI::Scope() const {
    const SlicerFigures& f = main_.Slicer().Figures();
    std::copy(f.scope1.begin(), f.scope1.end(), scope_.left.begin());
    std::copy(f.scope2.begin(), f.scope2.end(), scope_.right.begin());
    return scope_;
}

void TFSI::ClearRows() { VLESI->clear(); }

// A row is found by a linear search on its key text. A known key keeps its place and only its
// value changes, while a new key is appended at the end. When two rows share a key, only the first
// is updated.
void TFSI::SetRow(const std::string& name, const std::string& value) {
    const QString key = QString::fromStdString(name);
    for (int i = 0; i < VLESI->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = VLESI->topLevelItem(i);
        if (item->text(0) == key) {
            item->setText(1, QString::fromStdString(value));
            return;
        }
    }
    new QTreeWidgetItem(VLESI, {key, QString::fromStdString(value)});
}

std::string TFSI::RowValue(const std::string& name) const {
    const QString key = QString::fromStdString(name);
    for (int i = 0; i < VLESI->topLevelItemCount(); ++i)
        if (VLESI->topLevelItem(i)->text(0) == key) return VLESI->topLevelItem(i)->text(1).toStdString();
    // A missing row and a row with an empty value both give an empty string.
    return {};
}

std::vector<std::string> TFSI::RowNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < VLESI->topLevelItemCount(); ++i) names.push_back(VLESI->topLevelItem(i)->text(0).toStdString());
    return names;
}

void TFSI::SetScopeVisible(bool visible) {
    // The channel labels are hidden along with the plot, so the panel shrinks to the buttons'
    // height.
    PaintBox1->setVisible(visible);
    LL->setVisible(visible);
    LR->setVisible(visible);
}

// isHidden reports the plot's own setting, so the answer holds even while the window itself is
// hidden; isVisible would be false then.
bool TFSI::ScopeVisible() const { return !PaintBox1->isHidden(); }

void TFSI::SetWaitVisible(bool visible) { LPW->setVisible(visible); }

void TFSI::RepaintScope() { PaintBox1->update(); }

} // namespace orvane
