/*
 * Builds the convert, split and join tabs on one base class: JobListPanel places the shared grid,
 * buttons, output box, format block and check boxes at fixed pixel positions, wires their clicks,
 * and sends Add, Delete and Clear through the tab's list model before refilling the grid from it.
 * Each tab's constructor calls buildCommon first, then adds its own controls, installs
 * openJobWindow and ends with its Setup method, which lays out the columns and resets the output
 * controls. The remembered output folders and join file live in programValues(), which the tabs
 * both read and write. Start always runs checkStart, then pushes the current output box into the
 * rows, then opens the modal status window.
 */
#include "JobListPanels.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include "BrowseFolder.h"
#include "ConvertJob.h"
#include "DefaultFont.h"
#include "FilePicker.h"
#include "InfoText.h"
#include "GradientScrollBar.h"
#include "OutputFormatBlock.h"
#include "PictureButton.h"
#include "Prompt.h"
#include "Settings.h"
#include "frmCombineStatus.h"
#include "frmConvertStatus.h"
#include "frmCutStatus.h"
#include "mainbas.h"
#include "vbalGrid.h"

namespace sonivex {
namespace {

// Caption of every prompt these tabs show.
const QString kTitle = QStringLiteral("Sonivex");

// Thin wrappers that keep the layout code short; every control here is placed by absolute
// geometry, not by a layout.
PictureButton* makeButton(const QString& caption, const QRect& g, QWidget* parent, const QString& name) {
    return PictureButton::skinned(caption, g, parent, name);
}

QLabel* makeLabel(const QString& text, const QRect& g, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(g);
    return l;
}

// Filters are description|pattern pairs. The music filter is the convert tab's Add filter; the MP3
// filter serves the Add buttons of split and join and the join tab's MP3 save dialog.
const QString kMusicFilter =
    QStringLiteral("Music Files(*.MP3;*.WAV)|*.WAV;*.MP3|MP3 Files (*.MP3)|*.MP3|Wave Files(*.WAV)|*.WAV");
const QString kMp3Filter = QStringLiteral("MP3 Files (*.MP3)|*.MP3");

}  // namespace

// ---------------------------------------------------------------- shared

JobListPanel::JobListPanel(Texts texts, QWidget* parent) : TabPanel(parent), texts_(std::move(texts)) {}

// Every control pointer stays null until this runs, so each constructor calls it before its Setup
// method. The split tab later shrinks the grid to fit its segment area.
void JobListPanel::buildCommon(const QString& outputLabel) {
    grid = new vbalGrid(this);
    grid->setGeometry(8, 8, 392, 246);
    cmdAddFile = makeButton(texts_.addCaption, QRect(410, 8, 92, 24), this, QStringLiteral("cmdAddFile"));
    cmdAddProject = makeButton(QStringLiteral("Add Playlist"), QRect(510, 8, 92, 24), this, QStringLiteral("cmdAddProject"));
    cmdDelete = makeButton(QStringLiteral("Delete"), QRect(410, 38, 92, 24), this, QStringLiteral("cmdDelete"));
    cmdClear = makeButton(QStringLiteral("Clear"), QRect(510, 38, 92, 24), this, QStringLiteral("cmdClear"));
    cmdAddProject->setToolTip(QStringLiteral("Add the files of a playlist"));

    outputFormat = new OutputFormatBlock(this, QPoint(410, 100), 86, kWaveOutputInfo);

    makeLabel(outputLabel, QRect(8, 262, 300, 16), this);
    txtOutput = new QLineEdit(this);
    txtOutput->setGeometry(8, 280, 330, 22);
    cmdOutputSelect = makeButton(QStringLiteral("Browse..."), QRect(342, 279, 58, 24), this, QStringLiteral("cmdOutputSelect"));
    checkWriteTags = new QCheckBox(QStringLiteral("Write default tags to new MP3"), this);
    checkWriteTags->setGeometry(8, 310, 260, 20);
    checkOverwrite = new QCheckBox(QStringLiteral("Overwrite existing file"), this);
    checkOverwrite->setGeometry(8, 332, 260, 20);
    cmdStart = makeButton(QStringLiteral("Start"), QRect(510, 326, 92, 30), this, QStringLiteral("cmdStart"));

    connect(cmdAddFile, &QAbstractButton::clicked, this, &JobListPanel::addFiles);
    connect(cmdAddProject, &QAbstractButton::clicked, this, &JobListPanel::addPlaylist);
    connect(cmdDelete, &QAbstractButton::clicked, this, &JobListPanel::deleteRow);
    connect(cmdClear, &QAbstractButton::clicked, this, &JobListPanel::clearRows);
    connect(cmdStart, &QAbstractButton::clicked, this, [this] { start(); });
    // The chosen button index goes through pressFormat, so the summary and the tab's formatChanged
    // hook follow every format click.
    connect(outputFormat, &OutputFormatBlock::formatChosen, this, &JobListPanel::pressFormat);
    // Accepted encoding settings are read again into the MP3 summary, index 0.
    connect(outputFormat, &OutputFormatBlock::encodingSettingsAccepted, this, [this] { ShowOutputInfo(0); });
}

// Only the MP3 flag of the block is consulted; any other state counts as Wave.
OutputFormat JobListPanel::format() const { return outputFormat->mp3() ? OutputFormat::Mp3 : OutputFormat::Wave; }

// The button is pressed before the hooks run, so that RefreshSplitRows or RefreshJoinRows, called
// from formatChanged, read the new format through format().
void JobListPanel::pressFormat(int i) {
    outputFormat->press(i);
    ShowOutputInfo(i);
    formatChanged();
}

// For Wave, the write-tags box is hidden unless waveHidesWriteTags_ is false (join), and the info
// label is shown unless waveShowsLabel_ is false (convert), which leaves the label as it was. For
// example, convert with i = 1 hides the tags box and does not touch the label. MP3 always shows
// both.
void JobListPanel::ShowOutputInfo(int i) {
    outputFormat->showSummary(i);
    if (i != 0) {
        if (waveHidesWriteTags_) checkWriteTags->hide();
        if (waveShowsLabel_) outputFormat->labelInfo->show();
        return;
    }
    outputFormat->labelInfo->show();
    checkWriteTags->show();
}

void JobListPanel::openEncodingSettings() { outputFormat->openEncodingSettings(); }

// A cancelled or empty pick changes nothing, not even the remembered folder. With one file, the
// remembered folder is that file's own folder; with several, it is the folder the picker reports.
// Each path then goes through the tab's addRow.
void JobListPanel::addFiles() {
    FilePickRequest request;
    request.mode = FilePickRequest::Mode::OpenMany;
    request.filter = texts_.addFilter;
    request.defaultSuffix = QStringLiteral("MP3");
    request.startFolder = programValues().lastAddFolder;
    request.preview = Mp3PreviewText;
    const FilePickResult picked = PickFiles(request, this);
    if (!picked.accepted || picked.paths.isEmpty()) return;
    programValues().lastAddFolder = picked.paths.size() == 1 ? GetFolder(picked.paths.first()) : picked.folder;
    for (const QString& path : picked.paths) addRow(path);
}

// Without an installed chooser the button does nothing, and a cancelled choice (nullopt) adds
// nothing. The playlist lines are handed to addRow as they are, after any playback has been
// stopped.
void JobListPanel::addPlaylist() {
    if (!choosePlaylistFiles) return;
    const std::optional<QStringList> lines = choosePlaylistFiles(window());
    if (!lines) return;
    stopPlayback();
    for (const QString& line : *lines) addRow(line);
}

// Rows are numbered from 1 in both the model and the grid. After Clear, a selection of 0 or less
// leaves no row selected.
void JobListPanel::showRows(int selected) {
    const JobListModel& m = model();
    grid->Clear();
    for (int r = 1; r <= m.count(); ++r) grid->AddRow(m.row(r).source, m.cells(r));
    if (selected > 0) grid->setSelectedRow(selected);
}

// An empty list or no selection only shows the tab's delete message. Otherwise the model removes
// row s and returns the row to select. The grid is then refilled, and rowsChanged lets join
// recount its total time and lets split reload its segment controls.
void JobListPanel::deleteRow() {
    const int s = grid->SelectedRow();
    if (model().isEmpty() || s == 0) {
        inform(texts_.deleteMessage, PromptIcon::Information, kTitle);
        return;
    }
    stopPlayback();
    showRows(model().remove(s));
    rowsChanged();
}

// Any answer but Yes leaves the list untouched.
void JobListPanel::clearRows() {
    if (ask(texts_.clearQuestion, PromptIcon::Question, PromptButtons::YesNo, kTitle) != PromptAnswer::Yes) return;
    stopPlayback();
    model().clear();
    showRows();
    rowsChanged();
}

// CheckStart gets the raw, untrimmed text of the output box. On failure, its own message and icon
// are shown and Start goes no further.
bool JobListPanel::checkStart(JobTab tab) {
    const StartCheck check = CheckStart(tab, model().count(), txtOutput->text());
    if (check.ok()) return true;
    inform(check.message, check.icon, kTitle);
    return false;
}

// ---------------------------------------------------------------- convert

ConvertPanel::ConvertPanel(QWidget* parent)
    : JobListPanel({QStringLiteral("Add File"), kMusicFilter, QStringLiteral("You must select a music file to delete!"),
                    QStringLiteral("Really want to clear all the files in converting list?")},
                   parent) {
    // Set before SetupConvertTab, so that every ShowOutputInfo call sees it.
    waveShowsLabel_ = false;
    buildCommon(QStringLiteral("Output Directory:"));
    grid->setObjectName(QStringLiteral("gridconvert"));
    cmdOutputSelect->setToolTip(QStringLiteral("select output directory"));
    connect(cmdOutputSelect, &QAbstractButton::clicked, this, &ConvertPanel::selectOutputFolder);
    // The options are read from the check boxes when the window opens. The folder comes from
    // programValues, which start() has just set from the box. After the modal window closes, a
    // kept partial file is reported only when the job was cancelled.
    openJobWindow = [this](QWidget* owner) {
        ConvertOptions options;
        options.overwrite = checkOverwrite->isChecked();
        options.writeTags = checkWriteTags->isChecked();
        frmConvertStatus job(rows_.rows(), options, programValues().convertOutputFolder, owner);
        job.exec();
        // The window closes after a confirmed stop: say here which partial file stayed.
        if (job.result().cancelled && !job.result().keptPartialFile.isEmpty())
            inform(convertStoppedText(job.result()), PromptIcon::Information, kTitle);
    };
    ApplyDefaultFont(this);
    SetupConvertTab();
}

// Rebuilds the columns from scratch. The last two are zero-width and flagged hidden, and carry the
// source and destination paths. The controls are reset to MP3, no tags written and overwrite on,
// and the box shows the remembered convert folder.
void ConvertPanel::SetupConvertTab() {
    grid->ClearColumns();
    grid->AddColumn(QStringLiteral("Source"), QStringLiteral("Source File"), 140, Qt::AlignLeft);
    grid->AddColumn(QStringLiteral("Destination"), QStringLiteral("Destination File"), 140, Qt::AlignLeft);
    grid->AddColumn(QStringLiteral("Convert"), QStringLiteral("Convert"), 90, Qt::AlignRight);
    grid->setColumnCellAlignment(ConvertCol::Type, Qt::AlignHCenter);
    grid->AddColumn(QStringLiteral("SourcePath"), QStringLiteral("SourcePath"), 0, Qt::AlignLeft, true);
    grid->AddColumn(QStringLiteral("DesPath"), QStringLiteral("DesPath"), 0, Qt::AlignLeft, true);
    txtOutput->setText(programValues().convertOutputFolder);
    pressFormat(0);
    checkWriteTags->setChecked(false);
    checkOverwrite->setChecked(true);
    ShowOutputInfo(0);
}

// A grid row is appended only when the model accepts the path. Its destination uses the remembered
// folder, not the box text, and its cells are those of the model's new last row, so the grid is
// not refilled.
void ConvertPanel::addRow(const QString& path) {
    if (rows_.add(path, programValues().convertOutputFolder)) grid->AddRow(path, rows_.cells(rows_.count()));
}

// An empty result from BrowseFolder means the choice was cancelled. Otherwise every row's
// destination is moved to the folder, and the refill keeps the selected row.
void ConvertPanel::selectOutputFolder() {
    const QString folder = BrowseFolder(this);
    if (folder.isEmpty()) return;
    programValues().convertOutputFolder = folder;
    txtOutput->setText(folder);
    rows_.retarget(folder);
    showRows(grid->SelectedRow());
}

// The trimmed box text becomes the remembered folder and every row's destination before the window
// opens, so a folder typed by hand takes effect just as a browsed one does.
void ConvertPanel::start() {
    if (!checkStart(JobTab::Convert)) return;
    const QString folder = txtOutput->text().trimmed();
    programValues().convertOutputFolder = folder;
    rows_.retarget(folder);
    showRows(grid->SelectedRow());
    if (openJobWindow) openJobWindow(window());
}

// ---------------------------------------------------------------- split

SplitPanel::SplitPanel(QWidget* parent)
    : JobListPanel({QStringLiteral("Add MP3"), kMp3Filter, QStringLiteral("You must select a MP3 file to delete!"),
                    QStringLiteral("Really want to clear all the files in cutting list?")},
                   parent) {
    // The segment controls are built after the common ones because they shrink the grid that
    // buildCommon created.
    buildCommon(QStringLiteral("Output Directory:"));
    grid->setObjectName(QStringLiteral("gridcut"));
    cmdOutputSelect->setToolTip(QStringLiteral("select output directory"));
    buildSegmentControls();
    connect(cmdOutputSelect, &QAbstractButton::clicked, this, &SplitPanel::selectOutputFolder);
    // Same as the convert window, but with the split options and the remembered split folder.
    openJobWindow = [this](QWidget* owner) {
        SplitOptions options;
        options.overwrite = checkOverwrite->isChecked();
        options.writeTags = checkWriteTags->isChecked();
        frmCutStatus job(rows_.rows(), options, programValues().splitOutputFolder, owner);
        job.exec();
        if (job.result().cancelled && !job.result().keptPartialFile.isEmpty())
            inform(convertStoppedText(job.result()), PromptIcon::Information, kTitle);
    };
    ApplyDefaultFont(this);
    SetupSplitTab();
}

// Besides the columns and output defaults, this hides the preview time, stops the arrow timer and
// clears the step direction, so that a late tick does nothing. The segment boxes and bars are then
// reset.
void SplitPanel::SetupSplitTab() {
    grid->ClearColumns();
    grid->AddColumn(QStringLiteral("Source"), QStringLiteral("Source File"), 130, Qt::AlignLeft);
    grid->AddColumn(QStringLiteral("Convert"), QStringLiteral("Convert"), 80, Qt::AlignRight);
    grid->AddColumn(QStringLiteral("Start"), QStringLiteral("Start Time"), 80, Qt::AlignRight);
    grid->AddColumn(QStringLiteral("End"), QStringLiteral("End Time"), 80, Qt::AlignRight);
    for (int c : {CutCol::Type, CutCol::Start, CutCol::End}) grid->setColumnCellAlignment(c, Qt::AlignHCenter);
    grid->AddColumn(QStringLiteral("SourcePath"), QStringLiteral("SourcePath"), 0, Qt::AlignLeft, true);
    grid->AddColumn(QStringLiteral("DesPath"), QStringLiteral("DesPath"), 0, Qt::AlignLeft, true);
    txtOutput->setText(programValues().splitOutputFolder);
    pressFormat(0);
    checkWriteTags->setChecked(false);
    checkOverwrite->setChecked(true);
    ShowOutputInfo(0);
    labelPlayTimer->setText(QStringLiteral("00:00"));
    labelPlayTimer->hide();
    cutTimer->stop();
    stepDirection.clear();
    ResetSegmentControls();
}

// The segment area under the list: heading, a row per time (arrow, bar, arrow, box), the
// stream information; Play and Stop with the preview time in the right column.
void SplitPanel::buildSegmentControls() {
    // Grid height drops from 246 to 150, freeing y 162 to 252 for the heading, the two time rows
    // and the info line.
    grid->setGeometry(8, 8, 392, 150);
    auto* heading = makeLabel(QStringLiteral("Select segment of a MP3 file to split ( minute : second : centisecond)"),
                              QRect(8, 162, 392, 16), this);
    heading->setObjectName(QStringLiteral("labelSegmentHeading"));
    // Builds one time row at height y. The buttons, bar and box it creates are written back
    // through the reference parameters, so the members are set once the call returns.
    auto timeRow = [this](int y, const QString& caption, const QString& down, const QString& up, QToolButton*& downButton,
                          GradientScrollBar*& bar, QToolButton*& upButton, QLineEdit*& box) {
        makeLabel(caption, QRect(8, y + 2, 64, 16), this);
        auto arrow = [this, y](Qt::ArrowType type, int x, const QString& name) {
            auto* b = new QToolButton(this);
            b->setArrowType(type);
            // The whole name is lower-cased: "StartTimeDown" becomes "starttimedown".
            b->setObjectName(name.left(1).toLower() + name.mid(1).toLower());
            b->setGeometry(x, y, 18, 20);
            // With no focus policy, pressing an arrow leaves the keyboard focus in the time box.
            b->setFocusPolicy(Qt::NoFocus);
            // Pressing passes the original mixed-case name, whose prefix and suffix cutTimerTick
            // reads.
            connect(b, &QToolButton::pressed, this, [this, name] { arrowPressed(name); });
            connect(b, &QToolButton::released, this, &SplitPanel::arrowReleased);
            return b;
        };
        downButton = arrow(Qt::LeftArrow, 72, down);
        bar = new GradientScrollBar(this);
        bar->setGeometry(92, y + 2, 210, 16);
        upButton = arrow(Qt::RightArrow, 304, up);
        box = new QLineEdit(QStringLiteral("00:00:00"), this);
        box->setGeometry(326, y, 74, 20);
        box->setAlignment(Qt::AlignHCenter);
        box->setStyleSheet(QStringLiteral("QLineEdit { color: rgb(0, 255, 0); background: black; }"));
        connect(box, &QLineEdit::returnPressed, this, [this, box] { timeBoxEnter(box); });
    };
    timeRow(182, QStringLiteral("Start Time:"), QStringLiteral("StartTimeDown"), QStringLiteral("StartTimeUp"), starttimedown,
            scrollStartTime, starttimeup, LabelStartTime);
    timeRow(208, QStringLiteral("End  Time:"), QStringLiteral("EndTimeDown"), QStringLiteral("EndTimeUp"), endtimedown,
            scrollEndTime, endtimeup, LabelEndTime);
    LabelStartTime->setObjectName(QStringLiteral("LabelStartTime"));
    LabelEndTime->setObjectName(QStringLiteral("LabelEndTime"));
    scrollStartTime->setObjectName(QStringLiteral("scrollStartTime"));
    scrollEndTime->setObjectName(QStringLiteral("scrollEndTime"));
    // Bar changes are written into the selected row, the grid cell and the box.
    connect(scrollStartTime, &GradientScrollBar::changed, this, &SplitPanel::startBarChanged);
    connect(scrollEndTime, &GradientScrollBar::changed, this, &SplitPanel::endBarChanged);

    makeLabel(QStringLiteral("MP3 Info:"), QRect(8, 236, 60, 16), this);
    Labelcutmp3info = makeLabel(QString(), QRect(68, 236, 332, 16), this);
    Labelcutmp3info->setObjectName(QStringLiteral("Labelcutmp3info"));

    cutTimer = new QTimer(this);
    cutTimer->setObjectName(QStringLiteral("cutTimer"));
    // While an arrow is held, each 100 ms tick moves its bar by 1, one centisecond, so that is 10
    // steps a second after the first, immediate step.
    cutTimer->setInterval(100);
    connect(cutTimer, &QTimer::timeout, this, &SplitPanel::cutTimerTick);

    cmdCutPlay = makeButton(QStringLiteral("Play"), QRect(410, 290, 60, 24), this, QStringLiteral("cmdCutPlay"));
    cmdCutStop = makeButton(QStringLiteral("Stop"), QRect(474, 290, 60, 24), this, QStringLiteral("cmdCutStop"));
    connect(cmdCutPlay, &QAbstractButton::clicked, this, &SplitPanel::cmdCutPlay_Click);
    connect(cmdCutStop, &QAbstractButton::clicked, this, &SplitPanel::stopPlayback);
    labelPlayTimer = makeLabel(QStringLiteral("00:00"), QRect(540, 294, 60, 16), this);
    labelPlayTimer->setObjectName(QStringLiteral("labelcutplaytimer"));
    labelPlayTimer->setStyleSheet(QStringLiteral("color: red;"));

    connect(grid, &vbalGrid::rowSelected, this, &SplitPanel::rowSelectionChanged);
}

// Any selection change stops the preview first. A row outside 1..count, including 0 for none,
// resets the controls instead.
void SplitPanel::rowSelectionChanged(int row) {
    stopPlayback();
    if (row > 0 && row <= rows_.count()) ShowSegmentOfRow(rows_.row(row).source);
    else ResetSegmentControls();
}

// After Delete or Clear, the segment controls follow whatever row showRows left selected.
void SplitPanel::rowsChanged() { rowSelectionChanged(grid->SelectedRow()); }

// A file whose header is not valid returns here, before the info line, boxes and bars change.
void SplitPanel::ShowSegmentOfRow(const QString& path) {
    info_.setFileName(path);
    info_.ReadMP3Header();
    info_.ReadTag();
    if (!info_.ValidHeader()) return;
    Labelcutmp3info->setText(QStringLiteral(" %1,  %2,  %3kbps,  %4Hz,  %5")
                                 .arg(info_.id(), info_.Layer())
                                 .arg(info_.Bitrate())
                                 .arg(info_.Frequency())
                                 .arg(info_.Mode()));
    // Bars count centiseconds, so their maximum is the whole-second length times 100. For example,
    // 187.4 s rounds to 187 and gives a maximum of 18700.
    const int t = int(RoundHalfEven(info_.totaltime()));
    const int r = grid->SelectedRow();
    if (rows_.isEmpty() || r == 0) return;
    const QStringList cells = rows_.cells(r);
    // Cell indexes are one below the column numbers, hence the - 1.
    LabelStartTime->setText(cells[CutCol::Start - 1]);
    LabelEndTime->setText(cells[CutCol::End - 1]);
    const double s = ParseTimeMsc(cells[CutCol::Start - 1]);
    const double e = ParseTimeMsc(cells[CutCol::End - 1]);
    scrollStartTime->setMin(0);
    // The end bar cannot go below the start. For example, a start cell of "00:12:50" gives 12.5 s,
    // and both the end minimum and the start value become 1250.
    scrollEndTime->setMin(int(RoundHalfEven(s * 100)));
    scrollStartTime->setMax(t * 100);
    scrollEndTime->setMax(t * 100);
    scrollStartTime->setValue(int(RoundHalfEven(s * 100)));
    scrollEndTime->setValue(int(RoundHalfEven(e * 100)));
}

void SplitPanel::ResetSegmentControls() {
    LabelStartTime->setText(QStringLiteral("00:00:00"));
    LabelEndTime->setText(QStringLiteral("00:00:00"));
    // The bars' events do nothing without a selected row.
    scrollStartTime->setMin(0);
    scrollEndTime->setMin(0);
    scrollStartTime->setValue(0);
    scrollEndTime->setValue(0);
    Labelcutmp3info->clear();
}

// Does nothing without a selected row. v is in centiseconds. The end bar is pushed up to the start
// and gets it as its minimum. For example, v = 1250 with the end at 1000 moves the end to 1250.
void SplitPanel::startBarChanged() {
    const int r = grid->SelectedRow();
    if (rows_.isEmpty() || r == 0) return;
    stopPlayback();
    const int v = scrollStartTime->Value();
    const QString text = FormatTimeMsc(v / 100.0);
    LabelStartTime->setText(text);
    rows_.setStart(r, v / 100.0);
    grid->setCellText(r, CutCol::Start, text);
    if (scrollEndTime->Value() < v) scrollEndTime->setValue(v);
    scrollEndTime->setMin(v);
}

// Only the end is stored here; its minimum is kept by startBarChanged and ShowSegmentOfRow.
void SplitPanel::endBarChanged() {
    const int r = grid->SelectedRow();
    if (rows_.isEmpty() || r == 0) return;
    stopPlayback();
    const QString text = FormatTimeMsc(scrollEndTime->Value() / 100.0);
    LabelEndTime->setText(text);
    rows_.setEnd(r, scrollEndTime->Value() / 100.0);
    grid->setCellText(r, CutCol::End, text);
}

// Invalid text is ignored and stays in the box. A valid time moves that box's bar. For example,
// "01:02:50" gives 62.5 s, which becomes 6250.
void SplitPanel::timeBoxEnter(QLineEdit* box) {
    const QString t = box->text().trimmed();
    if (!IsValidTimeText(t)) return;
    GradientScrollBar* bar = box == LabelStartTime ? scrollStartTime : scrollEndTime;
    bar->setValue(int(RoundHalfEven(ParseTimeMsc(t) * 100.0)));
}

// One step is taken at once, and the timer repeats it until the arrow is released.
void SplitPanel::arrowPressed(const QString& direction) {
    stepDirection = direction;
    cutTimerTick();
    cutTimer->start();
}

void SplitPanel::arrowReleased() { cutTimer->stop(); }

// The prefix picks the bar and the suffix the sign. For example, "EndTimeUp" adds 1 to the end
// bar. An empty direction, as after SetupSplitTab, does nothing.
void SplitPanel::cutTimerTick() {
    if (stepDirection.isEmpty()) return;
    GradientScrollBar* bar = stepDirection.startsWith(QLatin1String("Start")) ? scrollStartTime : scrollEndTime;
    bar->setValue(bar->Value() + (stepDirection.endsWith(QLatin1String("Down")) ? -1 : 1));
}

// Play needs a selected row and an installed play callback; either lack only shows a message.
void SplitPanel::cmdCutPlay_Click() {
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
    const double s = ParseTimeMsc(rows_.cells(r)[CutCol::Start - 1]);
    info_.setFileName(path);
    info_.ReadMP3Header();
    // A file without a valid header counts as 1 s long, and a zero length is also replaced by 1,
    // so the division below never divides by zero.
    const double t = info_.ValidHeader() ? double(RoundHalfEven(info_.totaltime())) : 1.0;
    segmentPreviewOn_ = true;
    cmdCutPlay->setDown(true);
    labelPlayTimer->setText(QStringLiteral("00:00"));
    labelPlayTimer->show();
    // The start is given as a position out of 400. For example, 30 s into a 120 s file gives 30 ×
    // 400 / 120 = 100.
    previewPlayer.play(path, int(RoundHalfEven(s * 400.0 / (t > 0 ? t : 1.0))), 400);
}

// Resets only the button, the flag and the time label; the player itself is left alone.
void SplitPanel::endPreviewLook() {
    segmentPreviewOn_ = false;
    cmdCutPlay->setDown(false);
    labelPlayTimer->setText(QStringLiteral("00:00"));
    labelPlayTimer->hide();
}

// Acts only while a preview runs. The stop and release callbacks are each optional.
void SplitPanel::stopPlayback() {
    if (!segmentPreviewOn_) return;
    if (previewPlayer.stop) previewPlayer.stop();
    if (previewPlayer.release) previewPlayer.release();
    endPreviewLook();
}

// Events are ignored while another tab is shown. The preview stops once its time text passes the
// row's End cell.
void SplitPanel::previewTimerCode(const QString& text) {
    if (!isCurrentTab()) return;
    labelPlayTimer->setText(text);
    const int r = grid->SelectedRow();
    if (!rows_.isEmpty() && r > 0 && PreviewPassedEnd(text, rows_.cells(r)[CutCol::End - 1])) stopPlayback();
}

// Only an "EOF" on the current tab ends the preview. The look is reset before the control lets go
// of the file.
void SplitPanel::previewStateEvent(const QString& state) {
    if (!isCurrentTab() || state != QLatin1String("EOF")) return;
    endPreviewLook();
    if (previewPlayer.release) previewPlayer.release();
}

// The row is added whatever the model does with the path, and the grid row copies the model's last
// row. The format and remembered folder at this moment go into the row, which reuses info_.
void SplitPanel::addRow(const QString& path) {
    rows_.add(path, format(), programValues().splitOutputFolder, info_);
    grid->AddRow(path, rows_.cells(rows_.count()));
}

// The trimmed box text becomes the remembered folder. Format and folder are applied to every row,
// and the grid is refilled keeping the selection. This runs on each format change and on Start.
void SplitPanel::RefreshSplitRows() {
    programValues().splitOutputFolder = txtOutput->text().trimmed();
    rows_.setFormat(format(), programValues().splitOutputFolder);
    showRows(grid->SelectedRow());
}

void SplitPanel::selectOutputFolder() {
    const QString folder = BrowseFolder(this);
    if (folder.isEmpty()) return;
    programValues().splitOutputFolder = folder;
    txtOutput->setText(folder);
    rows_.retarget(folder);
    showRows(grid->SelectedRow());
}

// Rows take the current box and format before the window opens, and the preview is stopped so that
// it does not run during the job.
void SplitPanel::start() {
    if (!checkStart(JobTab::Split)) return;
    RefreshSplitRows();
    stopPlayback();
    if (openJobWindow) openJobWindow(window());
}

// ---------------------------------------------------------------- join

JoinPanel::JoinPanel(QWidget* parent)
    : JobListPanel({QStringLiteral("Add MP3"), kMp3Filter, QStringLiteral("You must select a MP3 file to delete!"),
                    QStringLiteral("Really want to clear all the files in combining list?")},
                   parent) {
    // Set before SetupJoinTab so that every ShowOutputInfo call keeps the tags box visible for
    // Wave.
    waveHidesWriteTags_ = false;
    buildCommon(QStringLiteral("Output File:"));
    grid->setObjectName(QStringLiteral("gridcombine"));
    cmdOutputSelect->setToolTip(QStringLiteral("select output file name"));
    cmdCombineUp = makeButton(QStringLiteral("Up"), QRect(410, 68, 92, 24), this, QStringLiteral("cmdCombineUp"));
    cmdCombineDown = makeButton(QStringLiteral("Down"), QRect(510, 68, 92, 24), this, QStringLiteral("cmdCombineDown"));
    makeLabel(QStringLiteral("Total Time:"), QRect(410, 270, 80, 16), this);
    labelJoinTotalTime = makeLabel(QStringLiteral("00:00"), QRect(490, 270, 100, 16), this);
    connect(cmdOutputSelect, &QAbstractButton::clicked, this, &JoinPanel::selectOutputFile);
    connect(cmdCombineUp, &QAbstractButton::clicked, this, [this] { moveRow(-1); });
    connect(cmdCombineDown, &QAbstractButton::clicked, this, [this] { moveRow(+1); });
    // The join window gets the remembered output file, which start() has just derived from the
    // box. Its result carries the message shown for a cancelled job that kept a partial file.
    openJobWindow = [this](QWidget* owner) {
        JoinOptions options;
        options.overwrite = checkOverwrite->isChecked();
        options.writeTags = checkWriteTags->isChecked();
        frmCombineStatus job(rows_.rows(), programValues().joinOutputFile, options, owner);
        job.exec();
        if (job.result().end == JoinJobResult::End::Cancelled && !job.result().keptPartialFile.isEmpty())
            inform(job.result().message, PromptIcon::Information, kTitle);
    };
    ApplyDefaultFont(this);
    SetupJoinTab();
}

// Only the source path has a hidden column, because join writes one output file for all rows.
void JoinPanel::SetupJoinTab() {
    grid->ClearColumns();
    grid->AddColumn(QStringLiteral("Source"), QStringLiteral("Source File"), 160, Qt::AlignLeft);
    grid->AddColumn(QStringLiteral("Combine"), QStringLiteral("Combine To"), 120, Qt::AlignRight);
    grid->AddColumn(QStringLiteral("Time"), QStringLiteral("Time"), 80, Qt::AlignRight);
    for (int c : {CombineCol::Type, CombineCol::Time}) grid->setColumnCellAlignment(c, Qt::AlignHCenter);
    grid->AddColumn(QStringLiteral("SourcePath"), QStringLiteral("SourcePath"), 0, Qt::AlignLeft, true);
    txtOutput->setText(programValues().joinOutputFile);
    pressFormat(0);
    checkWriteTags->setChecked(false);
    checkOverwrite->setChecked(true);
    labelJoinTotalTime->setText(QStringLiteral("00:00"));
    ShowOutputInfo(0);
}

// Every added row updates the total time.
void JoinPanel::addRow(const QString& path) {
    rows_.add(path, format(), info_);
    grid->AddRow(path, rows_.cells(rows_.count()));
    UpdateJoinTotalTime();
}

// Rows take the new format first. The output file name is then derived from the box text and the
// format, remembered, and written back to the box.
void JoinPanel::RefreshJoinRows() {
    rows_.setFormat(format());
    showRows(grid->SelectedRow());
    programValues().joinOutputFile = JoinOutputFileFor(txtOutput->text(), format());
    txtOutput->setText(programValues().joinOutputFile);
}

void JoinPanel::UpdateJoinTotalTime() { labelJoinTotalTime->setText(FormatTimeMs(rows_.totalSeconds())); }

// Does nothing without a selection. The model returns the moved row's new position, which becomes
// the selection.
void JoinPanel::moveRow(int step) {
    const int s = grid->SelectedRow();
    if (rows_.isEmpty() || s == 0) return;
    showRows(rows_.move(s, step));
}

// The dialog filter follows the pressed format and starts in the folder of the remembered file.
void JoinPanel::selectOutputFile() {
    FilePickRequest request;
    request.mode = FilePickRequest::Mode::SaveName;
    request.title = QStringLiteral("Choose Output File");
    request.filter = format() == OutputFormat::Mp3 ? kMp3Filter : QStringLiteral("Wave Files (*.WAV)|*.WAV");
    request.startFolder = GetFolder(programValues().joinOutputFile);
    const FilePickResult picked = PickFiles(request, this);
    if (!picked.accepted || picked.paths.isEmpty()) return;
    QString file = picked.paths.first();
    // Only the file name part is checked for a dot, so a dot in a folder name does not count. A
    // bare name such as "mix" gets the format's extension.
    if (!GetFileName(file).contains(QLatin1Char('.'))) file += QLatin1Char('.') + OutputExtension(format());
    programValues().joinOutputFile = file;
    txtOutput->setText(file);
}

// RefreshJoinRows runs after the checks, so the window gets rows and an output name that match the
// current format.
void JoinPanel::start() {
    if (!checkStart(JobTab::Join)) return;
    RefreshJoinRows();
    if (openJobWindow) openJobWindow(window());
}

}  // namespace sonivex
