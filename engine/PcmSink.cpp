#include "PcmSink.h"

#include <algorithm>

#include "EncoderSettings.h"
#include "FlacFile.h"
#include "Mp3Encoder.h"

namespace sonivex {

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
    if (const uint32_t rc = encoder_->open(rate, channels)) return lameFailed(rc);
    if (!encoder_->create(path_)) {
        error_ = QStringLiteral("cannot write %1: %2").arg(path_, encoder_->fileError());
        return false;
    }
    pieceBytes_ = 2 * size_t(encoder_->samplesPerChunk());
    piece_.clear();
    piece_.reserve(pieceBytes_);
    return true;
}

bool Mp3Sink::encode(const char* pcm, size_t bytes) {
    if (encoder_->encode(reinterpret_cast<const int16_t*>(pcm), uint32_t(bytes / 2))) return true;
    if (encoder_->lameCode()) return lameFailed(encoder_->lameCode());
    error_ = QStringLiteral("cannot write %1: %2").arg(path_, encoder_->fileError());
    return false;
}

bool Mp3Sink::take(const char* pcm, int64_t bytes, int rate, int channels) {
    if (!encoder_ && !start(rate, channels)) return false;
    taken_ += bytes;
    // Whole pieces only, as LAME asks for them; the rest waits for the next samples.
    while (bytes > 0) {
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
    if (!encoder_) {
        error_ = QStringLiteral("no audio to encode into %1").arg(path_);
        return false;
    }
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
    return std::make_unique<WavSink>(path);
}

}  // namespace sonivex
