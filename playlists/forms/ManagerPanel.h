// The MP3 manager tab: the playlist list (a view of a PlaylistListModel), the information
// panel, the grid that shows the loaded playlist's rows (kept by a PlaylistModel) and the
// buttons that change them. ManagerPlaylists.cpp holds the playlist operations and
// ManagerPlayback.cpp the playback, volume and level meter.
#pragma once
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "PlaylistListModel.h"
#include "PlaylistModel.h"
#include "TabPanel.h"
#include "VolumeControl.h"
#include "cMP3Info.h"

class CVireoCtrl;
class QLabel;
class QListWidget;

namespace sonivex {

// The playlist menu's loudness items.
inline constexpr const char* kMeasureTracksItem = "Measure loudness (tracks)";
inline constexpr const char* kMeasureAlbumItem = "Measure loudness (as one album)";

class PictureButton;
class VolumePicture;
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
    // Adds the files of M3U list `m3u` to the current playlist and names what it skipped.
    void importList(const QString& m3u);
    void newPlaylist();
    void deletePlaylist();
    void renamePlaylist();
    // The playlist menu's loudness items: every file of the current playlist measured.
    void measurePlaylist(bool album);
    // Removes every selected row.
    void removeEntry();
    void clearPlaylist();
    // Moves the selected rows together: -1 up, +1 down.
    void moveEntry(int step);
    // Selection-changed handling: stop playback, then show the selected row's file.
    void selectionChanged();
    void clearInfoPanel();
    void showFile(const QString& path);
    // Buttons.
    void play();
    void tagEdit();
    void renameFiles();

    void stopPlayback() override;
    void playerTimeCode(const QString& timestr) override;
    void playerState(const QString& state) override;
    void shutdown() override;

    // The main window's player, which Play and Stop drive (none: Play only checks). With
    // automatic continuation the next row is queued on it, to follow without a gap; the
    // manager moves to that row when the player starts playing it.
    void setPlayer(CVireoCtrl* player);
    CVireoCtrl* player() const { return player_; }
    // A file is open for playing: it plays, or it is paused.
    bool isPlaying() const { return managerPlaying_; }
    bool isPaused() const { return managerPlaying_ && paused_; }
    // The file open for playing ("" when none).
    QString playedPath() const { return managerPlaying_ ? playedPath_ : QString(); }
    // Pause keeps the file open at its place; resume goes on from there.
    void pausePlayback();
    void resumePlayback();
    // The row after (`step` 1) or before (-1) the current one, wrapping round, becomes current
    // and plays; when nothing played, it is only selected; when paused, it opens paused.
    void stepRow(int step);
    // Playback is moving to another file (stopped on the way, events may run meanwhile).
    bool isChangingTrack() const { return changingTrack_ > 0; }
    // Moves playback of the open file to `ms` from its start (kept within the file).
    void seekTo(qint64 ms);
    // The volume as the picture shows it, 0..100; -1 without an output.
    int volumePercent() const;
    void setVolumePercent(int percent);
    // Start-up: opens the volume and the level meter over the player's output, shows the
    // volume or (when `report`) "Couldn't open the mixer.", and lays out the corner.
    void openMixer(bool report = true);
    // The top-left corner with the volume picture, or the playlist list in its place.
    void layoutCorner();
    // Automatic continuation: select the next row (the first after the last) and play it.
    void continueWithNext();
    // Starts the current row (only opens it when `paused`); false (with the reason in
    // playProblem_) when the file cannot be played.
    bool startPlaying(bool paused = false);
    // A playback notice in red in the information panel, the details on hovering.
    void showPlayNotice(const QString& text, const QString& detail);
    // Lets the player go of the file it played.
    void releasePlayedFile();
    // Space on the grid: pauses what plays, resumes what is paused, else plays the selected row.
    void togglePlayback();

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
    // The playlists listed and the current one; the playlist list shows them.
    const PlaylistListModel& playlistNames() const { return names_; }
    QString selectedPlaylist() const;
    bool gridEventsEnabled() const { return gridEvents_; }

    // The tag editor and the batch renamer, installed by their owners; each opens its window
    // modally over `owner`. The renamer changes the rows' paths through `playlist`.
    std::function<void(QWidget* owner, const QString& path)> openTagEditor;
    std::function<void(QWidget* owner, PlaylistModel& playlist)> openRenamer;
    // Measures the files' loudness and writes their ReplayGain values (the job window).
    std::function<void(QWidget* owner, const QStringList& files, bool album)> measureLoudness;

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
    QLabel* labelCover = nullptr;  // the front cover thumbnail
    QLabel* labelPlayTimer = nullptr;

    // Volume and level meter.
    QLabel* LabelVolume = nullptr;
    VolumePicture* PicVolume = nullptr;
    QLabel* labelPlayListHeading = nullptr;
    QTimer Timer1;  // the 30 ms level-meter tick

signals:
    // The "Playlists" or "Add" button was pressed: open that popup menu at the cursor.
    void popupRequested(const QString& menu);
    // Playback started, paused, resumed, stopped or moved to another file.
    void playbackChanged();
    // Playback jumped to `ms` from the file's start.
    void seeked(qint64 ms);
    void volumeChanged(int percent);

private:
    static inline const QString kTitle = QStringLiteral("Sonivex");

    bool requirePlaylist(const QString& message);
    // The grid's selected rows numbered from 0, else the current row.
    QList<int> selectedIndices() const;
    void addPaths(const QStringList& paths, const std::function<void()>& afterRow = {});
    void afterAdding();
    // The grid as a view of the model.
    void connectGridToModel();
    void fillGrid();
    void showRowInGrid(int index);
    void appendGridRows(int first, int last);
    void enableGridEvents();
    // The playlist list as a view of the names.
    void connectListToModel();
    // Makes playlist `row` current (-1: none) and loads it.
    void selectPlaylistRow(int row);
    QLabel* addHeading(const QString& text, int x, int y, int w);
    QLabel* addValue(int x, int y, int w);

    void showVolume(int percent);
    // Moves `step` rows on, wrapping round, and plays (or opens paused) the first file there
    // that can be played.
    void advance(int step, bool paused);
    // Queues the row after the one playing on the player (nothing without automatic
    // continuation, or when that row's file cannot be played: its end then skips it as usual).
    void queueFollowing();
    // The player went on with the queued file: its row becomes the one playing.
    void followQueued(const QString& path);
    // Changes of the rows queue the next one again.
    void watchRowsForQueue();
    QString pausedText() const;

    cMP3Info info_;
    PlaylistListModel names_;
    PlaylistModel playlist_{info_};
    CVireoCtrl* player_ = nullptr;
    bool managerPlaying_ = false;
    bool paused_ = false;
    int changingTrack_ = 0;
    QString playedPath_;
    QString queuedPath_;       // queued on the player to follow playedPath_
    int queuedRow_ = -1;
    QTimer requeue_;           // the rows changed while playing: queue the next one again
    QString lastTimeCode_;
    QString playProblem_;  // why the last file could not be played
    VolumeControl volume_;
    LevelTrace trace_;
    bool gridEvents_ = true;
    bool pendingClick_ = false;
};

}  // namespace sonivex
