// The Layer I and Layer II conformance streams, decoded by the layer decoders through the
// test-only frame walker and reference synthesis, against their reference PCM.
#include <gtest/gtest.h>

#include <cstdio>

#include "ReferenceDecoder.h"
#include "TestEnvironment.h"

namespace {

using namespace quavex::testing;

class Layer12Conformance : public ::testing::TestWithParam<const char*> {};

TEST_P(Layer12Conformance, MatchesReferencePcm) {
    const std::string dir = sonivex::test::vectorsDir();
    const std::string name = GetParam();
    const std::string bit = dir + "/" + name + ".bit";
    const std::string ref = dir + "/" + name + ".pcm";
    if (!sonivex::test::fileExists(bit) || !sonivex::test::fileExists(ref))
        GTEST_SKIP() << "conformance streams not found in " << dir << " (set SONIVEX_VECTORS)";

    const WalkResult decoded = decodeLayer12Stream(readFile(bit));
    const std::vector<int16_t> expected = readPcm16(ref);
    EXPECT_EQ(decoded.damaged, 0);
    ASSERT_GT(decoded.frames, 0);

    const PcmDiff diff = comparePcm(decoded.pcm, expected);
    // Every byte of a conformance stream belongs to a decoded frame; the references are
    // padded at the end, so only the common length is compared.
    EXPECT_EQ(decoded.skipped, 0);
    ASSERT_GT(diff.compared, 0u);
    EXPECT_LE(diff.maxAbs, 1);
    EXPECT_GE(diff.psnr, 96.0);
    std::printf("%s: %d frames, %zu samples compared, max diff %d, PSNR %.1f dB\n", name.c_str(),
                decoded.frames, diff.compared, diff.maxAbs, diff.psnr);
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

// Free-format and damaged Layer II streams: free format yields no frames; the others decode
// without crashing and every frame is either decoded or abandoned.
TEST(Layer12NonStandard, FreeFormatAndIllegalStreamsNeverCrash) {
    const std::string dir = sonivex::test::vectorsDir();
    if (!sonivex::test::fileExists(dir + "/l2-nonstandard-free_format.bit"))
        GTEST_SKIP() << "conformance streams not found in " << dir << " (set SONIVEX_VECTORS)";

    const WalkResult free = decodeLayer12Stream(readFile(dir + "/l2-nonstandard-free_format.bit"));
    EXPECT_EQ(free.frames, 0);
    EXPECT_TRUE(free.pcm.empty());

    for (const char* name : {"l2-nonstandard-fl1_fl2_ff", "l2-nonstandard-test32-size",
                             "ILL2_center2", "ILL2_dual", "ILL2_dynx22", "ILL2_dynx31",
                             "ILL2_dynx32", "ILL2_ext_switching", "ILL2_layer1", "ILL2_mono",
                             "ILL2_multilingual", "ILL2_overalloc1", "ILL2_overalloc2",
                             "ILL2_prediction", "ILL2_samples", "ILL2_scf63", "ILL2_tca21",
                             "ILL2_tca30", "ILL2_tca30_PC", "ILL2_tca31_PC", "ILL2_tca31_mtx0",
                             "ILL2_tca31_mtx2", "ILL2_tca32_PC", "ILL2_wrongcrc", "ILL4_ext_id1",
                             "ILL4_sync", "ILL4_wrong_length1", "ILL4_wrong_length2",
                             "ILL4_wrongcrc"}) {
        SCOPED_TRACE(name);
        const WalkResult r = decodeLayer12Stream(readFile(dir + "/" + name + ".bit"));
        size_t perFrame = 0;
        if (r.frames) perFrame = r.pcm.size() / r.frames;
        EXPECT_TRUE(perFrame == 0 || perFrame % 384 == 0);
    }
}

}  // namespace
