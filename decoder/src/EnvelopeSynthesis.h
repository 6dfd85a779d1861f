// A cheap synthesis for peak envelopes: the low part of the channels' mix at a fraction of
// the rate, with the peak level of the subbands left out laid on top so that sound there
// still shows.
#pragma once
#include <cstdint>

namespace quavex {

// The decimation of the envelope synthesis: it gives every fourth sample.
inline constexpr int kEnvelopeDivisor = 4;

class EnvelopeSynthesis {
public:
    EnvelopeSynthesis();
    void reset();
    // `slots` slot-major rows of 32 subband samples of one channel (right null) or two in;
    // slots * 32 / kEnvelopeDivisor samples of one channel out. The lowest
    // 32 / kEnvelopeDivisor subbands of the channels' mean are synthesized exactly at the
    // reduced rate: each output sample equals the full synthesis of those subbands (of the
    // mean of the channels) at every fourth sample. The higher subbands' largest magnitude
    // level in each slot, of either channel, delayed as the filterbank delays, is added with
    // alternating sign, so that a bin's extremes grow by about the level those subbands
    // reach there. `high`, when given, holds each channel's level of the higher subbands in
    // each slot (`slots` values a channel, in the subband samples' units) instead of their
    // magnitudes.
    void run(const float* left, const float* right, int slots, int16_t* out, const float* high = nullptr);

private:
    static constexpr int kBands = 32 / kEnvelopeDivisor;
    // The higher subbands' level of a slot is laid on the output kDelaySlots later (how far
    // the window's centre lags), widened by kSpreadSlots either way as the window spreads it;
    // both found by measuring against the exact synthesis.
    static constexpr int kDelaySlots = 9;
    static constexpr int kSpreadSlots = 1;
    static constexpr int kHistory = 16;  // a power of two above kDelaySlots + kSpreadSlots
    static_assert(kDelaySlots + kSpreadSlots < kHistory);
    void slot(const float* low, float high, int16_t* out);

    // The 16 latest matrixings, newest at `ring_`; each is kept twice (at ring_ and
    // ring_ + 16) so that the windowing reads 16 rows in a row.
    alignas(16) float v_[32][2 * kBands];
    int ring_ = 0;
    float high_[kHistory];  // the higher subbands' levels of the latest slots, a ring
    int highAt_ = 0;
};

}  // namespace quavex
