#include "Simd.h"

#include <cstdlib>
#include <cstring>

namespace quavex {

SimdPath choosePath(const char* request, bool haveSse2, bool haveAvx2Fma) {
    const SimdPath best = haveAvx2Fma ? SimdPath::Avx2 : haveSse2 ? SimdPath::Sse2 : SimdPath::Scalar;
    if (!request) return best;
    if (std::strcmp(request, "scalar") == 0) return SimdPath::Scalar;
    if (std::strcmp(request, "sse2") == 0 && haveSse2) return SimdPath::Sse2;
    if (std::strcmp(request, "avx2") == 0 && haveAvx2Fma) return SimdPath::Avx2;
    return best;
}

namespace {

const Kernels& select() {
    bool sse2 = false, avx2 = false;
#if defined(__x86_64__)
    __builtin_cpu_init();
    sse2 = sse2Kernels() != nullptr;
    avx2 = avx2Kernels() != nullptr && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#endif
    switch (choosePath(std::getenv("QUAVEX_SIMD"), sse2, avx2)) {
    case SimdPath::Avx2: return *avx2Kernels();
    case SimdPath::Sse2: return *sse2Kernels();
    case SimdPath::Scalar: break;
    }
    return scalarKernels();
}

}  // namespace

const Kernels& kernels() {
    static const Kernels& chosen = select();
    return chosen;
}

}  // namespace quavex
