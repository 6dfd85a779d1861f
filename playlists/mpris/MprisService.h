// The manager tab's playback as a media player on a D-Bus connection (MPRIS 2): exported at
// /org/mpris/MediaPlayer2 under the name org.mpris.MediaPlayer2.tarnwick, so that media keys
// and desktop shells play, pause, skip and seek. Every change of the properties is announced
// with PropertiesChanged (changes within one turn of the event loop together), and a jump in
// the file with Seeked. Commands from the bus run on the next turn of the event loop, after
// the caller has its answer: a message they may show never keeps the caller waiting.
#pragma once
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <functional>

#include "MprisCover.h"
#include "cMP3Info.h"

namespace sonivex {

class ManagerPanel;
class MprisPlayerAdaptor;

class MprisService final : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.tarnwick";

    MprisService(const QDBusConnection& bus, ManagerPanel& manager, QObject* parent = nullptr);
    ~MprisService() override;

    // Exports the object and takes the name (another instance's name when it is taken). False
    // when the connection is not up or refuses both: the program goes on without it.
    [[nodiscard]] bool start();
    QString serviceName() const { return name_; }

    // What Raise and Quit do (the window's business), and what runs before any playback
    // command (the manager tab is brought up).
    std::function<void()> raise;
    std::function<void()> quit;
    std::function<void()> beforeControl;

    // For the adaptors.
    ManagerPanel& manager() { return manager_; }
    const ManagerPanel& manager() const { return manager_; }
    // The row the bus speaks of: the one playing or paused, else the selected one.
    int trackRow() const;
    QVariantMap metadata() const;
    // Runs `command` on the manager on the next turn of the event loop.
    void control(std::function<void(ManagerPanel&)> command);
    // Answers the call being served with an invalid-arguments error naming `why`.
    void refuseCall(const QString& why);

private:
    QVariantMap announcedProperties() const;
    void scheduleAnnouncement();
    void announce();

    QDBusConnection bus_;
    ManagerPanel& manager_;
    MprisPlayerAdaptor* player_ = nullptr;
    QString name_;
    QTimer announce_;
    QVariantMap announced_;
    mutable cMP3Info reader_;
    mutable MprisCoverFile cover_;
    // The metadata of the last track asked for: reading a file for every Get is not needed.
    mutable QString metadataKey_;
    mutable QVariantMap metadata_;
};

}  // namespace sonivex
