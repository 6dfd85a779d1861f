/*
 * Turns decoded PCM into output files. PcmSink::takeBlock narrows a block of any depth to 16-bit
 * samples and passes them to take(). WavSink writes each block at its own depth as little-endian
 * bytes. Mp3Sink starts its encoder at the first take(), gathers bytes into whole pieces and
 * flushes the short rest in finish(). Every failure returns false and leaves its text in error_.
 */
#include "PcmSink.h"

#include <algorithm>
#include <cstdint>

#include "EncoderSettings.h"
#include "FlacFile.h"
#include "Mp3Encoder.h"

namespace sonivex {

void PackPcm16(const PcmBlock& block, std::vector<int16_t>& out) {
    const size_t count = size_t(block.frames) * size_t(block.channels);
    out.resize(count);
    const int shift = block.bits - 16;
    for (size_t i = 0; i < count; ++i) {
        const int64_t s = block.samples[i];
        // Narrowing rounds half up: at 24 bits the shift is 8, so 300 becomes (300+128)>>8 = 1.
        // Widening shifts left: an 8-bit 5 becomes 1280.
        int64_t v = shift > 0 ? (s + (int64_t(1) << (shift - 1))) >> shift : s << -shift;
        // The clamp is needed because rounding can overflow: 8388607 at 24 bits gives
        // (8388607+128)>>8 = 32768, stored as 32767.
        out[i] = int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
    }
}

bool PcmSink::takeBlock(const PcmBlock& block) {
    std::vector<int16_t> pcm;
    PackPcm16(block, pcm);
    return take(reinterpret_cast<const char*>(pcm.data()), int64_t(pcm.size() * 2), block.rate, block.channels);
}

WavSink::WavSink(QString path, int rate, int channels) : path_(std::move(path)) {
    if (rate > 0) wav_.setFormat(rate, channels);
}

bool WavSink::open() {
    if (wav_.open(path_)) return true;
    error_ = wav_.errorText();
    return false;
}

bool WavSink::take(const char* pcm, int64_t bytes, int rate, int channels) {
    if (wav_.write(pcm, bytes, rate, channels)) return true;
    error_ = wav_.errorText();
    return false;
}

// The block's own depth, little-endian; 8-bit WAV samples are unsigned.
bool WavSink::takeBlock(const PcmBlock& block) {
    if (block.bits != 8 && block.bits != 16 && block.bits != 24 && block.bits != 32) {
        error_ = QStringLiteral("cannot write %1: the WAV writer takes 8, 16, 24 or 32-bit samples, not %2-bit")
                     .arg(path_)
                     .arg(block.bits);
        return false;
    }
    // Only the first block, before any data is written, sets the header format; later blocks do
    // not change it.
    if (wav_.dataBytes() == 0) wav_.setFormat(block.rate, block.channels, block.bits);
    const int bytes = block.bits / 8;
    const size_t count = size_t(block.frames) * size_t(block.channels);
    packed_.resize(count * size_t(bytes));
    char* out = packed_.data();
    for (size_t i = 0; i < count; ++i) {
        // 8-bit WAV is unsigned, so -128..127 shifts to 0..255. Other depths keep their
        // two's-complement low bytes: -1 at 24 bits is written as FF FF FF.
        const uint32_t v = bytes == 1 ? uint32_t(block.samples[i] + 128) : uint32_t(block.samples[i]);
        for (int b = 0; b < bytes; ++b) *out++ = char((v >> (8 * b)) & 0xFF);
    }
    return take(packed_.data(), int64_t(packed_.size()), block.rate, block.channels);
}

bool WavSink::finish() {
    if (wav_.finish()) return true;
    error_ = wav_.errorText();
    return false;
}

Mp3Sink::Mp3Sink(QString path) : path_(std::move(path)) {}
Mp3Sink::~Mp3Sink() = default;

// The file is made with the encoder, at the first sample.
bool Mp3Sink::open() { return true; }

bool Mp3Sink::lameFailed(uint32_t code) {
    lameCode_ = code;
    error_ = LameErrorText(int(code));
    return false;
}

bool Mp3Sink::start(int rate, int channels) {
    encoder_ = std::make_unique<Mp3Encoder>();
    // A nonzero return is a LAME code, kept for lameCode().
    if (const uint32_t rc = encoder_->open(rate, channels)) return lameFailed(rc);
    if (!encoder_->create(path_)) {
        error_ = QStringLiteral("cannot write %1: %2").arg(path_, encoder_->fileError());
        return false;
    }
    // Each 16-bit sample takes 2 bytes, so a piece in bytes is twice the encoder's chunk in
    // samples.
    pieceBytes_ = 2 * size_t(encoder_->samplesPerChunk());
    piece_.clear();
    piece_.reserve(pieceBytes_);
    return true;
}

bool Mp3Sink::encode(const char* pcm, size_t bytes) {
    if (encoder_->encode(reinterpret_cast<const int16_t*>(pcm), uint32_t(bytes / 2))) return true;
    // A zero LAME code means the encoder failed on the file, not in encoding.
    if (encoder_->lameCode()) return lameFailed(encoder_->lameCode());
    error_ = QStringLiteral("cannot write %1: %2").arg(path_, encoder_->fileError());
    return false;
}

bool Mp3Sink::take(const char* pcm, int64_t bytes, int rate, int channels) {
    // The first call's rate and channels fix the encoder; later values are ignored.
    if (!encoder_ && !start(rate, channels)) return false;
    taken_ += bytes;
    // Whole pieces only, as LAME asks for them; the rest waits for the next samples.
    while (bytes > 0) {
        // Takes only what completes the current piece: with pieceBytes_ 100, 80 held and 50
        // arriving, 20 fill and encode it, then 30 start the next.
        const size_t n = std::min<size_t>(size_t(bytes), pieceBytes_ - piece_.size());
        piece_.insert(piece_.end(), pcm, pcm + n);
        pcm += n;
        bytes -= int64_t(n);
        if (piece_.size() == pieceBytes_) {
            if (!encode(piece_.data(), piece_.size())) return false;
            piece_.clear();
        }
    }
    return true;
}

bool Mp3Sink::finish() {
    // No take() ever came, so no encoder or file exists.
    if (!encoder_) {
        error_ = QStringLiteral("no audio to encode into %1").arg(path_);
        return false;
    }
    // The last, shorter piece is encoded as it is.
    if (!piece_.empty() && !encode(piece_.data(), piece_.size())) return false;
    piece_.clear();
    if (encoder_->finish()) return true;
    error_ = QStringLiteral("cannot write %1: %2").arg(path_, encoder_->fileError());
    return false;
}

std::unique_ptr<PcmSink> MakePcmSink(OutputFormat format, const QString& path) {
    switch (format) {
    case OutputFormat::Mp3: return std::make_unique<Mp3Sink>(path);
    case OutputFormat::Flac: return std::make_unique<FlacSink>(path);
    case OutputFormat::Wave: break;
    }
    // Wave, and any other value, gives a WAV writer.
    return std::make_unique<WavSink>(path);
}

}  // namespace sonivex
