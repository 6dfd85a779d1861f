#include "Synthesis.h"

#include <cmath>
#include <cstring>

#include "Simd.h"

namespace quavex {
namespace {

#include "SynthesisWindow.inc"

struct Tables : SynthesisTables {
    Tables() {
        for (int i = 0; i < 512; ++i) window[i] = static_cast<float>(kWindowD65536[i]) * 0.5f;
        fill(c32, 32);
        fill(c16, 16);
        fill(c8, 8);
        fill(c4, 4);
        fill(c2, 2);
    }
    static void fill(float* c, int n) {
        for (int k = 0; k < n / 2; ++k)
            c[k] = static_cast<float>(0.5 / std::cos(M_PI * (2 * k + 1) / (2.0 * n)));
    }
};

}  // namespace

const SynthesisTables& synthesisTables() {
    static const Tables t;
    return t;
}

void SynthesisState::reset() {
    std::memset(v, 0, sizeof v);
    ring = 0;
}

void synthesize(SynthesisState* states, const float* left, const float* right, int slots, int16_t* out) {
    kernels().synthesize(states, left, right, slots, out);
}

void synthesizeSlot(SynthesisState& state, const float* subbands, int16_t* out, int stride) {
    alignas(32) int16_t pcm[32];
    kernels().synthesize(&state, subbands, nullptr, 1, pcm);
    for (int j = 0; j < 32; ++j) out[j * stride] = pcm[j];
}

}  // namespace quavex
