// The player control: plays one MP3 file at a time and reports state, position and time
// code through signals fired on the thread that created it. Methods pass their commands to
// the player unconditionally and report nothing.
#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>

#include "PlayerMessages.h"

namespace vireo {
class Player;
}

// Dispatch identifiers of the control's members and events.
enum VireoDispId : int {
    dispidFileName = 1,
    dispidTimeLength = 2,
    dispidState = 3,
    dispidPosition = 4,
    dispidMP3Open = 5,
    dispidMP3Play = 6,
    dispidMP3Pause = 7,
    dispidMP3Stop = 8,
    dispidMP3Close = 9,
    dispidMP3Seek = 10,
    dispidAboutBox = -552,
};
enum VireoEventId : int { eventidTimerCode = 1, eventidPositionNow = 2, eventidStateEvent = 3 };

class CVireoCtrl : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE setFileName)
    Q_PROPERTY(int TimeLength READ TimeLength WRITE setTimeLength)
    Q_PROPERTY(QString State READ State WRITE setState)
    Q_PROPERTY(int Position READ Position WRITE setPosition)

public:
    explicit CVireoCtrl(QObject* parent = nullptr);
    ~CVireoCtrl() override;

    QString FileName() const { return fileName_; }
    int TimeLength() const { return timeLength_; }
    QString State() const { return state_; }
    int Position() const { return position_; }
    void setFileName(const QString& v);
    void setTimeLength(int v);
    void setState(const QString& v);
    void setPosition(int v);
    // Where playback is in the file, in milliseconds: the last time code the player reported,
    // moved on by the time since while it plays.
    qint64 positionMs() const;
    // The file's length in milliseconds as the player measured it (0 before it is known).
    qint64 lengthMs() const { return lengthMs_; }
    // A property was written by the container since the control was created.
    bool isModified() const { return modified_; }
    // The object the player posts its messages to (the hidden window's stand-in).
    QObject* notificationReceiver() const { return window_.get(); }

    // Calls a member by dispatch identifier: properties read with no arguments and written
    // with one; methods take theirs in order. An invalid QVariant for unknown ids.
    QVariant invoke(int dispid, const QVariantList& args = {});

    // The time-code text for hours, minutes and seconds, given the file's length in seconds.
    static QString formatTimeCode(int hours, int minutes, int seconds, int timeLength);

    // Who shows the About box (the control has no windows of its own): set by the host.
    using AboutBoxHandler = std::function<void(const QString& title, const QString& text)>;
    static void setAboutBoxHandler(AboutBoxHandler handler);

    // The factor the player scales the sound by (ReplayGain, already peak-limited), sent at
    // once; it holds for every file until changed.
    void setGain(double factor);
    // Files opened from now on play without encoder delay and padding (on, the default) or
    // as decoded, with them.
    void setGapless(bool on);
    // The file that follows the open one without a gap, in the same output stream, its sound
    // scaled by `gain`; "" forgets it. It is opened when the open file's decoding ends; when
    // its first sample is heard it becomes the open file (FileName) and NextStarted fires. A
    // file that does not open is passed over: the open one ends as usual.
    void MP3Queue(const QString& path, double gain = 1.0);
    // The file queued and not yet heard ("" when none).
    QString queuedFileName() const { return queuedFileName_; }

public slots:
    void MP3Open();
    void MP3Play();
    void MP3Pause();
    void MP3Stop();
    void MP3Close();
    void MP3Seek(int pos, int range);
    void AboutBox();

signals:
    void TimerCode(const QString& timestr);
    void PositionNow(int pos, int range);
    void StateEvent(const QString& State);
    // The opened file's length became known or changed.
    void LengthNow(qint64 ms);
    // The queued file's first sample is being heard: it is the open file now.
    void NextStarted(const QString& fileName);

private:
    class NotificationWindow;
    friend class NotificationWindow;
    void dispatch(const vireo::Notification& n);
    void sendDevice(const char* device);
    void forgetQueue();

    QString fileName_;
    QString queuedFileName_;
    // The files queued and not yet heard, by the number of their queue command: the player
    // counts the commands the same way and names the one it goes on with.
    std::map<quint32, QString> queued_;
    quint32 queueSerial_ = 0;
    int timeLength_ = 0;
    QString state_;
    int position_ = 0;
    bool modified_ = false;
    qint64 timeCodeMs_ = 0;        // position at the last time code
    QElapsedTimer sinceTimeCode_;  // running while playing
    qint64 lengthMs_ = 0;
    std::unique_ptr<QObject> window_;          // receives the player's messages
    std::unique_ptr<vireo::Player> player_;    // destroyed before window_
};
