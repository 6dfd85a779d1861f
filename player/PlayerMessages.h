// The numbered commands the player takes and the numbered notifications it posts.
#pragma once
#include <QByteArray>
#include <QEvent>
#include <QtGlobal>

namespace vireo {

enum PlayerCommand : int {
    kCommandPlay = 4,
    kCommandPause = 5,
    kCommandStop = 6,
    kCommandSeek = 7,          // offset, range
    kCommandInputOpen = 8,     // file name bytes, or a null name to close
    kCommandInputClose = 9,
    kCommandGain = 10,         // millionths of the linear factor applied to the sound (peak-limited);
                               // 0 for the open file, 1 for the queued one
    kCommandGapless = 11,      // 1: files open without encoder delay and padding, 0: as decoded
    kCommandInputQueue = 12,   // file name bytes of the file that follows without a gap, or a null name

    kCommandOutputDevice = 49  // device name
};

enum PlayerNotification : int {
    kNotifyState = 78,         // byte: 0 stopped, 1 playing, 2 paused, 3 end of input
    kNotifyAck = 83,           // one 32-bit value
    kNotifyPosition = 85,      // offset, range
    kNotifyTimecode = 87,      // bytes: hours, minutes, seconds, hundredths
    kNotifyDuration = 111,     // whole seconds, milliseconds
    kNotifyNext = 112          // the queued file's first sample is being heard; it is the open file now:
                               // the number of the queue command (counted from 1) that named it
};

enum PlayerState : quint8 { kStateStopped = 0, kStatePlaying = 1, kStatePaused = 2, kStateEof = 3 };

// Device names the binding sends; both mean the default output here.
inline constexpr const char* kWaveDevice = "/dev/wave/0";
inline constexpr const char* kDirectSoundDevice = "/dev/dsound/0";

// Position notifications use this range: offset / range is the fraction played.
constexpr int kPositionRange = 400;

// Window-message numbers the player posts start here; lower numbers belong to the
// receiving object itself.
constexpr int kPlayerMessageBase = 0x9000;

// One notification as decoded from a posted message.
struct Notification {
    int code = 0;
    quint8 bytes[4] = {0, 0, 0, 0};  // state (bytes[0]); time code
    qint32 values[2] = {0, 0};       // position offset and range; duration; ack value
};

// The message the player posts to its receiver: type kPlayerMessageBase, one notification.
class NotificationMessage : public QEvent {
public:
    explicit NotificationMessage(const Notification& n)
        : QEvent(static_cast<QEvent::Type>(kPlayerMessageBase)), notification(n) {}
    Notification notification;
};

// Turns a message posted by the player back into its notification; false for any other
// message.
bool messageToNotification(const QEvent* message, Notification& out);

}  // namespace vireo
