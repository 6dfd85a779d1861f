// The split tab: a segment of each MP3 file into the output folder, chosen with the segment
// editor under the list and heard with the preview.
#pragma once
#include <functional>

#include "JobListPanel.h"
#include "SplitInto.h"

class QLabel;

namespace sonivex {

class SplitSegmentEditor;

class SplitPanel final : public JobListPanel {
    Q_OBJECT
public:
    explicit SplitPanel(QWidget* parent = nullptr);
    void SetupSplitTab();
    void addRow(const QString& path) override;  // creatingcutplaylist
    void RefreshSplitRows();
    void selectOutputFolder();
    void start() override;
    void outputChanged() override { RefreshSplitRows(); }
    const SplitListModel& rows() const override { return rows_; }

    // Opens the split job window modally; replaceable by tests that only check what is handed over.
    std::function<void(QWidget* owner)> openJobWindow;

    // "Split into...": the selected file (or a CUE sheet's file) becomes one row per segment
    // of the choice made in the dialog. Failures are told in words; the list stays as it was.
    void splitInto();
    PictureButton* cmdSplitInto = nullptr;
    // The last choice, shown again next time.
    SplitIntoChoice splitChoice;
    // Shows the dialog for `choice`; true when accepted. Replaceable by tests.
    std::function<bool(QWidget* owner, SplitIntoChoice& choice)> chooseSplit;

    // The split list's selection event (0: none): the segment editor shows that row.
    void rowSelectionChanged(int row);
    // The start and end of the selected row, under the list.
    SplitSegmentEditor* segment = nullptr;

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
    // Plays the selected row's file from `seconds` (a click on the waveform): up to the
    // segment's end when it starts inside the segment, else on to the file's end.
    void previewFrom(double seconds);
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
    void buildPreviewControls();
    void endPreviewLook();

    SplitListModel rows_;
    bool segmentPreviewOn_ = false;
    double previewEnd_ = -1.0;  // where the playing preview stops, -1 for the file's end
};

}  // namespace sonivex
