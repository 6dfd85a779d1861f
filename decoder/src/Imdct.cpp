#include "Imdct.h"

#include <cmath>

#include "Synthesis.h"

namespace quavex {
namespace {

#include "Transforms.inc"

struct Tables : ImdctTables {
    Tables() {
        for (int n = 0; n < 18; ++n) pre[n] = static_cast<float>(2.0 * std::cos(M_PI * (2 * n + 1) / 72.0));
        for (int m = 0; m < 9; ++m)
            for (int n = 0; n < 9; ++n) odd[m][n] = static_cast<float>(std::cos(M_PI * (2 * n + 1) * (2 * m + 1) / 36.0));
        for (int n = 0; n < 5; ++n)
            for (int k = 0; k < 9; ++k) c9[n][k] = static_cast<float>(std::cos(M_PI * (2 * n + 1) * k / 18.0));
        for (int n = 0; n < 6; ++n) pre6[n] = static_cast<float>(2.0 * std::cos(M_PI * (2 * n + 1) / 24.0));
        for (int n = 0; n < 3; ++n) split6[n] = static_cast<float>(0.5 / std::cos(M_PI * (2 * n + 1) / 12.0));
        cos30 = static_cast<float>(std::cos(M_PI / 6.0));
    }
};

}  // namespace

const ImdctTables& imdctTables() {
    static const Tables t;
    return t;
}

void imdct36(const float* in, float* out) { imdct36v<float>(in, out, imdctTables()); }

// The same scheme at a sixth of the size: a 6-point DCT-IV through a 6-point DCT-II made of
// two 3-point DCT-IIs.
void imdct12(const float* in, float* out) {
    const ImdctTables& t = imdctTables();
    float a[3], b[3];
    for (int n = 0; n < 3; ++n) {
        const float u0 = in[n] * t.pre6[n];
        const float u1 = in[5 - n] * t.pre6[5 - n];
        a[n] = u0 + u1;
        b[n] = (u0 - u1) * t.split6[n];
    }
    // 3-point DCT-II: X0 = x0 + x1 + x2, X1 = (x0 - x2) cos(pi/6), X2 = (x0 + x2) / 2 - x1.
    const float A0 = a[0] + a[1] + a[2], A1 = (a[0] - a[2]) * t.cos30, A2 = 0.5f * (a[0] + a[2]) - a[1];
    const float B0 = b[0] + b[1] + b[2], B1 = (b[0] - b[2]) * t.cos30, B2 = 0.5f * (b[0] + b[2]) - b[1];
    const float z[6] = {A0, B0 + B1, A1, B1 + B2, A2, B2};
    float y[6];
    y[0] = 0.5f * z[0];
    for (int k = 1; k < 6; ++k) y[k] = z[k] - y[k - 1];
    for (int i = 0; i < 3; ++i) out[i] = y[i + 3];
    for (int i = 3; i < 9; ++i) out[i] = -y[8 - i];
    for (int i = 9; i < 12; ++i) out[i] = -y[i - 9];
}

}  // namespace quavex
