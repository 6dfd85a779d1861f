// The split tab's segment editor: under the list, the selected row's waveform with its start
// and end as markers, then the start and end each as a bar between arrows and a time box, and
// the row's stream information. It shows the row's typed start and end (SplitListModel) and
// writes every change back into the row and its grid cells.
#pragma once
#include <QObject>
#include <QString>

#include <memory>

#include "WaveformPeaks.h"
#include "WaveformView.h"

class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class QWidget;

namespace sonivex {

class GradientScrollBar;
class SplitListModel;
class cMP3Info;
class vbalGrid;
class WaveformLoader;

class SplitSegmentEditor final : public QObject {
    Q_OBJECT
public:
    // Builds the controls on `panel` below `grid`, whose selected row is the one edited;
    // `info` reads the files' stream information.
    SplitSegmentEditor(QWidget* panel, vbalGrid* grid, SplitListModel& rows, cMP3Info& info);

    // Loads row `r`'s segment into the boxes and bars; a file without a valid frame header
    // leaves them as they were.
    void showRow(int r);
    // Zero in the boxes and bars, no stream information.
    void reset();
    // A held arrow is let go of.
    void stopStepping();

    // Leaving a time box (Enter, Tab, a click elsewhere): a valid time text moves the box's bar
    // and so the row; the box then shows the row's time, also when the text was not valid.
    void commitTimeBox(QLineEdit* box);
    // An arrow pressed ("StartTimeDown", "StartTimeUp", "EndTimeDown", "EndTimeUp") or released.
    void arrowPressed(const QString& direction);
    void arrowReleased();
    // One step of the held arrow (the timer repeats it every 100 ms).
    void stepTick();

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
    // The selected row's waveform, read in the background and kept for the last few files.
    WaveformView* waveform = nullptr;
    WaveformLoader* waveforms = nullptr;
    static constexpr const char* kReadingWaveform = "Reading the waveform\u2026";

signals:
    // The selected row's segment is about to change (the preview stops).
    void editing();

private:
    void buildTimeRow(QWidget* panel, int y, const QString& caption, const QString& down, const QString& up,
                      QToolButton*& downButton, GradientScrollBar*& bar, QToolButton*& upButton, QLineEdit*& box);
    // The row being edited, 0 for none.
    int editedRow() const;
    void startBarChanged();
    void endBarChanged();
    // The waveform of `source` for the area: at once when it is kept, else read.
    void loadWaveform(const QString& source);
    void waveformReady(const QString& path, std::shared_ptr<const WaveformPeaks> peaks);
    void waveformFailed(const QString& path, const QString& reason);
    void markerMoved(WaveformView::Marker marker, double seconds);
    // The markers where the bars are.
    void syncMarkers();

    vbalGrid* grid_;
    SplitListModel& rows_;
    cMP3Info& info_;
    QString waveSource_;  // the file whose waveform the area shows or waits for
};

}  // namespace sonivex
