// The library's process-wide decoder as one object: created with the file modules registered,
// and whatever input and output were opened through it closed (finishing a WAV header) and
// the decoder deleted when it goes, however the caller leaves.
#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

#include "quavex.h"

namespace sonivex {

// Whether decoding goes on after a step's result: a good frame or a dropped damaged one.
constexpr bool keepsDecoding(int rc) { return rc == 0 || rc == QUAVEX_E_DAMAGED; }

// What a decode loop did.
struct DecodeRun {
    long frames = 0;     // good frames decoded
    int lastCode = 0;    // result of the last step
    bool stopped = false;  // the caller stopped the loop before the stream ended
};

class DecoderSession {
public:
    // Creates the decoder unless another session is alive: the library has one decoder per
    // process, and a second creation (from an event run inside a decode loop) would pull it
    // from under the first. created() tells.
    DecoderSession();
    ~DecoderSession();
    DecoderSession(const DecoderSession&) = delete;
    DecoderSession& operator=(const DecoderSession&) = delete;

    bool created() const { return created_; }
    // Whether a session holds the decoder now (a decode loop is running, perhaps further up
    // the stack of an event handler).
    static bool inUse();

    bool openInput(const QString& mp3Path);
    void closeInput();
    // A WAV file at `path`.
    bool openWavOutput(const QString& path);
    // A library output name as it takes it ("wav:NAME", "raw:NAME").
    bool openOutput(const QByteArray& name);
    void closeOutput();
    void closeAll();

    // Steps through the stream until its end, an error other than a damaged frame, or
    // `afterStep` (called with every step's result, after the frame's PCM is written)
    // returns false.
    DecodeRun decode(const std::function<bool(int rc)>& afterStep);

    // Fraction of the stream consumed (0..1).
    float position() const;
    // Bit rate in kbit/s and estimated duration in ms, as known after the frames so far.
    int bitRate() const;
    int totalMs() const;
    void seekToTime(float seconds);

private:
    bool created_ = false;
    bool inputOpen_ = false;
    bool outputOpen_ = false;
};

}  // namespace sonivex
