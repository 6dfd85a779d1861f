/*
 * Connects the ManagerPanel to the bus. The constructor creates both adaptors and routes every
 * playback, volume and playlist change to one single-shot zero-interval timer. start() registers
 * the object and a name. announce() compares a fresh snapshot of the properties with the last one
 * sent and emits PropertiesChanged with only the differences. Metadata is cached under a key, and
 * control() defers bus commands to a later turn of the event loop.
 */
#include "MprisService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDateTime>
#include <QFileInfo>
#include <QStringList>
#include <unistd.h>

#include "CVireoCtrl.h"
#include "ManagerPanel.h"
#include "MprisAdaptors.h"
#include "MprisTrack.h"

namespace sonivex {

MprisService::MprisService(const QDBusConnection& bus, ManagerPanel& manager, QObject* parent)
    : QObject(parent), bus_(bus), manager_(manager) {
    // Both adaptors are children of this object, and registerObject() exports them with
    // ExportAdaptors.
    new MprisRootAdaptor(this);
    player_ = new MprisPlayerAdaptor(this);
    // Each signal in a turn restarts the same zero-interval timer, so a burst of changes leads to
    // a single announcement.
    announce_.setSingleShot(true);
    announce_.setInterval(0);
    connect(&announce_, &QTimer::timeout, this, &MprisService::announce);

    connect(&manager_, &ManagerPanel::playbackChanged, this, &MprisService::scheduleAnnouncement);
    connect(&manager_, &ManagerPanel::volumeChanged, this, &MprisService::scheduleAnnouncement);
    // The manager reports milliseconds; Seeked carries microseconds.
    connect(&manager_, &ManagerPanel::seeked, this, [this](qint64 ms) { emit player_->Seeked(ms * 1000); });
    const PlaylistModel* rows = &manager_.playlist();
    connect(rows, &PlaylistModel::reset, this, &MprisService::scheduleAnnouncement);
    connect(rows, &PlaylistModel::rowsInserted, this, &MprisService::scheduleAnnouncement);
    connect(rows, &PlaylistModel::rowRemoved, this, &MprisService::scheduleAnnouncement);
    connect(rows, &PlaylistModel::rowChanged, this, &MprisService::scheduleAnnouncement);
    connect(rows, &PlaylistModel::currentRowChanged, this, &MprisService::scheduleAnnouncement);
    // Without a player at construction, length changes are not watched.
    if (CVireoCtrl* player = manager_.player())
        connect(player, &CVireoCtrl::LengthNow, this, &MprisService::scheduleAnnouncement);
}

MprisService::~MprisService() {
    // An empty name means start() never succeeded, so there is nothing to unregister.
    if (name_.isEmpty()) return;
    bus_.unregisterObject(QString::fromLatin1(kObjectPath));
    (void)bus_.unregisterService(name_);
}

bool MprisService::start() {
    if (!bus_.isConnected()) return false;
    if (!bus_.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportAdaptors)) return false;
    // A second player on the same bus takes a name of its own, as media players do.
    const QString names[] = {QString::fromLatin1(kServiceName),
                             QString::fromLatin1(kServiceName) + QStringLiteral(".instance%1").arg(::getpid())};
    // The fallback name adds the process id, as in ".instance4321".
    for (const QString& name : names) {
        if (bus_.registerService(name)) {
            name_ = name;
            // The baseline snapshot means the first announcement reports only changes made after
            // start().
            announced_ = announcedProperties();
            return true;
        }
    }
    // When neither name can be taken, the object registration is undone as well.
    bus_.unregisterObject(QString::fromLatin1(kObjectPath));
    return false;
}

int MprisService::trackRow() const {
    const PlaylistModel& rows = manager_.playlist();
    const QString played = manager_.playedPath();
    if (!played.isEmpty()) {
        // The played path may be listed more than once: the current row is preferred when it holds
        // that path, otherwise the first occurrence is used. The result is -1 when the path is no
        // longer listed.
        if (rows.currentPath() == played) return rows.currentRow();
        return static_cast<int>(rows.paths().indexOf(played));
    }
    // When nothing is playing, the selected row is the one reported.
    return rows.currentRow();
}

QVariantMap MprisService::metadata() const {
    const int row = trackRow();
    if (row < 0 || row >= manager_.playlist().count()) return {};
    const QString path = manager_.playlist().path(row);
    // The length is known only for the file open in the player; any other row reports 0.
    const bool open = manager_.playedPath() == path && manager_.player();
    const qint64 lengthMs = open ? manager_.player()->lengthMs() : 0;
    // The file's time of change is part of the key: a tag written since is read again.
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(row)
                            .arg(lengthMs)
                            .arg(QFileInfo(path).lastModified().toMSecsSinceEpoch())
                            .arg(path);
    // A change in any part of the key, such as row 3 and a length of 215000 becoming row 4, reads
    // the file again; MprisMetadata also refreshes the cover through cover_.
    if (key != metadataKey_) {
        metadata_ = MprisMetadata(reader_, cover_, path, row, lengthMs);
        metadataKey_ = key;
    }
    return metadata_;
}

void MprisService::control(std::function<void(ManagerPanel&)> command) {
    // The timer is tied to this object, so a command is dropped if the service is destroyed before
    // it runs.
    QTimer::singleShot(0, this, [this, command = std::move(command)] {
        // The hook runs before each command, not only the first one.
        if (beforeControl) beforeControl();
        command(manager_);
    });
}

void MprisService::refuseCall(const QString& why) {
    // Outside a bus call, for example from a direct call, nothing is sent.
    if (calledFromDBus()) sendErrorReply(QDBusError::InvalidArgs, why);
}

QVariantMap MprisService::announcedProperties() const {
    return {{QStringLiteral("PlaybackStatus"), player_->playbackStatus()},
            {QStringLiteral("Metadata"), metadata()},
            {QStringLiteral("Volume"), player_->volume()},
            {QStringLiteral("CanGoNext"), player_->canGoNext()},
            {QStringLiteral("CanGoPrevious"), player_->canGoPrevious()},
            {QStringLiteral("CanPlay"), player_->canPlay()},
            {QStringLiteral("CanPause"), player_->canPause()},
            {QStringLiteral("CanSeek"), player_->canSeek()}};
}

void MprisService::scheduleAnnouncement() {
    // Nothing is announced until start() has taken a name.
    if (!name_.isEmpty()) announce_.start();
}

void MprisService::announce() {
    // Moving to another file passes through a stop, and reading the new file lets events
    // run: what is said is the state the move ends in.
    if (manager_.isChangingTrack()) {
        // The check is retried on the next turn until the track change has finished.
        announce_.start();
        return;
    }
    const QVariantMap now = announcedProperties();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // A key missing from the last snapshot yields an invalid QVariant, so a new key always
        // counts as changed.
        if (announced_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    }
    announced_ = now;
    if (changed.isEmpty()) return;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The signal carries the interface name, the changed map and an empty list of invalidated
    // properties.
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    (void)bus_.send(signal);
}

}  // namespace sonivex
