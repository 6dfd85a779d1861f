#include "WaveformEnvelope.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <memory>

#include "PrivateDecoder.h"
#include "RegularFile.h"

namespace sonivex {

namespace {
// About a millisecond per bin: a second across the waveform still shows its shape.
int binFramesFor(int rate) { return std::max(16, rate / 1000); }
}  // namespace

WaveformEnvelope::WaveformEnvelope(int rate, const SilenceOptions& silence)
    : silences_(silence.thresholdDb, std::llround(silence.minSeconds * rate)) {
    peaks_.rate = rate;
    peaks_.binFrames = binFramesFor(rate);
}

void WaveformEnvelope::feed(const int16_t* samples, long long frames, int channels) {
    silences_.feed(samples, frames, channels);
    const int16_t* at = samples;
    for (long long f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c, ++at) {
            low_ = std::min<int>(low_, *at);
            high_ = std::max<int>(high_, *at);
        }
        if (++filled_ == peaks_.binFrames) closeBin();
    }
    peaks_.frames += frames;
}

void WaveformEnvelope::closeBin() {
    peaks_.low.append(qint16(low_));
    peaks_.high.append(qint16(high_));
    low_ = high_ = 0;
    filled_ = 0;
}

WaveformPeaks WaveformEnvelope::finish() {
    if (filled_ > 0) closeBin();
    const double rate = peaks_.rate > 0 ? double(peaks_.rate) : 1.0;
    for (const SampleRange& s : silences_.finish()) peaks_.silences.append({s.start / rate, s.end / rate});
    WaveformPeaks out = std::move(peaks_);
    peaks_ = WaveformPeaks{};
    peaks_.rate = out.rate;
    peaks_.binFrames = out.binFrames;
    return out;
}

QString ReadWaveform(const QString& source, bool gapless, WaveformPeaks& peaks, const std::atomic_bool* stop) {
    QString reason;
    if (!openRegularFileDescriptor(source, &reason)) return QStringLiteral("cannot read %1: %2").arg(source, reason);
    quavex::PrivateDecoder decoder;
    decoder.setGapless(gapless);
    if (!decoder.open(QFile::encodeName(source).constData())) return QStringLiteral("%1: cannot be decoded").arg(source);
    std::unique_ptr<WaveformEnvelope> envelope;
    for (;;) {
        if (stop && stop->load(std::memory_order_relaxed)) return QStringLiteral("%1: reading stopped").arg(source);
        quavex::PcmView view;
        const quavex::PrivateDecoder::Step step = decoder.decode(view);
        if (step == quavex::PrivateDecoder::Step::Pcm && view.channels > 0 && view.sampleRate > 0) {
            if (!envelope) envelope = std::make_unique<WaveformEnvelope>(view.sampleRate);
            envelope->feed(reinterpret_cast<const int16_t*>(view.data), view.bytes / 2 / view.channels, view.channels);
        }
        if (step == quavex::PrivateDecoder::Step::End || step == quavex::PrivateDecoder::Step::Failed) break;
    }
    WaveformPeaks out = envelope ? envelope->finish() : WaveformPeaks{};
    if (out.frames == 0) return QStringLiteral("%1: no MPEG audio frame found").arg(source);
    peaks = std::move(out);
    return QString();
}

}  // namespace sonivex
