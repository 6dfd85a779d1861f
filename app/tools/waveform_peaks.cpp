// Reads a file's waveform as the split tab does and prints what it found: for timing the
// reading by hand (scripts/bench-waveform) and for a look at a file's peaks and silences.
// With --exact the file is decoded exactly instead of by the cheaper envelope decoding.
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "WaveformEnvelope.h"

int main(int argc, char** argv) {
    const bool exact = argc == 3 && std::strcmp(argv[1], "--exact") == 0;
    if (argc != 2 && !exact) {
        std::fprintf(stderr, "usage: %s [--exact] FILE.mp3\n", argv[0]);
        return 2;
    }
    sonivex::WaveformPeaks peaks;
    const QString reason =
        sonivex::ReadWaveform(QString::fromLocal8Bit(argv[argc - 1]), true, peaks, nullptr,
                              exact ? sonivex::WaveformDecoding::Exact : sonivex::WaveformDecoding::Envelope);
    if (!reason.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        return 1;
    }
    const int high = peaks.bins() ? *std::max_element(peaks.high.begin(), peaks.high.end()) : 0;
    const int low = peaks.bins() ? *std::min_element(peaks.low.begin(), peaks.low.end()) : 0;
    std::printf("%.3f s at %d Hz, %lld bins of %d frames, peaks %d .. %d, %lld silences\n", peaks.seconds(), peaks.rate,
                (long long)peaks.bins(), peaks.binFrames, low, high, (long long)peaks.silences.size());
    for (const auto& s : peaks.silences) std::printf("  silence %.3f .. %.3f s\n", s.start, s.end);
    return 0;
}
