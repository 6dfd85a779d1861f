// Layer II files made at test time by twolame, decoded by the library (and by the layer
// decoders alone through the test-only frame walker and reference synthesis) and by mpg123:
// they must agree to within 90 dB.
#include <gtest/gtest.h>

#include "DecoderTestUtil.h"
#include "ReferenceDecoder.h"
#include "TestEnvironment.h"
#include "quavex.h"
#include "Twolame.h"

namespace {

using namespace quavex::testing;

class Layer2Twolame : public ::testing::TestWithParam<TwolameCase> {};

TEST_P(Layer2Twolame, AgreesWithMpg123) {
    if (!sonivex::test::haveProgram("twolame") || !sonivex::test::haveProgram("mpg123"))
        SONIVEX_SKIP_WITHOUT_ORACLE("twolame or mpg123 not installed; Layer II fixtures not checked");
    const TwolameCase& c = GetParam();
    const std::string dir = sonivex::test::testHome();
    const std::string mp2 = encodeWithTwolame(c, dir);
    ASSERT_FALSE(mp2.empty()) << "twolame failed for " << c.name;
    const std::vector<int16_t> oracle = decodeWithMpg123(mp2, dir);
    ASSERT_FALSE(oracle.empty()) << "mpg123 failed for " << c.name;

    const quavex::test::DecodeResult lib = quavex::test::decodeFile(mp2);
    ASSERT_TRUE(lib.opened);
    EXPECT_EQ(lib.lastCode, QUAVEX_E_END);
    EXPECT_EQ(lib.damaged, 0);
    EXPECT_EQ(lib.pcm.size(), oracle.size());
    const PcmDiff diff = comparePcm(lib.pcm, oracle);
    ASSERT_GT(diff.compared, 0u);
    EXPECT_GE(diff.psnr, 90.0) << "library, max difference " << diff.maxAbs;

    const WalkResult ours = decodeLayer12Stream(readFile(mp2));
    EXPECT_EQ(ours.damaged, 0);
    EXPECT_EQ(ours.channels, c.mode == 'm' ? 1 : 2);
    EXPECT_EQ(ours.pcm.size(), oracle.size());
    const PcmDiff walkerDiff = comparePcm(ours.pcm, oracle);
    EXPECT_GE(walkerDiff.psnr, 90.0) << "layer decoders, max difference " << walkerDiff.maxAbs;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Layer2Twolame, ::testing::ValuesIn(twolameCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
