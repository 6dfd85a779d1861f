// The convert, split and join tabs: each keeps a job list in a grid, an output folder or file,
// the output-format buttons, the encoding summary and the Start checks.
#pragma once
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "JobListModel.h"
#include "JobLists.h"
#include "TabPanel.h"
#include "cMP3Info.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

namespace sonivex {

class GradientScrollBar;
class OutputFormatBlock;
class PictureButton;
class vbalGrid;

// What the three tabs share: the grid, the Add/Delete/Clear buttons, the output box with its
// button, the format buttons, the two check boxes, the settings button and the info label.
// Each tab's rows live in its list model; the grid is refilled from it after every change.
class JobListPanel : public TabPanel {
    Q_OBJECT
public:
    vbalGrid* grid = nullptr;
    PictureButton* cmdAddFile = nullptr;
    PictureButton* cmdAddProject = nullptr;
    PictureButton* cmdDelete = nullptr;
    PictureButton* cmdClear = nullptr;
    PictureButton* cmdStart = nullptr;
    QLineEdit* txtOutput = nullptr;
    PictureButton* cmdOutputSelect = nullptr;
    OutputFormatBlock* outputFormat = nullptr;
    QCheckBox* checkWriteTags = nullptr;
    QCheckBox* checkOverwrite = nullptr;

    // Where "Add Playlist" gets its files: the lines of a playlist the user chooses, or an
    // empty optional when the choice was cancelled. The window installs the manager's chooser.
    std::function<std::optional<QStringList>(QWidget* owner)> choosePlaylistFiles;

    // The pressed format button.
    OutputFormat format() const;
    bool IsPressed(int button) const { return int(format()) == button; }
    // Presses format button `i` and runs its handler.
    void pressFormat(int i);

    // The operations of the buttons.
    void addFiles();
    void addPlaylist();
    void deleteRow();
    void clearRows();
    void openEncodingSettings();
    virtual void start() = 0;
    virtual void addRow(const QString& path) = 0;
    // The tab's encoding summary: 0 MP3 (settings read again), else Wave.
    virtual void ShowOutputInfo(int i);

    void refreshOutputInfo() override { ShowOutputInfo(0); }

    virtual const JobListModel& rows() const = 0;

protected:
    virtual JobListModel& model() = 0;
    // Fills the grid from the model and selects row `selected` (0: none).
    void showRows(int selected = 0);
    struct Texts {
        QString addCaption, addFilter, deleteMessage, clearQuestion;
    };
    JobListPanel(Texts texts, QWidget* parent);
    // Lays out the shared controls; `outputLabel` heads the output box.
    void buildCommon(const QString& outputLabel);
    virtual void formatChanged() {}
    virtual void rowsChanged() {}
    bool checkStart(JobTab tab);

    cMP3Info info_;
    Texts texts_;
    bool waveHidesWriteTags_ = true;  // the join tab keeps its box visible
    bool waveShowsLabel_ = true;      // the convert tab leaves its label as it is
};

class ConvertPanel final : public JobListPanel {
    Q_OBJECT
public:
    explicit ConvertPanel(QWidget* parent = nullptr);
    void SetupConvertTab();
    void addRow(const QString& path) override;  // creatingconvertplaylist
    void selectOutputFolder();
    void start() override;
    const ConvertListModel& rows() const override { return rows_; }

    // Opens the convert job window modally; replaceable by tests that only check what is handed over.
    std::function<void(QWidget* owner)> openJobWindow;

protected:
    JobListModel& model() override { return rows_; }

private:
    ConvertListModel rows_;
};

class SplitPanel final : public JobListPanel {
    Q_OBJECT
public:
    explicit SplitPanel(QWidget* parent = nullptr);
    void SetupSplitTab();
    void addRow(const QString& path) override;  // creatingcutplaylist
    void RefreshSplitRows();
    void selectOutputFolder();
    void start() override;
    const SplitListModel& rows() const override { return rows_; }

    // Opens the split job window modally; replaceable by tests that only check what is handed over.
    std::function<void(QWidget* owner)> openJobWindow;

    // ---- segment controls
    // Loads the selected row's segment of the file `path` into the boxes and bars; a file
    // without a valid frame header leaves them as they were.
    void ShowSegmentOfRow(const QString& path);
    void ResetSegmentControls();
    // The split list's selection event (0: none).
    void rowSelectionChanged(int row);
    // Enter in a time box: a valid time text moves the box's bar.
    void timeBoxEnter(QLineEdit* box);
    // An arrow pressed ("StartTimeDown", "StartTimeUp", "EndTimeDown", "EndTimeUp") or released.
    void arrowPressed(const QString& direction);
    void arrowReleased();
    void cutTimerTick();

    QLineEdit* LabelStartTime = nullptr;
    QLineEdit* LabelEndTime = nullptr;
    GradientScrollBar* scrollStartTime = nullptr;
    GradientScrollBar* scrollEndTime = nullptr;
    QToolButton* starttimedown = nullptr;
    QToolButton* starttimeup = nullptr;
    QToolButton* endtimedown = nullptr;
    QToolButton* endtimeup = nullptr;
    QTimer* cutTimer = nullptr;
    QLabel* Labelcutmp3info = nullptr;
    QString stepDirection;

    // ---- preview
    // The player control as the preview uses it. The program's player sets these; without
    // them Play says that no preview is available.
    struct PreviewPlayer {
        // FileName = path, MP3Open, MP3Seek(position, of), MP3Play.
        std::function<void(const QString& path, int position, int of)> play;
        // MP3Stop, MP3Close.
        std::function<void()> stop;
        // Lets the control let go of the last file (after a stop or the end of the file).
        std::function<void()> release;
    } previewPlayer;
    void cmdCutPlay_Click();
    void stopPlayback() override;  // the preview's Stop
    // The player control's events: its time text (mm:ss or hh:mm:ss) and state ("EOF").
    void previewTimerCode(const QString& text);
    void previewStateEvent(const QString& state);
    // The main window passes the player control's events to the tab shown.
    void playerTimeCode(const QString& text) override { previewTimerCode(text); }
    void playerState(const QString& state) override { previewStateEvent(state); }
    bool segmentPreviewOn() const { return segmentPreviewOn_; }
    // True while the split tab is the main window's current tab (the events act only then).
    std::function<bool()> isCurrentTab = [] { return true; };

    PictureButton* cmdCutPlay = nullptr;
    PictureButton* cmdCutStop = nullptr;
    QLabel* labelPlayTimer = nullptr;

protected:
    void formatChanged() override { RefreshSplitRows(); }
    void rowsChanged() override;
    JobListModel& model() override { return rows_; }

private:
    void buildSegmentControls();
    void startBarChanged();
    void endBarChanged();
    void endPreviewLook();

    SplitListModel rows_;
    bool segmentPreviewOn_ = false;
};

class JoinPanel final : public JobListPanel {
    Q_OBJECT
public:
    explicit JoinPanel(QWidget* parent = nullptr);
    void SetupJoinTab();
    void addRow(const QString& path) override;  // creatingcombineplaylist
    void RefreshJoinRows();
    void UpdateJoinTotalTime();
    void moveRow(int step);  // -1 Up, +1 Down
    void selectOutputFile();
    void start() override;

    // Opens the join job window modally; replaceable by tests that only check what is handed over.
    std::function<void(QWidget* owner)> openJobWindow;

    PictureButton* cmdCombineUp = nullptr;
    PictureButton* cmdCombineDown = nullptr;
    QLabel* labelJoinTotalTime = nullptr;

protected:
    void formatChanged() override { RefreshJoinRows(); }
    void rowsChanged() override { UpdateJoinTotalTime(); }
    JobListModel& model() override { return rows_; }

public:
    const JoinListModel& rows() const override { return rows_; }

private:
    JoinListModel rows_;
};

}  // namespace sonivex
