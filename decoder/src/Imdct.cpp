#include "Imdct.h"

#include <cmath>

namespace quavex {
namespace {

// The 36-point IMDCT is an 18-point DCT-IV, y[k] = sum x[n] cos(pi/72 (2n+1)(2k+1)),
// unfolded by its symmetries. The DCT-IV is computed through an 18-point DCT-II:
// with u[n] = 2 cos(pi (2n+1) / 72) x[n], DCT-II(u)[k] = y[k] + y[k-1] (and y[-1] = y[0]).
// Pairing u[n] with u[17-n] splits the DCT-II: its even outputs are a 9-point DCT-II of the
// sums (which again halves by symmetry: 41 multiplications), its odd outputs a 9 x 9 product
// with the differences. About 140 multiplications instead of 324, and well conditioned.
struct Tables {
    float pre[18];    // 2 cos(pi (2n+1) / 72)
    float odd[9][9];  // odd[m][n] = cos(pi (2n+1)(2m+1) / 36)
    float c9[5][9];   // cos(pi (2n+1) k / 18), n = 0..4
    float pre6[6];     // 2 cos(pi (2n+1) / 24)
    float split6[3];   // 1 / (2 cos(pi (2n+1) / 12))
    Tables() {
        for (int n = 0; n < 18; ++n) pre[n] = static_cast<float>(2.0 * std::cos(M_PI * (2 * n + 1) / 72.0));
        for (int m = 0; m < 9; ++m)
            for (int n = 0; n < 9; ++n) odd[m][n] = static_cast<float>(std::cos(M_PI * (2 * n + 1) * (2 * m + 1) / 36.0));
        for (int n = 0; n < 5; ++n)
            for (int k = 0; k < 9; ++k) c9[n][k] = static_cast<float>(std::cos(M_PI * (2 * n + 1) * k / 18.0));
        for (int n = 0; n < 6; ++n) pre6[n] = static_cast<float>(2.0 * std::cos(M_PI * (2 * n + 1) / 24.0));
        for (int n = 0; n < 3; ++n) split6[n] = static_cast<float>(0.5 / std::cos(M_PI * (2 * n + 1) / 12.0));
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

// X[k] = sum_{n<9} x[n] cos(pi (2n+1) k / 18). Inputs n and 8-n share their cosines up to
// the sign (-1)^k, and the middle input drops out of the odd outputs.
inline void dct9(const float* x, float* X, const Tables& t) {
    const float s0 = x[0] + x[8], s1 = x[1] + x[7], s2 = x[2] + x[6], s3 = x[3] + x[5];
    const float d0 = x[0] - x[8], d1 = x[1] - x[7], d2 = x[2] - x[6], d3 = x[3] - x[5];
    const float m = x[4];
    X[0] = s0 + s1 + s2 + s3 + m;
    for (int k = 2; k < 9; k += 2)
        X[k] = s0 * t.c9[0][k] + s1 * t.c9[1][k] + s2 * t.c9[2][k] + s3 * t.c9[3][k] + m * t.c9[4][k];
    for (int k = 1; k < 9; k += 2)
        X[k] = d0 * t.c9[0][k] + d1 * t.c9[1][k] + d2 * t.c9[2][k] + d3 * t.c9[3][k];
}

}  // namespace

void imdct36(const float* in, float* out) {
    const Tables& t = tables();
    float a[9], d[9], A[9];
    for (int n = 0; n < 9; ++n) {
        const float u0 = in[n] * t.pre[n];
        const float u1 = in[17 - n] * t.pre[17 - n];
        a[n] = u0 + u1;
        d[n] = u0 - u1;
    }
    dct9(a, A, t);
    float z[18];
    for (int m = 0; m < 9; ++m) {
        z[2 * m] = A[m];
        const float* row = t.odd[m];
        float sum = 0.0f;
        for (int n = 0; n < 9; ++n) sum += d[n] * row[n];
        z[2 * m + 1] = sum;
    }
    float y[18];
    y[0] = 0.5f * z[0];
    for (int k = 1; k < 18; ++k) y[k] = z[k] - y[k - 1];
    for (int i = 0; i < 9; ++i) out[i] = y[i + 9];
    for (int i = 9; i < 27; ++i) out[i] = -y[26 - i];
    for (int i = 27; i < 36; ++i) out[i] = -y[i - 27];
}

// The same scheme at a sixth of the size: a 6-point DCT-IV through a 6-point DCT-II made of
// two 3-point DCT-IIs.
void imdct12(const float* in, float* out) {
    const Tables& t = tables();
    static const float kCos30 = static_cast<float>(std::cos(M_PI / 6.0));
    float a[3], b[3];
    for (int n = 0; n < 3; ++n) {
        const float u0 = in[n] * t.pre6[n];
        const float u1 = in[5 - n] * t.pre6[5 - n];
        a[n] = u0 + u1;
        b[n] = (u0 - u1) * t.split6[n];
    }
    // 3-point DCT-II: X0 = x0 + x1 + x2, X1 = (x0 - x2) cos(pi/6), X2 = (x0 + x2) / 2 - x1.
    const float A0 = a[0] + a[1] + a[2], A1 = (a[0] - a[2]) * kCos30, A2 = 0.5f * (a[0] + a[2]) - a[1];
    const float B0 = b[0] + b[1] + b[2], B1 = (b[0] - b[2]) * kCos30, B2 = 0.5f * (b[0] + b[2]) - b[1];
    const float z[6] = {A0, B0 + B1, A1, B1 + B2, A2, B2};
    float y[6];
    y[0] = 0.5f * z[0];
    for (int k = 1; k < 6; ++k) y[k] = z[k] - y[k - 1];
    for (int i = 0; i < 3; ++i) out[i] = y[i + 3];
    for (int i = 3; i < 9; ++i) out[i] = -y[8 - i];
    for (int i = 9; i < 12; ++i) out[i] = -y[i - 9];
}

}  // namespace quavex
