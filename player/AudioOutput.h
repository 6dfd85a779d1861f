// The sound output the player (and digital CD playback) writes to: one stream of
// interleaved signed 16-bit PCM at a given rate and channel count.
//
// An AudioOutput belongs to the thread that created it; call every member from that thread,
// except the mixer values (OutputMixer), which any thread may read. write() never blocks: it
// takes what fits and returns that many bytes; callers wait for room on a timer and watch
// state(), because a stream whose server went away takes nothing ever again.
#pragma once
#include <QtGlobal>

#include <memory>

namespace vireo {

class AudioOutput {
public:
    enum class State {
        Closed,   // not open, or closed after stop()
        Active,   // open; sound plays while data is queued
        Paused,   // open; suspended, keeps its queued data
        Failed,   // the device or the sound server is gone; close() and open() again
    };

    virtual ~AudioOutput() = default;

    // Opens a stream at this rate and channel count (1 or 2). When the device refuses the
    // format, the output converts (rate and channels) to one that it takes. False when there
    // is no output device or the stream cannot start.
    virtual bool open(int sampleRate, int channels) = 0;
    // Drops queued sound at once and closes the stream.
    virtual void close() = 0;
    // Queues interleaved 16-bit PCM in the format given to open(); returns bytes taken.
    virtual qint64 write(const char* data, qint64 bytes) = 0;
    // Bytes write() would take now.
    virtual qint64 bytesFree() const = 0;
    // Bytes written but not yet heard (queued in the stream).
    virtual qint64 bytesQueued() const = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    virtual State state() const = 0;
    // The rate and channels given to open() (what write() expects).
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // Lets the output follow its stream (peak meter, failures); call on every timer tick.
    virtual void poll() = 0;
};

// The one output device of the process through Qt Multimedia; null-free, check open().
std::unique_ptr<AudioOutput> createAudioOutput();

// True when the system has at least one audio output device.
bool audioOutputAvailable();

// The process-wide volume and peak meter over every AudioOutput (the "mixer").
// Volume 0..kVolumeMax applies to every open and later stream; the peak is the absolute
// sample peak (0..kPeakMax) of the sound playing now, 0 when nothing plays.
namespace OutputMixer {
constexpr int kVolumeMax = 65535;
constexpr int kPeakMax = 32768;
int volume();
void setVolume(int value);
int peak();
void setPeak(int value);  // for outputs
}  // namespace OutputMixer

}  // namespace vireo
