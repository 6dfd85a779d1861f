// The inverse MDCTs of the Layer III hybrid filterbank.
#pragma once

namespace quavex {

// The constants of the transforms, shared by every vector path.
struct ImdctTables {
    float pre[18];     // 2 cos(pi (2n+1) / 72)
    float odd[9][9];   // odd[m][n] = cos(pi (2n+1)(2m+1) / 36)
    float c9[5][9];    // cos(pi (2n+1) k / 18), n = 0..4
    float pre6[6];     // 2 cos(pi (2n+1) / 24)
    float split6[3];   // 1 / (2 cos(pi (2n+1) / 12))
    float cos30;       // cos(pi / 6)
};
const ImdctTables& imdctTables();

// 18 coefficients to 36 time samples (not windowed).
void imdct36(const float* in, float* out);
// 6 coefficients to 12 time samples (not windowed).
void imdct12(const float* in, float* out);

}  // namespace quavex
