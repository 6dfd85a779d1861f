// TEST-ONLY synthesis window: the standard's 512 coefficients D[i] in their own order,
// stored exactly as integers D[i] × 65536.
#pragma once

namespace quavex::testing {

extern const int kSynthesisWindow65536[512];

}  // namespace quavex::testing
