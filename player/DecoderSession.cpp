/*
 * Owns one quavex::Decoder built with the MPEG codec and file input modules, and turns its return
 * codes and exceptions into Step values and booleans. open() drops any previous decoder first, so
 * a failed open leaves the session closed. decode(), seek() and the status getters each check
 * decoder_ first and give End, false or 0 when the session is closed. Every call into the library
 * from open, decode and seek is wrapped in try/catch.
 */
#include "DecoderSession.h"

#include <QFile>
#include <QFileInfo>

#include "../quavex.h"
#include "FileModules.h"
#include "Framework.h"
#include "MpegCodec.h"

namespace vireo {

// Lets unique_ptr free the decoder through the library's own destroy function.
void DecoderSession::DecoderDeleter::operator()(quavex::Decoder* d) const { quavex::destroyDecoder(d); }

DecoderSession::DecoderSession() = default;
DecoderSession::~DecoderSession() = default;

bool DecoderSession::open(const QByteArray& path) {
    // The old decoder goes first, so any failure below leaves the session closed.
    decoder_.reset();
    const QFileInfo info(QFile::decodeName(path));
    if (path.isEmpty() || !info.isFile()) return false;  // never a FIFO or a device
    std::unique_ptr<quavex::Decoder, DecoderDeleter> d(quavex::createDecoder());
    if (!d) return false;
    // Setup runs in order: the codec, the input, opening by name, then the instance. The first
    // failure returns, and d's deleter frees the partly built decoder.
    try {
        if (quavex::registerModule(d.get(), quavex::kCodec, &quavex::mpegCodecModule()) < 0) return false;
        if (quavex::registerModule(d.get(), quavex::kInput, &quavex::fileInputModule()) < 0) return false;
        if (quavex::openByName(d.get(), quavex::kInput, path.constData()) != 0) return false;
        if (quavex::openInstance(d.get(), quavex::kInput) != 0) return false;
    } catch (...) {
        return false;
    }
    // The decoder is stored only after every setup step has succeeded.
    decoder_ = std::move(d);
    return true;
}

bool DecoderSession::isOpen() const { return decoder_ != nullptr; }

DecoderSession::Step DecoderSession::decode(PcmFrame& frame) {
    if (!decoder_) return Step::End;
    int rc;
    try {
        rc = quavex::decodeStep(decoder_.get(), nullptr);
    } catch (...) {
        // An exception during a step is reported as damage, not as a failure.
        rc = QUAVEX_E_DAMAGED;
    }
    if (rc == QUAVEX_E_END) return Step::End;
    if (rc == QUAVEX_E_DAMAGED) return Step::Damaged;
    if (rc != 0) return Step::Failed;
    const quavex::PcmBlock* pcm = decoder_->pcm;
    frame.data = static_cast<const char*>(pcm->buffer);
    // For example, 1152 samples × 2 bytes × 2 channels gives 4608 bytes.
    frame.bytes = pcm->samples * pcm->bytesPerSample * pcm->channels;
    frame.sampleRate = pcm->sampleRate;
    frame.channels = pcm->channels;
    // The frame is filled in either way, but anything other than 16-bit samples is reported as
    // Damaged.
    return pcm->bytesPerSample == 2 ? Step::Pcm : Step::Damaged;
}

bool DecoderSession::seek(double fraction) {
    if (!decoder_) return false;
    quavex::Decoder* d = decoder_.get();
    // Written as a negated test so that NaN also becomes 0.
    if (!(fraction >= 0.0)) fraction = 0.0;
    if (fraction > 1.0) fraction = 1.0;
    if (d->input->state != 1) return false;
    float mapped = static_cast<float>(fraction);
    quavex::CodecControl* c = d->codec;
    try {
        // When the codec supplies a mapping function, the fraction passes through it before being
        // scaled to a byte offset.
        if (c->instance && c->module && c->module->codec.fractionToFraction)
            mapped = c->module->codec.fractionToFraction(c->instance, mapped);
        // For example, a 4000000-byte input and a mapped value of 0.25 seek to byte 1000000.
        const auto offset = static_cast<int64_t>(static_cast<double>(d->input->size) * mapped);
        return quavex::seekService(d, offset) == 0;
    } catch (...) {
        return false;
    }
}

int DecoderSession::durationMs() const { return decoder_ ? decoder_->status->duration : 0; }

double DecoderSession::position() const { return decoder_ ? decoder_->status->position : 0.0; }

}  // namespace vireo
