// The decoder's vector paths: which one a request selects, and every path the processor
// runs against the scalar one (synthesis within 1 of it, the IMDCTs to float precision).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Imdct.h"
#include "Simd.h"
#include "Synthesis.h"

namespace quavex {
namespace {

TEST(SimdPath, RequestsAndWhatTheProcessorOffers) {
    struct Case {
        const char* request;
        bool sse2, avx2;
        SimdPath expected;
    };
    const Case cases[] = {
        {nullptr, true, true, SimdPath::Avx2},      {nullptr, true, false, SimdPath::Sse2},
        {nullptr, false, false, SimdPath::Scalar},  {"scalar", true, true, SimdPath::Scalar},
        {"sse2", true, true, SimdPath::Sse2},       {"avx2", true, true, SimdPath::Avx2},
        {"avx2", true, false, SimdPath::Sse2},      {"sse2", false, false, SimdPath::Scalar},
        {"AVX512", true, true, SimdPath::Avx2},     {"", true, false, SimdPath::Sse2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(choosePath(c.request, c.sse2, c.avx2), c.expected)
            << (c.request ? c.request : "(none)") << " sse2=" << c.sse2 << " avx2=" << c.avx2;
}

// The suites registered once per path rely on this.
TEST(SimdPath, TheForcedPathIsTheOneInUse) {
    const char* request = std::getenv("QUAVEX_SIMD");
    const std::string r = request ? request : "";
    if (r == "scalar" || (r == "sse2" && runnableKernels(SimdPath::Sse2)) ||
        (r == "avx2" && runnableKernels(SimdPath::Avx2)))
        EXPECT_EQ(kernels().name, r);
    else
        EXPECT_EQ(kernels().path, runnableKernels(SimdPath::Avx2)   ? SimdPath::Avx2
                                  : runnableKernels(SimdPath::Sse2) ? SimdPath::Sse2
                                                                    : SimdPath::Scalar);
}

std::vector<const Kernels*> vectorPaths() {
    std::vector<const Kernels*> paths;
    for (SimdPath p : {SimdPath::Sse2, SimdPath::Avx2})
        if (const Kernels* k = runnableKernels(p)) paths.push_back(k);
    return paths;
}

// Stereo synthesis of many slots at once on each path against the scalar path one slot
// and one channel at a time: the interleaving, the slot groups and the ring must agree.
TEST(SimdKernels, SynthesisMatchesTheScalarPath) {
    std::mt19937 rng(11);
    std::normal_distribution<float> dist(0.0f, 0.2f);  // loud enough to clip now and then
    for (const Kernels* k : vectorPaths()) {
        for (int slots : {1, 5, 18, 37}) {
            SCOPED_TRACE(std::string(k->name) + ", slots " + std::to_string(slots));
            SynthesisState ours[2], ref[2];
            for (int ch = 0; ch < 2; ++ch) {
                ours[ch].reset();
                ref[ch].reset();
            }
            int worst = 0;
            for (int round = 0; round < 4; ++round) {
                std::vector<float> left(slots * 32), right(slots * 32);
                for (float& x : left) x = dist(rng);
                for (float& x : right) x = dist(rng);
                std::vector<int16_t> out(slots * 64);
                k->synthesize(ours, left.data(), right.data(), slots, out.data());
                for (int s = 0; s < slots; ++s) {
                    int16_t l[32], r[32];
                    scalarKernels().synthesize(&ref[0], &left[s * 32], nullptr, 1, l);
                    scalarKernels().synthesize(&ref[1], &right[s * 32], nullptr, 1, r);
                    for (int j = 0; j < 32; ++j) {
                        worst = std::max(worst, std::abs(out[s * 64 + 2 * j] - l[j]));
                        worst = std::max(worst, std::abs(out[s * 64 + 2 * j + 1] - r[j]));
                    }
                }
            }
            EXPECT_LE(worst, 1);
        }
    }
}

// The long-block kernel against imdct36 subband by subband: windows per subband (two of
// them differ, as with the mixed flag), overlap-add, the odd subbands' odd slots negated.
TEST(SimdKernels, LongBlockImdctsMatchTheDefinitionOnEveryPath) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    float winA[36], winB[36];
    for (int i = 0; i < 36; ++i) {
        winA[i] = dist(rng);
        winB[i] = dist(rng);
    }
    const float* windows[32];
    for (int sb = 0; sb < 32; ++sb) windows[sb] = sb < 2 ? winA : winB;
    std::vector<const Kernels*> paths = vectorPaths();
    paths.push_back(&scalarKernels());
    for (const Kernels* k : paths) {
        for (int count : {8, 16, 32}) {
            SCOPED_TRACE(std::string(k->name) + ", subbands " + std::to_string(count));
            alignas(32) float in[576];
            for (float& x : in) x = dist(rng);
            alignas(32) float overlap[18][32], expectedOverlap[18][32], out[18][32];
            for (int i = 0; i < 18; ++i)
                for (int sb = 0; sb < 32; ++sb) overlap[i][sb] = expectedOverlap[i][sb] = dist(rng);
            k->imdctLong(in, windows, count, overlap, out);
            for (int sb = 0; sb < count; ++sb) {
                float y[36];
                imdct36(in + 18 * sb, y);
                for (int i = 0; i < 18; ++i) {
                    float expected = y[i] * windows[sb][i] + expectedOverlap[i][sb];
                    if (sb & i & 1) expected = -expected;
                    ASSERT_NEAR(out[i][sb], expected, 1e-4f) << "subband " << sb << ", slot " << i;
                    ASSERT_NEAR(overlap[i][sb], y[18 + i] * windows[sb][18 + i], 1e-4f)
                        << "subband " << sb << ", slot " << i;
                }
            }
            for (int i = 0; i < 18; ++i)
                for (int sb = count; sb < 32; ++sb)
                    ASSERT_EQ(overlap[i][sb], expectedOverlap[i][sb]) << "subband " << sb << " beyond the count";
        }
    }
}

}  // namespace
}  // namespace quavex
