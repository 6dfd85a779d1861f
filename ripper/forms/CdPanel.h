// The CD tab: drive box, track list with check boxes, disc fields, Play/Stop/Eject, the
// output settings, "Query CD Information" and Start. The state lives in CdTabModel.
#pragma once
#include <functional>
#include <memory>

#include "CdTabModel.h"
#include "DiscNameLookup.h"
#include "TabPanel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;

namespace sonivex {

class OutputFormatBlock;
class PictureButton;
struct RipOptions;

class CdPanel final : public TabPanel {
    Q_OBJECT
public:
    explicit CdPanel(QWidget* parent = nullptr);
    ~CdPanel() override;

    void stopPlayback() override;
    void refreshOutputInfo() override;  // the tab was shown
    void refreshCdInfo() override;      // the one-second poll
    void shutdown() override;

    CdTabModel& model() { return model_; }
    bool mp3Format() const;
    // Checked track positions (1-based), in list order.
    QList<int> checkedPositions() const;

    // Seams for tests and screenshots: the dialogs the tab opens.
    std::function<bool(QWidget* owner, const QString& drive)> runQueryDialog;
    std::function<void(QWidget* owner, const QString& drive, const QList<int>& positions, const RipOptions& options)> runRipWindow;
    // The choice among several MusicBrainz releases (-1: none; the next source follows).
    std::function<int(QWidget* owner, const QList<MusicBrainzRelease>& releases)> chooseRelease;
    // How long each network lookup of the disc's names may take.
    int lookupTimeoutSeconds = 20;
    bool lookingUpNames() const { return firstLookUpPending_ || (lookup_ && lookup_->running()); }
    // Looks the disc shown up again, with the settings as they are now.
    void restartNameLookup();

    QComboBox* ComboCDDrive = nullptr;
    QListWidget* listTracks = nullptr;
    QLabel* labelTotalTrack = nullptr;
    QLabel* labelLength = nullptr;
    QLabel* labelCurrentTrack = nullptr;
    QLabel* labelTime = nullptr;
    QLabel* labelPlayTimer = nullptr;
    QLabel* labelArtist = nullptr;
    QLabel* labelAlbum = nullptr;
    QLabel* labelGenre = nullptr;
    QLabel* labelYear = nullptr;
    PictureButton* cmdPlay = nullptr;
    PictureButton* cmdStop = nullptr;
    PictureButton* cmdEject = nullptr;
    OutputFormatBlock* outputFormat = nullptr;
    PictureButton* cmdQuery = nullptr;
    PictureButton* cmdOutputSelect = nullptr;
    PictureButton* cmdStart = nullptr;
    QLineEdit* txtOutput = nullptr;

    // The default output directory changed: an output that was the old default follows.
    void followDefaultOutput(const QString& oldDirectory, const QString& newDirectory);
    QCheckBox* checkOverwrite = nullptr;
    QRadioButton* optionDefaultTags = nullptr;
    QRadioButton* optionCdInfo = nullptr;
    QCheckBox* checkAllTracks = nullptr;  // ticks or unticks every track
    QComboBox* cboFileNames = nullptr;    // RipNamingChoices(), remembered between runs
    QLabel* labelNames = nullptr;         // where the names came from (details in its tool tip)
    QSpinBox* spinOffset = nullptr;       // the selected drive's read offset in samples

public slots:
    void driveChosen(int index);
    void trackClicked();
    // The list's current row moved (click or keys): its number and length are shown.
    void currentTrackChanged(int row);
    // Ticks every track, or unticks them all when every one is ticked (Ctrl+A in the list).
    void toggleAllTracks();
    void play();
    void stop();
    void eject();
    void pressFormat(int i);
    void query();
    void start();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showModel();
    void offerNoDriveNotice();
    void showAllTracksState();
    void setAllTracks(bool checked);
    void ShowOutputInfo(int i);
    // Starts the names lookup when the disc shown is not the one last looked up.
    void lookUpNamesOfNewDisc();
    void namesFound(const QString& identity, const DiscNames& names);
    void showStoredOffset();
    void storeOffset();
    CdTabModel model_;
    bool noticeShown_ = false;
    std::unique_ptr<DiscNameLookup> lookup_;
    QString lookedUpDisc_;  // drive path and identity of the disc last looked up
    bool firstLookUpPending_ = true;
};

}  // namespace sonivex
