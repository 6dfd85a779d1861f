// A sound's peak envelope for drawing: the lowest and highest sample value of any channel
// (-32768..32767) in each bin of `binFrames` sample frames, and its silences in seconds.
// Made by the engine (WaveformEnvelope), drawn by the split tab's waveform.
#pragma once
#include <QList>
#include <QtGlobal>

namespace sonivex {

struct WaveformPeaks {
    struct Span {
        double start = 0, end = 0;
    };
    int rate = 0;
    int binFrames = 1;
    long long frames = 0;
    QList<qint16> low, high;
    QList<Span> silences;

    double seconds() const { return rate > 0 ? double(frames) / rate : 0.0; }
    qsizetype bins() const { return low.size(); }
    // The bin holding the time `seconds`, not limited to the bins there are.
    long long binAt(double seconds) const { return rate > 0 ? (long long)(seconds * rate / binFrames) : 0; }
};

}  // namespace sonivex
