// The MP3 encoding settings dialog shared by the convert, split, join and rip tabs.
#pragma once
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace sonivex {

class frmMp3Encode final : public QDialog {
    Q_OBJECT
public:
    explicit frmMp3Encode(QWidget* parent = nullptr);

    // True after OK, false after Cancel; it keeps its value from one showing to the next, so
    // closing from the title bar saves again when the previous showing ended with OK.
    static bool successfinish;

    QComboBox* ComboMpegVersion = nullptr;
    QComboBox* ComboMode = nullptr;
    QComboBox* ComboSampleRate = nullptr;
    QRadioButton* OptionBitrate[2] = {nullptr, nullptr};
    QComboBox* ComboCBRBitrate = nullptr;
    QComboBox* ComboVBRMin = nullptr;
    QComboBox* ComboVBRMax = nullptr;
    QComboBox* ComboVBRQuality = nullptr;
    QLabel* labelCBR = nullptr;
    QLabel* labelVBRMin = nullptr;
    QLabel* labelVBRMax = nullptr;
    QLabel* labelVBRQuality = nullptr;
    QPushButton* Command1 = nullptr;  // OK
    QPushButton* Command2 = nullptr;  // Cancel

public slots:
    void Command1_Click();
    void Command2_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int r) override;

private:
    void versionStep();
    void methodStep();
    void saveIfAccepted();
    bool saved_ = false;
};

}  // namespace sonivex
