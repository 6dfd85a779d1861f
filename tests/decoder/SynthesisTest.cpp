// The synthesis filterbank against the standard's direct formula, its clipping and its
// silence; the IMDCTs against their definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Imdct.h"
#include "Synthesis.h"

namespace quavex {
namespace {
#include "SynthesisWindow.inc"
}  // namespace

namespace {

// The standard's synthesis in double precision: a 1024-value shift register V.
struct ReferenceSynthesis {
    std::vector<double> v = std::vector<double>(1024, 0.0);
    void slot(const float* s, double* out) {
        for (int i = 1023; i >= 64; --i) v[i] = v[i - 64];
        for (int i = 0; i < 64; ++i) {
            double sum = 0;
            for (int k = 0; k < 32; ++k) sum += std::cos((16 + i) * (2 * k + 1) * M_PI / 64) * s[k];
            v[i] = sum;
        }
        double u[512];
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 32; ++j) {
                u[i * 64 + j] = v[i * 128 + j];
                u[i * 64 + 32 + j] = v[i * 128 + 96 + j];
            }
        for (int j = 0; j < 32; ++j) {
            double sum = 0;
            for (int i = 0; i < 16; ++i) sum += u[j + 32 * i] * (kWindowD65536[j + 32 * i] / 65536.0);
            out[j] = sum * 32768.0;
        }
    }
};

TEST(Synthesis, MatchesTheStandardFormula) {
    SynthesisState state;
    state.reset();
    ReferenceSynthesis ref;
    std::mt19937 rng(5);
    std::normal_distribution<float> dist(0.0f, 0.05f);
    int worst = 0;
    for (int slot = 0; slot < 64; ++slot) {
        float in[32];
        for (float& x : in) x = dist(rng);
        int16_t out[32];
        synthesizeSlot(state, in, out, 1);
        double expected[32];
        ref.slot(in, expected);
        for (int j = 0; j < 32; ++j) {
            double e = std::nearbyint(expected[j]);
            e = std::min(32767.0, std::max(-32768.0, e));
            worst = std::max(worst, std::abs(out[j] - static_cast<int>(e)));
        }
    }
    EXPECT_LE(worst, 1);
}

TEST(Synthesis, SilenceStaysExactlyZero) {
    SynthesisState state;
    state.reset();
    float zeros[32] = {};
    int16_t out[64];
    for (int slot = 0; slot < 40; ++slot) {
        synthesizeSlot(state, zeros, out, 2);
        for (int j = 0; j < 32; ++j) ASSERT_EQ(out[2 * j], 0);
    }
}

TEST(Synthesis, OvershootClipsWithoutWrapping) {
    SynthesisState state;
    state.reset();
    int16_t out[32];
    int hiCount = 0, loCount = 0;
    for (int slot = 0; slot < 40; ++slot) {
        float in[32] = {};
        in[1] = (slot / 2) % 2 ? 2.5f : -2.5f;  // a loud low tone, beyond full scale
        synthesizeSlot(state, in, out, 1);
        for (int16_t v : out) {
            hiCount += v == 32767;
            loCount += v == -32768;
        }
        if (slot > 20) {
            for (int j = 1; j < 32; ++j) ASSERT_LT(std::abs(out[j] - out[j - 1]), 40000) << "wrapped around";
        }
    }
    EXPECT_GT(hiCount, 0);
    EXPECT_GT(loCount, 0);
}

TEST(Imdct, MatchesDefinitions) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    float in[18], out[36];
    for (float& x : in) x = dist(rng);
    imdct36(in, out);
    for (int i = 0; i < 36; ++i) {
        double sum = 0;
        for (int k = 0; k < 18; ++k) sum += in[k] * std::cos(M_PI / 72 * (2 * i + 1 + 18) * (2 * k + 1));
        EXPECT_NEAR(out[i], sum, 1e-4) << i;
    }
    float out12[12];
    imdct12(in, out12);
    for (int i = 0; i < 12; ++i) {
        double sum = 0;
        for (int k = 0; k < 6; ++k) sum += in[k] * std::cos(M_PI / 24 * (2 * i + 1 + 6) * (2 * k + 1));
        EXPECT_NEAR(out12[i], sum, 1e-4) << i;
    }
}

}  // namespace
}  // namespace quavex
