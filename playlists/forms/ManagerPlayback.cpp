// The manager tab's playback through the window's player, the volume and the level meter.
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QListWidget>

#include <algorithm>

#include "CVireoCtrl.h"
#include "ManagerPanel.h"
#include "PictureButton.h"
#include "PlaybackDecoder.h"
#include "Prompt.h"
#include "Remembered.h"
#include "Settings.h"
#include "TagSettings.h"
#include "vbalGrid.h"
#include "VolumePicture.h"

namespace sonivex {

namespace {
// Counts a move to another file while it lasts.
class TrackChange {
public:
    // Counts rather than flags, because moves nest: stepRow holds one TrackChange and calls
    // advance, which holds another, so isChangingTrack stays true until the outermost one is
    // destroyed.
    explicit TrackChange(int& depth) : depth_(depth) { ++depth_; }
    ~TrackChange() { --depth_; }
    TrackChange(const TrackChange&) = delete;
    TrackChange& operator=(const TrackChange&) = delete;

private:
    int& depth_;
};
}  // namespace

// The old player is disconnected first, so only the current player's NextStarted reaches
// followQueued, and setting the same player twice does not connect it twice.
void ManagerPanel::setPlayer(CVireoCtrl* player) {
    if (player_) disconnect(player_, &CVireoCtrl::NextStarted, this, nullptr);
    player_ = player;
    if (player_) connect(player_, &CVireoCtrl::NextStarted, this, &ManagerPanel::followQueued);
}

// The single-shot timer merges several row changes made in one pass into one requeue. It does
// nothing while a track change is under way, because startPlaying and followQueued queue the next
// row themselves.
void ManagerPanel::watchRowsForQueue() {
    requeue_.setSingleShot(true);
    connect(&requeue_, &QTimer::timeout, this, [this] {
        if (managerPlaying_ && !isChangingTrack()) queueFollowing();
    });
    connect(&playlist_, &PlaylistModel::reset, &requeue_, qOverload<>(&QTimer::start));
    connect(&playlist_, &PlaylistModel::rowsInserted, &requeue_, qOverload<>(&QTimer::start));
    connect(&playlist_, &PlaylistModel::rowRemoved, &requeue_, qOverload<>(&QTimer::start));
    connect(&playlist_, &PlaylistModel::rowChanged, &requeue_, qOverload<>(&QTimer::start));
}

// Queue state is cleared first, so whenever the conditions fail an empty path with gain 1.0 goes
// to the player.
void ManagerPanel::queueFollowing() {
    if (!player_) return;
    queuedPath_.clear();
    queuedRow_ = -1;
    // The current row is used when it holds the played file, which picks the right row when the
    // same path appears twice; otherwise the first row with that path is used.
    const int playing = playlist_.currentPath() == playedPath_ ? playlist_.currentRow()
                                                                : static_cast<int>(playlist_.paths().indexOf(playedPath_));
    const int row = playlist_.rowAfter(playing);
    if (managerPlaying_ && programValues().autoPlayNext && row >= 0 &&
        vireo::PlaybackProblem(playlist_.path(row)).isEmpty()) {
        queuedRow_ = row;
        queuedPath_ = playlist_.path(row);
    }
    player_->MP3Queue(queuedPath_, queuedPath_.isEmpty() ? 1.0 : PlaybackGainOf(queuedPath_));
}

// A path other than the one queued (for example one arriving after a stop cleared queuedPath_) is
// ignored.
void ManagerPanel::followQueued(const QString& path) {
    if (!managerPlaying_ || path.isEmpty() || path != queuedPath_) return;
    const TrackChange change(changingTrack_);
    // The remembered row is trusted only if it still holds the path, because rows may have moved
    // since queueing; otherwise the first row with the path is used, and -1 leaves the current row
    // as it is.
    const int row = queuedRow_ >= 0 && queuedRow_ < playlist_.count() && playlist_.path(queuedRow_) == path
                        ? queuedRow_
                        : static_cast<int>(playlist_.paths().indexOf(path));
    if (row >= 0) playlist_.setCurrentRow(row);
    if (gridEvents_) showFile(path);
    playedPath_ = path;
    // The new file starts from zero, so the paused text and timer begin at 00 until the player
    // reports a time code.
    lastTimeCode_ = CVireoCtrl::formatTimeCode(0, 0, 0, 0);
    queueFollowing();
    emit playbackChanged();
}

void ManagerPanel::play() {
    if (playlist_.isEmpty() || playlist_.currentRow() < 0) {
        inform(QStringLiteral("You must select a mp3 file to play!"), PromptIcon::Information, kTitle);
        return;
    }
    if (!player_) return;
    // Play resumes only when the paused file is the current row; with another row selected, the
    // open file is stopped and the new row starts from its beginning.
    if (isPaused() && playedPath_ == playlist_.currentPath()) {
        resumePlayback();
        return;
    }
    stopPlayback();
    if (!startPlaying()) {
        showPlayNotice(QStringLiteral("Cannot play: ") + playProblem_, playlist_.currentPath() + QStringLiteral(": ") + playProblem_);
        inform(QStringLiteral("Cannot play %1: %2").arg(playlist_.currentPath(), playProblem_), PromptIcon::Warning,
               kTitle);
    }
}

void ManagerPanel::showPlayNotice(const QString& text, const QString& detail) {
    QPalette pal = labelComment->palette();
    pal.setColor(QPalette::WindowText, QColor(255, 0, 0));
    labelComment->setPalette(pal);
    labelComment->setText(text);
    labelComment->setToolTip(detail);
}

// The file is checked before the player is touched, so a failure leaves the player and the flags
// as they were. Gain and gapless mode are set before the file is opened. With `paused` the file is
// opened but MP3Play is not called, and the timer label shows the zero time with "paused".
bool ManagerPanel::startPlaying(bool paused) {
    const QString path = playlist_.currentPath();
    playProblem_ = vireo::PlaybackProblem(path);
    if (!playProblem_.isEmpty()) return false;
    player_->setGain(PlaybackGainOf(path));
    player_->setGapless(programValues().gaplessDecoding);
    player_->setFileName(path);
    player_->MP3Open();
    managerPlaying_ = true;
    paused_ = paused;
    playedPath_ = path;
    queuedPath_.clear();
    lastTimeCode_ = CVireoCtrl::formatTimeCode(0, 0, 0, 0);
    cmdPlay->setDown(!paused);
    if (paused) labelPlayTimer->setText(pausedText());
    else player_->MP3Play();
    // The level-meter tick runs only when the trace could be opened in openMixer.
    if (trace_.isAvailable()) Timer1.start();
    queueFollowing();
    emit playbackChanged();
    return true;
}

void ManagerPanel::stopPlayback() {
    // Only the manager's own playback is stopped; with nothing open, no signal is emitted.
    if (!managerPlaying_) return;
    if (player_) {
        player_->MP3Stop();
        player_->MP3Close();
    }
    releasePlayedFile();
    managerPlaying_ = false;
    paused_ = false;
    queuedPath_.clear();
    queuedRow_ = -1;
    labelPlayTimer->clear();
    labelPlayTimer->repaint();
    cmdPlay->setDown(false);
    if (trace_.isAvailable()) {
        Timer1.stop();
        PicVolume->clearTrace();
    }
    emit playbackChanged();
}

QString ManagerPanel::pausedText() const { return lastTimeCode_ + QStringLiteral("  paused"); }

void ManagerPanel::pausePlayback() {
    if (!managerPlaying_ || paused_ || !player_) return;
    player_->MP3Pause();
    paused_ = true;
    cmdPlay->setDown(false);
    labelPlayTimer->setText(pausedText());
    emit playbackChanged();
}

void ManagerPanel::resumePlayback() {
    if (!isPaused() || !player_) return;
    player_->MP3Play();
    paused_ = false;
    cmdPlay->setDown(true);
    labelPlayTimer->setText(lastTimeCode_);
    emit playbackChanged();
}

void ManagerPanel::seekTo(qint64 ms) {
    // Nothing happens while the length is unknown (0 or less). Otherwise the target is clamped:
    // with a length of 180000 ms, -500 becomes 0 and 200000 becomes 180000.
    if (!managerPlaying_ || !player_ || player_->lengthMs() <= 0) return;
    const qint64 length = player_->lengthMs();
    ms = std::clamp<qint64>(ms, 0, length);
    player_->MP3Seek(static_cast<int>(ms), static_cast<int>(length));
    emit seeked(ms);
}

void ManagerPanel::stepRow(int step) {
    if (playlist_.isEmpty() || !player_) return;
    const TrackChange change(changingTrack_);
    const bool wasPlaying = managerPlaying_;
    const bool wasPaused = paused_;
    // With nothing playing, the row only moves. C++ % keeps the sign, so n is added: with n = 5,
    // from 0 and step -1, ((0 - 1) % 5 + 5) % 5 = 4, the last row. When no row is current, row 0
    // is taken whatever the step.
    if (!wasPlaying) {
        const int n = playlist_.count();
        const int from = playlist_.currentRow();
        playlist_.setCurrentRow(from < 0 ? 0 : ((from + step) % n + n) % n);
        selectionChanged();
        return;
    }
    stopPlayback();
    advance(step, wasPaused);
}

int ManagerPanel::volumePercent() const { return volume_.isOpen() ? volume_.percent() : -1; }

void ManagerPanel::setVolumePercent(int percent) {
    // The value is clamped to 0..100 (150 becomes 100). When the control refuses it, nothing is
    // shown or emitted.
    if (!volume_.isOpen() || !volume_.setPercent(std::clamp(percent, 0, 100))) return;
    showVolume(volume_.percent());
    PicVolume->update();
    emit volumeChanged(volume_.percent());
}

void ManagerPanel::releasePlayedFile() {
    // The player closes its file on MP3Close, so stopping and closing free it for writing.
    if (!player_) return;
    player_->MP3Stop();
    player_->MP3Close();
}

// While paused the time code is still stored, so resume can show it, but the label keeps the
// paused text.
void ManagerPanel::playerTimeCode(const QString& timestr) {
    lastTimeCode_ = timestr;
    if (!paused_) labelPlayTimer->setText(timestr);
}

// Only the "EOF" state is handled. The flags are cleared before continuing so that advance and
// startPlaying see nothing playing.
void ManagerPanel::playerState(const QString& state) {
    if (state != QLatin1String("EOF")) return;
    const TrackChange change(changingTrack_);
    labelPlayTimer->clear();
    managerPlaying_ = false;
    paused_ = false;
    cmdPlay->setDown(false);
    if (programValues().autoPlayNext) continueWithNext();
    else releasePlayedFile();
    // When the next file started, startPlaying has already emitted playbackChanged, so this emits
    // only when playback really ended.
    if (!managerPlaying_) emit playbackChanged();
}

void ManagerPanel::continueWithNext() { advance(+1, false); }

// Returns without a current row. Each attempt moves one step from the row reached so far.
void ManagerPanel::advance(int step, bool paused) {
    if (playlist_.isEmpty() || playlist_.currentRow() < 0 || !player_) return;
    const TrackChange change(changingTrack_);
    // A file that cannot be played is passed over, and the information panel names it; once
    // round the list at most.
    const int n = playlist_.count();
    QStringList skipped;
    // At most n attempts: with 3 rows that all fail, 3 entries are skipped and the loop ends.
    for (int tried = 0; tried < n; ++tried) {
        playlist_.setCurrentRow(((playlist_.currentRow() + step) % n + n) % n);
        selectionChanged();
        if (startPlaying(paused)) break;
        skipped << playlist_.currentPath() + QStringLiteral(": ") + playProblem_;
    }
    if (skipped.isEmpty()) return;
    // If nothing started, the notice names the last problem; otherwise it gives the number
    // skipped, and the tooltip lists each path with its reason.
    const QString text = !isPlaying()            ? QStringLiteral("Cannot play: ") + playProblem_
                         : skipped.size() == 1 ? QStringLiteral("1 file skipped")
                                               : QStringLiteral("%1 files skipped").arg(skipped.size());
    showPlayNotice(text, skipped.join(QLatin1Char('\n')));
}

void ManagerPanel::showVolume(int percent) { LabelVolume->setText(QStringLiteral("Volume: %1").arg(percent)); }

void ManagerPanel::openMixer(bool report) {
    // The volume is opened in any case, but its value is shown only when the level trace opens
    // too.
    volume_.open();
    if (!trace_.open()) {
        if (report) inform(QStringLiteral("Couldn't open the mixer."), PromptIcon::None, QString());
    } else {
        showVolume(volume_.percent());
    }
    layoutCorner();
}

// With the trace, the list sits at the grid's top and height with its heading 18 pixels above it.
// Without it, the list runs from y 20 for the grid's height plus 144, the volume label reads "Play
// List" in place of the heading, and the grid becomes 158 high.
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
    // Stopped so that no meter tick runs after shutdown.
    Timer1.stop();
    // Written only when changed: every write of the settings file waits for the disk.
    if (volume_.isOpen() && RememberedVolume() != volume_.percent()) RememberVolume(volume_.percent());
}

void ManagerPanel::togglePlayback() {
    if (isPaused()) resumePlayback();
    else if (isPlaying()) pausePlayback();
    else play();
}

}  // namespace sonivex
