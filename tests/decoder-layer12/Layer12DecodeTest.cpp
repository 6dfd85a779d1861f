// Layer I and Layer II decoding of hand-built frame bodies: requantization, table choice,
// grouping, joint stereo and the damage checks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DamagedFrame.h"
#include "Layer12.h"
#include "Layer12Tables.h"

namespace {

using namespace quavex;
using namespace quavex::layer12;

// Builds a frame body most-significant bit first.
class BitWriter {
public:
    BitWriter& put(uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (bit_ % 8 == 0) bytes_.push_back(0);
            if ((value >> i) & 1u) bytes_.back() |= static_cast<uint8_t>(0x80u >> (bit_ % 8));
            ++bit_;
        }
        return *this;
    }
    // Pads with zero bytes so that the decoder never reads past what was written.
    std::vector<uint8_t> body(size_t minBytes = 512) const {
        std::vector<uint8_t> b = bytes_;
        if (b.size() < minBytes) b.resize(minBytes, 0);
        return b;
    }

private:
    std::vector<uint8_t> bytes_;
    size_t bit_ = 0;
};

FrameHeader header(int version, int layer, int bitrateIndex, int rateIndex, int mode, int ext = 0) {
    FrameHeader h;
    h.version = version;
    h.layerCode = 4 - layer;
    h.protection = 1;
    h.bitrateIndex = bitrateIndex;
    h.sampleRateIndex = rateIndex;
    h.mode = mode;
    h.modeExtension = ext;
    return h;
}

constexpr int kMpeg1 = 1, kMpeg2 = 0;
constexpr int kStereo = 0, kJoint = 1, kMono = 3;

// The requantized levels of every class are the standard's odd, symmetric grid
// (2v - (steps - 1)) / steps: this pins down C and D of each class.
TEST(Layer12Requantize, EveryClassGivesTheSymmetricGrid) {
    auto check = [](const QuantClass& q) {
        for (int v = 0; v < q.steps; ++v) {
            const double want = (2.0 * v - (q.steps - 1)) / q.steps;
            ASSERT_NEAR(requantize(q, static_cast<uint32_t>(v)), want, 2e-6)
                << q.steps << " steps, code " << v;
        }
    };
    for (const QuantClass& q : kLayer2Class) check(q);
    for (int a = 1; a < 15; ++a) {
        EXPECT_EQ(kLayer1Class[a].bits, a + 1);
        check(kLayer1Class[a]);
    }
    const int steps[17] = {3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767, 65535};
    const int bits[17] = {5, 7, 3, 10, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(kLayer2Class[i].steps, steps[i]);
        EXPECT_EQ(kLayer2Class[i].bits, bits[i]);
        EXPECT_EQ(kLayer2Class[i].grouped, i == 0 || i == 1 || i == 3);
    }
    EXPECT_FLOAT_EQ(kScaleFactor[0], 2.0f);
    EXPECT_FLOAT_EQ(kScaleFactor[3], 1.0f);
    EXPECT_FLOAT_EQ(kScaleFactor[62], static_cast<float>(std::pow(2.0, 1.0 - 62.0 / 3.0)));
}

TEST(Layer12Tables, AllocationTableByRateAndBitratePerChannel) {
    struct Case {
        int version, bitrateIndex, rateIndex, mode;
        Layer2Table table;
        int limit;
    };
    // Rate index 0 = 44.1 kHz, 1 = 48 kHz, 2 = 32 kHz; bitrate index 4 = 64, 8 = 128, 10 = 192 kbit/s.
    const Case cases[] = {
        {kMpeg1, 4, 0, kStereo, Layer2Table::C, 8},   // 32 kbit/s per channel
        {kMpeg1, 4, 1, kJoint, Layer2Table::C, 8},
        {kMpeg1, 4, 2, kStereo, Layer2Table::D, 12},
        {kMpeg1, 2, 2, kMono, Layer2Table::D, 12},    // 48 kbit/s mono
        {kMpeg1, 4, 0, kMono, Layer2Table::A, 27},    // 64 kbit/s mono
        {kMpeg1, 8, 2, kStereo, Layer2Table::A, 27},  // 64 per channel
        {kMpeg1, 10, 1, kStereo, Layer2Table::A, 27}, // 96 per channel at 48 kHz
        {kMpeg1, 10, 0, kStereo, Layer2Table::B, 30}, // 96 per channel at 44.1 kHz
        {kMpeg1, 10, 2, kMono, Layer2Table::B, 30},
        {kMpeg1, 14, 0, 2, Layer2Table::B, 30},       // 384 dual channel
        {kMpeg1, 0, 1, kStereo, Layer2Table::A, 27},  // free format at 48 kHz
        {kMpeg2, 1, 0, kMono, Layer2Table::LowRate, 30},
        {kMpeg2, 14, 2, kStereo, Layer2Table::LowRate, 30},
    };
    for (const Case& c : cases) {
        const FrameHeader h = header(c.version, 2, c.bitrateIndex, c.rateIndex, c.mode);
        SCOPED_TRACE(::testing::Message() << "bitrate index " << c.bitrateIndex << " rate " << c.rateIndex
                                          << " mode " << c.mode);
        EXPECT_EQ(chooseLayer2Table(h), c.table);
        EXPECT_EQ(layer2AllocTable(chooseLayer2Table(h)).subbandLimit, c.limit);
    }
}

SubbandFrame& filledFrame() {
    static SubbandFrame f;
    for (auto& ch : f.sample)
        for (auto& slot : ch)
            for (float& v : slot) v = 12345.0f;
    f.slots = 99;
    f.channels = 99;
    return f;
}

bool untouched(const SubbandFrame& f) {
    if (f.slots != 99 || f.channels != 99) return false;
    for (const auto& ch : f.sample)
        for (const auto& slot : ch)
            for (float v : slot)
                if (v != 12345.0f) return false;
    return true;
}

template <class Decode>
void expectAbandoned(Decode decode, const FrameHeader& h, const std::vector<uint8_t>& body) {
    SubbandFrame& out = filledFrame();
    BitReader bits(body.data(), body.size());
    EXPECT_THROW(decode(h, bits, out), DamagedFrame);
    EXPECT_TRUE(untouched(out)) << "an abandoned frame must leave the output as it was";
}

TEST(Layer1Damage, AllocationFifteenAndScaleFactor63AbandonTheFrame) {
    {   // Allocation 15 in the last subband of a mono frame.
        BitWriter w;
        for (int sb = 0; sb < 31; ++sb) w.put(0, 4);
        w.put(15, 4);
        expectAbandoned(decodeLayer1, header(kMpeg1, 1, 4, 0, kMono), w.body());
    }
    {   // Allocation 15 in the shared part of a joint-stereo frame (bound 4).
        BitWriter w;
        for (int sb = 0; sb < 4; ++sb) w.put(0, 4).put(0, 4);
        w.put(15, 4);
        expectAbandoned(decodeLayer1, header(kMpeg1, 1, 4, 0, kJoint, 0), w.body());
    }
    {   // Scale factor 63 for the second channel of subband 2.
        BitWriter w;
        for (int sb = 0; sb < 32; ++sb) w.put(sb == 2 ? 3 : 0, 4).put(sb == 2 ? 3 : 0, 4);
        w.put(10, 6).put(63, 6);
        expectAbandoned(decodeLayer1, header(kMpeg1, 1, 4, 0, kStereo), w.body());
    }
}

TEST(Layer2Damage, JointStereoBoundAboveTheSubbandLimitAbandonsTheFrame) {
    struct Case {
        int bitrateIndex, rateIndex, ext;
        bool damaged;
    };
    const Case cases[] = {
        {4, 0, 1, false},  // table C (8 subbands), bound 8
        {4, 0, 2, true},   // bound 12
        {4, 1, 3, true},   // bound 16
        {4, 2, 2, false},  // table D (12 subbands), bound 12
        {4, 2, 3, true},   // bound 16
        {10, 0, 3, false}, // table B, bound 16
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "bitrate index " << c.bitrateIndex << " ext " << c.ext);
        const FrameHeader h = header(kMpeg1, 2, c.bitrateIndex, c.rateIndex, kJoint, c.ext);
        const std::vector<uint8_t> silent(512, 0);
        if (c.damaged) {
            expectAbandoned(decodeLayer2, h, silent);
        } else {
            SubbandFrame& out = filledFrame();
            BitReader bits(silent.data(), silent.size());
            EXPECT_NO_THROW(decodeLayer2(h, bits, out));
            EXPECT_EQ(out.slots, 36);
            EXPECT_EQ(out.channels, 2);
        }
    }
}

// A mono MPEG-1 Layer II frame at 32 kHz, 48 kbit/s (table D, 12 subbands): subband 0 uses
// the grouped 3-step class, subband 1 the grouped 9-step class, subband 2 the 7-step class.
TEST(Layer2Decode, GroupedAndPlainSamplesWithScaleFactorSelection) {
    const FrameHeader h = header(kMpeg1, 2, 2, 2, kMono);
    ASSERT_EQ(chooseLayer2Table(h), Layer2Table::D);
    BitWriter w;
    w.put(1, 4);   // sb 0: 3 steps
    w.put(3, 4);   // sb 1: 9 steps
    w.put(0, 3);   // sb 2: table D row 2 allocation 0
    for (int sb = 3; sb < 12; ++sb) w.put(0, 3);
    w.put(2, 2);   // sb 0 scfsi 2: one scale factor for all three parts
    w.put(1, 2);   // sb 1 scfsi 1: parts 0 and 1 share, then part 2
    w.put(3, 6);                 // sb 0: 1.0
    w.put(0, 6).put(6, 6);       // sb 1: 2.0 for parts 0/1, 0.5 for part 2
    for (int gr = 0; gr < 12; ++gr) {
        w.put(2 + 3 * 0 + 9 * 1, 5);     // sb 0: codes 2, 0, 1
        w.put(8 + 9 * 4 + 81 * 0, 10);   // sb 1: codes 8, 4, 0
    }
    const auto body = w.body();
    SubbandFrame& out = filledFrame();
    BitReader bits(body.data(), body.size());
    decodeLayer2(h, bits, out);
    ASSERT_EQ(out.channels, 1);
    ASSERT_EQ(out.slots, 36);
    for (int gr = 0; gr < 12; ++gr) {
        const float s1 = gr < 8 ? 2.0f : 0.5f;
        EXPECT_NEAR(out.sample[0][gr * 3 + 0][0], 2.0f / 3.0f, 1e-6);
        EXPECT_NEAR(out.sample[0][gr * 3 + 1][0], -2.0f / 3.0f, 1e-6);
        EXPECT_NEAR(out.sample[0][gr * 3 + 2][0], 0.0f, 1e-6);
        EXPECT_NEAR(out.sample[0][gr * 3 + 0][1], s1 * 8.0f / 9.0f, 1e-6);
        EXPECT_NEAR(out.sample[0][gr * 3 + 1][1], 0.0f, 1e-6);
        EXPECT_NEAR(out.sample[0][gr * 3 + 2][1], s1 * -8.0f / 9.0f, 1e-6);
        for (int i = 0; i < 3; ++i)
            for (int sb = 2; sb < 32; ++sb) EXPECT_EQ(out.sample[0][gr * 3 + i][sb], 0.0f) << sb;
    }
}

// Joint stereo, bound 4 (mode extension 0): subband 5 is coded once for both channels and
// each channel applies its own scale factor.
TEST(Layer2Decode, JointStereoSharesSamplesAboveTheBound) {
    const FrameHeader h = header(kMpeg2, 2, 8, 0, kJoint, 0);  // 64 kbit/s, 22.05 kHz
    BitWriter w;
    for (int sb = 0; sb < 30; ++sb) {
        const int bitsAlloc = sb < 4 ? 4 : sb < 11 ? 3 : 2;
        if (sb < 4) {
            w.put(0, bitsAlloc).put(0, bitsAlloc);
        } else {
            w.put(sb == 5 ? 3 : 0, bitsAlloc);  // 9 steps
        }
    }
    w.put(2, 2).put(2, 2);     // scfsi of sb 5, both channels
    w.put(3, 6).put(9, 6);     // scale factors 1.0 and 0.25
    for (int gr = 0; gr < 12; ++gr) w.put(0 + 9 * 8 + 81 * 4, 10);  // codes 0, 8, 4
    const auto body = w.body();
    SubbandFrame& out = filledFrame();
    BitReader bits(body.data(), body.size());
    decodeLayer2(h, bits, out);
    ASSERT_EQ(out.channels, 2);
    for (int gr = 0; gr < 12; ++gr) {
        const float want[3] = {-8.0f / 9.0f, 8.0f / 9.0f, 0.0f};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(out.sample[0][gr * 3 + i][5], want[i], 1e-6);
            EXPECT_NEAR(out.sample[1][gr * 3 + i][5], want[i] * 0.25f, 1e-6);
            EXPECT_EQ(out.sample[0][gr * 3 + i][4], 0.0f);
            EXPECT_EQ(out.sample[1][gr * 3 + i][31], 0.0f);
        }
    }
}

// Layer I joint stereo with bound 8 (mode extension 1): subband 1 is coded per channel,
// subband 10 once for both; 12 slots.
TEST(Layer1Decode, PerChannelBelowAndSharedAboveTheBound) {
    const FrameHeader h = header(kMpeg1, 1, 6, 1, kJoint, 1);
    BitWriter w;
    for (int sb = 0; sb < 8; ++sb) w.put(sb == 1 ? 1 : 0, 4).put(sb == 1 ? 3 : 0, 4);
    for (int sb = 8; sb < 32; ++sb) w.put(sb == 10 ? 14 : 0, 4);
    w.put(3, 6).put(0, 6);    // sb 1: channel 0 1.0, channel 1 2.0
    w.put(6, 6).put(3, 6);    // sb 10: 0.5 and 1.0
    for (int s = 0; s < 12; ++s) {
        w.put(2, 2).put(0, 4);          // sb 1: 2-bit code 2, 4-bit code 0
        w.put(0x4000 + s, 15);          // sb 10: 15-bit code
    }
    const auto body = w.body();
    SubbandFrame& out = filledFrame();
    BitReader bits(body.data(), body.size());
    decodeLayer1(h, bits, out);
    ASSERT_EQ(out.slots, 12);
    ASSERT_EQ(out.channels, 2);
    for (int s = 0; s < 12; ++s) {
        EXPECT_NEAR(out.sample[0][s][1], 2.0f / 3.0f, 1e-6);
        EXPECT_NEAR(out.sample[1][s][1], 2.0f * -14.0f / 15.0f, 1e-6);
        const float v = (2.0f * (0x4000 + s) - 32766.0f) / 32767.0f;
        EXPECT_NEAR(out.sample[0][s][10], 0.5f * v, 1e-6);
        EXPECT_NEAR(out.sample[1][s][10], v, 1e-6);
        EXPECT_EQ(out.sample[0][s][0], 0.0f);
        EXPECT_EQ(out.sample[1][s][31], 0.0f);
    }
}

}  // namespace

namespace {

// Random frame bodies under every Layer I/II header combination, legal or not (free format,
// reserved rate, MPEG-2.5, disallowed bitrate and mode pairs), and short or empty bodies:
// each frame is either abandoned or gives finite samples within the requantizer's range.
TEST(Layer12Robustness, RandomBodiesUnderAnyHeaderStayInRange) {
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::vector<uint8_t> body;
    int decoded = 0, abandoned = 0;
    for (int iter = 0; iter < 4000; ++iter) {
        const int layer = 1 + static_cast<int>(next() % 2);
        FrameHeader h = header(static_cast<int>(next() % 4), layer, static_cast<int>(next() % 16),
                               static_cast<int>(next() % 4), static_cast<int>(next() % 4),
                               static_cast<int>(next() % 4));
        body.resize(next() % 1800);
        for (uint8_t& b : body) b = static_cast<uint8_t>(next());
        SubbandFrame& out = filledFrame();
        BitReader bits(body.data(), body.size());
        try {
            if (layer == 1)
                decodeLayer1(h, bits, out);
            else
                decodeLayer2(h, bits, out);
        } catch (const DamagedFrame&) {
            ++abandoned;
            ASSERT_TRUE(untouched(out));
            continue;
        }
        ++decoded;
        ASSERT_EQ(out.slots, layer == 1 ? 12 : 36);
        ASSERT_EQ(out.channels, h.mode == 3 ? 1 : 2);
        for (int ch = 0; ch < out.channels; ++ch)
            for (int s = 0; s < out.slots; ++s)
                for (int sb = 0; sb < 32; ++sb) {
                    const float v = out.sample[ch][s][sb];
                    ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 3.0f)
                        << "layer " << layer << " ch " << ch << " slot " << s << " sb " << sb << " = " << v;
                }
    }
    EXPECT_GT(decoded, 1000);
    EXPECT_GT(abandoned, 100);
}

}  // namespace
