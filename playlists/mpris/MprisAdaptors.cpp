/*
 * Implements the two MPRIS adaptors as thin views over MprisService and its ManagerPanel. The
 * property getters read the manager's state directly and answer at once. Every method that changes
 * playback is wrapped in service_->control(), so it runs on a later turn of the event loop, and
 * Raise and Quit are deferred the same way with a zero timer. Times cross the bus in microseconds
 * and are converted to and from the player's milliseconds.
 */
#include "MprisAdaptors.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "CVireoCtrl.h"
#include "ManagerPanel.h"
#include "MprisService.h"
#include "MprisTrack.h"

namespace sonivex {

namespace {

// Play: resumes a paused file, else plays the selected row (the first when none is).
void playOrResume(ManagerPanel& m) {
    // Paused comes first, so Play on a paused file resumes it instead of restarting it.
    if (m.isPaused()) {
        m.resumePlayback();
        return;
    }
    // Play does nothing when something is already playing or the playlist is empty.
    if (m.isPlaying() || m.playlist().isEmpty()) return;
    if (m.playlist().currentRow() < 0) {
        m.playlist().setCurrentRow(0);
        // The manager is told about the new row before play() uses it.
        m.selectionChanged();
    }
    m.play();
}

}  // namespace

MprisRootAdaptor::MprisRootAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

void MprisRootAdaptor::Raise() {
    // With service_ as the context, the call is dropped if the service is gone by then. It does
    // nothing when no raise hook is set.
    QTimer::singleShot(0, service_, [s = service_] {
        if (s->raise) s->raise();
    });
}

void MprisRootAdaptor::Quit() {
    QTimer::singleShot(0, service_, [s = service_] {
        if (s->quit) s->quit();
    });
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisPlayerAdaptor::playbackStatus() const {
    const ManagerPanel& m = service_->manager();
    if (m.isPaused()) return QStringLiteral("Paused");
    return m.isPlaying() ? QStringLiteral("Playing") : QStringLiteral("Stopped");
}

QVariantMap MprisPlayerAdaptor::metadata() const { return service_->metadata(); }

double MprisPlayerAdaptor::volume() const {
    const int percent = service_->manager().volumePercent();
    // A negative percent is reported as 0.0, and 75 becomes 0.75.
    return percent < 0 ? 0.0 : percent / 100.0;
}

void MprisPlayerAdaptor::setVolume(double value) {
    if (!std::isfinite(value)) return;
    // The value is clamped to 0 to 1 and rounded: 0.456 becomes 46 and 1.7 becomes 100. NaN and
    // infinities are ignored.
    service_->manager().setVolumePercent(static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 100)));
}

qlonglong MprisPlayerAdaptor::position() const {
    const ManagerPanel& m = service_->manager();
    // The position is known only while playing, and is sent in microseconds: 2500 ms becomes
    // 2500000.
    if (!m.isPlaying() || !m.player()) return 0;
    return m.player()->positionMs() * 1000;
}

// True whenever the playlist has rows; the header reuses it for CanGoPrevious, CanPlay and
// CanPause.
bool MprisPlayerAdaptor::canGoNext() const { return !service_->manager().playlist().isEmpty(); }

bool MprisPlayerAdaptor::canSeek() const {
    const ManagerPanel& m = service_->manager();
    // Seeking needs a known, positive length of the open file.
    return m.isPlaying() && m.player() && m.player()->lengthMs() > 0;
}

void MprisPlayerAdaptor::Next() {
    service_->control([](ManagerPanel& m) { m.stepRow(+1); });
}

void MprisPlayerAdaptor::Previous() {
    service_->control([](ManagerPanel& m) { m.stepRow(-1); });
}

void MprisPlayerAdaptor::Pause() {
    service_->control([](ManagerPanel& m) { m.pausePlayback(); });
}

void MprisPlayerAdaptor::PlayPause() {
    service_->control([](ManagerPanel& m) {
        // This toggles: playing and not paused means pause, anything else means play or resume.
        if (m.isPlaying() && !m.isPaused()) m.pausePlayback();
        else playOrResume(m);
    });
}

void MprisPlayerAdaptor::Stop() {
    service_->control([](ManagerPanel& m) { m.stopPlayback(); });
}

void MprisPlayerAdaptor::Play() { service_->control(playOrResume); }

void MprisPlayerAdaptor::Seek(qlonglong Offset) {
    service_->control([Offset](ManagerPanel& m) {
        if (!m.isPlaying() || !m.player() || m.player()->lengthMs() <= 0) return;
        // The offset is in microseconds, so -5000000 is -5000 ms. A target below zero seeks to 0,
        // and a target past the length moves on to the next row.
        const qint64 target = m.player()->positionMs() + Offset / 1000;
        // Past the end is the next track.
        if (target > m.player()->lengthMs()) m.stepRow(+1);
        else m.seekTo(std::max<qint64>(0, target));
    });
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    service_->control([this, TrackId, Position](ManagerPanel& m) {
        // Refused when the position is negative, nothing is playing, or TrackId is not the id of
        // the row trackRow() gives when the command runs.
        if (Position < 0 || !m.isPlaying() || !m.player() || TrackId != MprisTrackId(service_->trackRow())) return;
        const qint64 ms = Position / 1000;
        // A position past the length is ignored here, whereas Seek moves on to the next track.
        if (ms > m.player()->lengthMs()) return;
        m.seekTo(ms);
    });
}

void MprisPlayerAdaptor::OpenUri(const QString& Uri) {
    const QUrl url(Uri);
    // Runs while the call is still being served, so refuseCall() can answer it with an error.
    if (!url.isLocalFile()) {
        service_->refuseCall(QStringLiteral("Only file: URIs can be opened: ") + Uri);
        return;
    }
    const QString path = url.toLocalFile();
    service_->control([path](ManagerPanel& m) {
        m.addOutsidePaths({path});
        // lastIndexOf picks the last row with this path, so a path listed more than once plays its
        // last occurrence.
        const int row = static_cast<int>(m.playlist().paths().lastIndexOf(path));
        // If the path did not end up in the list, nothing is played.
        if (row < 0) return;
        m.playlist().setCurrentRow(row);
        m.selectionChanged();
        m.play();
    });
}

}  // namespace sonivex
