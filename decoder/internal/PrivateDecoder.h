// The decoder for in-house C++ callers that need an instance of their own (the player runs
// on its own thread; the exported C functions share one process-wide instance that the
// program's jobs and probes use). Not part of the library's C interface: linked statically
// from the library's internals, never exported from libquavex.so.
#pragma once
#include <memory>

namespace quavex {

struct Decoder;

// One decoded frame. `data` points into the decoder's own buffer and stays valid until the
// next call on the same PrivateDecoder.
struct PcmView {
    const char* data = nullptr;
    int bytes = 0;          // interleaved signed 16-bit samples, bytes in all
    int sampleRate = 0;     // Hz
    int channels = 0;       // 1 or 2
    int frameStep = 1;      // stream sample frames per frame given (more than 1 in envelope decoding)
};

// What the stream's information frame says about its exact length (see GaplessInfo.h).
struct StreamTrim {
    bool infoFrame = false;       // the first frame is an information frame, not audio
    int leadingSamples = 0;       // encoder and decoder delay at the start of the audio frames
    long long exactSamples = -1;  // samples of the trimmed decoding; -1 when not known
};

class PrivateDecoder {
public:
    enum class Step { Pcm, Damaged, End, Failed };

    PrivateDecoder();
    ~PrivateDecoder();
    PrivateDecoder(const PrivateDecoder&) = delete;
    PrivateDecoder& operator=(const PrivateDecoder&) = delete;

    // Opens a file (file-system bytes). False when it is missing, not a regular file or not
    // a stream the decoder takes; any earlier stream is closed first.
    [[nodiscard]] bool open(const char* path);
    // Gapless decoding for the streams opened from now on (off at first): the information
    // frame gives no samples, and the delays and padding the encoder recorded are dropped,
    // so a decoding from the start gives exactly the samples that were encoded.
    void setGapless(bool on) { gapless_ = on; }
    // Envelope decoding for the streams opened from now on (off at first): for peak envelopes
    // only, at a fraction of the cost. Each frame gives every frameStep-th sample frame of the
    // stream (the sample rate stays the stream's); the lower part of the spectrum is exact at
    // those samples, and the level of the higher part is laid on top as a signal alternating
    // in sign, so that a bin's extremes follow the sound's whole peak level.
    void setEnvelopeMode(bool on) { envelope_ = on; }
    // What the open stream's information frame tells, whether or not trimming is on.
    StreamTrim trim() const;
    bool isOpen() const;
    // Decodes one frame. On Step::Pcm, `frame` is filled; on any other step it is untouched.
    // With gapless decoding, frames whose samples are all dropped are passed over.
    [[nodiscard]] Step decode(PcmView& frame);
    // Moves to a fraction (0..1) of the stream. False when the stream cannot seek.
    [[nodiscard]] bool seek(double fraction);

    // Steps to the first frame the stream decodes (damaged ones passed over) and tells the bit
    // rate (kbit/s) and estimated duration (ms) known then, as a probe of the process-wide
    // decoder over the same file finds them. False when no frame decodes.
    [[nodiscard]] bool firstFrame(int& bitrateKbps, int& durationMs);
    int durationMs() const;   // 0 when nothing is open
    double position() const;  // fraction of the stream consumed

private:
    struct Deleter {
        void operator()(Decoder* d) const;
    };
    std::unique_ptr<Decoder, Deleter> decoder_;
    bool gapless_ = false;
    bool envelope_ = false;
    int frameStep_ = 1;  // of the open stream
};

}  // namespace quavex
