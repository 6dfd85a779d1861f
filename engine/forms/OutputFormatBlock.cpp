/*
 * Builds the output-format block on a fixed 192-pixel-wide column: the heading, one row of
 * equal-width format buttons, the encoding-settings button and a word-wrapped summary label whose
 * height the caller gives. A mouse-down on a format button only emits formatChosen with its index,
 * and the owner then calls press() and showSummary(). The settings button runs runEncodingDialog,
 * which by default opens a modal frmMp3Encode and returns its static successfinish.
 */
#include "OutputFormatBlock.h"

#include <QLabel>

#include "EncoderSettings.h"
#include "FlacFile.h"
#include "PictureButton.h"
#include "frmMp3Encode.h"

namespace sonivex {

OutputFormatBlock::OutputFormatBlock(QWidget* parent, QPoint at, int summaryHeight, QString waveSummary)
    : QWidget(parent), waveSummary_(std::move(waveSummary)) {
    setObjectName(QStringLiteral("outputFormat"));
    setGeometry(at.x(), at.y(), 192, 78 + summaryHeight);
    // The default dialog reports OK through frmMp3Encode's static successfinish, which its OK and
    // Cancel buttons set before closing.
    runEncodingDialog = [](QWidget* owner) {
        frmMp3Encode dialog(owner);
        dialog.exec();
        return frmMp3Encode::successfinish;
    };

    auto* heading = new QLabel(QStringLiteral("Output Format"), this);
    heading->setGeometry(0, 0, 192, 16);
    heading->setTextFormat(Qt::PlainText);
    // The buttons share the row: two of 92 pixels with a gap of 8, more of them narrower.
    const int count = int(OutputFormats().size());
    // Integer division spreads the 192 pixels across the buttons: three formats give (192 - 16) /
    // 3 = 58 pixels each.
    const int width = (192 - 8 * (count - 1)) / count;
    for (const OutputFormatInfo& f : OutputFormats()) {
        const QString caption = QLatin1String(f.caption);
        // The index is the number of buttons made so far, so x steps by width plus gap; a caption
        // "MP3" gives the object name "cmdFormatMp3".
        const int i = int(cmdFormat.size());
        cmdFormat << PictureButton::skinned(caption, QRect(i * (width + 8), 18, width, 24), this,
                                            QStringLiteral("cmdFormat") + caption.left(1) + caption.mid(1).toLower());
    }
    cmdEncodingSettings = PictureButton::skinned(QStringLiteral("MP3 Encoding Settings"), QRect(0, 48, 192, 24), this,
                                                 QStringLiteral("cmdSettings"));
    labelInfo = new QLabel(this);
    labelInfo->setGeometry(0, 78, 192, summaryHeight);
    labelInfo->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    labelInfo->setTextFormat(Qt::PlainText);
    // A line longer than the column goes on below rather than being cut.
    labelInfo->setWordWrap(true);

    for (int i = 0; i < cmdFormat.size(); ++i)
        connect(cmdFormat[i], &PictureButton::mouseDown, this, [this, i] { emit formatChosen(i); });
    connect(cmdEncodingSettings, &QAbstractButton::clicked, this, &OutputFormatBlock::openEncodingSettings);
}

void OutputFormatBlock::press(int i) {
    // Any index out of range, including -1, falls back to 0, so exactly one button is shown down.
    pressed_ = i >= 0 && i < cmdFormat.size() ? i : 0;
    for (int b = 0; b < cmdFormat.size(); ++b) cmdFormat[b]->setDown(b == pressed_);
}

void OutputFormatBlock::showSummary(int i) {
    // Index 0 is the MP3 button; the stored encoder settings are loaded again each time, so the
    // text follows the last saved dialog.
    if (i == 0) {
        LoadEncoderSettings();
        QString text = Mp3OutputInfoText(encoderSettings());
        // CRLF line ends become LF and the ends are trimmed, so the word-wrapped label shows no
        // empty lines at its edges.
        labelInfo->setText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
    } else if (OutputFormat(i) == OutputFormat::Flac) {
        labelInfo->setText(QStringLiteral("FLAC: lossless, 16-bit.\nCompression level %1 (0 fastest, 8 smallest).").arg(StoredFlacLevel()));
    } else {
        labelInfo->setText(waveSummary_);
    }
    cmdEncodingSettings->setVisible(i == 0 || settingsAlwaysShown);
}

void OutputFormatBlock::openEncodingSettings() {
    // Nothing happens when runEncodingDialog is empty; the dialog is owned by the top-level window
    // rather than by this block.
    if (runEncodingDialog && runEncodingDialog(window())) emit encodingSettingsAccepted();
}

}  // namespace sonivex
