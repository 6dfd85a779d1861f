// The player's working half, on the player thread: one input, one output, a pump timer.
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

private:
    void pump();
    bool fillPcm();           // decodes until PCM is waiting; false at the end of input
    bool openOutput();
    void dropOutput();         // closes the output, losing queued sound
    void resetPlayback(double seconds);
    void setState(PlayerState s);
    void failPlayback();       // output gone: stopped, nothing queued
    void reportProgress();
    void reportDuration();
    void post(const Notification& n);
    double heardSeconds() const;

    QObject* receiver_;
    QTimer pump_;
    std::unique_ptr<PlaybackDecoder> session_;
    std::unique_ptr<AudioOutput> output_;
    PlayerState state_ = kStateStopped;
    QByteArray device_;

    QByteArray pcm_;          // decoded sound not yet taken by the output
    int pcmOffset_ = 0;
    int pcmRate_ = 0, pcmChannels_ = 0;
    double gain_ = 1.0;
    bool inputEnded_ = false;
    bool anyPcm_ = false;      // the input produced sound since it was opened or rewound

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
