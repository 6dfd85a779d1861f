// Polyphase synthesis filterbank: 32 subband samples in, 32 PCM samples out per slot.
#pragma once
#include <cstdint>

namespace quavex {

// Filter memory of one channel: the 16 most recent 64-value matrixing results in a ring,
// so that nothing is shifted in memory.
struct SynthesisState {
    alignas(32) float v[16][64];
    int ring;

    void reset();
};

// The constants of the filterbank, shared by every vector path.
struct SynthesisTables {
    alignas(32) float window[512];  // D[i] * 32768, read as 16 rows of 32 by the windowing
    // Butterfly factors of the 32-point DCT-II and its halves: 1 / (2 cos(pi (2k+1) / 2N)).
    float c32[16], c16[8], c8[4], c4[2], c2[1];
};
const SynthesisTables& synthesisTables();

// Writes 32 samples (the standard's output scaled by 32768, rounded to nearest even and
// clipped to 16 bits) at out[0], out[stride], ... and advances the ring.
void synthesizeSlot(SynthesisState& state, const float* subbands, int16_t* out, int stride);

// Synthesis of `slots` slot-major rows of 32 subband samples of one channel (right null)
// or two, written interleaved, on the vector path in use.
void synthesize(SynthesisState* states, const float* left, const float* right, int slots, int16_t* out);

}  // namespace quavex
