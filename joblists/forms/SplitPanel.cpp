/*
 * Runs the split tab, where each row cuts one segment of an MP3 file into the folder held in
 * programValues().splitOutputFolder. The grid is shortened to make room for the waveform and the
 * SplitSegmentEditor. The editor shares rows_ and info_ with the panel and edits the selected
 * row's start and end. The preview plays that row through the function slots of previewPlayer.
 * segmentPreviewOn_ records whether a preview is running, previewEnd_ records where it must stop,
 * and the player's time and state events end it. Split into... replaces rows with the parts of a
 * planned split, and start refreshes the rows before opening the job window.
 */
#include "SplitPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "DefaultFont.h"
#include "OutputFormatBlock.h"
#include "PanelParts.h"
#include "PictureButton.h"
#include "Prompt.h"
#include "Settings.h"
#include "SplitIntoDialog.h"
#include "SplitSegmentEditor.h"
#include "frmCutStatus.h"
#include "mainbas.h"
#include "vbalGrid.h"

namespace sonivex {

using namespace panelparts;

SplitPanel::SplitPanel(QWidget* parent)
    : JobListPanel({QStringLiteral("Add MP3"), kMp3Filter, QStringLiteral("You must select a MP3 file to delete!"),
                    QStringLiteral("Really want to clear all the files in cutting list?")},
                   parent) {
    buildCommon(QStringLiteral("Output Directory:"), 108);
    grid->setObjectName(QStringLiteral("gridcut"));
    cmdOutputSelect->setToolTip(QStringLiteral("select output directory"));
    grid->setGeometry(8, 8, 392, 86);  // the waveform below it
    segment = new SplitSegmentEditor(this, grid, rows_, info_);
    // Any change to the segment stops a running preview, and a click on the waveform plays from
    // the clicked time.
    connect(segment, &SplitSegmentEditor::editing, this, &SplitPanel::stopPlayback);
    connect(segment->waveform, &WaveformView::clicked, this, &SplitPanel::previewFrom);
    buildPreviewControls();
    connect(grid, &vbalGrid::rowSelected, this, &SplitPanel::rowSelectionChanged);
    connect(cmdOutputSelect, &QAbstractButton::clicked, this, &SplitPanel::selectOutputFolder);
    cmdSplitInto = makeButton(QStringLiteral("Split into..."), QRect(410, 68, 192, 24), this, QStringLiteral("cmdSplitInto"));
    cmdSplitInto->setToolTip(QStringLiteral("Split the selected file into parts, at silences, or by a CUE sheet"));
    connect(cmdSplitInto, &QAbstractButton::clicked, this, &SplitPanel::splitInto);
    // The default chooser runs the dialog modally; choice changes only when the user accepts.
    chooseSplit = [](QWidget* owner, SplitIntoChoice& choice) {
        SplitIntoDialog dialog(choice, owner);
        return dialog.exec() == QDialog::Accepted;
    };
    // The options are read when the job runs. After the job ends, the user is told of any partial
    // file that a cancel kept.
    openJobWindow = [this](QWidget* owner) {
        const auto options = jobOptions<SplitOptions>();
        frmCutStatus job(rows_.rows(), options, programValues().splitOutputFolder, owner);
        job.exec();
        informKeptPartial(job.result().cancelled, job.result().keptPartialFile, kTitle);
    };
    ApplyDefaultFont(this);
    SetupSplitTab();
}

void SplitPanel::SetupSplitTab() {
    grid->ClearColumns();
    grid->AddColumn(QStringLiteral("Source"), QStringLiteral("Source File"), 130, Qt::AlignLeft);
    grid->AddColumn(QStringLiteral("Convert"), QStringLiteral("Convert"), 80, Qt::AlignRight);
    grid->AddColumn(QStringLiteral("Start"), QStringLiteral("Start Time"), 80, Qt::AlignRight);
    grid->AddColumn(QStringLiteral("End"), QStringLiteral("End Time"), 80, Qt::AlignRight);
    for (int c : {CutCol::Type, CutCol::Start, CutCol::End}) grid->setColumnCellAlignment(c, Qt::AlignHCenter);
    grid->AddColumn(QStringLiteral("SourcePath"), QStringLiteral("SourcePath"), 0, Qt::AlignLeft, true);
    grid->AddColumn(QStringLiteral("DesPath"), QStringLiteral("DesPath"), 0, Qt::AlignLeft, true);
    resetOutputControls(programValues().splitOutputFolder);
    labelPlayTimer->setText(QStringLiteral("00:00"));
    labelPlayTimer->hide();
    segment->stopStepping();
    segment->reset();
}

// Play and Stop with the preview time, in the right column.
void SplitPanel::buildPreviewControls() {
    cmdCutPlay = makeButton(QStringLiteral("Play"), QRect(410, 290, 60, 24), this, QStringLiteral("cmdCutPlay"));
    cmdCutStop = makeButton(QStringLiteral("Stop"), QRect(474, 290, 60, 24), this, QStringLiteral("cmdCutStop"));
    connect(cmdCutPlay, &QAbstractButton::clicked, this, &SplitPanel::cmdCutPlay_Click);
    connect(cmdCutStop, &QAbstractButton::clicked, this, &SplitPanel::stopPlayback);
    labelPlayTimer = makeLabel(QStringLiteral("00:00"), QRect(540, 294, 60, 16), this);
    labelPlayTimer->setObjectName(QStringLiteral("labelcutplaytimer"));
    labelPlayTimer->setStyleSheet(QStringLiteral("color: red;"));
}

void SplitPanel::rowSelectionChanged(int row) {
    stopPlayback();
    // Grid rows are 1-based; 0, or any number beyond the list, clears the editor.
    if (row > 0 && row <= rows_.count()) segment->showRow(row);
    else segment->reset();
}

// After the list changes, the editor is shown again for whichever row is now selected.
void SplitPanel::rowsChanged() { rowSelectionChanged(grid->SelectedRow()); }

void SplitPanel::cmdCutPlay_Click() {
    const int r = grid->SelectedRow();
    // With no valid selection this passes 0, and previewFrom then reports the missing selection.
    previewFrom(r > 0 && r <= rows_.count() ? rows_.row(r).startSeconds : 0.0);
}

void SplitPanel::previewFrom(double s) {
    const int r = grid->SelectedRow();
    if (rows_.isEmpty() || r == 0) {
        inform(QStringLiteral("You must select a mp3 file to play its segment!"), PromptIcon::Information, kTitle);
        return;
    }
    if (!previewPlayer.play) {
        inform(QStringLiteral("The segment preview needs the player, which this build does not have."),
               PromptIcon::Information, kTitle);
        return;
    }
    stopPlayback();
    const QString path = rows_.row(r).source;
    // From inside the segment the preview ends with it; from past its end it plays on.
    previewEnd_ = s < rows_.row(r).endSeconds ? rows_.row(r).endSeconds : -1.0;
    info_.setFileName(path);
    info_.ReadMP3Header();
    // The player seeks as a fraction of 400: at s = 30 in a 120 s file, the position is round(30 *
    // 400 / 120) = 100. An unreadable header uses a length of 1 s, and a zero length also divides
    // by 1.
    const double t = info_.ValidHeader() ? double(RoundHalfEven(info_.totaltime())) : 1.0;
    // Set before play, so that a later stopPlayback sees a running preview and stops it.
    segmentPreviewOn_ = true;
    cmdCutPlay->setDown(true);
    labelPlayTimer->setText(QStringLiteral("00:00"));
    labelPlayTimer->show();
    previewPlayer.play(path, int(RoundHalfEven(s * 400.0 / (t > 0 ? t : 1.0))), 400);
}

void SplitPanel::endPreviewLook() {
    // Only the look and the flag are reset here; the player is left to the callers.
    segmentPreviewOn_ = false;
    cmdCutPlay->setDown(false);
    labelPlayTimer->setText(QStringLiteral("00:00"));
    labelPlayTimer->hide();
}

void SplitPanel::stopPlayback() {
    // Does nothing when no preview is running, so every edit and every row change can call it.
    if (!segmentPreviewOn_) return;
    if (previewPlayer.stop) previewPlayer.stop();
    if (previewPlayer.release) previewPlayer.release();
    endPreviewLook();
}

void SplitPanel::previewTimerCode(const QString& text) {
    if (!isCurrentTab()) return;
    labelPlayTimer->setText(text);
    const int r = grid->SelectedRow();
    // A previewEnd_ of -1 never stops the preview here; the file plays on until the player reports
    // EOF.
    if (!rows_.isEmpty() && r > 0 && previewEnd_ >= 0 && PreviewPassedEnd(text, previewEnd_)) stopPlayback();
}

void SplitPanel::previewStateEvent(const QString& state) {
    // The file ended by itself, so the control only needs releasing, not stopping.
    if (!isCurrentTab() || state != QLatin1String("EOF")) return;
    endPreviewLook();
    if (previewPlayer.release) previewPlayer.release();
}

void SplitPanel::addRow(const QString& path) {
    // The row's destination is made from the current output folder.
    rows_.add(path, format(), programValues().splitOutputFolder, info_);
    grid->AddRow(path, rows_.cells(rows_.count()));
}

void SplitPanel::RefreshSplitRows() {
    // The folder is resolved and stored before setFormat, so the rows' destination paths use the
    // new folder.
    programValues().splitOutputFolder = ResolveOutput(txtOutput->text(), programValues().defaultOutputDirectory);
    txtOutput->setText(programValues().splitOutputFolder);
    rows_.setFormat(format(), programValues().splitOutputFolder);
    showRows();
}

void SplitPanel::splitInto() {
    stopPlayback();
    const int selected = grid->SelectedRow();
    SplitIntoChoice choice = splitChoice;
    // The dialog edits a copy, so a declined dialog or a missing chooser leaves splitChoice as it
    // was.
    if (!chooseSplit || !chooseSplit(window(), choice)) return;
    // Kept even if the preset check below fails, so the dialog shows the user's values again next
    // time.
    splitChoice = choice;
    SplitPreset preset;
    QString problem;
    if (!choice.preset(preset, problem)) return inform(problem, PromptIcon::Warning, kTitle);
    // Only kinds that need a source require a selected row. For the other kinds, source stays
    // empty and replace is given 0.
    if (choice.needsSource() && (rows_.isEmpty() || selected < 1 || selected > rows_.count()))
        return inform(QStringLiteral("You must select a mp3 file to split into parts!"), PromptIcon::Information, kTitle);
    QString source = choice.needsSource() ? rows_.row(selected).source : QString();
    int rate = 0;
    QList<PresetSegment> segments;
    // PlanPresetSplit fills rate and segments and returns a problem text, which is empty on
    // success; the wait cursor covers its run.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    problem = PlanPresetSplit(preset, source, rate, segments);
    QApplication::restoreOverrideCursor();
    if (!problem.isEmpty()) return inform(problem, PromptIcon::Critical, kTitle);
    const QList<JobRow> parts = MakePresetRows(source, programValues().splitOutputFolder, SplitJoinConversion(format()), rate, segments);
    // replace returns the row number of the first new part, and that row is then selected and
    // shown.
    const int first = rows_.replace(choice.needsSource() ? selected : 0, parts);
    showRows(first);
    rowSelectionChanged(first);  // the segment editor shows the first new row
}

void SplitPanel::selectOutputFolder() { chooseOutputFolder(programValues().splitOutputFolder); }

void SplitPanel::start() {
    if (!checkStart(JobTab::Split)) return;
    // The folder is refreshed and the preview stopped before the job window takes the rows.
    RefreshSplitRows();
    stopPlayback();
    if (openJobWindow) openJobWindow(window());
}

}  // namespace sonivex
