// The split tab's segment editor: under the list, the start and end of the selected row, each
// as a bar between arrows and a time box, and the row's stream information. It shows the
// row's typed start and end (SplitListModel) and writes every change back into the row and
// its grid cells.
#pragma once
#include <QObject>
#include <QString>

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

    vbalGrid* grid_;
    SplitListModel& rows_;
    cMP3Info& info_;
};

}  // namespace sonivex
