#include "Synthesis.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quavex {
namespace {

#include "SynthesisWindow.inc"

// The window in sample units (D[i] * 32768), read as 16 rows of 32 by the windowing loop.
struct Window {
    alignas(16) float d[512];
    constexpr Window() : d() {
        for (int i = 0; i < 512; ++i) d[i] = static_cast<float>(kWindowD65536[i]) * 0.5f;
    }
};
constexpr Window kWindow;

// Fast DCT-II of size N by the even/odd split: X[n] = sum x[k] cos(pi n (2k+1) / 2N).
struct DctCoefficients {
    float c32[16], c16[8], c8[4], c4[2], c2[1];
    DctCoefficients() {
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
    const float* forSize(int n) const {
        switch (n) {
        case 32: return c32;
        case 16: return c16;
        case 8: return c8;
        case 4: return c4;
        default: return c2;
        }
    }
};

const DctCoefficients& dctCoefficients() {
    static const DctCoefficients c;
    return c;
}

template <int N>
inline void dct(const float* x, float* out, const DctCoefficients& cc) {
    if constexpr (N == 1) {
        out[0] = x[0];
    } else {
        constexpr int H = N / 2;
        const float* c = cc.forSize(N);
        float a[H], b[H], A[H], B[H];
        for (int k = 0; k < H; ++k) {
            a[k] = x[k] + x[N - 1 - k];
            b[k] = (x[k] - x[N - 1 - k]) * c[k];
        }
        dct<H>(a, A, cc);
        dct<H>(b, B, cc);
        for (int m = 0; m < H - 1; ++m) {
            out[2 * m] = A[m];
            out[2 * m + 1] = B[m] + B[m + 1];
        }
        out[N - 2] = A[H - 1];
        out[N - 1] = B[H - 1];
    }
}

}  // namespace

void SynthesisState::reset() {
    std::memset(v, 0, sizeof v);
    ring = 0;
}

void synthesizeSlot(SynthesisState& state, const float* subbands, int16_t* out, int stride) {
    // Matrixing: V[i] = sum_k cos((16 + i)(2k + 1) pi / 64) S[k], from one 32-point DCT.
    float X[32];
    dct<32>(subbands, X, dctCoefficients());
    float* v = state.v[state.ring];
    for (int i = 0; i < 16; ++i) v[i] = X[16 + i];
    v[16] = 0.0f;
    for (int i = 17; i <= 48; ++i) v[i] = -X[48 - i];
    for (int i = 49; i < 64; ++i) v[i] = -X[i - 48];

    // Windowing: out[j] = sum_t V(t slots ago)[32 (t & 1) + j] * D[32 t + j].
    alignas(16) float sum[32];
    {
        const float* row = state.v[state.ring];
        const float* d = kWindow.d;
        for (int j = 0; j < 32; ++j) sum[j] = row[j] * d[j];
    }
    for (int t = 1; t < 16; ++t) {
        const float* row = state.v[(state.ring + t) & 15] + 32 * (t & 1);
        const float* d = kWindow.d + 32 * t;
        for (int j = 0; j < 32; ++j) sum[j] += row[j] * d[j];
    }
    state.ring = (state.ring - 1) & 15;

    alignas(16) int16_t pcm[32];
#if defined(__SSE2__)
    const __m128 hi = _mm_set1_ps(32767.0f), lo = _mm_set1_ps(-32768.0f);
    for (int j = 0; j < 32; j += 8) {
        __m128 a = _mm_min_ps(_mm_max_ps(_mm_load_ps(sum + j), lo), hi);
        __m128 b = _mm_min_ps(_mm_max_ps(_mm_load_ps(sum + j + 4), lo), hi);
        __m128i packed = _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b));
        _mm_store_si128(reinterpret_cast<__m128i*>(pcm + j), packed);
    }
#else
    for (int j = 0; j < 32; ++j) {
        float s = std::nearbyint(sum[j]);
        pcm[j] = static_cast<int16_t>(s > 32767.0f ? 32767 : s < -32768.0f ? -32768 : static_cast<int>(s));
    }
#endif
    if (stride == 1) {
        std::memcpy(out, pcm, sizeof pcm);
    } else {
        for (int j = 0; j < 32; ++j) out[j * stride] = pcm[j];
    }
}

}  // namespace quavex
