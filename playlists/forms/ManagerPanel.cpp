#include "ManagerPanel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QShortcut>

#include "AppIdentity.h"
#include "CVireoCtrl.h"
#include "BrowseFolder.h"
#include "DefaultFont.h"
#include "DroppedFiles.h"
#include "ElidingLabel.h"
#include "FileDrop.h"
#include "FilePicker.h"
#include "InfoText.h"
#include "M3uImport.h"
#include "ManagerRows.h"
#include "PictureButton.h"
#include "PlaylistDialogs.h"
#include "PlaylistStore.h"
#include "Prompt.h"
#include "Settings.h"
#include "Skin.h"
#include "VolumePicture.h"
#include "mainbas.h"
#include "vbalGrid.h"

namespace sonivex {
namespace {

const QString kTitle = QStringLiteral("Sonivex");
// The comment's grey, dark enough for a contrast of 5.3:1 on the panel's white.
const QColor kCommentGrey(107, 107, 107);
const QString kOpenedFilesPlaylist = QStringLiteral("Opened files");

PictureButton* makeButton(const QString& caption, const QString& tip, const QRect& g, QWidget* parent) {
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
    LabelVolume = addHeading(QString(), 8, 2, 140);
    LabelVolume->setObjectName(QStringLiteral("LabelVolume"));
    LabelVolume->setFont(bold);
    LabelVolume->hide();
    PicVolume = new VolumePicture(volume_, trace_, this);
    PicVolume->setGeometry(8, 20, 140, 122);
    PicVolume->hide();
    connect(PicVolume, &VolumePicture::volumeChanged, this, &ManagerPanel::showVolume);
    Timer1.setInterval(30);
    connect(&Timer1, &QTimer::timeout, PicVolume, &VolumePicture::meterTick);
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
    labelYear = addValue(476, 80, 120);
    addHeading(QStringLiteral("Artist"), 164, 98, 64);
    labelArtist = addValue(230, 98, 180);
    addHeading(QStringLiteral("Genre"), 418, 98, 56);
    labelGenre = addValue(476, 98, 120);
    addHeading(QStringLiteral("Album"), 164, 116, 64);
    labelAlbum = addValue(230, 116, 180);
    addHeading(QStringLiteral("Comment"), 418, 116, 56);
    labelComment = addValue(476, 116, 120);

    addHeading(QStringLiteral("MP3 file lists"), 156, 146, 200)->setFont(bold);
    gridmp3manage = new vbalGrid(this);
    gridmp3manage->setObjectName(QStringLiteral("gridmp3manage"));
    gridmp3manage->setGeometry(156, 164, 446, 162);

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

    connect(cmdProject, &PictureButton::mouseDown, this, [this] { emit popupRequested(QStringLiteral("AddProject")); });
    connect(cmdAdd, &PictureButton::mouseDown, this, [this] { emit popupRequested(QStringLiteral("AddMp3")); });
    connect(cmdDelete, &QAbstractButton::clicked, this, &ManagerPanel::removeEntry);
    connect(cmdClear, &QAbstractButton::clicked, this, &ManagerPanel::clearPlaylist);
    connect(cmdRename, &QAbstractButton::clicked, this, &ManagerPanel::renameFiles);
    connect(cmdTagEdit, &QAbstractButton::clicked, this, &ManagerPanel::tagEdit);
    connect(cmdUp, &QAbstractButton::clicked, this, [this] { moveEntry(-1); });
    connect(cmdDown, &QAbstractButton::clicked, this, [this] { moveEntry(+1); });
    connect(cmdPlay, &QAbstractButton::clicked, this, &ManagerPanel::play);
    connect(cmdStop, &QAbstractButton::clicked, this, &ManagerPanel::stopPlayback);
    connectGridToModel();
    connect(listProject, &QListWidget::currentRowChanged, this, [this] { loadPlaylist(); });

    // Keys and drops do what the buttons and menus do.
    connect(gridmp3manage, &vbalGrid::deleteRequested, this, &ManagerPanel::removeEntry);
    connect(gridmp3manage, &vbalGrid::spacePressed, this, &ManagerPanel::togglePlayback);
    new QShortcut(QKeySequence::Delete, listProject, this, &ManagerPanel::deletePlaylist, Qt::WidgetShortcut);
    AcceptFileDrops(gridmp3manage, [this](const QStringList& paths) { addOutsidePaths(paths); });
    AcceptFileDrops(listProject, [this](const QStringList& paths) { importDroppedLists(paths); });

    ApplyDefaultFont(this);
    clearInfoPanel();
    refreshPlaylistNames();
}

QLabel* ManagerPanel::addHeading(const QString& text, int x, int y, int w) {
    auto* l = new QLabel(text, this);
    l->setGeometry(x, y, w, 16);
    return l;
}

QLabel* ManagerPanel::addValue(int x, int y, int w) {
    auto* l = new ElidingLabel(this);
    l->setGeometry(x, y, w, 16);
    l->setTextFormat(Qt::PlainText);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    l->setPalette(pal);
    return l;
}

void ManagerPanel::menuItemChosen(const QString& menu, const QString& item) {
    // While an import lets events run, the menus wait: the rows being added belong to one playlist.
    if (!gridEvents_) return;
    if (menu == QLatin1String("AddProject")) {
        if (item == QLatin1String("Add new playlist")) newPlaylist();
        else if (item == QLatin1String("Delete playlist")) deletePlaylist();
        else if (item == QLatin1String("Rename playlist")) renamePlaylist();
    } else if (menu == QLatin1String("AddMp3")) {
        if (item == QLatin1String("Add mp3 file(s)")) addFiles();
        else if (item == QLatin1String("Add directory")) addFolder();
        else if (item == QLatin1String("Import m3u playlist")) importM3u();
    }
}

QString ManagerPanel::selectedPlaylist() const {
    QListWidgetItem* item = listProject->currentItem();
    return item && listProject->currentRow() >= 0 ? item->text() : QString();
}

void ManagerPanel::connectGridToModel() {
    connect(&playlist_, &PlaylistModel::reset, this, &ManagerPanel::fillGrid);
    connect(&playlist_, &PlaylistModel::rowsInserted, this, [this](int first, int last) {
        for (int i = first; i <= last; ++i) gridmp3manage->AddRow(playlist_.path(i), playlist_.row(i).cells());
    });
    connect(&playlist_, &PlaylistModel::rowRemoved, this, [this](int index) { gridmp3manage->RemoveRow(index + 1); });
    connect(&playlist_, &PlaylistModel::rowChanged, this, &ManagerPanel::showRowInGrid);
    connect(&playlist_, &PlaylistModel::currentRowChanged, this,
            [this](int index) { gridmp3manage->setSelectedRow(index + 1); });
    connect(&playlist_, &PlaylistModel::saveFailed, this, [](const QString& name, const QString& error) {
        inform(QStringLiteral("The playlist \"%1\" could not be saved: %2").arg(name, error), PromptIcon::Critical,
               kTitle);
    });
    // A user's click selects the model's row, then runs the selection-changed handling.
    connect(gridmp3manage, &vbalGrid::rowSelected, this, [this](int row) {
        playlist_.setCurrentRow(row - 1);
        selectionChanged();
    });
}

void ManagerPanel::fillGrid() {
    gridmp3manage->setUpdatesEnabled(false);
    gridmp3manage->Clear();
    for (int i = 0; i < playlist_.count(); ++i) gridmp3manage->AddRow(playlist_.path(i), playlist_.row(i).cells());
    gridmp3manage->setSelectedRow(playlist_.currentRow() + 1);
    gridmp3manage->setUpdatesEnabled(true);
}

void ManagerPanel::showRowInGrid(int index) {
    const QStringList cells = playlist_.row(index).cells();
    for (int c = ColFileName; c <= ColPath; ++c) gridmp3manage->setCellText(index + 1, c, cells[c - 1]);
    gridmp3manage->setRowKey(index + 1, playlist_.path(index));
}

void ManagerPanel::refreshPlaylistNames() {
    EnsurePlaylistFolder();
    {
        const QSignalBlocker block(listProject);
        listProject->clear();
        listProject->addItems(PlaylistNames());
    }
    if (listProject->count() > 0 && listProject->currentRow() < 0) selectPlaylistRow(0);
}

void ManagerPanel::selectPlaylistRow(int row) {
    {
        const QSignalBlocker block(listProject);
        listProject->setCurrentRow(row);
    }
    loadPlaylist();
}

void ManagerPanel::enableGridEvents() {
    gridEvents_ = true;
    // A playlist click that came in meanwhile is acted on now.
    if (pendingClick_) {
        pendingClick_ = false;
        loadPlaylist();
    }
}

void ManagerPanel::loadPlaylist() {
    if (!gridEvents_) {
        pendingClick_ = true;
        return;
    }
    clearInfoPanel();
    const QString name = selectedPlaylist();
    if (listProject->count() > 0 && !name.isEmpty()) {
        gridEvents_ = false;
        playlist_.load(name);  // an unreadable file leaves the rows read so far: none
        gridEvents_ = true;
        if (pendingClick_) {
            pendingClick_ = false;
            loadPlaylist();
            return;
        }
        if (playlist_.currentRow() >= 0) showFile(playlist_.currentPath());
    } else if (listProject->count() == 0) {
        playlist_.unload();
    }
    // Row 1 is selected; the information panel stays clear until a row is clicked.
    if (!playlist_.isEmpty() && playlist_.currentRow() < 0) playlist_.setCurrentRow(0);
}

bool ManagerPanel::requirePlaylist(const QString& message) {
    if (listProject->count() == 0 || selectedPlaylist().isEmpty() || !playlist_.isLoaded()) {
        inform(message, PromptIcon::Information, kTitle);
        return false;
    }
    return true;
}

void ManagerPanel::addPaths(const QStringList& paths, const std::function<void()>& afterRow) {
    gridEvents_ = false;
    // The rows go to the playlist they were loaded from, whatever is clicked meanwhile.
    playlist_.append(paths, afterRow);
}

void ManagerPanel::afterAdding() {
    enableGridEvents();
    if (!playlist_.isEmpty() && playlist_.currentRow() < 0) playlist_.setCurrentRow(0);
    if (playlist_.currentRow() >= 0) showFile(playlist_.currentPath());
}

void ManagerPanel::addFiles() {
    if (!requirePlaylist(QStringLiteral("You must select a playlist to add mp3 files!"))) return;
    FilePickRequest request;
    request.mode = FilePickRequest::Mode::OpenMany;
    request.filter = QStringLiteral("MP3 Files (*.MP3)|*.MP3");
    request.defaultSuffix = QStringLiteral("MP3");
    request.startFolder = programValues().lastAddFolder;
    request.preview = Mp3PreviewText;
    const FilePickResult picked = PickFiles(request, this);
    if (!picked.accepted || picked.paths.isEmpty()) {
        enableGridEvents();
        return;
    }
    programValues().lastAddFolder = picked.paths.size() == 1 ? GetFolder(picked.paths.first()) : picked.folder;
    addPaths(picked.paths);
    afterAdding();
}

void ManagerPanel::addFolder() {
    if (!requirePlaylist(QStringLiteral("You must select a playlist to add mp3 files!"))) return;
    const QString folder = BrowseFolder(this);
    if (folder.isEmpty()) return;
    programValues().lastAddFolder = folder;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name);
    QStringList paths;
    for (const QString& n : names) paths << AddBackslash(folder) + n;
    addPaths(paths);
    afterAdding();
}

void ManagerPanel::importM3u() {
    if (!requirePlaylist(QStringLiteral("You must select a playlist to import m3u playlist files!"))) return;
    FilePickRequest request;
    request.mode = FilePickRequest::Mode::OpenOne;
    request.title = QStringLiteral("Choose Winamp Playlist File(*.m3u)");
    request.filter = QStringLiteral("Winamp PlayList Files (*.M3U)|*.M3U");
    request.startFolder = defaultMusicFolder();
    const FilePickResult picked = PickFiles(request, this);
    if (!picked.accepted || picked.paths.isEmpty()) {
        enableGridEvents();
        return;
    }
    // The window stays responsive during the import; a playlist click waits until the rows
    // have been written to the playlist they belong to.
    QStringList entries;
    ReadM3u(picked.paths.first(), entries);
    addPaths(entries, [] { QApplication::processEvents(); });
    afterAdding();
}

void ManagerPanel::newPlaylist() {
    frmAddProject dialog(window());
    dialog.exec();
    const QString remembered = selectedPlaylist();
    const bool wasEmpty = listProject->count() == 0;
    {
        const QSignalBlocker block(listProject);
        listProject->clear();
        listProject->addItems(PlaylistNames());
    }
    if (wasEmpty) {
        if (listProject->count() > 0) selectPlaylistRow(0);
        return;
    }
    const QList<QListWidgetItem*> found = listProject->findItems(remembered, Qt::MatchExactly);
    selectPlaylistRow(found.isEmpty() ? (listProject->count() > 0 ? 0 : -1) : listProject->row(found.first()));
}

void ManagerPanel::deletePlaylist() {
    const QString name = selectedPlaylist();
    if (listProject->count() == 0 || name.isEmpty()) {
        inform(QStringLiteral("Please select a playlist name to delete!"), PromptIcon::Critical, kTitle);
        return;
    }
    if (ask(QStringLiteral("Really want to delete the playlist: ") + name, PromptIcon::Information,
            PromptButtons::YesNo, kTitle) != PromptAnswer::Yes) {
        return;
    }
    stopPlayback();
    DeletePlaylist(name);
    const int row = listProject->currentRow();
    {
        const QSignalBlocker block(listProject);
        delete listProject->takeItem(row);
    }
    if (listProject->count() == 0) {
        playlist_.unload();
        clearInfoPanel();
        return;
    }
    selectPlaylistRow(row < listProject->count() ? row : listProject->count() - 1);
}

void ManagerPanel::renamePlaylist() {
    const QString name = selectedPlaylist();
    if (listProject->count() == 0 || name.isEmpty()) {
        inform(QStringLiteral("Please select a playlist name to rename!"), PromptIcon::Critical, kTitle);
        return;
    }
    frmProjectRename dialog(name, window());
    if (dialog.exec() != QDialog::Accepted) return;
    stopPlayback();
    RenamePlaylist(name, dialog.newName());  // a clash with another playlist changes nothing
    const int row = listProject->currentRow();
    {
        const QSignalBlocker block(listProject);
        listProject->clear();
        listProject->addItems(PlaylistNames());
    }
    if (listProject->count() > 0) selectPlaylistRow(qMin(row, listProject->count() - 1));
}

void ManagerPanel::removeEntry() {
    const int current = playlist_.currentRow();
    if (playlist_.isEmpty() || current < 0) {
        inform(QStringLiteral("You must select a mp3 file to delete!"), PromptIcon::Information, kTitle);
        return;
    }
    if (!gridEvents_) return;
    // The model selects the row now at that place, or row 1 after removing the last one.
    playlist_.remove(current);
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
    const int current = playlist_.currentRow();
    if (playlist_.isEmpty() || current < 0) return;
    playlist_.move(current, step);
    selectionChanged();
}

void ManagerPanel::selectionChanged() {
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
                      labelArtist, labelAlbum, labelComment, labelPlayTimer}) {
        l->clear();
    }
}

void ManagerPanel::showFile(const QString& path) {
    clearInfoPanel();
    const ManagerInfo m = BuildManagerInfo(info_, path);
    labelFileName->setText(m.fileName);
    labelFileSize->setText(m.fileSize);
    QPalette pal = labelComment->palette();
    pal.setColor(QPalette::WindowText, m.valid ? kCommentGrey : QColor(255, 0, 0));
    labelComment->setPalette(pal);
    labelComment->setText(m.comment);
    if (!m.valid) return;
    labelTotalTime->setText(m.totalTime);
    labelStream->setText(m.streamLine);
    labelTitle->setText(m.title);
    labelYear->setText(m.year);
    labelGenre->setText(m.genre);
    labelArtist->setText(m.artist);
    labelAlbum->setText(m.album);
}

void ManagerPanel::play() {
    if (playlist_.isEmpty() || playlist_.currentRow() < 0) {
        inform(QStringLiteral("You must select a mp3 file to play!"), PromptIcon::Information, kTitle);
        return;
    }
    if (!player_) return;
    stopPlayback();
    player_->setFileName(playlist_.currentPath());
    player_->MP3Open();
    managerPlaying_ = true;
    cmdPlay->setDown(true);
    player_->MP3Play();
    if (trace_.isAvailable()) Timer1.start();
}

void ManagerPanel::stopPlayback() {
    if (!managerPlaying_) return;
    if (player_) {
        player_->MP3Stop();
        player_->MP3Close();
    }
    releasePlayedFile();
    managerPlaying_ = false;
    labelPlayTimer->clear();
    labelPlayTimer->repaint();
    cmdPlay->setDown(false);
    if (trace_.isAvailable()) {
        Timer1.stop();
        PicVolume->clearTrace();
    }
}

void ManagerPanel::releasePlayedFile() {
    // The player closes its file on MP3Close, so stopping and closing free it for writing.
    if (!player_) return;
    player_->MP3Stop();
    player_->MP3Close();
}

void ManagerPanel::playerTimeCode(const QString& timestr) { labelPlayTimer->setText(timestr); }

void ManagerPanel::playerState(const QString& state) {
    if (state != QLatin1String("EOF")) return;
    labelPlayTimer->clear();
    managerPlaying_ = false;
    cmdPlay->setDown(false);
    if (programValues().autoPlayNext) {
        continueWithNext();
        return;
    }
    releasePlayedFile();
}

void ManagerPanel::continueWithNext() {
    if (playlist_.isEmpty() || playlist_.currentRow() < 0) return;
    const int next = playlist_.rowAfter(playlist_.currentRow());
    playlist_.setCurrentRow(next);
    selectionChanged();
    play();
}

void ManagerPanel::showVolume(int percent) { LabelVolume->setText(QStringLiteral("Volume: %1").arg(percent)); }

void ManagerPanel::openMixer(bool report) {
    volume_.open();
    if (!trace_.open()) {
        if (report) inform(QStringLiteral("Couldn't open the mixer."), PromptIcon::None, QString());
    } else {
        showVolume(volume_.percent());
    }
    layoutCorner();
}

void ManagerPanel::layoutCorner() {
    LabelVolume->show();
    if (trace_.isAvailable()) {
        PicVolume->show();
        listProject->setGeometry(8, gridmp3manage->y(), 140, gridmp3manage->height());
        labelPlayListHeading->move(8, gridmp3manage->y() - 18);
        labelPlayListHeading->show();
        return;
    }
    PicVolume->hide();
    listProject->setGeometry(8, 20, 140, gridmp3manage->height() + 122 + 22);
    labelPlayListHeading->hide();
    LabelVolume->setText(QStringLiteral("Play List"));
    gridmp3manage->resize(gridmp3manage->width(), 162 - 4);
}

void ManagerPanel::shutdown() {
    Timer1.stop();
}

void ManagerPanel::togglePlayback() {
    if (isPlaying()) {
        stopPlayback();
    } else {
        play();
    }
}

void ManagerPanel::addOutsidePaths(const QStringList& paths) {
    if (!gridEvents_) return;
    const SortedFiles sorted = SortFiles(paths, {QStringLiteral("mp3")});
    if (!sorted.accepted.isEmpty()) {
        if (!playlist_.isLoaded()) {
            const QString problem = CreatePlaylist(kOpenedFilesPlaylist);
            if (!problem.isEmpty() && !PlaylistNames().contains(kOpenedFilesPlaylist)) {
                inform(QStringLiteral("The playlist \"%1\" could not be created: %2").arg(kOpenedFilesPlaylist, problem),
                       PromptIcon::Critical, kTitle);
                return;
            }
            {
                const QSignalBlocker block(listProject);
                listProject->clear();
                listProject->addItems(PlaylistNames());
            }
            const QList<QListWidgetItem*> found = listProject->findItems(kOpenedFilesPlaylist, Qt::MatchExactly);
            if (!found.isEmpty()) selectPlaylistRow(listProject->row(found.first()));
        }
        if (playlist_.isLoaded()) {
            addPaths(sorted.accepted);
            afterAdding();
        }
    }
    const QString refused = RefusedFilesMessage(sorted.refused, QStringLiteral("a playlist takes MP3 files and folders"));
    if (!refused.isEmpty()) inform(refused, PromptIcon::Information, kTitle);
}

void ManagerPanel::importDroppedLists(const QStringList& paths) {
    if (!gridEvents_) return;
    const SortedFiles sorted = SortFiles(paths, {QStringLiteral("m3u")});
    if (!sorted.accepted.isEmpty() &&
        requirePlaylist(QStringLiteral("You must select a playlist to import m3u playlist files!"))) {
        for (const QString& list : sorted.accepted) {
            QStringList entries;
            ReadM3u(list, entries);
            addPaths(entries, [] { QApplication::processEvents(); });
            afterAdding();
        }
    }
    const QString refused = RefusedFilesMessage(sorted.refused, QStringLiteral("the playlist list takes M3U lists"));
    if (!refused.isEmpty()) inform(refused, PromptIcon::Information, kTitle);
}

void ManagerPanel::tagEdit() {
    const int row = playlist_.currentRow();
    if (playlist_.isEmpty() || row < 0) {
        inform(QStringLiteral("You must select a mp3 file to edit!"), PromptIcon::Information, kTitle);
        return;
    }
    stopPlayback();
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

}  // namespace sonivex
