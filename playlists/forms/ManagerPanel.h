// The MP3 manager tab: the playlist list, the information panel, the grid that shows the loaded
// playlist's rows (kept by a PlaylistModel) and the buttons that change them.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

#include "PlaylistModel.h"
#include "TabPanel.h"
#include "cMP3Info.h"

class QLabel;
class QListWidget;

namespace sonivex {

class PictureButton;
class vbalGrid;

class ManagerPanel final : public TabPanel {
    Q_OBJECT
public:
    explicit ManagerPanel(QWidget* parent = nullptr);

    // Grid columns.
    enum Column { ColFileName = 1, ColArtistTitle = 2, ColTime = 3, ColPath = 4 };

    // A popup-menu item of the main window ("AddProject" / "AddMp3" and the item caption).
    void menuItemChosen(const QString& menu, const QString& item);

    // Playlist operations.
    void refreshPlaylistNames();
    void loadPlaylist();  // what a click on the playlist list does
    void addFiles();
    void addFolder();
    void importM3u();
    void newPlaylist();
    void deletePlaylist();
    void renamePlaylist();
    void removeEntry();
    void clearPlaylist();
    void moveEntry(int step);  // -1 up, +1 down
    // Selection-changed handling: stop playback, then show the selected row's file.
    void selectionChanged();
    void clearInfoPanel();
    void showFile(const QString& path);
    // Buttons.
    void play();
    void tagEdit();
    void renameFiles();

    void stopPlayback() override;
    // Space on the grid: stops what plays, else plays the selected row.
    void togglePlayback();
    bool isPlaying() const { return false; }  // nothing plays until the player is part of the program

    // Files and folders handed over from outside (dropped on the grid, named on the command
    // line): MP3 files, and the MP3 files of folders, are added to the loaded playlist, or to
    // a new playlist "Opened files" when none is loaded. The others are named in one message.
    void addOutsidePaths(const QStringList& paths);
    // M3U lists dropped on the playlist list are imported into the loaded playlist.
    void importDroppedLists(const QStringList& paths);

    // The loaded playlist's rows; the grid shows them. The player, the tag editor and the
    // renamer read and change rows through it.
    PlaylistModel& playlist() { return playlist_; }
    const PlaylistModel& playlist() const { return playlist_; }
    // The playlist the grid's rows belong to ("" when none is loaded).
    QString loadedPlaylist() const { return playlist_.name(); }
    QString selectedPlaylist() const;
    bool gridEventsEnabled() const { return gridEvents_; }

    // The tag editor and the batch renamer, installed by their owners; each opens its window
    // modally over `owner`. The renamer changes the rows' paths through `playlist`.
    std::function<void(QWidget* owner, const QString& path)> openTagEditor;
    std::function<void(QWidget* owner, PlaylistModel& playlist)> openRenamer;

    QListWidget* listProject = nullptr;
    vbalGrid* gridmp3manage = nullptr;
    PictureButton* cmdProject = nullptr;  // "Playlists"
    PictureButton* cmdAdd = nullptr;
    PictureButton* cmdDelete = nullptr;
    PictureButton* cmdClear = nullptr;
    PictureButton* cmdRename = nullptr;
    PictureButton* cmdTagEdit = nullptr;
    PictureButton* cmdUp = nullptr;
    PictureButton* cmdDown = nullptr;
    PictureButton* cmdPlay = nullptr;
    PictureButton* cmdStop = nullptr;

    // Information panel values.
    QLabel* labelFileName = nullptr;
    QLabel* labelFileSize = nullptr;
    QLabel* labelTotalTime = nullptr;
    QLabel* labelStream = nullptr;
    QLabel* labelTitle = nullptr;
    QLabel* labelYear = nullptr;
    QLabel* labelGenre = nullptr;
    QLabel* labelArtist = nullptr;
    QLabel* labelAlbum = nullptr;
    QLabel* labelComment = nullptr;
    QLabel* labelPlayTimer = nullptr;

signals:
    // The "Playlists" or "Add" button was pressed: open that popup menu at the cursor.
    void popupRequested(const QString& menu);

private:
    bool requirePlaylist(const QString& message);
    void addPaths(const QStringList& paths, const std::function<void()>& afterRow = {});
    void afterAdding();
    // The grid as a view of the model.
    void connectGridToModel();
    void fillGrid();
    void showRowInGrid(int index);
    void enableGridEvents();
    void selectPlaylistRow(int row);
    QLabel* addHeading(const QString& text, int x, int y, int w);
    QLabel* addValue(int x, int y, int w);

    cMP3Info info_;
    PlaylistModel playlist_{info_};
    bool gridEvents_ = true;
    bool pendingClick_ = false;
};

}  // namespace sonivex
