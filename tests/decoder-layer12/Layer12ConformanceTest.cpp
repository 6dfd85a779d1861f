// The Layer I and Layer II conformance streams against their reference PCM, decoded twice:
// through the library's exports, and by the layer decoders alone through the test-only
// frame walker and direct-form synthesis (which tells a layer fault from a stream or
// synthesis fault).
#include <gtest/gtest.h>

#include <cstdio>

#include "LibraryDecode.h"
#include "ReferenceDecoder.h"
#include "TestEnvironment.h"
#include "quavex.h"

namespace {

using namespace quavex::testing;

bool haveVectors(const std::string& name) {
    const std::string dir = sonivex::test::vectorsDir();
    return sonivex::test::fileExists(dir + "/" + name + ".bit") &&
           sonivex::test::fileExists(dir + "/" + name + ".pcm");
}

std::string vector(const std::string& name, const char* ext) {
    return sonivex::test::vectorsDir() + "/" + name + ext;
}

// Maximum difference 1 and at least 96 dB over the common length (the references are padded
// at the end).
void expectMatches(const std::vector<int16_t>& pcm, const std::string& name, const char* path) {
    const std::vector<int16_t> expected = readPcm16(vector(name, ".pcm"));
    const PcmDiff diff = comparePcm(pcm, expected);
    ASSERT_GT(diff.compared, 0u);
    EXPECT_LE(diff.maxAbs, 1);
    EXPECT_GE(diff.psnr, 96.0);
    std::printf("%s (%s): %zu samples compared, max diff %d, PSNR %.1f dB\n", name.c_str(), path,
                diff.compared, diff.maxAbs, diff.psnr);
}

class Layer12Conformance : public ::testing::TestWithParam<const char*> {};

TEST_P(Layer12Conformance, LibraryMatchesReferencePcm) {
    const std::string name = GetParam();
    if (!haveVectors(name))
        GTEST_SKIP() << "conformance streams not found in " << sonivex::test::vectorsDir()
                     << " (set SONIVEX_VECTORS)";
    const LibraryResult lib = decodeWithLibrary(vector(name, ".bit"), sonivex::test::testHome() + "/out.raw");
    ASSERT_EQ(lib.openInput, 0);
    EXPECT_EQ(lib.last, QUAVEX_E_END);
    EXPECT_EQ(lib.damaged, 0);
    // Every frame of the stream comes out.
    EXPECT_EQ(lib.frames, decodeLayer12Stream(readFile(vector(name, ".bit"))).frames);
    expectMatches(lib.pcm, name, "library");
}

TEST_P(Layer12Conformance, LayerDecodersMatchReferencePcm) {
    const std::string name = GetParam();
    if (!haveVectors(name))
        GTEST_SKIP() << "conformance streams not found in " << sonivex::test::vectorsDir()
                     << " (set SONIVEX_VECTORS)";
    const WalkResult decoded = decodeLayer12Stream(readFile(vector(name, ".bit")));
    EXPECT_EQ(decoded.damaged, 0);
    EXPECT_EQ(decoded.skipped, 0);  // every byte belongs to a frame
    ASSERT_GT(decoded.frames, 0);
    expectMatches(decoded.pcm, name, "layer decoders");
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

// Free format is not supported: such a stream gives no frame at all and ends with -514.
TEST(Layer12NonStandard, FreeFormatYieldsNoFrames) {
    for (const char* name : {"l2-nonstandard-free_format", "l2-nonstandard-fl1_fl2_ff"}) {
        SCOPED_TRACE(name);
        if (!sonivex::test::fileExists(vector(name, ".bit"))) GTEST_SKIP() << "no conformance streams";
        const LibraryResult lib = decodeWithLibrary(vector(name, ".bit"), sonivex::test::testHome() + "/out.raw");
        EXPECT_EQ(lib.openInput, 0);
        EXPECT_EQ(lib.frames, 0);
        EXPECT_EQ(lib.last, QUAVEX_E_END);
        EXPECT_TRUE(lib.pcm.empty());
        EXPECT_EQ(decodeLayer12Stream(readFile(vector(name, ".bit"))).frames, 0);
    }
}

// Damaged and unusual Layer II streams (illegal modes and bitrates, wrong CRCs, lost sync,
// over-allocation, scale factor 63): decoding runs to the end of the input and every frame
// that comes out agrees with the reference decoding to 1 LSB. The one-frame streams and the
// references come from the same collection; a stream whose frame the reference decoder
// dropped while this decoder keeps it (l2-nonstandard-test32-size) is only decoded.
TEST(Layer12NonStandard, DamagedStreamsDecodeToTheEnd) {
    const char* matching[] = {
        "ILL2_center2", "ILL2_dual", "ILL2_dynx22", "ILL2_dynx31", "ILL2_dynx32",
        "ILL2_ext_switching", "ILL2_layer1", "ILL2_layer3", "ILL2_mono", "ILL2_multilingual",
        "ILL2_overalloc1", "ILL2_overalloc2", "ILL2_prediction", "ILL2_samples", "ILL2_scf63",
        "ILL2_tca21", "ILL2_tca30", "ILL2_tca30_PC", "ILL2_tca31_PC", "ILL2_tca31_mtx0",
        "ILL2_tca31_mtx2", "ILL2_tca32_PC", "ILL2_wrongcrc", "ILL4_ext_id1", "ILL4_sync",
        "ILL4_wrong_length1", "ILL4_wrong_length2", "ILL4_wrongcrc"};
    for (const char* name : matching) {
        SCOPED_TRACE(name);
        if (!haveVectors(name)) GTEST_SKIP() << "no conformance streams";
        const LibraryResult lib = decodeWithLibrary(vector(name, ".bit"), sonivex::test::testHome() + "/out.raw");
        ASSERT_EQ(lib.openInput, 0);
        EXPECT_EQ(lib.last, QUAVEX_E_END);
        const std::vector<int16_t> expected = readPcm16(vector(name, ".pcm"));
        EXPECT_EQ(lib.pcm.size(), expected.size());
        if (!expected.empty()) {
            EXPECT_LE(comparePcm(lib.pcm, expected).maxAbs, 1);
        }
    }
    const char* name = "l2-nonstandard-test32-size";
    if (sonivex::test::fileExists(vector(name, ".bit"))) {
        const LibraryResult lib = decodeWithLibrary(vector(name, ".bit"), sonivex::test::testHome() + "/out.raw");
        EXPECT_EQ(lib.last, QUAVEX_E_END);
        EXPECT_EQ(lib.frames, 63);
    }
}

}  // namespace
