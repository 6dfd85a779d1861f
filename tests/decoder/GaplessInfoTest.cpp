// The information frame parser: Xing/Info headers with and without the encoder extension,
// VBRI, the side-information offsets of every mode, and frames that carry none.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "GaplessInfo.h"

using namespace quavex;

namespace {

void put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (24 - 8 * i));
}

// A zero frame of `length` bytes after the header bytes b1..b3 (b0 is 0xFF).
std::vector<uint8_t> frame(uint8_t b1, uint8_t b2, uint8_t b3, size_t length) {
    std::vector<uint8_t> f(length, 0);
    f[0] = 0xFF;
    f[1] = b1;
    f[2] = b2;
    f[3] = b3;
    return f;
}

// Writes a Xing/Info block at `at` with every field and, when `encoder` is given, the encoder
// extension with `delay` and `padding`.
void xing(std::vector<uint8_t>& f, size_t at, const char* id, uint32_t frames, const char* encoder, int delay,
          int padding) {
    std::memcpy(&f[at], id, 4);
    put32(f, at + 4, 0x0F);
    put32(f, at + 8, frames);
    put32(f, at + 12, frames * 400);
    for (int i = 0; i < 100; ++i) f[at + 16 + i] = uint8_t(i * 2);
    put32(f, at + 116, 57);
    if (!encoder) return;
    std::memcpy(&f[at + 120], encoder, 9);
    f[at + 141] = uint8_t(delay >> 4);
    f[at + 142] = uint8_t((delay & 15) << 4 | padding >> 8);
    f[at + 143] = uint8_t(padding & 0xFF);
}

struct Case {
    const char* name;
    uint8_t b1, b2, b3;  // header bytes after the sync byte
    size_t at;           // where the block goes
    int samplesPerFrame;
};

TEST(GaplessInfo, ReadsInfoAndEncoderDelayInEveryMode) {
    const Case cases[] = {
        {"MPEG-1 joint stereo", 0xFB, 0x90, 0x44, 36, 1152},
        {"MPEG-1 mono", 0xFB, 0x90, 0xC4, 21, 1152},
        {"MPEG-2 stereo", 0xF3, 0x80, 0x44, 21, 576},
        {"MPEG-2.5 mono", 0xE3, 0x80, 0xC4, 13, 576},
        {"MPEG-1 stereo with CRC", 0xFA, 0x90, 0x04, 38, 1152},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> f = frame(c.b1, c.b2, c.b3, 400);
        xing(f, c.at, "Info", 100, "LAME3.100", 576, 1152);
        GaplessInfo info;
        ASSERT_TRUE(parseGaplessInfo(f.data(), f.size(), info));
        EXPECT_TRUE(info.infoFrame);
        EXPECT_FALSE(info.vbri);
        EXPECT_EQ(info.frames, 100u);
        EXPECT_EQ(info.bytes, 40000u);
        EXPECT_TRUE(info.hasSeekTable);
        EXPECT_EQ(info.seekTable[99], 198);
        EXPECT_TRUE(info.hasEncoderDelay);
        EXPECT_EQ(info.encoderDelay, 576);
        EXPECT_EQ(info.padding, 1152);
        EXPECT_STREQ(info.encoder, "LAME3.100");
        EXPECT_EQ(info.leadingSamples(), 576 + 529);
        EXPECT_EQ(info.exactSamples(c.samplesPerFrame), 100LL * c.samplesPerFrame - 576 - 1152);
    }
}

TEST(GaplessInfo, XingWithoutExtensionCountsFramesButTrimsNothing) {
    std::vector<uint8_t> f = frame(0xFB, 0x90, 0x44, 400);
    xing(f, 36, "Xing", 250, nullptr, 0, 0);
    GaplessInfo info;
    ASSERT_TRUE(parseGaplessInfo(f.data(), f.size(), info));
    EXPECT_EQ(info.frames, 250u);
    EXPECT_FALSE(info.hasEncoderDelay);
    EXPECT_EQ(info.leadingSamples(), 0);
    EXPECT_EQ(info.exactSamples(1152), -1);
}

TEST(GaplessInfo, ReadsVbriCounts) {
    std::vector<uint8_t> f = frame(0xFB, 0x90, 0x44, 400);
    std::memcpy(&f[36], "VBRI", 4);
    put32(f, 36 + 10, 123456);
    put32(f, 36 + 14, 321);
    GaplessInfo info;
    ASSERT_TRUE(parseGaplessInfo(f.data(), f.size(), info));
    EXPECT_TRUE(info.vbri);
    EXPECT_EQ(info.bytes, 123456u);
    EXPECT_EQ(info.frames, 321u);
    EXPECT_EQ(info.exactSamples(1152), -1);
}

TEST(GaplessInfo, RefusesAudioFramesOtherLayersAndShortBuffers) {
    std::vector<uint8_t> audio = frame(0xFB, 0x90, 0x44, 400);
    GaplessInfo info;
    EXPECT_FALSE(parseGaplessInfo(audio.data(), audio.size(), info));
    EXPECT_FALSE(info.infoFrame);
    // Layer II carries no information frame.
    std::vector<uint8_t> layer2 = frame(0xFD, 0x90, 0x44, 400);
    xing(layer2, 36, "Info", 100, "LAME3.100", 576, 1152);
    EXPECT_FALSE(parseGaplessInfo(layer2.data(), layer2.size(), info));
    // Cut inside the block: the counts that fit are read, the extension is not.
    std::vector<uint8_t> f = frame(0xFB, 0x90, 0x44, 400);
    xing(f, 36, "Info", 100, "LAME3.100", 576, 1152);
    for (size_t length : {0u, 3u, 39u, 40u, 52u, 160u, 179u}) {
        SCOPED_TRACE(length);
        const bool found = parseGaplessInfo(f.data(), length, info);
        EXPECT_EQ(found, length >= 44);
        EXPECT_FALSE(info.hasEncoderDelay);
    }
    // An unknown encoder text: no delay is believed.
    xing(f, 36, "Info", 100, "XYZW1.000", 576, 1152);
    ASSERT_TRUE(parseGaplessInfo(f.data(), f.size(), info));
    EXPECT_FALSE(info.hasEncoderDelay);
}

}  // namespace
