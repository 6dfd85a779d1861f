/*
 * Builds the manager tab at fixed pixel positions: a playlist list, an information panel for one
 * file, a grid of the playlist's rows and a row of buttons. The grid mirrors the PlaylistModel
 * playlist_ through its signals, and each grid row number is one above the model's index. Buttons,
 * keys, drops and popup-menu choices call the panel's handlers. These change the model and then
 * re-run selectionChanged so the information panel matches the current row. Several handlers
 * return without acting while gridEvents_ is false. Tag editing, renaming and loudness measuring
 * go through callables; when one is unset, nothing opens.
 */
#include "ManagerPanel.h"

#include <QLabel>
#include <QPixmap>
#include <QListWidget>
#include <QScrollBar>
#include <QShortcut>

#include "DefaultFont.h"
#include "ElidingLabel.h"
#include "FileDrop.h"
#include "ManagerRows.h"
#include "PictureButton.h"
#include "Prompt.h"
#include "VolumePicture.h"
#include "vbalGrid.h"

namespace sonivex {
namespace {

// The comment's grey, dark enough for a contrast of 5.3:1 on the panel's white.
const QColor kCommentGrey(107, 107, 107);

PictureButton* makeButton(const QString& caption, const QString& tip, const QRect& g, QWidget* parent) {
    // The skin name is "cmd" plus the caption without spaces, so "Tag Edit" passes "cmdTagEdit".
    auto* b = PictureButton::skinned(caption, g, parent, QStringLiteral("cmd") + QString(caption).remove(QLatin1Char(' ')));
    b->setToolTip(tip);
    return b;
}

}  // namespace

ManagerPanel::ManagerPanel(QWidget* parent) : TabPanel(parent) {
    QFont bold = font();
    bold.setBold(true);

    labelPlayListHeading = addHeading(QStringLiteral("Play List"), 8, 2, 140);
    labelPlayListHeading->setFont(bold);
    // The volume heading and picture take the same place as the playlist heading and list, and
    // they start hidden.
    LabelVolume = addHeading(QString(), 8, 2, 140);
    LabelVolume->setObjectName(QStringLiteral("LabelVolume"));
    LabelVolume->setFont(bold);
    LabelVolume->hide();
    // The picture works on the panel's own VolumeControl and LevelTrace.
    PicVolume = new VolumePicture(volume_, trace_, this);
    PicVolume->setGeometry(8, 20, 140, 122);
    PicVolume->hide();
    connect(PicVolume, &VolumePicture::volumeChanged, this, &ManagerPanel::showVolume);
    // A change from the picture both updates the label here and is passed on as this panel's own
    // volumeChanged.
    connect(PicVolume, &VolumePicture::volumeChanged, this, &ManagerPanel::volumeChanged);
    // Each 30 ms timeout is one meter tick; the timer is only set up here, not started.
    Timer1.setInterval(30);
    connect(&Timer1, &QTimer::timeout, PicVolume, &VolumePicture::meterTick);
    watchRowsForQueue();
    listProject = new QListWidget(this);
    listProject->setObjectName(QStringLiteral("listProject"));
    listProject->setGeometry(8, 20, 140, 306);
    cmdProject = makeButton(QStringLiteral("Playlists"), QStringLiteral("Add/Del/Rename project"),
                            QRect(8, 332, 140, 24), this);

    addHeading(QStringLiteral("MP3 Information"), 156, 2, 200)->setFont(bold);
    auto* frame = new QLabel(this);
    frame->setGeometry(156, 20, 446, 122);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, Qt::white);
    frame->setPalette(pal);

    addHeading(QStringLiteral("File Name"), 164, 24, 64);
    labelFileName = addValue(230, 24, 180);
    addHeading(QStringLiteral("File Size"), 418, 24, 56);
    labelFileSize = addValue(476, 24, 120);
    addHeading(QStringLiteral("Total time"), 164, 42, 64);
    labelTotalTime = addValue(230, 42, 180);
    labelPlayTimer = addValue(476, 42, 120);
    labelPlayTimer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labelStream = addValue(164, 60, 432);
    addHeading(QStringLiteral("Title"), 164, 80, 64);
    labelTitle = addValue(230, 80, 180);
    addHeading(QStringLiteral("Year"), 418, 80, 56);
    labelYear = addValue(476, 80, 64);
    addHeading(QStringLiteral("Artist"), 164, 98, 64);
    labelArtist = addValue(230, 98, 180);
    addHeading(QStringLiteral("Genre"), 418, 98, 56);
    labelGenre = addValue(476, 98, 64);
    addHeading(QStringLiteral("Album"), 164, 116, 64);
    labelAlbum = addValue(230, 116, 180);
    addHeading(QStringLiteral("Comment"), 418, 116, 56);
    labelComment = addValue(476, 116, 64);
    // The front cover as a thumbnail beside the year, genre and comment.
    labelCover = new QLabel(this);
    labelCover->setObjectName(QStringLiteral("labelCover"));
    labelCover->setGeometry(544, 78, 54, 54);
    labelCover->setAlignment(Qt::AlignCenter);

    addHeading(QStringLiteral("MP3 file lists"), 156, 146, 200)->setFont(bold);
    gridmp3manage = new vbalGrid(this);
    gridmp3manage->setObjectName(QStringLiteral("gridmp3manage"));
    gridmp3manage->setGeometry(156, 164, 446, 162);
    gridmp3manage->allowManyRows();

    cmdAdd = makeButton(QStringLiteral("Add"), QStringLiteral("Add mp3 files/directory"), QRect(156, 332, 52, 24), this);
    cmdDelete = makeButton(QStringLiteral("Delete"), QStringLiteral("Delete mp3 file"), QRect(211, 332, 52, 24), this);
    cmdClear = makeButton(QStringLiteral("Clear"), QStringLiteral("Clear mp3 playlist"), QRect(266, 332, 52, 24), this);
    cmdRename = makeButton(QStringLiteral("Rename"), QStringLiteral("Rename mp3 file name"), QRect(321, 332, 56, 24), this);
    cmdTagEdit = makeButton(QStringLiteral("Tag Edit"), QStringLiteral("edit mp3 tags"), QRect(380, 332, 62, 24), this);
    cmdUp = makeButton(QStringLiteral("Up"), QStringLiteral("Up"), QRect(448, 332, 36, 24), this);
    cmdDown = makeButton(QStringLiteral("Down"), QStringLiteral("Down"), QRect(487, 332, 40, 24), this);
    cmdPlay = makeButton(QStringLiteral("Play"), QStringLiteral("Play mp3 file"), QRect(533, 332, 34, 24), this);
    cmdStop = makeButton(QStringLiteral("Stop"), QStringLiteral("Stop playing"), QRect(568, 332, 34, 24), this);

    // Columns of the manager grid.
    gridmp3manage->AddColumn(QStringLiteral("FileName"), QStringLiteral("File Name"), 130, Qt::AlignLeft);
    gridmp3manage->AddColumn(QStringLiteral("ArtistTitle"), QStringLiteral("Artist - Title"), 220, Qt::AlignLeft);
    gridmp3manage->AddColumn(QStringLiteral("Time"), QStringLiteral("Time"), 60, Qt::AlignRight);
    gridmp3manage->setColumnCellAlignment(ColTime, Qt::AlignRight);
    gridmp3manage->AddColumn(QStringLiteral("Path"), QStringLiteral("Path"), 0, Qt::AlignLeft, true);

    // These two menu names are the ones menuItemChosen matches.
    connect(cmdProject, &PictureButton::mouseDown, this, [this] { emit popupRequested(QStringLiteral("AddProject")); });
    connect(cmdAdd, &PictureButton::mouseDown, this, [this] { emit popupRequested(QStringLiteral("AddMp3")); });
    connect(cmdDelete, &QAbstractButton::clicked, this, &ManagerPanel::removeEntry);
    connect(cmdClear, &QAbstractButton::clicked, this, &ManagerPanel::clearPlaylist);
    connect(cmdRename, &QAbstractButton::clicked, this, &ManagerPanel::renameFiles);
    connect(cmdTagEdit, &QAbstractButton::clicked, this, &ManagerPanel::tagEdit);
    // Up and Down both go through moveEntry, with a step of -1 or +1.
    connect(cmdUp, &QAbstractButton::clicked, this, [this] { moveEntry(-1); });
    connect(cmdDown, &QAbstractButton::clicked, this, [this] { moveEntry(+1); });
    connect(cmdPlay, &QAbstractButton::clicked, this, &ManagerPanel::play);
    connect(cmdStop, &QAbstractButton::clicked, this, &ManagerPanel::stopPlayback);
    connectGridToModel();
    connectListToModel();

    // Keys and drops do what the buttons and menus do.
    connect(gridmp3manage, &vbalGrid::deleteRequested, this, &ManagerPanel::removeEntry);
    connect(gridmp3manage, &vbalGrid::spacePressed, this, &ManagerPanel::togglePlayback);
    // Delete on the playlist list acts only while the list has focus; in the grid, Delete arrives
    // as deleteRequested instead.
    new QShortcut(QKeySequence::Delete, listProject, this, &ManagerPanel::deletePlaylist, Qt::WidgetShortcut);
    // Files dropped on the grid are added as rows; files dropped on the list go to the list
    // import.
    AcceptFileDrops(gridmp3manage, [this](const QStringList& paths) { addOutsidePaths(paths); });
    AcceptFileDrops(listProject, [this](const QStringList& paths) { importDroppedLists(paths); });

    ApplyDefaultFont(this);
    // The labels start empty, and the list is filled from the playlist files.
    clearInfoPanel();
    refreshPlaylistNames();
}

// Headings and values are 16 pixels high, at the given place and width.
QLabel* ManagerPanel::addHeading(const QString& text, int x, int y, int w) {
    auto* l = new QLabel(text, this);
    l->setGeometry(x, y, w, 16);
    return l;
}

QLabel* ManagerPanel::addValue(int x, int y, int w) {
    auto* l = new ElidingLabel(this);
    l->setGeometry(x, y, w, 16);
    // Plain text, so tag values are never read as rich text.
    l->setTextFormat(Qt::PlainText);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    l->setPalette(pal);
    return l;
}

void ManagerPanel::menuItemChosen(const QString& menu, const QString& item) {
    // While an import lets events run, the menus wait: the rows being added belong to one playlist.
    if (!gridEvents_) return;
    // Menus and items not matched here do nothing.
    if (menu == QLatin1String("AddProject")) {
        if (item == QLatin1String("Add new playlist")) newPlaylist();
        else if (item == QLatin1String("Delete playlist")) deletePlaylist();
        else if (item == QLatin1String("Rename playlist")) renamePlaylist();
        else if (item == QLatin1String(kMeasureTracksItem)) measurePlaylist(false);
        else if (item == QLatin1String(kMeasureAlbumItem)) measurePlaylist(true);
    } else if (menu == QLatin1String("AddMp3")) {
        if (item == QLatin1String("Add mp3 file(s)")) addFiles();
        else if (item == QLatin1String("Add directory")) addFolder();
        else if (item == QLatin1String("Import m3u playlist")) importM3u();
    }
}

void ManagerPanel::connectGridToModel() {
    connect(&playlist_, &PlaylistModel::reset, this, &ManagerPanel::fillGrid);
    connect(&playlist_, &PlaylistModel::rowsInserted, this, [this](int first, int last) {
        appendGridRows(first, last);
    });
    // The model's index i is grid row i + 1.
    connect(&playlist_, &PlaylistModel::rowRemoved, this, [this](int index) { gridmp3manage->RemoveRow(index + 1); });
    connect(&playlist_, &PlaylistModel::rowChanged, this, &ManagerPanel::showRowInGrid);
    // The user's own selection of several rows stays when it already has the current row.
    connect(&playlist_, &PlaylistModel::currentRowChanged, this, [this](int index) {
        // Example: index 2 with the grid already on row 3 leaves the grid's selection alone; index
        // -1 always sets it.
        if (index < 0 || gridmp3manage->SelectedRow() != index + 1) gridmp3manage->setSelectedRow(index + 1);
    });
    // A failed save of the model's playlist is reported in a critical message with the playlist's
    // name and the error.
    connect(&playlist_, &PlaylistModel::saveFailed, this, [](const QString& name, const QString& error) {
        inform(QStringLiteral("The playlist \"%1\" could not be saved: %2").arg(name, error), PromptIcon::Critical,
               kTitle);
    });
    // The rows in view are read first; scrolling or resizing tells the model which they are.
    const auto reportVisible = [this] {
        // When no row lies at the viewport's top or bottom, rowAt is negative: the first falls
        // back to 0, and the last falls back to the model's last index.
        const int first = std::max(0, gridmp3manage->rowAt(0));
        const int last = gridmp3manage->rowAt(gridmp3manage->viewport()->height() - 1);
        playlist_.setVisibleRows(first, last < 0 ? playlist_.count() - 1 : last);
    };
    connect(gridmp3manage->verticalScrollBar(), &QScrollBar::valueChanged, this, reportVisible);
    connect(gridmp3manage->verticalScrollBar(), &QScrollBar::rangeChanged, this, reportVisible);
    // A user's click selects the model's row, then runs the selection-changed handling.
    connect(gridmp3manage, &vbalGrid::rowSelected, this, [this](int row) {
        playlist_.setCurrentRow(row - 1);
        selectionChanged();
    });
}

void ManagerPanel::fillGrid() {
    // Painting stays off while the grid is cleared and refilled, so it is redrawn once.
    gridmp3manage->setUpdatesEnabled(false);
    gridmp3manage->Clear();
    // An empty model gives the range 0..-1, which adds no rows.
    appendGridRows(0, playlist_.count() - 1);
    gridmp3manage->setSelectedRow(playlist_.currentRow() + 1);
    gridmp3manage->setUpdatesEnabled(true);
}

void ManagerPanel::appendGridRows(int first, int last) {
    QStringList keys;
    QList<QStringList> cells;
    keys.reserve(last - first + 1);
    cells.reserve(last - first + 1);
    for (int i = first; i <= last; ++i) {
        keys << playlist_.path(i);
        cells << playlist_.row(i).cells();
    }
    // All rows reach the grid in one AddRows call, each keyed by its path.
    gridmp3manage->AddRows(keys, cells);
}

void ManagerPanel::showRowInGrid(int index) {
    const QStringList cells = playlist_.row(index).cells();
    // Every column is rewritten and the key updated, since the row's path and file name may both
    // have changed.
    for (int c = ColFileName; c <= ColPath; ++c) gridmp3manage->setCellText(index + 1, c, cells[c - 1]);
    gridmp3manage->setRowKey(index + 1, playlist_.path(index));
}

void ManagerPanel::selectionChanged() {
    // Playback stops on every call, before the gridEvents_ check, so a selection change during an
    // import still stops it.
    stopPlayback();
    if (!gridEvents_) return;
    if (playlist_.currentRow() >= 0) {
        showFile(playlist_.currentPath());
    } else {
        clearInfoPanel();
    }
}

void ManagerPanel::clearInfoPanel() {
    for (QLabel* l : {labelFileName, labelFileSize, labelTotalTime, labelStream, labelTitle, labelYear, labelGenre,
                      labelArtist, labelAlbum, labelComment, labelPlayTimer, labelCover}) {
        l->clear();
    }
    // clear() leaves a tooltip in place, so the comment's tooltip is reset separately.
    labelComment->setToolTip(QString());
}

void ManagerPanel::showFile(const QString& path) {
    // Clearing first means an invalid file leaves only its name, size and comment shown.
    clearInfoPanel();
    const ManagerInfo m = BuildManagerInfo(info_, path);
    labelFileName->setText(m.fileName);
    labelFileSize->setText(m.fileSize);
    QPalette pal = labelComment->palette();
    // The comment is grey for a valid file and red otherwise.
    pal.setColor(QPalette::WindowText, m.valid ? kCommentGrey : QColor(255, 0, 0));
    labelComment->setPalette(pal);
    labelComment->setText(m.comment);
    if (!m.valid) return;
    // Any gain text follows the total time after three spaces.
    labelTotalTime->setText(m.gain.isEmpty() ? m.totalTime : m.totalTime + QStringLiteral("   ") + m.gain);
    QPixmap cover;
    // The cover shows only when its bytes decode as an image; it is scaled into the 54 by 54
    // label, keeping its aspect.
    if (!m.cover.isEmpty() && cover.loadFromData(m.cover))
        labelCover->setPixmap(cover.scaled(labelCover->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    labelStream->setText(m.streamLine);
    labelTitle->setText(m.title);
    labelYear->setText(m.year);
    labelGenre->setText(m.genre);
    labelArtist->setText(m.artist);
    labelAlbum->setText(m.album);
}

QList<int> ManagerPanel::selectedIndices() const {
    QList<int> indices;
    // Grid rows are turned into model indices; with no grid selection, the model's current row
    // alone is used.
    for (int row : gridmp3manage->SelectedRows()) indices << row - 1;
    if (indices.isEmpty() && playlist_.currentRow() >= 0) indices << playlist_.currentRow();
    return indices;
}

void ManagerPanel::removeEntry() {
    const QList<int> selected = selectedIndices();
    // The message comes before the gridEvents_ check, so it can show during an import too.
    if (playlist_.isEmpty() || selected.isEmpty()) {
        inform(QStringLiteral("You must select a mp3 file to delete!"), PromptIcon::Information, kTitle);
        return;
    }
    if (!gridEvents_) return;
    // The model selects the row now at the first one's place, or row 1 when none is left there.
    playlist_.remove(selected);
    // selectionChanged then shows the newly current row, or clears the panel when no row is left.
    selectionChanged();
}

void ManagerPanel::clearPlaylist() {
    if (!gridEvents_) return;
    if (ask(QStringLiteral("Really want to clear all the mp3 files in the playlist?"), PromptIcon::Information,
            PromptButtons::YesNo, kTitle) != PromptAnswer::Yes) {
        return;
    }
    stopPlayback();
    playlist_.clear();
    clearInfoPanel();
}

void ManagerPanel::moveEntry(int step) {
    if (!gridEvents_) return;
    const QList<int> selected = selectedIndices();
    if (playlist_.isEmpty() || selected.isEmpty()) return;
    // When the current row is outside the selection, the first selected row becomes current, so
    // the focus moves with the block.
    if (!selected.contains(playlist_.currentRow())) playlist_.setCurrentRow(selected.first());
    QList<int> moved;
    // moved receives the rows' indices after the move; they are used below to select the rows
    // again.
    playlist_.move(selected, step, &moved);
    // The moved rows stay selected, the current one with the focus.
    QList<int> rows;
    for (int index : moved) rows << index + 1;
    // The grid rows are the moved indices plus 1, and the second argument puts the focus on the
    // current row.
    gridmp3manage->setSelectedRows(rows, playlist_.currentRow() + 1);
    selectionChanged();
}

void ManagerPanel::tagEdit() {
    const int row = playlist_.currentRow();
    if (playlist_.isEmpty() || row < 0) {
        inform(QStringLiteral("You must select a mp3 file to edit!"), PromptIcon::Information, kTitle);
        return;
    }
    stopPlayback();
    // Playback stops even when no editor is set.
    if (!openTagEditor) return;
    openTagEditor(window(), playlist_.path(row));
    // Saved or cancelled alike: show the file again and its row's tag as now stored.
    selectionChanged();
    playlist_.refreshTag(row);
}

void ManagerPanel::renameFiles() {
    stopPlayback();
    if (!openRenamer) return;
    openRenamer(window(), playlist_);
    // The selected file may have a new name now: the information panel shows it as it is.
    selectionChanged();
}

void ManagerPanel::measurePlaylist(bool album) {
    if (!measureLoudness || playlist_.count() == 0) return;
    QStringList files;
    // Every path goes in playlist order; album is true only for the album menu item.
    for (int i = 0; i < playlist_.count(); ++i) files << playlist_.path(i);
    measureLoudness(window(), files, album);
    // The current file is shown again after measuring, so its total-time line, gain included, is
    // read anew.
    if (playlist_.currentRow() >= 0) showFile(playlist_.currentPath());
}

}  // namespace sonivex
