// Polyphase synthesis filterbank: 32 subband samples in, 32 PCM samples out per slot.
#pragma once
#include <cstdint>

namespace quavex {

// Filter memory of one channel: the 16 most recent 64-value matrixing results in a ring,
// so that nothing is shifted in memory.
struct SynthesisState {
    alignas(16) float v[16][64];
    int ring;

    void reset();
};

// Writes 32 samples (the standard's output scaled by 32768, rounded to nearest even and
// clipped to 16 bits) at out[0], out[stride], ... and advances the ring.
void synthesizeSlot(SynthesisState& state, const float* subbands, int16_t* out, int stride);

}  // namespace quavex
