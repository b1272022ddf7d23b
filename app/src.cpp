/*
 * Builds and runs the dialog that picks where RDS data comes from: a serial COM port, a sound card
 * input, a device speaking the ASCII G protocol, or no source. Each tab's index is the source
 * number, so `FillFrom` selects the tab from `srcNum` and `Taken` reads it back from the current
 * tab. `FillFrom` and `Taken` are inverse copies between `SourceSettings` and the widgets.
 * Thresholds are shown as whole percent and stored divided by 100. The sound card list is filled
 * once at construction. It must be in place before `FillFrom`, which checks the saved device index
 * against it.
 */
#include "src.h"

#include "DialogButton.h"
#include "Named.h"
#include "RadioGroup.h"
#include "SerialPortList.h"
#include "SpinEdit.h"
#include "Unit1.h"
#include "WaveIO.h"
#include "WindowFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

// Kept outside the namespace because Qt's `Q_INIT_RESOURCE` macro cannot be used inside one.
static void InitPictureResources() { Q_INIT_RESOURCE(pictures); }

namespace orvane {

// Tabs are added in source-number order (serial, sound card, ASCII G, none); moving one changes
// which source a saved `srcNum` selects.
TDSRC::TDSRC(TForm1& main) : QDialog(&main), main_(main) {
    // The resources must be registered before the receiver, data/clock and encoder pictures below
    // are loaded from them.
    InitPictureResources();
    setObjectName("DSRC");
    setWindowTitle("Select RDS Source");
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    FitTabs(PageControl1);
    layout->addWidget(PageControl1);

    auto* serial = new QWidget;
    auto* sl = new QFormLayout(serial);
    SECOM1 = Named<TSpinEdit>("SECOM1", 1, kCom1Max, 1, serial);
    BLIST1 = Named<QPushButton>("BLIST1", "List...", serial);
    auto* com1 = new QHBoxLayout;
    com1->addWidget(SECOM1);
    com1->addWidget(BLIST1);
    sl->addRow("COM Port:", com1);
    auto* notes = new QGroupBox("Application Notes", serial);
    auto* nl = new QVBoxLayout(notes);
    ImageCircuit = new QLabel(notes);
    ImageCircuit->setObjectName("ImageCircuit");
    ImageCircuit->setPixmap(QPixmap(":/pictures/receiver.png"));
    nl->addWidget(ImageCircuit);
    nl->addWidget(new QLabel("1x 555 (CMOS)\n2x BC547\n1x 100n (ceramic)\n2x 10n (plastic)\n6x 10k\n2x 22k\n"
                             "1x Con. DSUB9F",
                             notes));
    sl->addRow(notes);
    PageControl1->addTab(serial, "Serial COM Port");

    auto* sound = new QWidget;
    auto* so = new QVBoxLayout(sound);
    auto* input = new QHBoxLayout;
    CBINPUT = new QComboBox(sound);
    CBINPUT->setObjectName("CBINPUT");
    BMIX = Named<QPushButton>("BMIX", "Mixer...", sound);
    input->addWidget(CBINPUT, 1);
    input->addWidget(BMIX);
    so->addLayout(input);
    CBINV = new QCheckBox("Invert", sound);
    CBINV->setObjectName("CBINV");
    so->addWidget(CBINV);
    RGEDGE = new TRadioGroup("Sound Card Input",
                             {"Data and Clock (rising edge)", "Data and Clock (falling edge)", "RDS Encoder"}, 0,
                             sound);
    RGEDGE->setObjectName("RGEDGE");
    so->addWidget(RGEDGE);
    GBTL = new QGroupBox("Threshold levels", sound);
    GBTL->setObjectName("GBTL");
    auto* tl = new QHBoxLayout(GBTL);
    // 165 and 70 are the same defaults `Button1Click` restores; `Taken` stores them as 1.65 and
    // 0.70.
    SETH1 = Named<TSpinEdit>("SETH1", kThreshold1Min, kThreshold1Max, 165, GBTL);
    SETH2 = Named<TSpinEdit>("SETH2", kThreshold2Min, kThreshold2Max, 70, GBTL);
    Button1 = Named<QPushButton>("Button1", "Default", GBTL);
    tl->addWidget(SETH1);
    tl->addWidget(SETH2);
    tl->addWidget(Button1);
    so->addWidget(GBTL);
    Image1 = new QLabel(sound);
    Image1->setObjectName("Image1");
    Image1->setPixmap(QPixmap(":/pictures/dataclock.png"));
    Image1->setToolTip("Data and clock from the receiver's RDS demodulator");
    Image3 = new QLabel(sound);
    Image3->setObjectName("Image3");
    Image3->setPixmap(QPixmap(":/pictures/encoder.png"));
    Image3->setToolTip("The RDS encoder's output, one channel");
    so->addWidget(Image1);
    so->addWidget(Image3);
    PageControl1->addTab(sound, "Sound Card");

    auto* device = new QWidget;
    auto* dl = new QFormLayout(device);
    RGCONTYPE = new TRadioGroup("Connection Type", {"RS232/USB", "TCP/IP"}, 0, device);
    RGCONTYPE->setObjectName("RGCONTYPE");
    dl->addRow(RGCONTYPE);
    SECOM2 = Named<TSpinEdit>("SECOM2", 1, kCom2Max, 1, device);
    BLIST2 = Named<QPushButton>("BLIST2", "List...", device);
    auto* com2 = new QHBoxLayout;
    com2->addWidget(SECOM2);
    com2->addWidget(BLIST2);
    dl->addRow("COM Port:", com2);
    EHOST = new QLineEdit("localhost", device);
    EHOST->setObjectName("EHOST");
    EHOST->setMaxLength(kHostMaxLength);
    dl->addRow("TCP/IP Host", EHOST);
    EPORT = new QLineEdit("23", device);
    EPORT->setObjectName("EPORT");
    EPORT->setMaxLength(kPortMaxLength);
    dl->addRow("TCP/IP Port", EPORT);
    RGDEVTYPE = new TRadioGroup("Device Type", {"FM Analyzer or compatible (default)", "RDS Encoder"}, 0, device);
    RGDEVTYPE->setObjectName("RGDEVTYPE");
    dl->addRow(RGDEVTYPE);
    PageControl1->addTab(device, "ASCII G Protocol");

    auto* none = new QWidget;
    auto* nol = new QVBoxLayout(none);
    nol->addWidget(new QLabel("Use menu option File/Play File... ", none));
    nol->addStretch();
    PageControl1->addTab(none, "(No Source)");
    ScrollPages(PageControl1);
    // The dialog opens on the no-source tab until `FillFrom` selects the saved one.
    PageControl1->setCurrentIndex(TForm1::kSourceNone);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BBOK = DialogButton("BBOK", "OK", controls::bkOK, true, this);
    ColorBitBtn2 = DialogButton("ColorBitBtn2", "Cancel", controls::bkCancel, false, this);
    buttons->addWidget(BBOK);
    buttons->addWidget(ColorBitBtn2);
    layout->addLayout(buttons);

    FitOnScreen(this);

    connect(RGEDGE, &TRadioGroup::Click, this, &TDSRC::RGEDGEClick);
    connect(Button1, &QPushButton::clicked, this, &TDSRC::Button1Click);
    // Both list buttons share one handler, since the port listing is the same for either tab.
    connect(BLIST1, &QPushButton::clicked, this, &TDSRC::BLIST2Click);
    connect(BLIST2, &QPushButton::clicked, this, &TDSRC::BLIST2Click);
    connect(BMIX, &QPushButton::clicked, this, &TDSRC::BMIXClick);
    // One exit handler serves all four spin edits; it receives the edit that lost focus.
    for (TSpinEdit* s : {SECOM1, SETH1, SETH2, SECOM2}) connect(s, &TSpinEdit::Exit, this, &TDSRC::SECOM1Exit);
    // Sets the first visibility for the default edge index 0: data/clock picture shown, encoder
    // picture and threshold box hidden.
    RGEDGEClick();
    // FormCreate: the capture devices; a failing list stays as far as it got.
    try {
        // `FillFrom` keeps a saved device index only if it is below the count this leaves in
        // `CBINPUT`.
        SetInputDevices(WaveInDeviceNames());
    } catch (...) {
    }
}

// Visibility is applied again on every show, since `FillFrom` changes `RGEDGE`'s index without
// calling `RGEDGEClick`.
void TDSRC::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TDSRC::FormShow() { RGEDGEClick(); }

void TDSRC::RGEDGEClick() {
    // Index 2 is the "RDS Encoder" input, the only one that uses threshold levels.
    const bool encoder = RGEDGE->ItemIndex() == 2;
    Image3->setVisible(encoder);
    GBTL->setVisible(encoder);
    Image1->setVisible(!encoder);
}

void TDSRC::Button1Click() {
    SETH1->setValue(165);
    SETH2->setValue(70);
}

void TDSRC::SECOM1Exit(TSpinEdit* edit) {
    // "1" for every edit bound here; the spin edit clamps it to its own
    // range, so SETH1 gets its minimum rather than a value it cannot hold.
    if (edit && edit->TextEmpty()) edit->setValue(1);
}

// The data folder goes both to the port listing and to the message built from it.
void TDSRC::BLIST2Click() {
    const std::string folder = main_.DataFolder();
    main_.Env().modal->Message(this, SerialPortMessage(ListSerialPorts("/dev", folder, TerminalAnswers), folder));
}

void TDSRC::BMIXClick() {
    IShell& shell = *main_.Env().shell;
    // PulseAudio's volume control where it runs, else ALSA's mixer in a terminal.
    if (shell.StartDetached("pavucontrol", {"--tab=4"})) return;
    // The terminal starts whether its command can or not, and ends at once
    // when it cannot: alsamixer is looked for first.
    const bool alsamixer = shell.Installed("alsamixer");
    if (alsamixer && shell.StartDetached("x-terminal-emulator", {"-e", "alsamixer", "-V", "capture"})) return;
    // Name what is missing: with alsamixer installed, the lack is a terminal.
    // The advice names only what the user can still run.
    std::string text = "Can't start pavucontrol or alsamixer. ";
    // Worked cases: with alsamixer missing, "Can't find pavucontrol or alsamixer."; with alsamixer
    // present but no terminal, the terminal text; with both present but the start failing, the
    // default "Can't start" text stays.
    if (!alsamixer)
        text = "Can't find pavucontrol or alsamixer. ";
    else if (!shell.Installed("x-terminal-emulator"))
        text = "Can't find pavucontrol, or a terminal (x-terminal-emulator) to run alsamixer in. ";
    text += "\rSet the recording level in the desktop's sound settings";
    // Running alsamixer is suggested only when it was found installed.
    text += alsamixer ? ", or run alsamixer in a terminal." : ".";
    main_.Env().modal->Message(this, text);
}

// The device lists must be set first: a saved audio index is kept only if it is below `CBINPUT`'s
// item count.
void TDSRC::FillFrom(const SourceSettings& s) {
    PageControl1->setCurrentIndex(s.srcNum);
    SECOM1->setValue(s.comPort1);
    SECOM2->setValue(s.comPort2);
    RGCONTYPE->SetItemIndex(s.connectionType);
    RGDEVTYPE->SetItemIndex(s.deviceType);
    EHOST->setText(QString::fromStdString(s.host));
    EPORT->setText(QString::fromStdString(s.port));
    // With 3 devices listed, a saved index of 5 gives -1, which leaves no device selected.
    CBINPUT->setCurrentIndex(s.audioInDevice < CBINPUT->count() ? s.audioInDevice : -1);
    CBINV->setChecked(s.invert);
    SETH1->setValue(ThresholdPercent(s.threshold1));
    SETH2->setValue(ThresholdPercent(s.threshold2));
    // `rdsEnc` wins over `edge`: with both set, the index is 2.
    RGEDGE->SetItemIndex(s.rdsEnc ? 2 : s.edge ? 1 : 0);
}

// Both `edge` and `rdsEnc` come from one radio index, so at most one of them is true.
SourceSettings TDSRC::Taken() const {
    SourceSettings s;
    s.srcNum = PageControl1->currentIndex();
    s.comPort1 = SECOM1->value();
    s.comPort2 = SECOM2->value();
    s.connectionType = RGCONTYPE->ItemIndex();
    s.deviceType = RGDEVTYPE->ItemIndex();
    s.host = EHOST->text().toStdString();
    s.port = EPORT->text().toStdString();
    s.audioInDevice = CBINPUT->currentIndex();
    s.invert = CBINV->isChecked();
    // The spin box holds percent: 165 becomes 1.65f.
    s.threshold1 = static_cast<float>(SETH1->value()) / 100.0f;
    s.threshold2 = static_cast<float>(SETH2->value()) / 100.0f;
    s.edge = RGEDGE->ItemIndex() == 1;
    s.rdsEnc = RGEDGE->ItemIndex() == 2;
    return s;
}

std::vector<std::string> TDSRC::InputDevices() const {
    std::vector<std::string> items;
    for (int i = 0; i < CBINPUT->count(); ++i) items.push_back(CBINPUT->itemText(i).toStdString());
    return items;
}

// Clearing drops the current selection, so a saved index has to be applied again afterwards with
// `FillFrom`.
void TDSRC::SetInputDevices(const std::vector<std::string>& devices) {
    CBINPUT->clear();
    for (const auto& d : devices) CBINPUT->addItem(QString::fromStdString(d));
}

} // namespace orvane
