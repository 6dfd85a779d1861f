// The Layer I and Layer II conformance streams decoded by the layer decoders alone, through
// the test-only frame walker and direct-form synthesis, against their reference PCM: a
// failure here points at the layer decoders rather than the stream layer or the synthesis.
// (The library's own decoding of these streams is checked by the decoder's conformance
// suite.)
#include <gtest/gtest.h>

#include <cstdio>

#include "DecoderTestUtil.h"
#include "ReferenceDecoder.h"
#include "TestEnvironment.h"

namespace {

using namespace quavex::testing;

std::string vector(const std::string& name, const char* ext) {
    return sonivex::test::vectorsDir() + "/" + name + ext;
}

class Layer12Conformance : public ::testing::TestWithParam<const char*> {};

TEST_P(Layer12Conformance, LayerDecodersMatchReferencePcm) {
    const std::string name = GetParam();
    if (!sonivex::test::fileExists(vector(name, ".bit")) || !sonivex::test::fileExists(vector(name, ".pcm")))
        SONIVEX_SKIP_WITHOUT_ORACLE("conformance streams not found in " << sonivex::test::vectorsDir()
                     << " (set SONIVEX_VECTORS)");
    const WalkResult decoded = decodeLayer12Stream(readFile(vector(name, ".bit")));
    EXPECT_EQ(decoded.damaged, 0);
    EXPECT_EQ(decoded.skipped, 0);  // every byte belongs to a frame
    ASSERT_GT(decoded.frames, 0);

    const PcmDiff diff = comparePcm(decoded.pcm, readPcm16(vector(name, ".pcm")));
    ASSERT_GT(diff.compared, 0u);
    EXPECT_LE(diff.maxAbs, 1);
    EXPECT_GE(diff.psnr, 96.0);
    std::printf("%s: %d frames, %zu samples compared, max diff %d, PSNR %.1f dB\n", name.c_str(),
                decoded.frames, diff.compared, diff.maxAbs, diff.psnr);

    // The library's stream layer finds the same frames and none is dropped.
    const quavex::test::DecodeResult lib = quavex::test::decodeFile(vector(name, ".bit"));
    EXPECT_EQ(lib.frames, decoded.frames);
    EXPECT_EQ(lib.damaged, 0);
}

INSTANTIATE_TEST_SUITE_P(Streams, Layer12Conformance,
                         ::testing::Values("l1-fl1", "l1-fl2", "l1-fl3", "l1-fl4", "l1-fl5",
                                           "l1-fl6", "l1-fl7", "l1-fl8", "l2-fl10", "l2-fl11",
                                           "l2-fl12", "l2-fl13", "l2-fl14", "l2-fl15",
                                           "l2-fl16", "l2-test32"),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

TEST(Layer12NonStandard, FreeFormatGivesNoFrames) {
    const std::string bit = vector("l2-nonstandard-free_format", ".bit");
    if (!sonivex::test::fileExists(bit)) SONIVEX_SKIP_WITHOUT_ORACLE("conformance streams not found");
    const WalkResult r = decodeLayer12Stream(readFile(bit));
    EXPECT_EQ(r.frames, 0);
    EXPECT_TRUE(r.pcm.empty());
}

}  // namespace
