// The output-format block of the job tabs and the CD tab: the "Output Format" heading, one
// button per output format (OutputFormats(): "MP3", "Wave"), "MP3 Encoding Settings" and the
// summary of what will be written. Button `i` is format OutputFormat(i).
#pragma once
#include <QWidget>
#include <QList>
#include <functional>

#include "OutputFormat.h"

class QLabel;

namespace sonivex {

class PictureButton;

class OutputFormatBlock final : public QWidget {
    Q_OBJECT
public:
    // Placed with its top left corner at `at` in `parent`; the summary is `summaryHeight` high.
    // `waveSummary` is what the summary says for Wave output.
    OutputFormatBlock(QWidget* parent, QPoint at, int summaryHeight, QString waveSummary);

    QList<PictureButton*> cmdFormat;  // in the order of OutputFormats(): 0 "MP3", 1 "Wave"
    PictureButton* cmdEncodingSettings = nullptr;
    QLabel* labelInfo = nullptr;

    // The pressed button: 0 MP3, 1 Wave.
    int pressed() const { return pressed_; }
    OutputFormat chosen() const { return OutputFormat(pressed_); }
    bool mp3() const { return chosen() == OutputFormat::Mp3; }
    // Shows button `i` pressed and the others up (a button that does not exist: the first).
    void press(int i);
    // The summary for button `i`: 0 the MP3 encoding settings (read again), else the Wave text;
    // the settings button is shown for MP3 only, or always when `settingsAlwaysShown` (a tab
    // that writes MP3 whichever button is pressed).
    void showSummary(int i);
    bool settingsAlwaysShown = false;
    // Opens the encoding settings dialog; OK raises encodingSettingsAccepted().
    void openEncodingSettings();

    // The encoding settings dialog; replaceable so tests need not show it. Returns true after OK.
    std::function<bool(QWidget* owner)> runEncodingDialog;

signals:
    // The mouse went down on format button `i` (the owner then calls press() and its extras).
    void formatChosen(int i);
    // The encoding settings dialog was left with OK (the owner shows the MP3 summary again).
    void encodingSettingsAccepted();

private:
    QString waveSummary_;
    int pressed_ = 0;
};

}  // namespace sonivex
