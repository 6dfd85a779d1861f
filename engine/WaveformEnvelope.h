// The split tab's waveform of a file: its peak envelope and silences from a decoding by the
// program's own decoder, nothing written.
#pragma once
#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

#include "SplitPresets.h"
#include "WaveformPeaks.h"

namespace sonivex {

// Gathers interleaved 16-bit samples fed in order into bins of about a millisecond, and finds
// their silences with the split presets' threshold and least length, to the bin: runs of
// bins in which no sample reaches the threshold.
class WaveformEnvelope {
public:
    explicit WaveformEnvelope(int rate, const SilenceOptions& silence = {});
    // `frames` frames of `channels` interleaved samples, each standing for `step` frames of
    // the sound (an envelope decoding gives every step-th frame); a bin takes the frames that
    // start in it.
    void feed(const int16_t* samples, long long frames, int channels, int step = 1);
    // The envelope of all that was fed; the envelope starts anew afterwards.
    WaveformPeaks finish();

private:
    void closeBin();
    void findSilences();

    WaveformPeaks peaks_;
    SilenceOptions silence_;
    int filled_ = 0;  // frames of the sound in the open bin
    int16_t low_ = 0, high_ = 0;
    // The closed bins' extremes, moved into peaks_ by finish(): a plain vector appends more
    // cheaply than the list, a bin at a time.
    std::vector<int16_t> lows_, highs_;
};

// How a waveform is decoded: exactly, or by the decoder's cheaper envelope decoding (the
// lower part of the spectrum exact at every fourth sample, the higher part's level laid on
// top), whose bins' peaks stay within a few decibels of the exact ones and whose silences
// match them to a bin.
enum class WaveformDecoding { Exact, Envelope };

// Decodes `source` (gapless or not) into `peaks`; `stop`, when it turns true, ends the
// reading early with a failure. "" or why not, naming the file.
[[nodiscard]] QString ReadWaveform(const QString& source, bool gapless, WaveformPeaks& peaks,
                                   const std::atomic_bool* stop = nullptr,
                                   WaveformDecoding decoding = WaveformDecoding::Envelope);

}  // namespace sonivex
