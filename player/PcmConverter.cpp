/*
 * Resamples by linear interpolation between neighbouring input frames, advancing step_ input
 * frames per output frame. It keeps the last input frame and the fractional phase between calls,
 * so interpolation continues across buffer boundaries. Mono input feeds both channels, and mono
 * output averages the two. ScalePcm applies a gain, rounding and clamping each sample.
 */
#include "PcmConverter.h"

#include <algorithm>
#include <cmath>

namespace vireo {

PcmConverter::PcmConverter(int inRate, int inChannels, int outRate, int outChannels)
    : inRate_(inRate), inChannels_(inChannels), outRate_(outRate), outChannels_(outChannels) {
    // For example, 44100 in and 48000 out give a step of 0.91875; an output rate of zero gives 1.
    step_ = outRate > 0 ? static_cast<double>(inRate) / outRate : 1.0;
}

qint64 PcmConverter::inputFramesFor(qint64 outFrames) const {
    if (outFrames <= 0) return 0;
    // For example, with a step of 2 and phase 0, three output frames need floor(2*2 + 1) = 5 input
    // frames; a positive phase needs fewer.
    return std::max<qint64>(0, static_cast<qint64>(std::floor((outFrames - 1) * step_ + 1.0 - phase_)));
}

void PcmConverter::reset() {
    phase_ = 0.0;
    haveLast_ = false;
}

void PcmConverter::convert(const qint16* in, qint64 frames, QByteArray& out) {
    auto sampleAt = [&](qint64 frame, int channel) -> int {
        // The channel is clamped to the input's channels, so mono input reads channel 0 for both;
        // frame -1 reads the frame kept from the previous call.
        const int c = std::min(channel, inChannels_ - 1);
        if (frame < 0) return last_[c];
        return in[frame * inChannels_ + c];
    };
    auto emitFrame = [&](int left, int right) {
        qint16 frame[2];
        if (outChannels_ == 1) {
            // The integer division truncates toward zero.
            frame[0] = static_cast<qint16>((left + right) / 2);
        } else {
            frame[0] = static_cast<qint16>(left);
            frame[1] = static_cast<qint16>(right);
        }
        out.append(reinterpret_cast<const char*>(frame), outChannels_ * 2);
    };
    if (frames <= 0) return;
    // Positions are relative to the first input frame; -1 is the last frame of the previous call.
    double pos = haveLast_ ? phase_ - 1.0 : phase_;
    while (pos <= frames - 1) {
        const qint64 i = static_cast<qint64>(std::floor(pos));
        const double t = pos - i;
        int value[2];
        for (int c = 0; c < 2; ++c) {
            const int a = sampleAt(i, c);
            // The final input frame has no successor in this call, so its value is held.
            const int b = i + 1 < frames ? sampleAt(i + 1, c) : a;
            value[c] = static_cast<int>(std::lround(a + (b - a) * t));
        }
        emitFrame(value[0], inChannels_ == 1 ? value[0] : value[1]);
        pos += step_;
    }
    for (int c = 0; c < 2; ++c) last_[c] = static_cast<qint16>(sampleAt(frames - 1, c));
    haveLast_ = true;
    // For example, with 4 frames and a step of 1.5, outputs fall at 0, 1.5 and 3, and pos ends at
    // 4.5, leaving a phase of 1.5. The next call then starts at 0.5.
    phase_ = pos - (frames - 1);  // distance past the kept last frame
}

void ScalePcm(qint16* samples, qsizetype count, double factor) {
    for (qsizetype i = 0; i < count; ++i) {
        // For example, 20000 × 2 = 40000 is held at 32767.
        const double v = std::round(samples[i] * factor);
        samples[i] = static_cast<qint16>(std::clamp(v, -32768.0, 32767.0));
    }
}

}  // namespace vireo
