// The portable path: plain C++ that any processor runs (and compilers may vectorize).
#include <cstring>

#include "Imdct.h"
#include "Simd.h"
#include "Synthesis.h"

namespace quavex {
namespace {

constexpr int W = 1;
using V = float;
inline V load(const float* p) { return *p; }
inline void store(float* p, V v) { *p = v; }
inline V splat(float x) { return x; }
inline void transpose(const float* const* rows, int k, V* x) { x[0] = rows[0][k]; }

// Clamps, then rounds to nearest even by adding 1.5 * 2^23: the float's low mantissa bits
// then hold the rounded integer.
inline void toPcm(const float* sum, int16_t* out) {
    for (int j = 0; j < 32; ++j) {
        float s = sum[j] < -32768.0f ? -32768.0f : sum[j] > 32767.0f ? 32767.0f : sum[j];
        s += 12582912.0f;
        int32_t bits;
        std::memcpy(&bits, &s, sizeof bits);
        out[j] = static_cast<int16_t>(bits - 0x4B400000);
    }
}

#include "Kernels.inc"

const Kernels kScalar = {SimdPath::Scalar, "scalar", synthesizeK, imdctLongK};

}  // namespace

const Kernels& scalarKernels() { return kScalar; }

}  // namespace quavex
