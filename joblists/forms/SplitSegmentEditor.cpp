/*
 * Edits the start and end times of the split row selected in the shared grid. Each time has a bar
 * holding hundredths of a second, arrows that step the bar, and a box that shows the time as text.
 * Every bar change writes the time into the row model and the grid cell, keeps the end at or after
 * the start, and moves the waveform markers. Dragging a marker, typing into a box and holding an
 * arrow all go through the bars, so the bar events are the one path that changes the row.
 * Waveforms load through WaveformLoader, and results for any file other than waveSource_ are
 * dropped.
 */
#include "SplitSegmentEditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include "GradientScrollBar.h"
#include "JobListModel.h"
#include "PanelParts.h"
#include "WaveformLoader.h"
#include "cMP3Info.h"
#include "mainbas.h"
#include "vbalGrid.h"

namespace sonivex {

using panelparts::makeLabel;

namespace {
// A time in seconds as a bar's value, in hundredths.
int hundredths(double seconds) { return int(RoundHalfEven(seconds * 100.0)); }
}  // namespace

// The segment area under the list: heading, a row per time (arrow, bar, arrow, box) and the
// stream information.
SplitSegmentEditor::SplitSegmentEditor(QWidget* panel, vbalGrid* grid, SplitListModel& rows, cMP3Info& info)
    : QObject(panel), grid_(grid), rows_(rows), info_(info) {
    auto* heading = makeLabel(QStringLiteral("Select segment of a MP3 file to split ( minute : second : centisecond)"),
                              QRect(8, 162, 392, 16), panel);
    heading->setObjectName(QStringLiteral("labelSegmentHeading"));
    buildTimeRow(panel, 182, QStringLiteral("Start Time:"), QStringLiteral("StartTimeDown"), QStringLiteral("StartTimeUp"),
                 starttimedown, scrollStartTime, starttimeup, LabelStartTime);
    buildTimeRow(panel, 208, QStringLiteral("End  Time:"), QStringLiteral("EndTimeDown"), QStringLiteral("EndTimeUp"), endtimedown,
                 scrollEndTime, endtimeup, LabelEndTime);
    LabelStartTime->setObjectName(QStringLiteral("LabelStartTime"));
    LabelEndTime->setObjectName(QStringLiteral("LabelEndTime"));
    scrollStartTime->setObjectName(QStringLiteral("scrollStartTime"));
    scrollEndTime->setObjectName(QStringLiteral("scrollEndTime"));
    connect(scrollStartTime, &GradientScrollBar::changed, this, &SplitSegmentEditor::startBarChanged);
    connect(scrollEndTime, &GradientScrollBar::changed, this, &SplitSegmentEditor::endBarChanged);

    waveform = new WaveformView(panel);
    waveform->setObjectName(QStringLiteral("waveformSegment"));
    waveform->setGeometry(8, 98, 392, 60);
    waveforms = new WaveformLoader(6, this);
    connect(waveforms, &WaveformLoader::ready, this, &SplitSegmentEditor::waveformReady);
    connect(waveforms, &WaveformLoader::failed, this, &SplitSegmentEditor::waveformFailed);
    connect(waveform, &WaveformView::markerMoved, this, &SplitSegmentEditor::markerMoved);

    makeLabel(QStringLiteral("MP3 Info:"), QRect(8, 236, 60, 16), panel);
    Labelcutmp3info = makeLabel(QString(), QRect(68, 236, 332, 16), panel);
    Labelcutmp3info->setObjectName(QStringLiteral("Labelcutmp3info"));

    // A held arrow steps 1 hundredth per 100 ms tick, so holding it for one second moves the time
    // by 0.1 s.
    cutTimer = new QTimer(this);
    cutTimer->setObjectName(QStringLiteral("cutTimer"));
    cutTimer->setInterval(100);
    connect(cutTimer, &QTimer::timeout, this, &SplitSegmentEditor::stepTick);
}

void SplitSegmentEditor::buildTimeRow(QWidget* panel, int y, const QString& caption, const QString& down, const QString& up,
                                      QToolButton*& downButton, GradientScrollBar*& bar, QToolButton*& upButton, QLineEdit*& box) {
    makeLabel(caption, QRect(8, y + 2, 64, 16), panel);
    auto arrow = [this, panel, y](Qt::ArrowType type, int x, const QString& name) {
        auto* b = new QToolButton(panel);
        b->setArrowType(type);
        // The object name is fully lowercased, so "StartTimeDown" becomes "starttimedown".
        // arrowPressed still gets the name as passed, and stepTick reads its Start prefix and Down
        // suffix.
        b->setObjectName(name.left(1).toLower() + name.mid(1).toLower());
        b->setGeometry(x, y, 18, 20);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::pressed, this, [this, name] { arrowPressed(name); });
        connect(b, &QToolButton::released, this, &SplitSegmentEditor::arrowReleased);
        return b;
    };
    downButton = arrow(Qt::LeftArrow, 72, down);
    bar = new GradientScrollBar(panel);
    bar->setGeometry(92, y + 2, 210, 16);
    upButton = arrow(Qt::RightArrow, 304, up);
    box = new QLineEdit(QStringLiteral("00:00:00"), panel);
    box->setGeometry(326, y, 74, 20);
    box->setAlignment(Qt::AlignHCenter);
    box->setStyleSheet(QStringLiteral("QLineEdit { color: rgb(0, 255, 0); background: black; }"));
    // Enter, Tab or a click elsewhere: what the box shows is what the row cuts.
    connect(box, &QLineEdit::editingFinished, this, [this, box] { commitTimeBox(box); });
}

int SplitSegmentEditor::editedRow() const {
    const int r = grid_->SelectedRow();
    // 0 means there is no editable row, and every edit handler returns on it.
    return r > 0 && r <= rows_.count() ? r : 0;
}

void SplitSegmentEditor::showRow(int r) {
    if (r < 1 || r > rows_.count()) return;
    const JobRow& row = rows_.row(r);
    info_.setFileName(row.source);
    info_.ReadMP3Header();
    info_.ReadTag();
    // After the probes, which let events through: a kept waveform is shown before this returns.
    loadWaveform(row.source);
    // With an unreadable header, the info text, the boxes and the bars keep what they showed
    // before.
    if (!info_.ValidHeader()) return;
    Labelcutmp3info->setText(QStringLiteral(" %1,  %2,  %3kbps,  %4Hz,  %5")
                                 .arg(info_.id(), info_.Layer())
                                 .arg(info_.Bitrate())
                                 .arg(info_.Frequency())
                                 .arg(info_.Mode()));
    // A 185.6 s file rounds to 186, so both bars end at 18600 hundredths.
    const int length = int(RoundHalfEven(info_.totaltime()));
    // Setting the bars writes the row back through their events: read it first.
    const double start = row.startSeconds, end = row.endSeconds;
    LabelStartTime->setText(FormatTimeMsc(start));
    LabelEndTime->setText(FormatTimeMsc(end));
    scrollStartTime->setMin(0);
    // The end bar's minimum is the start, so the end cannot be moved below the start.
    scrollEndTime->setMin(hundredths(start));
    scrollStartTime->setMax(length * 100);
    scrollEndTime->setMax(length * 100);
    scrollStartTime->setValue(hundredths(start));
    scrollEndTime->setValue(hundredths(end));
    syncMarkers();
}

void SplitSegmentEditor::loadWaveform(const QString& source) {
    waveSource_ = source;
    // waveSource_ is set first, so a result delivered during request still passes the path check.
    // A false return means the peaks are not ready, and the message shows in their place until
    // they arrive.
    if (!waveforms->request(source)) waveform->setMessage(QString::fromUtf8(kReadingWaveform));
}

void SplitSegmentEditor::waveformReady(const QString& path, std::shared_ptr<const WaveformPeaks> peaks) {
    // Late results for a file that is no longer shown are dropped.
    if (path != waveSource_) return;
    waveform->setPeaks(std::move(peaks));
    syncMarkers();
}

void SplitSegmentEditor::waveformFailed(const QString& path, const QString& reason) {
    if (path == waveSource_) waveform->setMessage(QStringLiteral("No waveform: %1").arg(reason));
}

void SplitSegmentEditor::markerMoved(WaveformView::Marker marker, double seconds) {
    // Without a selected row, a drag changes nothing. Otherwise the value goes through the bar,
    // which clamps it and writes the row through its event, so an end marker dragged before the
    // start stops at the start.
    if (editedRow() == 0) return;
    (marker == WaveformView::Marker::Start ? scrollStartTime : scrollEndTime)->setValue(hundredths(seconds));
    syncMarkers();  // as the bars took it
}

// Bar values are hundredths, so a value of 1230 puts the marker at 12.3 s.
void SplitSegmentEditor::syncMarkers() { waveform->setMarkers(scrollStartTime->Value() / 100.0, scrollEndTime->Value() / 100.0); }

void SplitSegmentEditor::reset() {
    LabelStartTime->setText(QStringLiteral("00:00:00"));
    LabelEndTime->setText(QStringLiteral("00:00:00"));
    // The bars' events do nothing without a selected row.
    scrollStartTime->setMin(0);
    scrollEndTime->setMin(0);
    scrollStartTime->setValue(0);
    scrollEndTime->setValue(0);
    Labelcutmp3info->clear();
    // The pending load is cancelled and waveSource_ cleared, so a late result for the old file is
    // ignored.
    waveforms->cancel();
    waveSource_.clear();
    waveform->setMessage(QStringLiteral("Select a file of the list to see its waveform."));
    syncMarkers();
}

void SplitSegmentEditor::stopStepping() {
    cutTimer->stop();
    // Clearing the direction makes any tick still due do nothing.
    stepDirection.clear();
}

void SplitSegmentEditor::startBarChanged() {
    const int r = editedRow();
    if (r == 0) return;
    // editing lets the panel stop a running preview before the row changes.
    emit editing();
    const int v = scrollStartTime->Value();
    const QString text = FormatTimeMsc(v / 100.0);
    LabelStartTime->setText(text);
    rows_.setStart(r, v / 100.0);
    grid_->setCellText(r, CutCol::Start, text);
    // A start pushed past the end drags the end along. For example, a start of 25.00 s with an end
    // of 20.00 s sets the end to 25.00 s, and the end bar's own event then writes the row's end.
    if (scrollEndTime->Value() < v) scrollEndTime->setValue(v);
    scrollEndTime->setMin(v);
    syncMarkers();
}

void SplitSegmentEditor::endBarChanged() {
    const int r = editedRow();
    if (r == 0) return;
    emit editing();
    const QString text = FormatTimeMsc(scrollEndTime->Value() / 100.0);
    LabelEndTime->setText(text);
    rows_.setEnd(r, scrollEndTime->Value() / 100.0);
    grid_->setCellText(r, CutCol::End, text);
    syncMarkers();
}

void SplitSegmentEditor::commitTimeBox(QLineEdit* box) {
    const QString t = box->text().trimmed();
    GradientScrollBar* bar = box == LabelStartTime ? scrollStartTime : scrollEndTime;
    // A readable time goes through the bar, whose event writes the row. Unreadable text leaves
    // both the bar and the row alone.
    if (IsValidTimeText(t)) bar->setValue(hundredths(ParseTimeMsc(t)));
    // An unreadable time, or one the bar had to clamp, is shown again as the row holds it.
    const int r = editedRow();
    // Without a selected row, the box keeps what was typed.
    if (r == 0) return;
    const JobRow& row = rows_.row(r);
    box->setText(FormatTimeMsc(box == LabelStartTime ? row.startSeconds : row.endSeconds));
}

void SplitSegmentEditor::arrowPressed(const QString& direction) {
    stepDirection = direction;
    stepTick();
    // One step happens on the press itself, then one per timer tick until release.
    cutTimer->start();
}

void SplitSegmentEditor::arrowReleased() { cutTimer->stop(); }

void SplitSegmentEditor::stepTick() {
    if (stepDirection.isEmpty()) return;
    // "StartTimeDown" steps the start bar by -1 hundredth and "EndTimeUp" steps the end bar by +1.
    // The bar's events then clamp the value and write the row.
    GradientScrollBar* bar = stepDirection.startsWith(QLatin1String("Start")) ? scrollStartTime : scrollEndTime;
    bar->setValue(bar->Value() + (stepDirection.endsWith(QLatin1String("Down")) ? -1 : 1));
}

}  // namespace sonivex
