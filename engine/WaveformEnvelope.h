// The split tab's waveform of a file: its peak envelope and silences from a decoding by the
// program's own decoder, nothing written.
#pragma once
#include <QString>

#include <atomic>
#include <cstdint>

#include "SplitPresets.h"
#include "WaveformPeaks.h"

namespace sonivex {

// Gathers interleaved 16-bit samples fed in order into bins of about a millisecond, and finds
// their silences as the split presets do.
class WaveformEnvelope {
public:
    explicit WaveformEnvelope(int rate, const SilenceOptions& silence = {});
    void feed(const int16_t* samples, long long frames, int channels);
    // The envelope of all that was fed; the envelope starts anew afterwards.
    WaveformPeaks finish();

private:
    void closeBin();

    WaveformPeaks peaks_;
    SilenceFinder silences_;
    int filled_ = 0;  // frames in the open bin
    int low_ = 0, high_ = 0;
};

// Decodes `source` (gapless or not) into `peaks`; `stop`, when it turns true, ends the
// reading early with a failure. "" or why not, naming the file.
[[nodiscard]] QString ReadWaveform(const QString& source, bool gapless, WaveformPeaks& peaks,
                                   const std::atomic_bool* stop = nullptr);

}  // namespace sonivex
