// The SSE2 path: four lanes, present on every x86-64 processor.
#include "Simd.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#include <xmmintrin.h>

#include "Imdct.h"
#include "Synthesis.h"

namespace quavex {
namespace {

constexpr int W = 4;
typedef float V __attribute__((vector_size(16)));
inline V load(const float* p) { return reinterpret_cast<V>(_mm_loadu_ps(p)); }
inline void store(float* p, V v) { _mm_storeu_ps(p, reinterpret_cast<__m128>(v)); }
inline V splat(float x) { return reinterpret_cast<V>(_mm_set1_ps(x)); }
inline void transpose(const float* const* rows, int k, V* x) {
    __m128 a = _mm_loadu_ps(rows[0] + k), b = _mm_loadu_ps(rows[1] + k);
    __m128 c = _mm_loadu_ps(rows[2] + k), d = _mm_loadu_ps(rows[3] + k);
    _MM_TRANSPOSE4_PS(a, b, c, d);
    x[0] = reinterpret_cast<V>(a);
    x[1] = reinterpret_cast<V>(b);
    x[2] = reinterpret_cast<V>(c);
    x[3] = reinterpret_cast<V>(d);
}

inline void toPcm(const float* sum, int16_t* out) {
    const __m128 hi = _mm_set1_ps(32767.0f), lo = _mm_set1_ps(-32768.0f);
    for (int j = 0; j < 32; j += 8) {
        __m128 a = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(sum + j), lo), hi);
        __m128 b = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(sum + j + 4), lo), hi);
        __m128i packed = _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), packed);
    }
}

#include "Kernels.inc"

const Kernels kSse2 = {SimdPath::Sse2, "sse2", synthesizeK, imdctLongK};

}  // namespace

const Kernels* sse2Kernels() { return &kSse2; }

}  // namespace quavex
#else
namespace quavex {
const Kernels* sse2Kernels() { return nullptr; }
}  // namespace quavex
#endif
