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
// their silences with the split presets' threshold and least length, to the bin: runs of
// bins in which no sample reaches the threshold.
class WaveformEnvelope {
public:
    explicit WaveformEnvelope(int rate, const SilenceOptions& silence = {});
    void feed(const int16_t* samples, long long frames, int channels);
    // The envelope of all that was fed; the envelope starts anew afterwards.
    WaveformPeaks finish();

private:
    void closeBin();
    void findSilences();

    WaveformPeaks peaks_;
    SilenceOptions silence_;
    int filled_ = 0;  // frames in the open bin
    int16_t low_ = 0, high_ = 0;
};

// Decodes `source` (gapless or not) into `peaks`; `stop`, when it turns true, ends the
// reading early with a failure. "" or why not, naming the file.
[[nodiscard]] QString ReadWaveform(const QString& source, bool gapless, WaveformPeaks& peaks,
                                   const std::atomic_bool* stop = nullptr);

}  // namespace sonivex
