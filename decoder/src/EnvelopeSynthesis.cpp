#include "EnvelopeSynthesis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Simd.h"
#include "Synthesis.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quavex {
namespace {

constexpr int kM = 32 / kEnvelopeDivisor;

// The matrixing of kM subbands into 2 kM values and the full window taken at every
// kEnvelopeDivisor-th coefficient, in the layout the windowing reads.
struct EnvelopeTables {
    alignas(32) float matrix[kM][2 * kM];  // [subband][value]: one subband's column at a time
    alignas(32) float window[16 * kM];
    EnvelopeTables() {
        for (int i = 0; i < 2 * kM; ++i)
            for (int k = 0; k < kM; ++k)
                matrix[k][i] = static_cast<float>(std::cos((kM / 2 + i) * (2 * k + 1) * M_PI / (2.0 * kM)));
        const float* full = synthesisTables().window;
        for (int t = 0; t < 16; ++t)
            for (int j = 0; j < kM; ++j) window[kM * t + j] = full[32 * t + kEnvelopeDivisor * j];
    }
};

const EnvelopeTables& tables() {
    static const EnvelopeTables t;
    return t;
}

}  // namespace

EnvelopeSynthesis::EnvelopeSynthesis() {
    tables();
    reset();
}

void EnvelopeSynthesis::reset() {
    std::memset(v_, 0, sizeof v_);
    std::memset(high_, 0, sizeof high_);
    ring_ = highAt_ = 0;
}

namespace {

// Four floats as one value (the compiler's vector extension: SSE on x86-64, plain code
// elsewhere).
typedef float F4 __attribute__((vector_size(16)));
typedef int32_t I4 __attribute__((vector_size(16)));

inline F4 load4(const float* p) {
    F4 x;
    std::memcpy(&x, p, sizeof x);
    return x;
}
inline void store4(float* p, F4 x) { std::memcpy(p, &x, sizeof x); }
inline F4 splat4(float x) { return F4{x, x, x, x}; }

// The peak level of subbands [kM, 32) of a slot: the square root of twice their energy, which
// reads a sinusoid lying across two neighbouring subbands (as the analysis filterbank splits
// most) at its peak.
float highest(const float* s) {
    F4 energy = {};
    for (int k = kM; k < 32; k += 4) {
        const F4 x = load4(s + k);
        energy += x * x;
    }
    return std::sqrt(2.0f * (energy[0] + energy[1] + energy[2] + energy[3]));
}

#if defined(__x86_64__)
// One slot (see EnvelopeSynthesis::slot) with eight lanes and fused multiply-adds: a row of
// kM values is one vector. Run only where the processor has both (the kernels in use are
// the AVX2 ones).
static_assert(kM == 8, "the eight-lane path holds a row of the reduced synthesis in one vector");
__attribute__((target("avx2,fma"))) void slotAvx2(const float* low, float (*v)[2 * kM], int ring, float level,
                                                    int16_t* out) {
    const EnvelopeTables& t = tables();
    __m256 a = _mm256_setzero_ps(), b = _mm256_setzero_ps();
    for (int k = 0; k < kM; ++k) {
        const __m256 x = _mm256_set1_ps(low[k]);
        a = _mm256_fmadd_ps(_mm256_load_ps(t.matrix[k]), x, a);
        b = _mm256_fmadd_ps(_mm256_load_ps(t.matrix[k] + kM), x, b);
    }
    _mm256_storeu_ps(v[ring], a);
    _mm256_storeu_ps(v[ring] + kM, b);
    _mm256_storeu_ps(v[ring + 16], a);
    _mm256_storeu_ps(v[ring + 16] + kM, b);
    // Two sums, of the even and the odd rows, to halve the chain of dependent additions.
    const float* rows = v[ring];
    __m256 even = _mm256_setzero_ps(), odd = _mm256_setzero_ps();
    for (int r = 0; r < 16; r += 2) {
        even = _mm256_fmadd_ps(_mm256_loadu_ps(rows + 2 * kM * r), _mm256_load_ps(t.window + kM * r), even);
        odd = _mm256_fmadd_ps(_mm256_loadu_ps(rows + 2 * kM * (r + 1) + kM), _mm256_load_ps(t.window + kM * (r + 1)),
                              odd);
    }
    // The higher subbands' level with alternating sign, clamped to the sample range and
    // rounded to nearest even.
    const __m256 alternate = _mm256_setr_ps(level, -level, level, -level, level, -level, level, -level);
    __m256 x = _mm256_add_ps(_mm256_add_ps(even, odd), alternate);
    x = _mm256_min_ps(_mm256_max_ps(x, _mm256_set1_ps(-32768.0f)), _mm256_set1_ps(32767.0f));
    const __m256i whole = _mm256_cvtps_epi32(x);
    const __m128i packed = _mm_packs_epi32(_mm256_castsi256_si128(whole), _mm256_extracti128_si256(whole, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
}

bool useAvx2() {
    static const bool avx2 = kernels().path == SimdPath::Avx2;
    return avx2;
}
#endif

}  // namespace

void EnvelopeSynthesis::slot(const float* low, float high, int16_t* out) {
    // The higher subbands' level now is heard about kDelaySlots slots later.
    high_[highAt_] = high;
    float most = 0.0f;
    for (int back = kDelaySlots - kSpreadSlots; back <= kDelaySlots + kSpreadSlots; ++back)
        most = std::max(most, high_[(highAt_ - back) & (kHistory - 1)]);
    highAt_ = (highAt_ + 1) & (kHistory - 1);
    const float level = most * 32768.0f;
    const int ring = ring_;
    ring_ = (ring_ - 1) & 15;
#if defined(__x86_64__)
    if (useAvx2()) {
        slotAvx2(low, v_, ring, level, out);
        return;
    }
#endif
    const EnvelopeTables& t = tables();
    constexpr int kQ = kM / 4;  // vectors per row of kM
    F4 sum[kQ] = {};
    // Matrixing, one subband's column at a time.
    F4 v[2 * kQ] = {};
    for (int k = 0; k < kM; ++k) {
        const F4 x = splat4(low[k]);
        for (int q = 0; q < 2 * kQ; ++q) v[q] += load4(t.matrix[k] + 4 * q) * x;
    }
    for (int q = 0; q < 2 * kQ; ++q) {
        store4(v_[ring] + 4 * q, v[q]);
        store4(v_[ring + 16] + 4 * q, v[q]);
    }
    // Windowing of the 16 latest rows: their two halves alternately.
    const float* rows = v_[ring];
#pragma GCC unroll 16
    for (int r = 0; r < 16; ++r) {
        const float* row = rows + 2 * kM * r + kM * (r & 1);
        const float* d = t.window + kM * r;
        for (int q = 0; q < kQ; ++q) sum[q] += load4(row + 4 * q) * load4(d + 4 * q);
    }
    // Rounded to nearest even and saturated, by the float adder: 1.5 * 2^23 puts the integer
    // part in the low mantissa bits.
    const F4 alternate = {level, -level, level, -level};
    const F4 lowest = splat4(-32768.0f), topmost = splat4(32767.0f), magic = splat4(12582912.0f);
    for (int q = 0; q < kQ; ++q) {
        F4 x = sum[q] + alternate;
        x = x < lowest ? lowest : x;
        x = x > topmost ? topmost : x;
        x += magic;
        I4 bits;
        std::memcpy(&bits, &x, sizeof bits);
        for (int l = 0; l < 4; ++l) out[4 * q + l] = static_cast<int16_t>(bits[l] - 0x4B400000);
    }
}

void EnvelopeSynthesis::run(const float* left, const float* right, int slots, int16_t* out, const float* high) {
    for (int n = 0; n < slots; ++n) {
        const float* l = left + 32 * n;
        if (!right) {
            slot(l, high ? high[n] : highest(l), out + n * kM);
            continue;
        }
        const float* r = right + 32 * n;
        alignas(16) float mean[kM];
        for (int k = 0; k < kM; ++k) mean[k] = 0.5f * (l[k] + r[k]);
        slot(mean, high ? std::max(high[n], high[slots + n]) : std::max(highest(l), highest(r)), out + n * kM);
    }
}

}  // namespace quavex
