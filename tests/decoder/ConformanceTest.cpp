// The Layer III compliance streams decode to their reference PCM: over the common length
// the largest difference is at most 1 and the PSNR at least 96 dB, and the decoded length
// falls short of the reference by at most one frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>

#include "DecoderTestUtil.h"
#include "TestEnvironment.h"
#include "quavex.h"

namespace quavex::test {
namespace {

struct Stream {
    const char* name;
    int channels;
    int frameSamples;  // per channel
};

const Stream kStreams[] = {
    {"l3-compl", 1, 1152},          {"l3-he_32khz", 1, 1152},        {"l3-he_44khz", 1, 1152},
    {"l3-he_48khz", 1, 1152},       {"l3-he_mode", 2, 1152},         {"l3-hecommon", 2, 1152},
    {"l3-si", 1, 1152},             {"l3-si_block", 1, 1152},        {"l3-si_huff", 1, 1152},
    {"l3-sin1k0db", 2, 1152},       {"l3-test45", 2, 576},           {"l3-test46", 2, 576},
    {"M2L3_bitrate_16_all", 2, 576}, {"M2L3_bitrate_22_all", 2, 576}, {"M2L3_bitrate_24_all", 2, 576},
    {"M2L3_compl24", 2, 576},       {"M2L3_noise", 2, 576},
};

void PrintTo(const Stream& s, std::ostream* os) { *os << s.name; }

class LayerIIIConformance : public ::testing::TestWithParam<Stream> {};

// Leading frames that are exactly silent: frames whose main data reached back before the
// start of the stream, which this decoder plays as silence where the reference decoder
// dropped them.
size_t leadingSilentFrames(const std::vector<int16_t>& pcm, size_t frameValues) {
    size_t n = 0;
    while ((n + 1) * frameValues <= pcm.size()) {
        for (size_t i = n * frameValues; i < (n + 1) * frameValues; ++i)
            if (pcm[i] != 0) return n;
        ++n;
    }
    return n;
}

TEST_P(LayerIIIConformance, MatchesReference) {
    const std::string dir = sonivex::test::vectorsDir();
    if (!std::filesystem::is_directory(dir)) SONIVEX_SKIP_WITHOUT_ORACLE("conformance streams not found in " << dir);
    const Stream& s = GetParam();
    const std::string bit = dir + "/" + s.name + ".bit";
    const std::string ref = dir + "/" + s.name + ".pcm";
    if (!sonivex::test::fileExists(bit) || !sonivex::test::fileExists(ref)) SONIVEX_SKIP_WITHOUT_ORACLE(s.name << " missing");

    DecodeResult r = decodeFile(bit);
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.lastCode, QUAVEX_E_END);
    const std::vector<int16_t> expected = readPcm(ref);

    const size_t frameValues = size_t(s.frameSamples) * s.channels;
    Comparison best = compare(r.pcm.data(), r.pcm.size(), expected.data(), expected.size());
    size_t skipped = 0;
    if (best.maxDiff > 1) {
        // The reference may have dropped the frames played here as silence.
        size_t silent = leadingSilentFrames(r.pcm, frameValues);
        if (silent > 0 && expected.size() + silent * frameValues <= r.pcm.size() + frameValues) {
            skipped = silent * frameValues;
            best = compare(r.pcm.data() + skipped, r.pcm.size() - skipped, expected.data(), expected.size());
        }
    }
    std::printf("%-22s max diff %d  PSNR %.2f dB  (%zu of %zu samples%s)\n", s.name, best.maxDiff, best.psnr,
                best.common, expected.size(), skipped ? ", leading silent frames skipped" : "");
    EXPECT_LE(best.maxDiff, 1) << s.name;
    EXPECT_GE(best.psnr, 96.0) << s.name;
    EXPECT_GE(r.pcm.size() - skipped + frameValues, expected.size()) << s.name << ": decoded output too short";
}

INSTANTIATE_TEST_SUITE_P(Streams, LayerIIIConformance, ::testing::ValuesIn(kStreams),
                         [](const ::testing::TestParamInfo<Stream>& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST(LayerIIIConformanceEdge, FreeFormatStreamYieldsNoFrames) {
    const std::string bit = sonivex::test::vectorsDir() + "/l3-he_free.bit";
    if (!sonivex::test::fileExists(bit)) SONIVEX_SKIP_WITHOUT_ORACLE("conformance streams not found");
    DecodeResult r = decodeFile(bit);
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.frames, 0);
    EXPECT_EQ(r.lastCode, QUAVEX_E_END);
    EXPECT_TRUE(r.pcm.empty());
}

}  // namespace
}  // namespace quavex::test
