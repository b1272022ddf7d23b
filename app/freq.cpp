/*
 * Asks for the frequency to put in a saved report. A combo box offers "not specified" and then
 * every tenth of a megahertz from 87.5 to 108.0 MHz, and Save accepts the dialog. FrequencyText
 * returns the chosen entry's text as shown.
 */
#include "freq.h"

#include "Named.h"
#include "Unit1.h"
#include "WindowFit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace orvane {

TDFREQ::TDFREQ(TForm1& main) : QDialog(&main), main_(main) {
    setObjectName("DFREQ");
    setWindowTitle("Saving Report");
    // Only the system menu: no minimise, maximise or help buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    GroupBox1 = Named<QGroupBox>("GroupBox1", "Enter frequency", this);
    auto* inner = new QVBoxLayout(GroupBox1);
    CBFREQ = Named<QComboBox>("CBFREQ", GroupBox1);
    LimitDropDown(CBFREQ, 16);
    inner->addWidget(CBFREQ);
    layout->addWidget(GroupBox1);
    Button1 = Named<QPushButton>("Button1", "Save", this);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
    CarryTitleBarWidth(GroupBox1);
    FitOnScreen(this);
    FormCreate();
}

void TDFREQ::FormCreate() {
    CBFREQ->addItem("not specified");
    for (int i = 0; i <= 205; ++i) {
        char text[16];
        // Tenths of a megahertz are split into whole and decimal parts: i = 0 gives 875, "87.5
        // MHz", and i = 205 gives 1080, "108.0 MHz", so 206 steps follow the first entry.
        std::snprintf(text, sizeof text, "%d.%d MHz", (875 + i) / 10, (875 + i) % 10);
        CBFREQ->addItem(QString::fromLatin1(text));
    }
    CBFREQ->setCurrentIndex(0);
}

std::string TDFREQ::FrequencyText() const { return CBFREQ->currentText().toStdString(); }

} // namespace orvane
