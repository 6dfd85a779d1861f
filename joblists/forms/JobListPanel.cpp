/*
 * Supplies the controls and behaviour that the job tabs share: a grid, add, delete and clear
 * buttons, an output format block, an output box and Start. The constructor only stores the texts;
 * the widgets exist once a subclass calls buildCommon, which also connects the buttons to the
 * methods here. Row data lives in the subclass's model(), and each change rebuilds the grid from
 * it through showRows. Changes then reach subclasses through the overridable hooks formatChanged,
 * rowsChanged and outputChanged.
 */
#include "JobListPanel.h"

#include <QCheckBox>
#include <QLineEdit>

#include "BrowseFolder.h"
#include "FilePicker.h"
#include "InfoText.h"
#include "OutputFormatBlock.h"
#include "PanelParts.h"
#include "PictureButton.h"
#include "Prompt.h"
#include "Settings.h"
#include "mainbas.h"
#include "vbalGrid.h"

namespace sonivex {

using namespace panelparts;

// No widget is created here, so nothing may touch grid, the buttons or the boxes before
// buildCommon runs.
JobListPanel::JobListPanel(Texts texts, QWidget* parent) : TabPanel(parent), texts_(std::move(texts)) {}

void JobListPanel::buildCommon(const QString& outputLabel, int summaryHeight) {
    grid = new vbalGrid(this);
    grid->allowManyRows();
    grid->setGeometry(8, 8, 392, 246);
    cmdAddFile = makeButton(texts_.addCaption, QRect(410, 8, 92, 24), this, QStringLiteral("cmdAddFile"));
    cmdAddProject = makeButton(QStringLiteral("Add Playlist"), QRect(510, 8, 92, 24), this, QStringLiteral("cmdAddProject"));
    cmdDelete = makeButton(QStringLiteral("Delete"), QRect(410, 38, 92, 24), this, QStringLiteral("cmdDelete"));
    cmdClear = makeButton(QStringLiteral("Clear"), QRect(510, 38, 92, 24), this, QStringLiteral("cmdClear"));
    cmdAddProject->setToolTip(QStringLiteral("Add the files of a playlist"));

    outputFormat = new OutputFormatBlock(this, QPoint(410, 100), summaryHeight, kWaveOutputInfo);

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
    // The lambda lets the click reach the subclass's override of start.
    connect(cmdStart, &QAbstractButton::clicked, this, [this] { start(); });
    connect(outputFormat, &OutputFormatBlock::formatChosen, this, &JobListPanel::pressFormat);
    connect(outputFormat, &OutputFormatBlock::encodingSettingsAccepted, this, [this] { refreshOutputInfo(); });
}

OutputFormat JobListPanel::format() const { return outputFormat->chosen(); }

void JobListPanel::pressFormat(int i) {
    // The button is pressed before formatChanged runs, so format() already returns the new choice
    // there.
    outputFormat->press(i);
    ShowOutputInfo(i);
    formatChanged();
}

void JobListPanel::ShowOutputInfo(int i) {
    outputFormat->showSummary(i);
    // Button 0 always shows the info label and the tag box. Other buttons hide or show them only
    // as the two flags ask, and otherwise leave them as they were.
    if (i != 0) {
        if (waveHidesWriteTags_) checkWriteTags->hide();
        if (waveShowsLabel_) outputFormat->labelInfo->show();
        return;
    }
    outputFormat->labelInfo->show();
    checkWriteTags->show();
}

void JobListPanel::openEncodingSettings() { outputFormat->openEncodingSettings(); }

void JobListPanel::addFiles() {
    FilePickRequest request;
    request.mode = FilePickRequest::Mode::OpenMany;
    request.filter = texts_.addFilter;
    request.defaultSuffix = QStringLiteral("MP3");
    request.startFolder = programValues().lastAddFolder;
    request.preview = Mp3PreviewText;
    const FilePickResult picked = PickFiles(request, this);
    if (!picked.accepted || picked.paths.isEmpty()) return;
    // A single file remembers its own folder; several files use the folder the picker reports.
    programValues().lastAddFolder = picked.paths.size() == 1 ? GetFolder(picked.paths.first()) : picked.folder;
    for (const QString& path : picked.paths) addRow(path);
}

void JobListPanel::addPlaylist() {
    // Without a playlist chooser the button does nothing; an empty optional means the choice was
    // cancelled.
    if (!choosePlaylistFiles) return;
    const std::optional<QStringList> lines = choosePlaylistFiles(window());
    if (!lines) return;
    // Playback stops before rows are added, and each line still goes through addRow, which may
    // reject it.
    stopPlayback();
    for (const QString& line : *lines) addRow(line);
}

void JobListPanel::showRows(int selected) { showRows(QList<int>{selected}, selected); }

void JobListPanel::showRows() { showRows(grid->SelectedRows(), grid->SelectedRow()); }

void JobListPanel::showRows(const QList<int>& rows, int focus) {
    const JobListModel& m = model();
    // The grid is emptied and refilled from the model, then `rows` and `focus` are selected again.
    grid->Clear();
    for (int r = 1; r <= m.count(); ++r) grid->AddRow(m.row(r).source, m.cells(r));
    grid->setSelectedRows(rows, focus);
}

void JobListPanel::deleteRow() {
    const QList<int> selected = grid->SelectedRows();
    // An empty list or no selection shows the delete message and changes nothing.
    if (model().isEmpty() || selected.isEmpty()) {
        inform(texts_.deleteMessage, PromptIcon::Information, kTitle);
        return;
    }
    stopPlayback();
    // remove returns the row to select next, or 0 when the list is now empty.
    showRows(model().remove(selected));
    rowsChanged();
}

void JobListPanel::clearRows() {
    // Only a Yes answer clears; any other answer leaves the list as it is.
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

void JobListPanel::resetOutputControls(const QString& output) {
    txtOutput->setText(output);
    // Returns the controls to their starting state: button 0 pressed, overwrite on, tags off.
    pressFormat(0);
    checkWriteTags->setChecked(false);
    checkOverwrite->setChecked(true);
    ShowOutputInfo(0);
}

void JobListPanel::followDefaultOutput(const QString& oldDirectory, const QString& newDirectory) {
    const QString now = txtOutput->text().trimmed();
    const QString next = FollowDefaultOutput(now, oldDirectory, newDirectory, outputIsFile());
    // Nothing happens when the default-folder change leaves the text as it was. Otherwise
    // outputChanged applies the new text as if it had been typed.
    if (next == now) return;
    txtOutput->setText(next);
    outputChanged();
}

void JobListPanel::chooseOutputFolder(QString& remembered) {
    const QString folder = BrowseFolder(this);
    // An empty result from the folder dialog leaves the box, the setting and the rows unchanged.
    if (folder.isEmpty()) return;
    // `remembered` is the caller's saved folder. It is updated together with the box and every
    // row's destination.
    remembered = folder;
    txtOutput->setText(folder);
    model().retarget(folder);
    showRows();
}

}  // namespace sonivex
