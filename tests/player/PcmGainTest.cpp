// The player's gain on decoded samples: scaled, rounded, and held at full scale instead of
// wrapping around.
#include <gtest/gtest.h>

#include <vector>

#include "PcmConverter.h"

namespace {

TEST(PcmGain, ScalesAndHoldsAtFullScale) {
    const struct {
        double factor;
        std::vector<qint16> in, out;
    } cases[] = {
        {0.5, {1000, -1000, 3, -3, 0}, {500, -500, 2, -2, 0}},
        {2.0, {20000, -20000, 16383, -16384}, {32767, -32768, 32766, -32768}},
        {1.0, {32767, -32768}, {32767, -32768}},
        {0.0, {123, -456}, {0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<qint16> samples = c.in;
        vireo::ScalePcm(samples.data(), static_cast<qsizetype>(samples.size()), c.factor);
        EXPECT_EQ(samples, c.out) << c.factor;
    }
}

}  // namespace
