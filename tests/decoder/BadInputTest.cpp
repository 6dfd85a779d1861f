// Damaged, truncated and arbitrary input: documented codes, no crash, nothing lost.
#include <gtest/gtest.h>

#include <ostream>
#include <random>

#include "DecoderTestUtil.h"
#include "TestEnvironment.h"
#include "quavex.h"

namespace quavex::test {
namespace {

// An MPEG-1 stereo CBR stream without tag frame (frames are 417 or 418 bytes).
const std::vector<uint8_t>& baseStream() {
    static std::vector<uint8_t> bytes;
    if (bytes.empty()) {
        Mp3Spec spec;
        spec.mode = 0;  // plain stereo: the side information has a fixed layout
        spec.seconds = 1.5;
        const std::string path = tempPath("bad-base.mp3");
        if (makeMp3(path, spec)) bytes = readFile(path);
    }
    return bytes;
}

DecodeResult decodeBytes(const std::vector<uint8_t>& bytes, const std::string& name) {
    const std::string path = tempPath(name);
    writeFile(path, bytes);
    return decodeFile(path);
}

// Sets `width` bits at bit offset `bit` of a frame's side information (after the header).
void setSideBits(std::vector<uint8_t>& b, size_t frameOffset, size_t bit, int width, uint32_t value) {
    for (int i = 0; i < width; ++i) {
        size_t pos = (frameOffset + 4) * 8 + bit + i;
        uint8_t mask = static_cast<uint8_t>(0x80 >> (pos & 7));
        if (value >> (width - 1 - i) & 1) b[pos >> 3] |= mask;
        else b[pos >> 3] &= static_cast<uint8_t>(~mask);
    }
}

TEST(BadInput, EmptyFileOpensAndEndsAtOnce) {
    DecodeResult r = decodeBytes({}, "empty.mp3");
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(r.frames, 0);
    EXPECT_EQ(r.lastCode, QUAVEX_E_END);
    EXPECT_TRUE(r.pcm.empty());
}

TEST(BadInput, ShortFilesYieldNoAudio) {
    // Shorter than the 152 bytes of the start analysis: the analysis read consumes them.
    ASSERT_FALSE(baseStream().empty());
    std::vector<uint8_t> small(baseStream().begin(), baseStream().begin() + 100);
    DecodeResult r = decodeBytes(small, "small.mp3");
    EXPECT_EQ(r.frames, 0);
    EXPECT_EQ(r.lastCode, QUAVEX_E_END);
}

TEST(BadInput, Id3v2TagOnly) {
    std::vector<uint8_t> tag = {'I', 'D', '3', 4, 0, 0, 0, 0, 0x07, 0x36};  // 950 bytes follow
    tag.resize(960, 0);
    DecodeResult r = decodeBytes(tag, "tag-only.mp3");
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(r.frames, 0);
    EXPECT_EQ(r.lastCode, QUAVEX_E_END);
    EXPECT_TRUE(r.pcm.empty());
}

TEST(BadInput, RandomBytesNeverCrash) {
    std::mt19937 rng(77);
    for (int round = 0; round < 20; ++round) {
        std::vector<uint8_t> bytes(1000 + rng() % 20000);
        for (uint8_t& v : bytes) v = static_cast<uint8_t>(rng());
        // Sprinkle sync words so that headers get parsed too.
        for (int k = 0; k < 30; ++k) {
            size_t at = rng() % (bytes.size() - 2);
            bytes[at] = 0xFF;
            bytes[at + 1] = static_cast<uint8_t>(0xE0 | (rng() & 0x1F));
        }
        DecodeResult r = decodeBytes(bytes, "random.mp3");
        EXPECT_EQ(r.lastCode, QUAVEX_E_END) << "round " << round;
        EXPECT_EQ(r.pcm.size() % 2, 0u);
    }
}

TEST(BadInput, TruncatedLastFrameIsDropped) {
    const std::vector<uint8_t>& base = baseStream();
    ASSERT_FALSE(base.empty());
    std::vector<FrameSpan> frames = splitFrames(base);
    ASSERT_GT(frames.size(), 20u);
    const size_t keep = 20;
    std::vector<uint8_t> cut(base.begin(), base.begin() + frames[keep].offset + frames[keep].length / 2);
    DecodeResult r = decodeBytes(cut, "truncated.mp3");
    EXPECT_EQ(r.frames, static_cast<int>(keep));
    EXPECT_EQ(r.lastCode, QUAVEX_E_END);
    EXPECT_EQ(r.pcm.size(), keep * 2304);
}

struct Damage {
    const char* name;
    size_t bit;
    int width;
    uint32_t value;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedSideInfo : public ::testing::TestWithParam<Damage> {};

// MPEG-1 stereo side information: 9 + 3 + 8 bits, then granule 0 channel 0:
// part2_3_length (12) at bit 20, big_values (9) at 32, global_gain (8) at 41,
// scalefac_compress (4) at 49, window switching (1) at 53, block type (2) at 54.
TEST_P(DamagedSideInfo, FrameIsDroppedAndDecodingGoesOn) {
    const std::vector<uint8_t>& base = baseStream();
    ASSERT_FALSE(base.empty());
    std::vector<FrameSpan> frames = splitFrames(base);
    ASSERT_GT(frames.size(), 20u);
    DecodeResult clean = decodeBytes(base, "clean.mp3");
    ASSERT_EQ(clean.frames, static_cast<int>(frames.size()));

    std::vector<uint8_t> bad = base;
    const Damage& d = GetParam();
    setSideBits(bad, frames[10].offset, d.bit, d.width, d.value);
    if (d.bit == 53) setSideBits(bad, frames[10].offset, 54, 2, 0);  // switched with block type 0
    DecodeResult r = decodeBytes(bad, "damaged.mp3");
    EXPECT_EQ(r.damaged, 1);
    EXPECT_EQ(r.frames, static_cast<int>(frames.size()) - 1);
    EXPECT_EQ(r.lastCode, QUAVEX_E_END);
    ASSERT_EQ(r.pcm.size(), clean.pcm.size() - 2304);
    // Nothing of the damaged frame reached the output: the frames before it are intact.
    EXPECT_TRUE(std::equal(r.pcm.begin(), r.pcm.begin() + 10 * 2304, clean.pcm.begin()));
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedSideInfo,
                         ::testing::Values(Damage{"big_values_289", 32, 9, 289},
                                           Damage{"switched_block_type_0", 53, 1, 1}),
                         [](const ::testing::TestParamInfo<Damage>& i) { return std::string(i.param.name); });

TEST(BadInput, DamagedLookAheadHeaderLosesTheFrameBeforeIt) {
    const std::vector<uint8_t>& base = baseStream();
    ASSERT_FALSE(base.empty());
    std::vector<FrameSpan> frames = splitFrames(base);
    std::vector<uint8_t> bad = base;
    // The first frame is confirmed by the header after it; break that header.
    bad[frames[1].offset + 1] = 0x00;
    DecodeResult r = decodeBytes(bad, "lookahead.mp3");
    EXPECT_EQ(r.frames, static_cast<int>(frames.size()) - 2);
    EXPECT_EQ(r.damaged, 0);
    EXPECT_EQ(r.lastCode, QUAVEX_E_END);
}

TEST(BadInput, RejectedHeadersAreSkipped) {
    const std::vector<uint8_t>& base = baseStream();
    ASSERT_FALSE(base.empty());
    std::vector<FrameSpan> frames = splitFrames(base);
    struct Case {
        const char* name;
        void (*edit)(uint8_t* header);
    } cases[] = {
        {"free format", [](uint8_t* h) { h[2] &= 0x0F; }},
        {"bitrate index 15", [](uint8_t* h) { h[2] |= 0xF0; }},
        {"reserved rate", [](uint8_t* h) { h[2] |= 0x0C; }},
        {"padded at 48 kHz", [](uint8_t* h) { h[2] = static_cast<uint8_t>((h[2] & 0xF1) | 0x04 | 0x02); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = base;
        for (size_t k = 5; k < frames.size(); ++k) c.edit(&bad[frames[k].offset]);
        DecodeResult r = decodeBytes(bad, "rejected.mp3");
        // Frames 0..3 survive; frame 4 is in sync and taken without confirmation.
        EXPECT_EQ(r.frames, 5) << c.name;
        EXPECT_EQ(r.lastCode, QUAVEX_E_END) << c.name;
    }
}

TEST(BadInput, NonstandardVectorsDecodeWithoutCrash) {
    const std::string dir = sonivex::test::vectorsDir();
    const char* names[] = {"l3-nonstandard-small", "l3-nonstandard-id3v2-only", "l3-nonstandard-sideinfo-size",
                           "l3-nonstandard-vbrtag-corrupted", "l3-nonstandard-big-iscf",
                           "l3-nonstandard-compl-sideinfo-bigvalues", "l3-nonstandard-compl-sideinfo-blocktype",
                           "l3-nonstandard-compl-sideinfo-size", "l3-nonstandard-id3v1", "l3-nonstandard-apetag"};
    int seen = 0;
    for (const char* n : names) {
        std::string path = dir + "/" + n + ".bit";
        if (!sonivex::test::fileExists(path)) continue;
        ++seen;
        DecodeResult r = decodeFile(path);
        EXPECT_TRUE(r.opened) << n;
        EXPECT_EQ(r.lastCode, QUAVEX_E_END) << n;
    }
    if (seen == 0) SONIVEX_SKIP_WITHOUT_ORACLE("conformance streams not found in " << dir);
    DecodeResult small = decodeFile(dir + "/l3-nonstandard-small.bit");
    EXPECT_TRUE(small.pcm.empty());
    DecodeResult tagOnly = decodeFile(dir + "/l3-nonstandard-id3v2-only.bit");
    EXPECT_TRUE(tagOnly.pcm.empty());
}

}  // namespace
}  // namespace quavex::test
