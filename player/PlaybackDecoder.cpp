#include "PlaybackDecoder.h"

#include "PrivateDecoder.h"

namespace vireo {

PlaybackDecoder::PlaybackDecoder() : decoder_(std::make_unique<quavex::PrivateDecoder>()) {}
PlaybackDecoder::~PlaybackDecoder() = default;

bool PlaybackDecoder::open(const QByteArray& path) { return decoder_->open(path.constData()); }

bool PlaybackDecoder::isOpen() const { return decoder_->isOpen(); }

PlaybackDecoder::Step PlaybackDecoder::decode(PcmFrame& frame) {
    quavex::PcmView view;
    switch (decoder_->decode(view)) {
    case quavex::PrivateDecoder::Step::Pcm:
        frame = PcmFrame{view.data, view.bytes, view.sampleRate, view.channels};
        return Step::Pcm;
    case quavex::PrivateDecoder::Step::Damaged: return Step::Damaged;
    case quavex::PrivateDecoder::Step::End: return Step::End;
    case quavex::PrivateDecoder::Step::Failed: break;
    }
    return Step::Failed;
}

bool PlaybackDecoder::seek(double fraction) { return decoder_->seek(fraction); }

int PlaybackDecoder::durationMs() const { return decoder_->durationMs(); }

double PlaybackDecoder::position() const { return decoder_->position(); }

}  // namespace vireo
