// One MP3 file open for playing, on a decoder instance of its own. The decoder library's
// exported functions share one process-wide instance that decode jobs and stream probes
// use on the user-interface thread; the player runs on its own thread, so it decodes
// through the library's private in-house interface, which gives it an instance of its own.
#pragma once
#include <QByteArray>

#include "PrivateDecoder.h"

namespace vireo {

using PcmFrame = quavex::PcmView;

class PlaybackDecoder {
public:
    using Step = quavex::PrivateDecoder::Step;

    // Opens a regular file (file-system bytes). False when it is missing, not a regular
    // file, or not a stream the decoder takes.
    [[nodiscard]] bool open(const QByteArray& path) { return decoder_.open(path.constData()); }
    bool isOpen() const { return decoder_.isOpen(); }
    // Decodes one frame; on Step::Pcm, `frame` points into the decoder's own buffer, valid
    // until the next call.
    [[nodiscard]] Step decode(PcmFrame& frame) { return decoder_.decode(frame); }
    // Moves to a fraction (0..1) of the stream. False when the stream cannot seek.
    [[nodiscard]] bool seek(double fraction) { return decoder_.seek(fraction); }

    int durationMs() const { return decoder_.durationMs(); }
    double position() const { return decoder_.position(); }  // fraction of the stream consumed

private:
    quavex::PrivateDecoder decoder_;
};

}  // namespace vireo
