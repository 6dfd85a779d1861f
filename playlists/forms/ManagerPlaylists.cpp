// The manager tab's playlists: the list of them, loading one, and adding files to it.
#include <QApplication>
#include <QDir>
#include <QListWidget>

#include "AppIdentity.h"
#include "BrowseFolder.h"
#include "DroppedFiles.h"
#include "FilePicker.h"
#include "InfoText.h"
#include "M3uImport.h"
#include "ManagerPanel.h"
#include "PlaylistDialogs.h"
#include "PlaylistStore.h"
#include "Prompt.h"
#include "Settings.h"
#include "mainbas.h"

namespace sonivex {
namespace {
// The playlist created for files handed over from outside when no playlist is loaded.
const QString kOpenedFilesPlaylist = QStringLiteral("Opened files");
}  // namespace

QString ManagerPanel::selectedPlaylist() const { return names_.currentName(); }

// The playlist list shows the names and the current one of the model.
void ManagerPanel::connectListToModel() {
    // The blocker keeps the list's currentRowChanged from firing while it is refilled; otherwise
    // the connection below would load a playlist on every refresh.
    connect(&names_, &PlaylistListModel::reset, this, [this] {
        const QSignalBlocker block(listProject);
        listProject->clear();
        listProject->addItems(names_.names());
    });
    connect(&names_, &PlaylistListModel::currentChanged, this, [this](int index) {
        const QSignalBlocker block(listProject);
        listProject->setCurrentRow(index);
    });
    // A user's click makes that playlist current, then loads it.
    connect(listProject, &QListWidget::currentRowChanged, this, [this](int row) {
        names_.setCurrent(row);
        loadPlaylist();
    });
}

// With no names the current playlist is left as it is; otherwise the first one is loaded.
void ManagerPanel::refreshPlaylistNames() {
    names_.reload();
    if (!names_.isEmpty()) selectPlaylistRow(0);
}

void ManagerPanel::selectPlaylistRow(int row) {
    names_.setCurrent(row);
    loadPlaylist();
}

// Called once an add or load is over, which reopens the grid to clicks.
void ManagerPanel::enableGridEvents() {
    gridEvents_ = true;
    // A playlist click that came in meanwhile is acted on now.
    if (pendingClick_) {
        pendingClick_ = false;
        loadPlaylist();
    }
}

void ManagerPanel::loadPlaylist() {
    // gridEvents_ is false while rows are being added or loaded, so a click is only noted and is
    // acted on when that ends.
    if (!gridEvents_) {
        pendingClick_ = true;
        return;
    }
    clearInfoPanel();
    const QString name = selectedPlaylist();
    if (!names_.isEmpty() && !name.isEmpty()) {
        gridEvents_ = false;
        playlist_.load(name);  // an unreadable file leaves the rows read so far: none
        gridEvents_ = true;
        // A click during the load means another playlist was chosen meanwhile: that one is loaded
        // instead, and the file of the older one is not shown.
        if (pendingClick_) {
            pendingClick_ = false;
            loadPlaylist();
            return;
        }
        if (playlist_.currentRow() >= 0) showFile(playlist_.currentPath());
    } else if (names_.isEmpty()) {
        playlist_.unload();
    }
    // Row 1 is selected; the information panel stays clear until a row is clicked.
    if (!playlist_.isEmpty() && playlist_.currentRow() < 0) playlist_.setCurrentRow(0);
}

bool ManagerPanel::requirePlaylist(const QString& message) {
    // Shows `message` and returns false unless there are names, one is selected and its rows are
    // loaded.
    if (names_.isEmpty() || selectedPlaylist().isEmpty() || !playlist_.isLoaded()) {
        inform(message, PromptIcon::Information, kTitle);
        return false;
    }
    return true;
}

void ManagerPanel::addPaths(const QStringList& paths, const std::function<void()>& afterRow) {
    // gridEvents_ stays false after this returns; every caller must then call afterAdding, which
    // reopens the grid and acts on a click that came in meanwhile.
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
    // Cancelling still calls enableGridEvents, so a click noted earlier is acted on.
    if (!picked.accepted || picked.paths.isEmpty()) {
        enableGridEvents();
        return;
    }
    // One file remembers its own folder; several remember the folder the picker reports.
    programValues().lastAddFolder = picked.paths.size() == 1 ? GetFolder(picked.paths.first()) : picked.folder;
    addPaths(picked.paths);
    afterAdding();
}

void ManagerPanel::addFolder() {
    if (!requirePlaylist(QStringLiteral("You must select a playlist to add mp3 files!"))) return;
    const QString folder = BrowseFolder(this);
    // Cancelling returns at once; gridEvents_ has not been changed here.
    if (folder.isEmpty()) return;
    programValues().lastAddFolder = folder;
    // Only files matching *.mp3 in that folder, sorted by name, without subfolders.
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
    importList(picked.paths.first());
}

void ManagerPanel::importList(const QString& m3u) {
    QStringList entries, skipped;
    QString error;
    // A list that cannot be read shows the error and adds nothing. Entries that were skipped are
    // named only after the others have been added.
    if (!ReadM3u(m3u, entries, {}, &error, &skipped)) {
        inform(error, PromptIcon::Critical, kTitle);
        return;
    }
    // Events are processed after each row, so the window stays responsive; clicks meanwhile are
    // deferred by loadPlaylist.
    addPaths(entries, [] { QApplication::processEvents(); });
    afterAdding();
    if (skipped.isEmpty()) return;
    inform(NamesMessage(QStringLiteral("%1 of the entries of %2 were skipped (web addresses and missing files):")
                            .arg(skipped.size())
                            .arg(GetFileName(m3u)),
                        skipped),
           PromptIcon::Information, kTitle);
}

void ManagerPanel::newPlaylist() {
    frmAddProject dialog(window());
    dialog.exec();
    // The new playlist becomes the current one, so the next files go into it.
    const QString wanted = dialog.createdName().isEmpty() ? selectedPlaylist() : dialog.createdName();
    names_.reload();
    const int found = names_.indexOf(wanted);
    selectPlaylistRow(found >= 0 ? found : (names_.isEmpty() ? -1 : 0));
}

void ManagerPanel::deletePlaylist() {
    const QString name = selectedPlaylist();
    if (names_.isEmpty() || name.isEmpty()) {
        inform(QStringLiteral("Please select a playlist name to delete!"), PromptIcon::Critical, kTitle);
        return;
    }
    if (ask(QStringLiteral("Really want to delete the playlist: ") + name, PromptIcon::Information,
            PromptButtons::YesNo, kTitle) != PromptAnswer::Yes) {
        return;
    }
    // Playback stops before the playlist's file is deleted.
    stopPlayback();
    DeletePlaylist(name);
    const int row = names_.current();
    names_.removeAt(row);
    if (names_.isEmpty()) {
        playlist_.unload();
        clearInfoPanel();
        return;
    }
    // The same position is selected again, or the last one if the deleted playlist was last: with
    // 3 names, deleting row 2 selects row 1.
    selectPlaylistRow(row < names_.count() ? row : names_.count() - 1);
}

void ManagerPanel::renamePlaylist() {
    const QString name = selectedPlaylist();
    if (names_.isEmpty() || name.isEmpty()) {
        inform(QStringLiteral("Please select a playlist name to rename!"), PromptIcon::Critical, kTitle);
        return;
    }
    frmProjectRename dialog(name, window());
    if (dialog.exec() != QDialog::Accepted) return;
    stopPlayback();
    // The dialog refuses a name in use; one taken since then leaves both playlists as they are.
    const bool renamed = RenamePlaylist(name, dialog.newName());
    if (!renamed) {
        inform(QStringLiteral("The playlist \"%1\" could not be renamed to \"%2\": a playlist of that name exists, "
                              "or the file could not be renamed.")
                   .arg(name, dialog.newName()),
               PromptIcon::Critical, kTitle);
    }
    // After a failure the old name is selected again; if that has vanished, the old position is
    // used, clamped to the last row.
    const int row = names_.current();
    names_.reload();
    const int found = names_.indexOf(renamed ? dialog.newName() : name);
    if (!names_.isEmpty()) selectPlaylistRow(found >= 0 ? found : qMin(row, names_.count() - 1));
}

void ManagerPanel::addOutsidePaths(const QStringList& paths) {
    // Ignored while an add or load is in progress.
    if (!gridEvents_) return;
    const SortedFiles sorted = SortFiles(paths, {QStringLiteral("mp3")});
    if (!sorted.accepted.isEmpty()) {
        if (!playlist_.isLoaded()) {
            const QString problem = CreatePlaylist(kOpenedFilesPlaylist);
            // A failure to create is tolerated when a playlist of that name already exists; the
            // files then go into it.
            if (!problem.isEmpty() && !PlaylistNames().contains(kOpenedFilesPlaylist)) {
                inform(QStringLiteral("The playlist \"%1\" could not be created: %2").arg(kOpenedFilesPlaylist, problem),
                       PromptIcon::Critical, kTitle);
                return;
            }
            names_.reload();
            if (const int found = names_.indexOf(kOpenedFilesPlaylist); found >= 0) selectPlaylistRow(found);
        }
        // Checked again because selecting the new playlist may still not have loaded it.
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
    // requirePlaylist is asked, and its message shown, only when some dropped file is an M3U list.
    if (!sorted.accepted.isEmpty() &&
        requirePlaylist(QStringLiteral("You must select a playlist to import m3u playlist files!"))) {
        // Each list is imported in turn into the same loaded playlist.
        for (const QString& list : sorted.accepted) importList(list);
    }
    const QString refused = RefusedFilesMessage(sorted.refused, QStringLiteral("the playlist list takes M3U lists"));
    if (!refused.isEmpty()) inform(refused, PromptIcon::Information, kTitle);
}

}  // namespace sonivex
