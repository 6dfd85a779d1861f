#include "WaveformEnvelope.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "PrivateDecoder.h"
#include "RegularFile.h"

namespace sonivex {

namespace {
// About a millisecond per bin: a second across the waveform still shows its shape.
int binFramesFor(int rate) { return std::max(16, rate / 1000); }

// Widens [low, high] to take in `count` samples. A bin of the reduced envelope decoding holds
// about a dozen samples, for which one pass in plain registers is cheapest; longer runs go in
// blocks of a fixed length, which the compiler turns into vector instructions.
void extremes(const int16_t* samples, long long count, int16_t& low, int16_t& high) {
    constexpr int kBlock = 16;
    int lo = low, hi = high;
    long long i = 0;
    if (count >= 4 * kBlock) {
        int16_t lows[kBlock], highs[kBlock];
        std::fill(std::begin(lows), std::end(lows), low);
        std::fill(std::begin(highs), std::end(highs), high);
        for (; i + kBlock <= count; i += kBlock) {
            for (int k = 0; k < kBlock; ++k) {
                lows[k] = std::min(lows[k], samples[i + k]);
                highs[k] = std::max(highs[k], samples[i + k]);
            }
        }
        lo = *std::min_element(std::begin(lows), std::end(lows));
        hi = *std::max_element(std::begin(highs), std::end(highs));
    }
    for (; i < count; ++i) {
        const int s = samples[i];
        lo = s < lo ? s : lo;
        hi = s > hi ? s : hi;
    }
    low = int16_t(lo);
    high = int16_t(hi);
}
}  // namespace

WaveformEnvelope::WaveformEnvelope(int rate, const SilenceOptions& silence) : silence_(silence) {
    peaks_.rate = rate;
    peaks_.binFrames = binFramesFor(rate);
}

void WaveformEnvelope::feed(const int16_t* samples, long long frames, int channels, int step) {
    step = std::max(1, step);
    peaks_.frames += frames * step;
    // A bin's frames lie side by side, all channels alike: one run of samples per bin.
    while (frames > 0) {
        const int room = (peaks_.binFrames - filled_ + step - 1) / step;  // frames starting in this bin
        const long long take = std::min<long long>(frames, room);
        extremes(samples, take * channels, low_, high_);
        samples += take * channels;
        frames -= take;
        filled_ += int(take) * step;
        if (filled_ >= peaks_.binFrames) {
            closeBin();
            filled_ -= peaks_.binFrames;  // what the last frame reaches into the next bin
        }
    }
}

void WaveformEnvelope::closeBin() {
    lows_.push_back(low_);
    highs_.push_back(high_);
    low_ = high_ = 0;
}

void WaveformEnvelope::findSilences() {
    // The split presets' level: below `limit` either way is quiet.
    const int limit = int(std::lround(32768.0 * std::pow(10.0, std::min(silence_.thresholdDb, 0.0) / 20.0)));
    const double rate = peaks_.rate > 0 ? double(peaks_.rate) : 1.0;
    const long long leastBins = std::max(1LL, (long long)std::ceil(silence_.minSeconds * rate / peaks_.binFrames));
    const long long bins = peaks_.bins();
    long long run = -1;  // first quiet bin of the run, -1 inside sound
    for (long long b = 0; b <= bins; ++b) {
        const bool quiet = b < bins && peaks_.high[b] < limit && peaks_.low[b] > -limit;
        if (quiet && run < 0) run = b;
        if (quiet || run < 0) continue;
        if (b - run >= leastBins)
            peaks_.silences.append({double(run) * peaks_.binFrames / rate, std::min(b * peaks_.binFrames, peaks_.frames) / rate});
        run = -1;
    }
}

WaveformPeaks WaveformEnvelope::finish() {
    if (filled_ > 0) closeBin();
    filled_ = 0;
    peaks_.low = QList<int16_t>(lows_.begin(), lows_.end());
    peaks_.high = QList<int16_t>(highs_.begin(), highs_.end());
    lows_.clear();
    highs_.clear();
    findSilences();
    WaveformPeaks out = std::move(peaks_);
    peaks_ = WaveformPeaks{};
    peaks_.rate = out.rate;
    peaks_.binFrames = out.binFrames;
    return out;
}

QString ReadWaveform(const QString& source, bool gapless, WaveformPeaks& peaks, const std::atomic_bool* stop,
                     WaveformDecoding decoding) {
    QString reason;
    if (!openRegularFileDescriptor(source, &reason)) return QStringLiteral("cannot read %1: %2").arg(source, reason);
    quavex::PrivateDecoder decoder;
    decoder.setGapless(gapless);
    decoder.setEnvelopeMode(decoding == WaveformDecoding::Envelope);
    if (!decoder.open(QFile::encodeName(source).constData())) return QStringLiteral("%1: cannot be decoded").arg(source);
    std::unique_ptr<WaveformEnvelope> envelope;
    for (;;) {
        if (stop && stop->load(std::memory_order_relaxed)) return QStringLiteral("%1: reading stopped").arg(source);
        quavex::PcmView view;
        const quavex::PrivateDecoder::Step step = decoder.decode(view);
        if (step == quavex::PrivateDecoder::Step::Pcm && view.channels > 0 && view.sampleRate > 0) {
            if (!envelope) envelope = std::make_unique<WaveformEnvelope>(view.sampleRate);
            envelope->feed(reinterpret_cast<const int16_t*>(view.data), view.bytes / 2 / view.channels, view.channels,
                           view.frameStep);
        }
        if (step == quavex::PrivateDecoder::Step::End || step == quavex::PrivateDecoder::Step::Failed) break;
    }
    WaveformPeaks out = envelope ? envelope->finish() : WaveformPeaks{};
    if (out.frames == 0) return QStringLiteral("%1: no MPEG audio frame found").arg(source);
    peaks = std::move(out);
    return QString();
}

}  // namespace sonivex
