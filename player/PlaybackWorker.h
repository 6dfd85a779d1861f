// The player's working half, on the player thread: one input, one output, a pump timer.
// A queued file follows the input without a gap: it is opened when the input's decoding ends,
// and its sound goes into the same output stream right after the input's last sample (the
// output is reopened only when its rate or channel count differs).
#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

#include "AudioOutput.h"
#include "PlaybackDecoder.h"
#include "PlayerMessages.h"

namespace vireo {

class PlaybackWorker : public QObject {
public:
    explicit PlaybackWorker(QObject* receiver);
    ~PlaybackWorker() override;

    void play();
    void pause();
    void stop();
    void seek(qint32 offset, qint32 range);
    void openInput(const QByteArray& name, bool isNull);
    void closeInput();
    void selectDevice(const QByteArray& name);
    // The factor the decoded sound is scaled by from the next frame on (1.0: unchanged).
    void setGain(double factor) { gain_ = factor; }
    // The factor the queued file's sound is scaled by.
    void setNextGain(double factor) { nextGain_ = factor; }
    // Files opened from now on drop encoder delay and padding (on) or play as decoded.
    void setGapless(bool on) { gapless_ = on; }
    // The file that follows the input (a null name: none).
    void queueInput(const QByteArray& name, bool isNull);

private:
    void pump();
    bool fillPcm();           // decodes until PCM is waiting; false at the end of input
    bool fillTail();          // queues the closing silence once the input has ended
    bool openOutput();
    void dropOutput();         // closes the output, losing queued sound
    void resetPlayback(double seconds);
    void setState(PlayerState s);
    void failPlayback();       // output gone: stopped, nothing queued
    void reportProgress();
    void reportTimecode(double seconds);
    void reportDuration();
    void post(const Notification& n);
    double heardSeconds() const;
    // At the end of the input's decoding: the queued file becomes the input, and the sound
    // still queued in the output belongs to the file left in heard_. False without one.
    bool continueWithQueued();
    // Once the output plays the first sample of the file that followed: it is the open file.
    void checkSeam();
    // Back to the file still heard: the one that followed goes back to the queue (closed),
    // or is forgotten with the queue when `keepQueued` is false.
    void unwindSeam(bool keepQueued);
    // The file whose sound is being heard.
    const PlaybackDecoder* heard() const { return heard_ ? heard_.get() : session_.get(); }

    QObject* receiver_;
    QTimer pump_;
    std::unique_ptr<PlaybackDecoder> session_;
    std::unique_ptr<PlaybackDecoder> heard_;  // the previous input while its last sound plays
    QByteArray nextName_;                     // the queued file ("" when none)
    QByteArray followingName_;                // the input's name while heard_ is still heard
    quint32 queueSerial_ = 0;                 // queue commands taken so far
    quint32 followingSerial_ = 0;             // the one that queued followingName_
    double nextGain_ = 1.0;
    double heardGain_ = 1.0;                  // the gain of heard_
    qint64 seamFrame_ = -1;                   // output frames written before the queued file's first
    bool gapless_ = true;
    std::unique_ptr<AudioOutput> output_;
    PlayerState state_ = kStateStopped;
    QByteArray device_;

    QByteArray pcm_;          // decoded sound not yet taken by the output
    int pcmOffset_ = 0;
    int pcmRate_ = 0, pcmChannels_ = 0;
    double gain_ = 1.0;
    bool inputEnded_ = false;
    bool anyPcm_ = false;      // the input produced sound since it was opened or rewound
    bool inTail_ = false;      // pcm_ holds the silence written after the last sound
    qint64 tailWritten_ = 0;   // frames of that silence the output took

    double baseSeconds_ = 0;   // stream time of the first frame written since the last seek
    qint64 framesWritten_ = 0;
    int outputRate_ = 0, outputChannels_ = 0;
    QElapsedTimer lastProgress_;  // output took data or drained some; a stuck stream is a dead one
    qint64 lastQueued_ = -1;

    int lastSecond_ = -1;
    int lastPosition_ = -1;
    int lastDuration_ = -1;
};

}  // namespace vireo
