/*
 * Wraps one quavex Decoder in a unique_ptr whose deleter calls destroyDecoder. open builds a fresh
 * decoder each time and registers the MPEG codec and file input modules. It then applies the
 * gapless and envelope options and opens the input. The decoder is kept only when every step
 * succeeds, so isOpen means all of setup worked. decode, firstFrame, seek, trim and the time
 * getters all read that one decoder and give neutral results (End, false, 0) when none is open.
 * Exceptions from the decoder calls become failures, or damaged steps while decoding.
 */
#include "PrivateDecoder.h"

#include "quavex.h"
#include "FileModules.h"
#include "EnvelopeSynthesis.h"
#include "Framework.h"
#include "MpegCodec.h"

namespace quavex {

void PrivateDecoder::Deleter::operator()(Decoder* d) const { destroyDecoder(d); }

PrivateDecoder::PrivateDecoder() = default;
PrivateDecoder::~PrivateDecoder() = default;

bool PrivateDecoder::open(const char* path) {
    // The previous decoder is dropped first, so a failed open leaves nothing open.
    decoder_.reset();
    if (!path || !*path) return false;
    std::unique_ptr<Decoder, Deleter> d(createDecoder());
    if (!d) return false;
    // The file input module refuses anything but a regular file, so a FIFO never blocks here.
    try {
        if (registerModule(d.get(), kCodec, &mpegCodecModule()) < 0) return false;
        if (registerModule(d.get(), kInput, &fileInputModule()) < 0) return false;
        // gapless_ and envelope_ are read only here, so they must be set before open to take
        // effect.
        if (gapless_ && d->services.setDecoderValue(d.get(), kGaplessValue, 1) != 0) return false;
        if (envelope_ && d->services.setDecoderValue(d.get(), kEnvelopeValue, 1) != 0) return false;
        if (openByName(d.get(), kInput, path) != 0) return false;
        if (openInstance(d.get(), kInput) != 0) return false;
    } catch (...) {
        return false;
    }
    // On any early return above, `d` goes out of scope and its Deleter destroys the half-set-up
    // decoder.
    decoder_ = std::move(d);
    // Every frame from decode carries this step: kEnvelopeDivisor with the envelope option,
    // otherwise 1.
    frameStep_ = envelope_ ? kEnvelopeDivisor : 1;
    return true;
}

bool PrivateDecoder::isOpen() const { return decoder_ != nullptr; }

StreamTrim PrivateDecoder::trim() const {
    StreamTrim t;
    if (!decoder_) return t;
    const PropertyList& stream = *decoder_->status->properties;
    int32_t v = 0;
    // Without an information frame the default StreamTrim is returned. A sample count that cannot
    // be read keeps its default.
    if (stream.getValue(kGaplessInfoFrame, &v) != 0 || v == 0) return t;
    t.infoFrame = true;
    if (stream.getValue(kGaplessLeading, &v) == 0) t.leadingSamples = v;
    if (stream.getValue(kGaplessSamples, &v) == 0) t.exactSamples = v;
    return t;
}

PrivateDecoder::Step PrivateDecoder::decode(PcmView& frame) {
    if (!decoder_) return Step::End;
    int rc;
    // Steps that succeed without samples are skipped, so a Pcm result always carries data.
    do {
        try {
            rc = decodeStep(decoder_.get(), nullptr);
        } catch (...) {
            // An exception counts as a damaged frame, which a caller can skip and continue past.
            rc = QUAVEX_E_DAMAGED;
        }
    } while (rc == 0 && decoder_->pcm->samples == 0);
    if (rc == QUAVEX_E_END) return Step::End;
    if (rc == QUAVEX_E_DAMAGED) return Step::Damaged;
    if (rc != 0) return Step::Failed;
    const PcmBlock* pcm = decoder_->pcm;
    // Only 16-bit samples are handed on. Any other width is reported as damaged.
    if (pcm->bytesPerSample != 2) return Step::Damaged;
    frame.data = static_cast<const char*>(pcm->buffer);
    // The sample count is per channel: 1152 samples × 2 bytes × 2 channels gives 4608 bytes.
    frame.bytes = pcm->samples * pcm->bytesPerSample * pcm->channels;
    frame.sampleRate = pcm->sampleRate;
    frame.channels = pcm->channels;
    frame.frameStep = frameStep_;
    return Step::Pcm;
}

bool PrivateDecoder::seek(double fraction) {
    if (!decoder_) return false;
    Decoder* d = decoder_.get();
    // NaN and negative fractions become 0.
    if (!(fraction >= 0.0)) fraction = 0.0;
    if (fraction > 1.0) fraction = 1.0;
    // Seeking is refused unless the input's state is 1.
    if (d->input->state != 1) return false;
    float mapped = static_cast<float>(fraction);
    CodecControl* c = d->codec;
    try {
        if (c->instance && c->module && c->module->codec.fractionToFraction)
            mapped = c->module->codec.fractionToFraction(c->instance, mapped);
        // When the codec offers a mapping function, the fraction is mapped first. The byte offset
        // is then size × mapped: a size of 1,000,000 at 0.25 gives 250000.
        const auto offset = static_cast<int64_t>(static_cast<double>(d->input->size) * mapped);
        return seekService(d, offset) == 0;
    } catch (...) {
        return false;
    }
}

bool PrivateDecoder::firstFrame(int& bitrateKbps, int& durationMs) {
    if (!decoder_) return false;
    for (;;) {
        int rc;
        try {
            rc = decodeStep(decoder_.get(), nullptr);
        } catch (...) {
            rc = QUAVEX_E_DAMAGED;
        }
        // Damaged frames are skipped until a frame decodes, or until the end or a failure.
        if (rc == QUAVEX_E_DAMAGED) continue;
        if (rc != 0) return false;
        // The frame decoded here is used only for its bitrate and duration, and is not returned as
        // PCM.
        bitrateKbps = decoder_->status->bitrate;
        durationMs = decoder_->status->duration;
        return true;
    }
}

int PrivateDecoder::durationMs() const { return decoder_ ? decoder_->status->duration : 0; }

double PrivateDecoder::position() const { return decoder_ ? decoder_->status->position : 0.0; }

}  // namespace quavex
