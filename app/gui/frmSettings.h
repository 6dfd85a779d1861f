// The settings dialog: the default tag (page 0) and the other options (page 1). "&OK" and the
// window's close box save; "&Cancel" and Escape save nothing.
#pragma once
#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace sonivex {

class frmSettings final : public QDialog {
    Q_OBJECT
public:
    explicit frmSettings(QWidget* parent = nullptr);

    void showPage(int index);
    int currentPage() const { return page_; }

    std::array<QPushButton*, 2> cmdPage{};
    std::array<QGroupBox*, 2> framePage{};
    QLineEdit* txtTitle = nullptr;
    QLineEdit* txtArtist = nullptr;
    QLineEdit* txtAlbum = nullptr;
    QLineEdit* txtYear = nullptr;
    QLineEdit* txtComment = nullptr;
    QComboBox* ComboGenre = nullptr;
    QLineEdit* txtOutputDirectory = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QComboBox* comboReadMode = nullptr;  // the CD's read mode: burst, secure, paranoia
    QSpinBox* spinFlacLevel = nullptr;   // 0 .. 8
    QCheckBox* CheckAutoPlayNext = nullptr;
    QCheckBox* CheckGapless = nullptr;
    QCheckBox* CheckLosslessSplit = nullptr;
    QCheckBox* CheckMusicBrainz = nullptr;  // name new discs from MusicBrainz first
    QCheckBox* CheckCddb = nullptr;         // ask CDDB when nothing else names a disc
    QComboBox* ComboId3v1Encoding = nullptr;  // the code page of ID3v1 texts
    QComboBox* ComboReplayGain = nullptr;     // Off, Track, Album
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void loadDefaultTag();
    void loadOptions();
    void save();
    void confirm();

    int page_ = 0;
};

// Opens the dialog modally over `owner`.
void ShowSettings(QWidget* owner);

}  // namespace sonivex
