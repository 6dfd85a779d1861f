// The stream layer over bytes in memory: header checks, frame lengths, sync search,
// look-ahead confirmation and the reservoir.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Stream.h"
#include "StreamTables.h"
#include "quavex.h"

namespace quavex {
namespace {

struct Memory {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    static int read(void* ctx, uint8_t* buffer, int count) {
        Memory* m = static_cast<Memory*>(ctx);
        if (m->pos + count > m->bytes.size()) {
            m->pos = m->bytes.size();
            return QUAVEX_E_END;
        }
        std::memcpy(buffer, m->bytes.data() + m->pos, count);
        m->pos += count;
        return 0;
    }
};

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, single channel, no CRC: 417 bytes a frame.
constexpr uint32_t kHeader = 0xFFFB90C0;

void appendFrame(std::vector<uint8_t>& out, uint32_t header, int mainDataBegin, uint8_t fill) {
    const FrameHeader h = FrameHeader::fromWord(header);
    const int length = frameBytes(h);
    size_t start = out.size();
    out.resize(start + length, fill);
    out[start] = header >> 24;
    out[start + 1] = header >> 16 & 0xFF;
    out[start + 2] = header >> 8 & 0xFF;
    out[start + 3] = header & 0xFF;
    std::memset(&out[start + 4], 0, 17);
    out[start + 4] = static_cast<uint8_t>(mainDataBegin >> 1);
    out[start + 5] = static_cast<uint8_t>((mainDataBegin & 1) << 7);
}

TEST(StreamTables, HeaderChecks) {
    struct Case {
        uint32_t word;
        bool ok;
        const char* what;
    } cases[] = {
        {kHeader, true, "MPEG-1 Layer III"},
        {kHeader & ~0xF000u, false, "free format"},
        {kHeader | 0xF000u, false, "bitrate index 15"},
        {kHeader & ~0x60000u, false, "reserved layer"},
        {kHeader | 0x0C00u, false, "reserved sampling frequency"},
        {(kHeader & ~0x0C00u) | 0x0400u | 0x0200u, false, "padded at 48 kHz"},
        {kHeader | 0x0200u, true, "padded at 44.1 kHz"},
        {(kHeader & ~0x180000u) | 0x080000u, false, "reserved version"},
        {(kHeader & ~0x180000u) | 0x000000u, true, "MPEG-2.5 Layer III"},
        {(kHeader & ~0x1E0000u) | 0x40000u, false, "MPEG-2.5 Layer II"},
        // MPEG-1 Layer II: 32 kbit/s is single channel only, 224 kbit/s not single channel.
        {0xFFFD1000u, false, "Layer II 32 kbit/s stereo"},
        {0xFFFD10C0u, true, "Layer II 32 kbit/s mono"},
        {0xFFFDB0C0u, false, "Layer II 224 kbit/s mono"},
        {0xFFFDB000u, true, "Layer II 224 kbit/s stereo"},
    };
    for (const Case& c : cases) EXPECT_EQ(headerAcceptable(FrameHeader::fromWord(c.word)), c.ok) << c.what;
}

TEST(StreamTables, FrameLengths) {
    struct Case {
        uint32_t word;
        int bytes;
    } cases[] = {
        {0xFFFB9000u, 417},  // Layer III 128 kbit/s 44.1 kHz
        {0xFFFB9200u, 418},  // padded
        {0xFFFB9400u, 384},  // 48 kHz
        {0xFFF38000u, 208},  // MPEG-2 Layer III 64 kbit/s at 22.05 kHz: 72000 * 64 / 22050
        {0xFFFD8000u, 417},  // Layer II 128 kbit/s 44.1 kHz
        {0xFFFF8000u, 276},  // Layer I 256 kbit/s 44.1 kHz: (12000 * 256 / 44100) * 4
        {0xFFFF8200u, 280},  // padded by one slot of 4 bytes
    };
    for (const Case& c : cases) EXPECT_EQ(frameBytes(FrameHeader::fromWord(c.word)), c.bytes) << std::hex << c.word;
    EXPECT_EQ(sideInfoBytes(FrameHeader::fromWord(0xFFFB90C0u)), 17);
    EXPECT_EQ(sideInfoBytes(FrameHeader::fromWord(0xFFFB9000u)), 32);
    EXPECT_EQ(sideInfoBytes(FrameHeader::fromWord(0xFFF390C0u)), 9);
    EXPECT_EQ(sideInfoBytes(FrameHeader::fromWord(0xFFF39000u)), 17);
}

TEST(FrameReaderTest, FindsFramesAfterGarbageAndConfirmsThem) {
    Memory m;
    m.bytes = {0x00, 0xFF, 0x12, 0xFF, 0xE0, 0x33, 0x44, 0x55};  // junk with a false sync word
    for (int i = 0; i < 5; ++i) appendFrame(m.bytes, kHeader, 0, 0x11);
    FrameReader r(&Memory::read, &m);
    int frames = 0;
    while (r.nextFrame() == 0) {
        EXPECT_EQ(r.header().bitrateIndex, 9);
        ++frames;
    }
    EXPECT_EQ(frames, 5);
}

TEST(FrameReaderTest, UnconfirmedFrameIsDropped) {
    Memory m;
    appendFrame(m.bytes, kHeader, 0, 0x11);
    m.bytes.insert(m.bytes.end(), {1, 2, 3, 4, 5});  // the header after frame 0 is missing
    for (int i = 0; i < 3; ++i) appendFrame(m.bytes, kHeader, 0, 0x22);
    FrameReader r(&Memory::read, &m);
    int frames = 0;
    MainDataBits bits;
    while (r.nextFrame() == 0) {
        ASSERT_TRUE(r.fetchMainData(0, bits));
        EXPECT_EQ(bits.read(8), 0x22u);  // every frame delivered is one of the later three
        ++frames;
    }
    EXPECT_EQ(frames, 3);
}

TEST(FrameReaderTest, ReservoirReachesBackOnlyAsFarAsItHolds) {
    Memory m;
    appendFrame(m.bytes, kHeader, 0, 0x01);
    appendFrame(m.bytes, kHeader, 100, 0x02);
    appendFrame(m.bytes, kHeader, 500, 0x03);
    FrameReader r(&Memory::read, &m);
    MainDataBits bits;
    ASSERT_EQ(r.nextFrame(), 0);
    EXPECT_TRUE(r.fetchMainData(0, bits));
    EXPECT_EQ(bits.read(8), 0x01u);
    ASSERT_EQ(r.nextFrame(), 0);
    EXPECT_TRUE(r.fetchMainData(100, bits));
    EXPECT_EQ(bits.read(8), 0x01u);  // starts 100 bytes back, inside frame 0's main data
    bits.setPosition(100 * 8);
    EXPECT_EQ(bits.read(8), 0x02u);
    ASSERT_EQ(r.nextFrame(), 0);
    EXPECT_TRUE(r.fetchMainData(500, bits));  // frames 0 and 1 hold 2 * 396 bytes
    EXPECT_EQ(bits.read(8), 0x01u);
    // From a fresh start, frame 0 alone does not reach 500 bytes back.
    r.reset();
    m.pos = 0;
    ASSERT_EQ(r.nextFrame(), 0);
    EXPECT_TRUE(r.fetchMainData(0, bits));
    ASSERT_EQ(r.nextFrame(), 0);
    EXPECT_FALSE(r.fetchMainData(500, bits));
}

}  // namespace
}  // namespace quavex
