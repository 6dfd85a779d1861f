// The inverse MDCTs of the Layer III hybrid filterbank.
#pragma once

namespace quavex {

// 18 coefficients to 36 time samples (not windowed).
void imdct36(const float* in, float* out);
// 6 coefficients to 12 time samples (not windowed).
void imdct12(const float* in, float* out);

}  // namespace quavex
