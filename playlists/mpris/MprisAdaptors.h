// The two interfaces of a media player on the session bus, exported from the MprisService
// they belong to: org.mpris.MediaPlayer2 (the program) and org.mpris.MediaPlayer2.Player
// (its playback). Both only forward to the service.
#pragma once
#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace sonivex {

class MprisService;

// Its properties are constants; only Raise and Quit reach the service, through its hooks. The
// service is the adaptor's parent.
class MprisRootAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    explicit MprisRootAdaptor(MprisService* service);

    // Reported true even when the service's hooks are unset, in which case the calls do nothing.
    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    // No TrackList interface is exported.
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Sonivex"); }
    QString desktopEntry() const { return QStringLiteral("tarnwick"); }
    // Matches OpenUri, which refuses every URI that is not a local file.
    QStringList supportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList supportedMimeTypes() const { return {QStringLiteral("audio/mpeg")}; }

public slots:
    void Raise();
    void Quit();

private:
    MprisService* service_;
};

// The getters read live state, and the slots queue commands through the service.
class MprisPlayerAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    explicit MprisPlayerAdaptor(MprisService* service);

    QString playbackStatus() const;
    // Rate, MinimumRate and MaximumRate all read this, so the rate is fixed at 1.0.
    double rate() const { return 1.0; }
    // Writes to Rate are accepted and ignored.
    void setRate(double) {}  // one rate only
    QVariantMap metadata() const;
    double volume() const;
    void setVolume(double value);
    // Position is not part of the announced properties; clients read it when they need it.
    qlonglong position() const;
    bool canGoNext() const;
    // CanGoPrevious, CanPlay and CanPause all equal canGoNext(): true exactly when the playlist
    // has rows.
    bool canGoPrevious() const { return canGoNext(); }
    bool canPlay() const { return canGoNext(); }
    bool canPause() const { return canGoNext(); }
    bool canSeek() const;
    // CanControl is always true, so clients show controls even for an empty list.
    bool canControl() const { return true; }

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    void OpenUri(const QString& Uri);

signals:
    // The service emits this in microseconds when the manager reports a seek.
    void Seeked(qlonglong Position);

private:
    // Not owned; the service is the adaptor's QObject parent.
    MprisService* service_;
};

}  // namespace sonivex
