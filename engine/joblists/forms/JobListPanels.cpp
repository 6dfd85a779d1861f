#include "JobListPanels.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "BrowseFolder.h"
#include "ConvertJob.h"
#include "DefaultFont.h"
#include "EncoderSettings.h"
#include "FilePicker.h"
#include "PictureButton.h"
#include "PlaylistDialogs.h"
#include "PlaylistStore.h"
#include "Prompt.h"
#include "Settings.h"
#include "Skin.h"
#include "frmConvertStatus.h"
#include "frmMp3Encode.h"
#include "mainbas.h"
#include "vbalGrid.h"

namespace sonivex {
namespace {

const QString kTitle = QStringLiteral("Sonivex");

PictureButton* makeButton(const QString& caption, const QRect& g, QWidget* parent, const QString& name) {
    using Skin::ButtonState;
    auto* b = new PictureButton(Skin::pictureButton(caption, ButtonState::Up, g.width(), g.height()),
                                Skin::pictureButton(caption, ButtonState::Hover, g.width(), g.height()),
                                Skin::pictureButton(caption, ButtonState::Down, g.width(), g.height()), parent);
    b->setGeometry(g);
    b->setObjectName(name);
    return b;
}

QLabel* makeLabel(const QString& text, const QRect& g, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(g);
    return l;
}

const QString kMusicFilter =
    QStringLiteral("Music Files(*.MP3;*.WAV)|*.WAV;*.MP3|MP3 Files (*.MP3)|*.MP3|Wave Files(*.WAV)|*.WAV");
const QString kMp3Filter = QStringLiteral("MP3 Files (*.MP3)|*.MP3");

}  // namespace

// ---------------------------------------------------------------- shared

JobListPanel::JobListPanel(Texts texts, QWidget* parent) : TabPanel(parent), texts_(std::move(texts)) {
    runEncodingDialog = [](QWidget* owner) {
        frmMp3Encode dialog(owner);
        dialog.exec();
        return frmMp3Encode::successfinish;
    };
}

void JobListPanel::buildCommon(const QString& outputLabel) {
    grid = new vbalGrid(this);
    grid->setGeometry(8, 8, 392, 246);
    cmdAddFile = makeButton(texts_.addCaption, QRect(410, 8, 92, 24), this, QStringLiteral("cmdAddFile"));
    cmdAddProject = makeButton(QStringLiteral("Add Playlist"), QRect(510, 8, 92, 24), this, QStringLiteral("cmdAddProject"));
    cmdDelete = makeButton(QStringLiteral("Delete"), QRect(410, 38, 92, 24), this, QStringLiteral("cmdDelete"));
    cmdClear = makeButton(QStringLiteral("Clear"), QRect(510, 38, 92, 24), this, QStringLiteral("cmdClear"));
    cmdAddProject->setToolTip(QStringLiteral("Add the files of a playlist"));

    makeLabel(QStringLiteral("Output Format"), QRect(410, 100, 192, 16), this);
    cmdFormat[0] = makeButton(QStringLiteral("MP3"), QRect(410, 118, 92, 24), this, QStringLiteral("cmdFormatMp3"));
    cmdFormat[1] = makeButton(QStringLiteral("Wave"), QRect(510, 118, 92, 24), this, QStringLiteral("cmdFormatWave"));
    cmdEncodingSettings =
        makeButton(QStringLiteral("MP3 Encoding Settings"), QRect(410, 148, 192, 24), this, QStringLiteral("cmdSettings"));
    labelInfo = makeLabel(QString(), QRect(410, 178, 192, 86), this);
    labelInfo->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    labelInfo->setTextFormat(Qt::PlainText);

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
    connect(cmdEncodingSettings, &QAbstractButton::clicked, this, &JobListPanel::openEncodingSettings);
    for (int i = 0; i < 2; ++i) connect(cmdFormat[i], &PictureButton::mouseDown, this, [this, i] { pressFormat(i); });
}

void JobListPanel::pressFormat(int i) {
    format_ = i == 0 ? OutputFormat::Mp3 : OutputFormat::Wave;
    cmdFormat[0]->setDown(i == 0);
    cmdFormat[1]->setDown(i != 0);
    ShowOutputInfo(i);
    formatChanged();
}

void JobListPanel::ShowOutputInfo(int i) {
    if (i != 0) {
        labelInfo->setText(kWaveOutputInfo);
        cmdEncodingSettings->hide();
        if (waveHidesWriteTags_) checkWriteTags->hide();
        if (waveShowsLabel_) labelInfo->show();
        return;
    }
    LoadEncoderSettings();
    QString text = Mp3OutputInfoText(encoderSettings());
    labelInfo->setText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
    labelInfo->show();
    cmdEncodingSettings->show();
    checkWriteTags->show();
}

void JobListPanel::openEncodingSettings() {
    if (runEncodingDialog && runEncodingDialog(window())) ShowOutputInfo(0);
}

void JobListPanel::addFiles() {
    FilePickRequest request;
    request.mode = FilePickRequest::Mode::OpenMany;
    request.filter = texts_.addFilter;
    request.defaultSuffix = QStringLiteral("MP3");
    request.startFolder = programValues().lastAddFolder;
    request.preview = true;
    const FilePickResult picked = PickFiles(request, this);
    if (!picked.accepted || picked.paths.isEmpty()) return;
    programValues().lastAddFolder = picked.paths.size() == 1 ? GetFolder(picked.paths.first()) : picked.folder;
    for (const QString& path : picked.paths) addRow(path);
}

void JobListPanel::addPlaylist() {
    const QString name = ChoosePlaylist(window());
    if (name.isEmpty()) return;
    stopPlayback();
    QStringList lines;
    ReadPlaylist(name, lines);  // a read error keeps the lines read before it: none
    for (const QString& line : lines) addRow(line);
}

void JobListPanel::showRows(int selected) {
    const JobListModel& m = model();
    grid->Clear();
    for (int r = 1; r <= m.count(); ++r) grid->AddRow(m.row(r).source, m.cells(r));
    if (selected > 0) grid->setSelectedRow(selected);
}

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

void JobListPanel::clearRows() {
    if (ask(texts_.clearQuestion, PromptIcon::Question, PromptButtons::YesNo, kTitle) != PromptAnswer::Yes) return;
    stopPlayback();
    model().clear();
    showRows();
    rowsChanged();
}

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
    waveShowsLabel_ = false;
    buildCommon(QStringLiteral("Output Directory:"));
    grid->setObjectName(QStringLiteral("gridconvert"));
    cmdOutputSelect->setToolTip(QStringLiteral("select output directory"));
    connect(cmdOutputSelect, &QAbstractButton::clicked, this, &ConvertPanel::selectOutputFolder);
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

void ConvertPanel::addRow(const QString& path) {
    if (rows_.add(path, programValues().convertOutputFolder)) grid->AddRow(path, rows_.cells(rows_.count()));
}

void ConvertPanel::selectOutputFolder() {
    const QString folder = BrowseFolder(this);
    if (folder.isEmpty()) return;
    programValues().convertOutputFolder = folder;
    txtOutput->setText(folder);
    rows_.retarget(folder);
    showRows(grid->SelectedRow());
}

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
    buildCommon(QStringLiteral("Output Directory:"));
    grid->setObjectName(QStringLiteral("gridcut"));
    cmdOutputSelect->setToolTip(QStringLiteral("select output directory"));
    labelPlayTimer = makeLabel(QStringLiteral("00:00"), QRect(410, 270, 90, 16), this);
    connect(cmdOutputSelect, &QAbstractButton::clicked, this, &SplitPanel::selectOutputFolder);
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
    txtOutput->setText(programValues().splitOutputFolder);
    pressFormat(0);
    checkWriteTags->setChecked(false);
    checkOverwrite->setChecked(true);
    ShowOutputInfo(0);
    labelPlayTimer->setText(QStringLiteral("00:00"));
    labelPlayTimer->hide();
}

void SplitPanel::addRow(const QString& path) {
    rows_.add(path, format_, programValues().splitOutputFolder, info_);
    grid->AddRow(path, rows_.cells(rows_.count()));
}

void SplitPanel::RefreshSplitRows() {
    programValues().splitOutputFolder = txtOutput->text().trimmed();
    rows_.setFormat(format_, programValues().splitOutputFolder);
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

void SplitPanel::start() {
    if (!checkStart(JobTab::Split)) return;
    RefreshSplitRows();
    stopPlayback();
    // The split job window opens here once the split job is part of the program.
}

// ---------------------------------------------------------------- join

JoinPanel::JoinPanel(QWidget* parent)
    : JobListPanel({QStringLiteral("Add MP3"), kMp3Filter, QStringLiteral("You must select a MP3 file to delete!"),
                    QStringLiteral("Really want to clear all the files in combining list?")},
                   parent) {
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
    ApplyDefaultFont(this);
    SetupJoinTab();
}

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

void JoinPanel::addRow(const QString& path) {
    rows_.add(path, format_, info_);
    grid->AddRow(path, rows_.cells(rows_.count()));
    UpdateJoinTotalTime();
}

void JoinPanel::RefreshJoinRows() {
    rows_.setFormat(format_);
    showRows(grid->SelectedRow());
    programValues().joinOutputFile = JoinOutputFileFor(txtOutput->text(), format_);
    txtOutput->setText(programValues().joinOutputFile);
}

void JoinPanel::UpdateJoinTotalTime() { labelJoinTotalTime->setText(FormatTimeMs(rows_.totalSeconds())); }

void JoinPanel::moveRow(int step) {
    const int s = grid->SelectedRow();
    if (rows_.isEmpty() || s == 0) return;
    showRows(rows_.move(s, step));
}

void JoinPanel::selectOutputFile() {
    FilePickRequest request;
    request.mode = FilePickRequest::Mode::SaveName;
    request.title = QStringLiteral("Choose Output File");
    request.filter = format_ == OutputFormat::Mp3 ? kMp3Filter : QStringLiteral("Wave Files (*.WAV)|*.WAV");
    request.startFolder = GetFolder(programValues().joinOutputFile);
    const FilePickResult picked = PickFiles(request, this);
    if (!picked.accepted || picked.paths.isEmpty()) return;
    QString file = picked.paths.first();
    if (!GetFileName(file).contains(QLatin1Char('.'))) file += QLatin1Char('.') + OutputExtension(format_);
    programValues().joinOutputFile = file;
    txtOutput->setText(file);
}

void JoinPanel::start() {
    if (!checkStart(JobTab::Join)) return;
    RefreshJoinRows();
    // The join job window opens here once the join job is part of the program.
}

}  // namespace sonivex
