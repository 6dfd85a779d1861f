// The AVX2 + FMA path: eight lanes and fused multiply-adds. This file alone is built for
// those instructions; it runs only where the processor reports both.
#include "Simd.h"

#if defined(__x86_64__) && defined(__AVX2__) && defined(__FMA__)
#include <immintrin.h>

#include "Imdct.h"
#include "Synthesis.h"

namespace quavex {
namespace {

constexpr int W = 8;
typedef float V __attribute__((vector_size(32)));
inline V load(const float* p) { return reinterpret_cast<V>(_mm256_loadu_ps(p)); }
inline void store(float* p, V v) { _mm256_storeu_ps(p, reinterpret_cast<__m256>(v)); }
inline V splat(float x) { return reinterpret_cast<V>(_mm256_set1_ps(x)); }
inline void transpose(const float* const* rows, int k, V* x) {
    __m256 r[8], t[8], u[8];
    for (int i = 0; i < 8; ++i) r[i] = _mm256_loadu_ps(rows[i] + k);
    for (int i = 0; i < 8; i += 2) {
        t[i] = _mm256_unpacklo_ps(r[i], r[i + 1]);
        t[i + 1] = _mm256_unpackhi_ps(r[i], r[i + 1]);
    }
    for (int i = 0; i < 8; i += 4) {
        u[i] = _mm256_shuffle_ps(t[i], t[i + 2], 0x44);
        u[i + 1] = _mm256_shuffle_ps(t[i], t[i + 2], 0xEE);
        u[i + 2] = _mm256_shuffle_ps(t[i + 1], t[i + 3], 0x44);
        u[i + 3] = _mm256_shuffle_ps(t[i + 1], t[i + 3], 0xEE);
    }
    for (int i = 0; i < 4; ++i) {
        x[i] = reinterpret_cast<V>(_mm256_permute2f128_ps(u[i], u[i + 4], 0x20));
        x[i + 4] = reinterpret_cast<V>(_mm256_permute2f128_ps(u[i], u[i + 4], 0x31));
    }
}

inline void toPcm(const float* sum, int16_t* out) {
    const __m256 hi = _mm256_set1_ps(32767.0f), lo = _mm256_set1_ps(-32768.0f);
    for (int j = 0; j < 32; j += 16) {
        __m256i a = _mm256_cvtps_epi32(_mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(sum + j), lo), hi));
        __m256i b = _mm256_cvtps_epi32(_mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(sum + j + 8), lo), hi));
        // packs works within 128-bit halves: put the quarters back in order.
        __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), packed);
    }
}

#include "Kernels.inc"

const Kernels kAvx2 = {SimdPath::Avx2, "avx2", synthesizeK, imdctLongK};

}  // namespace

const Kernels* avx2Kernels() { return &kAvx2; }

}  // namespace quavex
#else
namespace quavex {
const Kernels* avx2Kernels() { return nullptr; }
}  // namespace quavex
#endif
