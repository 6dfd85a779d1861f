// The output-format block of the job tabs and the CD tab: the "Output Format" heading, the MP3
// and Wave buttons, "MP3 Encoding Settings" and the summary of what will be written.
#pragma once
#include <QWidget>
#include <array>
#include <functional>

class QLabel;

namespace sonivex {

class PictureButton;

class OutputFormatBlock final : public QWidget {
    Q_OBJECT
public:
    // Placed with its top left corner at `at` in `parent`; the summary is `summaryHeight` high.
    // `waveSummary` is what the summary says for Wave output.
    OutputFormatBlock(QWidget* parent, QPoint at, int summaryHeight, QString waveSummary);

    std::array<PictureButton*, 2> cmdFormat{};  // 0 "MP3", 1 "Wave"
    PictureButton* cmdEncodingSettings = nullptr;
    QLabel* labelInfo = nullptr;

    // The pressed button: 0 MP3, 1 Wave.
    int pressed() const { return pressed_; }
    bool mp3() const { return pressed_ == 0; }
    // Shows button `i` pressed and the other one up.
    void press(int i);
    // The summary for button `i`: 0 the MP3 encoding settings (read again), else the Wave text;
    // the settings button is shown for MP3 only.
    void showSummary(int i);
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
