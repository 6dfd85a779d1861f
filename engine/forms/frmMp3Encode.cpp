/*
 * Modal dialog that edits the MP3 encoder settings kept in the settings store under kSettingsKey.
 * The constructor builds the widgets, then loads the stored values in a fixed order: the MPEG
 * version first, because choosing it runs versionStep, which refills the sample-rate and bitrate
 * lists, and only then the rate, mode and bitrate selections. The CBR/VBR radio buttons switch
 * which bitrate controls are enabled through methodStep. OK and Cancel set the static
 * successfinish and close; closeEvent and done both call saveIfAccepted, which writes the settings
 * once per dialog and only after OK.
 */
#include "frmMp3Encode.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Registry.h"

#include "DefaultFont.h"

namespace sonivex {

// One flag shared by every instance; callers read it after exec() to learn whether OK was pressed.
bool frmMp3Encode::successfinish = false;

namespace {

// versionStep selects index 1 of these lists, so the default sample rate is 44100 for MPEG 1 and
// 22050 for MPEG 2.
const QStringList kMpeg1Rates = {QStringLiteral("48000"), QStringLiteral("44100"), QStringLiteral("32000")};
const QStringList kMpeg2Rates = {QStringLiteral("24000"), QStringLiteral("22050"), QStringLiteral("16000")};

QStringList numbers(std::initializer_list<int> values) {
    QStringList l;
    for (int v : values) l << QString::number(v);
    return l;
}

// With these lists, the default indices in versionStep give 128 kbps CBR and a 128 to 160 kbps VBR
// range in both versions: MPEG 1 indices 8 and 9, MPEG 2 indices 11 and 12.
const QStringList& mpeg1Bitrates() {
    static const QStringList l = numbers({32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320});
    return l;
}
const QStringList& mpeg2Bitrates() {
    static const QStringList l = numbers({8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160});
    return l;
}

// A setting that is absent is recognised by comparing the returned text with kMissing.
QString stored(const char* name) { return Registry::ReadText(kSettingsKey, QLatin1String(name)); }

// Selects the entry with the stored text, or entry `fallback` when the value is missing.
// A stored text that is not in the list leaves the selection as it is.
void selectStored(QComboBox* box, const char* name, int fallback) {
    const QString text = stored(name);
    if (text == kMissing) {
        box->setCurrentIndex(fallback);
        return;
    }
    // Item data is tried first so that the mode token "Join Stereo" matches the "Joint Stereo"
    // entry; lists filled with addItems carry no data and are matched by text.
    int i = box->findData(text);
    if (i < 0) i = box->findText(text, Qt::MatchExactly);
    if (i >= 0) box->setCurrentIndex(i);
}

}  // namespace

frmMp3Encode::frmMp3Encode(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMp3Encode"));
    setWindowTitle(QStringLiteral("Mp3 Encoding Settings"));
    setModal(true);

    ComboMpegVersion = new QComboBox(this);
    ComboMode = new QComboBox(this);
    ComboSampleRate = new QComboBox(this);
    OptionBitrate[0] = new QRadioButton(QStringLiteral("Constant Bit Rate (CBR)"), this);
    OptionBitrate[1] = new QRadioButton(QStringLiteral("Variable Bit Rate (VBR)"), this);
    ComboCBRBitrate = new QComboBox(this);
    ComboVBRMin = new QComboBox(this);
    ComboVBRMax = new QComboBox(this);
    ComboVBRQuality = new QComboBox(this);
    labelCBR = new QLabel(QStringLiteral("Bit Rate:"), this);
    labelVBRMin = new QLabel(QStringLiteral("Min.Bit Rate:"), this);
    labelVBRMax = new QLabel(QStringLiteral("Max.Bit Rate:"), this);
    labelVBRQuality = new QLabel(QStringLiteral("Quality Level:"), this);
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);

    auto* general = new QGroupBox(QStringLiteral("General Settings"), this);
    auto* g = new QGridLayout(general);
    g->addWidget(new QLabel(QStringLiteral("MPEG Version:"), general), 0, 0);
    g->addWidget(ComboMpegVersion, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Channel Mode:"), general), 1, 0);
    g->addWidget(ComboMode, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Sample Rate:"), general), 2, 0);
    g->addWidget(ComboSampleRate, 2, 1);

    auto* rates = new QGridLayout;
    rates->addWidget(OptionBitrate[0], 0, 0, 1, 2);
    rates->addWidget(labelCBR, 1, 0);
    rates->addWidget(ComboCBRBitrate, 1, 1);
    rates->addWidget(OptionBitrate[1], 2, 0, 1, 2);
    rates->addWidget(labelVBRMin, 3, 0);
    rates->addWidget(ComboVBRMin, 3, 1);
    rates->addWidget(labelVBRMax, 4, 0);
    rates->addWidget(ComboVBRMax, 4, 1);
    rates->addWidget(labelVBRQuality, 5, 0);
    rates->addWidget(ComboVBRQuality, 5, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(general);
    layout->addLayout(rates);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Wide enough that a window manager's title bar shows the whole title beside its buttons.
    QFont titleFont = font();
    titleFont.setBold(true);
    general->setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(windowTitle() + QStringLiteral(" \u2014 Sonivex")) + 140);

    connect(Command1, &QPushButton::clicked, this, &frmMp3Encode::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmMp3Encode::Command2_Click);
    // Only the CBR button is connected; because the two buttons are exclusive, every switch
    // toggles it, so both directions reach methodStep.
    connect(OptionBitrate[0], &QRadioButton::toggled, this, [this] { methodStep(); });

    // Opening.
    ApplyDefaultFont(this);
    // CBR is checked before any setting is read, so the VBR controls start disabled.
    OptionBitrate[0]->setChecked(true);
    methodStep();
    ComboMpegVersion->addItems({QStringLiteral("MPEG 1"), QStringLiteral("MPEG 2")});
    // The settings store keeps the mode's old token "Join Stereo"; the list says what it means.
    ComboMode->addItem(QStringLiteral("Stereo"), QStringLiteral("Stereo"));
    ComboMode->addItem(QStringLiteral("Joint Stereo"), QStringLiteral("Join Stereo"));
    ComboMode->addItem(QStringLiteral("Dual Channel"), QStringLiteral("Dual Channel"));
    ComboMode->addItem(QStringLiteral("Mono"), QStringLiteral("Mono"));
    for (int q = 0; q <= 9; ++q) ComboVBRQuality->addItem(QString::number(q));
    ComboVBRQuality->setCurrentIndex(2);
    // A missing MPEG version is taken as no stored settings, and the settings key is created.
    if (stored("MPEGVersion") == kMissing) Registry::CreateKey(kSettingsKey);

    connect(ComboMpegVersion, &QComboBox::currentIndexChanged, this, [this] { versionStep(); });
    // The version list is unselected on purpose so that any selection changes the index and runs
    // versionStep; when the stored text matches no entry, the next line selects MPEG 1, which also
    // runs versionStep, so the rate lists are always filled before they are read.
    ComboMpegVersion->setCurrentIndex(-1);
    selectStored(ComboMpegVersion, "MPEGVersion", 0);
    if (ComboMpegVersion->currentIndex() < 0) ComboMpegVersion->setCurrentIndex(0);
    // The fallbacks select Joint Stereo and the second sample rate (44100 or 22050).
    selectStored(ComboMode, "ChannelMode", 1);
    selectStored(ComboSampleRate, "SampleRate", 1);

    const QString method = stored("BitrateMethod");
    // Any stored method other than "VBR", including a missing one, means CBR.
    OptionBitrate[method == QLatin1String("VBR") ? 1 : 0]->setChecked(true);
    if (OptionBitrate[0]->isChecked()) {
        // Only the chosen method's stored values are loaded; the other method keeps versionStep's
        // defaults. The fallback indices select 128 kbps CBR in MPEG 1 but 80 kbps in MPEG 2, and
        // a 192 to 224 kbps VBR range in MPEG 1.
        selectStored(ComboCBRBitrate, "CBRBitrate", 8);
    } else {
        selectStored(ComboVBRMin, "VBRMinBitrate", 11);
        selectStored(ComboVBRMax, "VBRMaxBitrate", 12);
        selectStored(ComboVBRQuality, "VBRQuality", 2);
    }
}

void frmMp3Encode::versionStep() {
    const bool mpeg2 = ComboMpegVersion->currentText() == QLatin1String("MPEG 2");
    const QStringList& bitrates = mpeg2 ? mpeg2Bitrates() : mpeg1Bitrates();
    // Clearing throws away the current selections, so each change of version resets the sample
    // rate and bitrates to that version's defaults.
    for (QComboBox* box : {ComboSampleRate, ComboCBRBitrate, ComboVBRMin, ComboVBRMax}) box->clear();
    ComboSampleRate->addItems(mpeg2 ? kMpeg2Rates : kMpeg1Rates);
    ComboCBRBitrate->addItems(bitrates);
    ComboVBRMin->addItems(bitrates);
    ComboVBRMax->addItems(bitrates);
    ComboSampleRate->setCurrentIndex(1);
    ComboCBRBitrate->setCurrentIndex(mpeg2 ? 11 : 8);
    ComboVBRMin->setCurrentIndex(mpeg2 ? 11 : 8);
    ComboVBRMax->setCurrentIndex(mpeg2 ? 12 : 9);
}

void frmMp3Encode::methodStep() {
    const bool cbr = OptionBitrate[0]->isChecked();
    labelCBR->setEnabled(cbr);
    ComboCBRBitrate->setEnabled(cbr);
    for (QWidget* w : std::initializer_list<QWidget*>{labelVBRMin, ComboVBRMin, labelVBRMax, ComboVBRMax,
                                                      labelVBRQuality, ComboVBRQuality})
        w->setEnabled(!cbr);
}

void frmMp3Encode::Command1_Click() {
    successfinish = true;
    // close() goes through closeEvent, which saves the settings when OK was pressed.
    close();
}

void frmMp3Encode::Command2_Click() {
    successfinish = false;
    close();
}

void frmMp3Encode::saveIfAccepted() {
    // saved_ stops a second write when both closeEvent and done run for the same dialog; without
    // OK nothing is written.
    if (saved_ || !successfinish) return;
    saved_ = true;
    const QString probe = QStringLiteral("MPEGVersion");
    Registry::WriteSetting(probe, QStringLiteral("MPEGVersion"), ComboMpegVersion->currentText());
    // The mode's item data is stored rather than its caption, so Joint Stereo is written as "Join
    // Stereo".
    Registry::WriteSetting(probe, QStringLiteral("ChannelMode"), ComboMode->currentData().toString());
    Registry::WriteSetting(probe, QStringLiteral("SampleRate"), ComboSampleRate->currentText());
    const bool cbr = OptionBitrate[0]->isChecked();
    Registry::WriteSetting(probe, QStringLiteral("BitrateMethod"), cbr ? QStringLiteral("CBR") : QStringLiteral("VBR"));
    // Only the chosen method's values are written; the stored values of the other method stay as
    // they were.
    if (cbr) {
        Registry::WriteSetting(probe, QStringLiteral("CBRBitrate"), ComboCBRBitrate->currentText());
    } else {
        Registry::WriteSetting(probe, QStringLiteral("VBRMinBitrate"), ComboVBRMin->currentText());
        Registry::WriteSetting(probe, QStringLiteral("VBRMaxBitrate"), ComboVBRMax->currentText());
        Registry::WriteSetting(probe, QStringLiteral("VBRQuality"), ComboVBRQuality->currentText());
    }
}

void frmMp3Encode::closeEvent(QCloseEvent* event) {
    saveIfAccepted();
    QDialog::closeEvent(event);
}

void frmMp3Encode::done(int r) {
    saveIfAccepted();
    // While successfinish is set, the dialog ends as Accepted whatever code it was given;
    // otherwise the given code is passed on.
    QDialog::done(successfinish ? QDialog::Accepted : r);
}

}  // namespace sonivex
