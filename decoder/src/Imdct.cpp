#include "Imdct.h"

#include <cmath>

namespace quavex {
namespace {

// The 36-point IMDCT is an 18-point DCT-IV, y[n] = sum X[k] cos(pi/72 (2n+1)(2k+1)),
// unfolded by its symmetries; the DCT-IV accumulates one constant row per non-zero input,
// which vectorises well and skips the zero coefficients common at high frequencies.
struct Tables {
    alignas(16) float dct4[18][20];  // row k: cos(pi/72 (2n+1)(2k+1)) for n = 0..17, padded
    float c12[6][12];                // cos(pi/24 (2i+1+6)(2k+1))
    Tables() {
        for (int k = 0; k < 18; ++k) {
            for (int n = 0; n < 18; ++n)
                dct4[k][n] = static_cast<float>(std::cos(M_PI / 72.0 * (2 * n + 1) * (2 * k + 1)));
            dct4[k][18] = dct4[k][19] = 0.0f;
        }
        for (int k = 0; k < 6; ++k)
            for (int i = 0; i < 12; ++i)
                c12[k][i] = static_cast<float>(std::cos(M_PI / 24.0 * (2 * i + 1 + 6) * (2 * k + 1)));
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

}  // namespace

void imdct36(const float* in, float* out) {
    const Tables& t = tables();
    alignas(16) float y[20] = {};
    for (int k = 0; k < 18; ++k) {
        const float xk = in[k];
        if (xk == 0.0f) continue;
        const float* row = t.dct4[k];
        for (int n = 0; n < 20; ++n) y[n] += xk * row[n];
    }
    for (int i = 0; i < 9; ++i) out[i] = y[i + 9];
    for (int i = 9; i < 27; ++i) out[i] = -y[26 - i];
    for (int i = 27; i < 36; ++i) out[i] = -y[i - 27];
}

void imdct12(const float* in, float* out) {
    const Tables& t = tables();
    for (int i = 0; i < 12; ++i) out[i] = 0.0f;
    for (int k = 0; k < 6; ++k) {
        const float xk = in[k];
        if (xk == 0.0f) continue;
        for (int i = 0; i < 12; ++i) out[i] += xk * t.c12[k][i];
    }
}

}  // namespace quavex
