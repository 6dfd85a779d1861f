// Files made by libmp3lame decode like mpg123 decodes them (PSNR of at least 90 dB) across
// MPEG-1, MPEG-2 and MPEG-2.5 rates, mono, stereo and joint stereo, CBR and VBR with tag.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "DecoderTestUtil.h"
#include "TestEnvironment.h"
#include "quavex.h"

namespace quavex::test {
namespace {

struct Fixture {
    const char* name;
    Mp3Spec spec;
};

Mp3Spec spec(int rate, int channels, int mode, int bitrate, bool vbr = false, bool tag = false) {
    Mp3Spec s;
    s.sampleRate = rate;
    s.channels = channels;
    s.mode = mode;
    s.bitrate = bitrate;
    s.vbr = vbr;
    s.tag = tag;
    s.seconds = 3.0;
    return s;
}

const Fixture kFixtures[] = {
    {"mpeg1_44k_joint_cbr", spec(44100, 2, 1, 128)},
    {"mpeg1_48k_stereo_cbr", spec(48000, 2, 0, 192)},
    {"mpeg1_32k_mono_cbr", spec(32000, 1, 3, 64)},
    {"mpeg1_44k_joint_vbr_tag", spec(44100, 2, 1, 0, true, true)},
    {"mpeg1_44k_mono_vbr_tag", spec(44100, 1, 3, 0, true, true)},
    {"mpeg2_22k_joint_cbr", spec(22050, 2, 1, 64)},
    {"mpeg2_24k_stereo_cbr", spec(24000, 2, 0, 96)},
    {"mpeg2_16k_mono_cbr", spec(16000, 1, 3, 32)},
    {"mpeg2_22k_joint_vbr_tag", spec(22050, 2, 1, 0, true, true)},
    {"mpeg25_11k_joint_cbr", spec(11025, 2, 1, 32)},
    {"mpeg25_12k_mono_cbr", spec(12000, 1, 3, 24)},
    {"mpeg25_8k_stereo_cbr", spec(8000, 2, 0, 24)},
    {"mpeg25_8k_mono_vbr_tag", spec(8000, 1, 3, 0, true, true)},
};

void PrintTo(const Fixture& f, std::ostream* os) { *os << f.name; }

class RealFiles : public ::testing::TestWithParam<Fixture> {};

std::vector<int16_t> mpg123Decode(const std::string& mp3) {
    const std::string out = tempPath("mpg123.pcm");
    std::remove(out.c_str());
    const std::string cmd = "mpg123 -q --no-gapless -s '" + mp3 + "' > '" + out + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return {};
    std::vector<uint8_t> b = readFile(out);
    std::vector<int16_t> pcm(b.size() / 2);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(b[2 * i] | (b[2 * i + 1] << 8));
    return pcm;
}

TEST_P(RealFiles, MatchesMpg123) {
    if (!sonivex::test::haveProgram("mpg123")) SONIVEX_SKIP_WITHOUT_ORACLE("mpg123 is not installed (scripts/install-deps)");
    const Fixture& f = GetParam();
    const std::string path = tempPath(std::string(f.name) + ".mp3");
    ASSERT_TRUE(makeMp3(path, f.spec));
    DecodeResult ours = decodeFile(path);
    ASSERT_TRUE(ours.opened);
    EXPECT_EQ(ours.damaged, 0);
    EXPECT_EQ(ours.lastCode, QUAVEX_E_END);
    std::vector<int16_t> theirs = mpg123Decode(path);
    ASSERT_FALSE(theirs.empty());

    // We play the tag frame as one frame of silence; mpg123 does not output it.
    size_t skip = 0;
    if (f.spec.tag) {
        const size_t spf = f.spec.sampleRate >= 32000 ? 1152 : 576;
        skip = spf * f.spec.channels;
        ASSERT_GE(ours.pcm.size(), skip);
        EXPECT_TRUE(std::all_of(ours.pcm.begin(), ours.pcm.begin() + skip, [](int16_t v) { return v == 0; }));
    }
    Comparison c = compare(ours.pcm.data() + skip, ours.pcm.size() - skip, theirs.data(), theirs.size());
    std::printf("%-26s %zu samples, max diff %d, PSNR %.1f dB\n", f.name, c.common, c.maxDiff, c.psnr);
    EXPECT_GE(c.common + 2304, theirs.size());
    EXPECT_GE(c.psnr, 90.0) << f.name;
}

INSTANTIATE_TEST_SUITE_P(Lame, RealFiles, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Fixture>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace quavex::test
