// One MP3 file open for playing, on a decoder instance of its own. The decoder library's
// exported functions share one process-wide instance that decode jobs and stream probes
// use on the user-interface thread; the player runs on its own thread, so it builds a
// private instance from the library's internals and never touches the shared one.
#pragma once
#include <QByteArray>

#include <memory>

namespace quavex {
struct Decoder;
}

namespace vireo {

struct PcmFrame {
    const char* data = nullptr;
    int bytes = 0;
    int sampleRate = 0;
    int channels = 0;
};

class DecoderSession {
public:
    enum class Step { Pcm, Damaged, End, Failed };

    DecoderSession();
    ~DecoderSession();
    DecoderSession(const DecoderSession&) = delete;
    DecoderSession& operator=(const DecoderSession&) = delete;

    // Opens a regular file (file-system bytes). False when it is missing, not a regular
    // file, or not a stream the decoder takes.
    bool open(const QByteArray& path);
    bool isOpen() const;
    // Decodes one frame; on Step::Pcm, `frame` points into the session's own buffer, valid
    // until the next call.
    Step decode(PcmFrame& frame);
    // Moves to a fraction (0..1) of the stream. False when the stream cannot seek.
    bool seek(double fraction);

    int durationMs() const;
    double position() const;  // fraction of the stream consumed

private:
    struct DecoderDeleter {
        void operator()(quavex::Decoder* d) const;
    };
    std::unique_ptr<quavex::Decoder, DecoderDeleter> decoder_;
};

}  // namespace vireo
