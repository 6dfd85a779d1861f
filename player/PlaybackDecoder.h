// One MP3 file open for playing, on a decoder instance of its own. The decoder library's
// exported functions share one process-wide instance that decode jobs and stream probes
// use on the user-interface thread; the player runs on its own thread, so it decodes
// through the library's in-house interface, which gives it an instance of its own.
#pragma once
#include <QByteArray>
#include <QString>

#include <memory>

namespace quavex {
class PrivateDecoder;
}

namespace vireo {

struct PcmFrame {
    const char* data = nullptr;
    int bytes = 0;
    int sampleRate = 0;
    int channels = 0;
};

class PlaybackDecoder {
public:
    enum class Step { Pcm, Damaged, End, Failed };

    // `gapless`: the stream starts at the first encoded sample and ends at the last (encoder
    // delay, decoder delay and padding dropped), as its information frame records them.
    explicit PlaybackDecoder(bool gapless = true);
    ~PlaybackDecoder();
    PlaybackDecoder(const PlaybackDecoder&) = delete;
    PlaybackDecoder& operator=(const PlaybackDecoder&) = delete;

    // Opens a regular file (file-system bytes). False when it is missing, not a regular
    // file, or not a stream the decoder takes.
    [[nodiscard]] bool open(const QByteArray& path);
    bool isOpen() const;
    // Decodes one frame; on Step::Pcm, `frame` points into the decoder's own buffer, valid
    // until the next call.
    [[nodiscard]] Step decode(PcmFrame& frame);
    // Moves to a fraction (0..1) of the stream. False when the stream cannot seek.
    [[nodiscard]] bool seek(double fraction);

    int durationMs() const;
    double position() const;  // fraction of the stream consumed

private:
    std::unique_ptr<quavex::PrivateDecoder> decoder_;
};

// Why the file at `path` cannot be played ("no such file", "not a regular file", "not an MPEG
// audio file", "no sound could be decoded from it"), or "" when its first frames decode.
QString PlaybackProblem(const QString& path);

}  // namespace vireo
