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

const Kernels* runnableKernels(SimdPath path) {
    switch (path) {
    case SimdPath::Scalar: return &scalarKernels();
    case SimdPath::Sse2: return sse2Kernels();  // every x86-64 processor has SSE2
    case SimdPath::Avx2:
#if defined(__x86_64__)
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return avx2Kernels();
#endif
        return nullptr;
    }
    return nullptr;
}

namespace {

const Kernels& select() {
    const Kernels* sse2 = runnableKernels(SimdPath::Sse2);
    const Kernels* avx2 = runnableKernels(SimdPath::Avx2);
    switch (choosePath(std::getenv("QUAVEX_SIMD"), sse2 != nullptr, avx2 != nullptr)) {
    case SimdPath::Avx2: return *avx2;
    case SimdPath::Sse2: return *sse2;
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
