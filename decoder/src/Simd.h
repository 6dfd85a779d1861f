// The vector paths of the hot loops. Each path is a table of kernels with one meaning and
// one precision contract (every path stays within 1 of the exact result); the table in use
// is chosen once, from what the processor reports, or forced with QUAVEX_SIMD=scalar|sse2|avx2.
#pragma once
#include <cstdint>

namespace quavex {

struct SynthesisState;

enum class SimdPath { Scalar, Sse2, Avx2 };

struct Kernels {
    SimdPath path;
    const char* name;
    // Polyphase synthesis of `slots` slots (32 subband samples each, slot-major) of one or
    // two channels; writes slots * 32 * channels interleaved samples. right is null for mono.
    void (*synthesize)(SynthesisState* states, const float* left, const float* right, int slots,
                       int16_t* out);
    // Long-block IMDCTs, windowing and overlap-add of subbands [0, count) of one granule:
    // in is [subband][18] spectral values, window[sb] the 36-point window of each subband,
    // overlap [18][32] the previous granule's tails (updated), out [18][32] the subband
    // samples with the odd subbands' odd slots negated. count is a multiple of 8.
    void (*imdctLong)(const float* in, const float* const* window, int count, float (*overlap)[32],
                      float (*out)[32]);
};

// The kernels of the scalar path; each vector path is present on x86-64 builds only.
const Kernels& scalarKernels();
const Kernels* sse2Kernels();
const Kernels* avx2Kernels();

// The path a request selects, given what the processor offers: an empty or unknown
// request, or one the processor cannot run, gives the best path available.
SimdPath choosePath(const char* request, bool haveSse2, bool haveAvx2Fma);

// The kernels of a path if this build has them and the processor runs them, else null.
const Kernels* runnableKernels(SimdPath path);

// The kernels in use: chosen on first use from QUAVEX_SIMD and the processor.
const Kernels& kernels();

}  // namespace quavex
