// Every code word of every Layer III Huffman table decodes to its value with its length.
#include <gtest/gtest.h>

#include <vector>

#include "Huffman.h"

namespace quavex {
namespace {
#include "HuffmanCodes.inc"
}  // namespace

namespace {

class BitWriter {
public:
    void put(uint32_t value, unsigned bits) {
        for (unsigned i = bits; i-- > 0;) {
            if (bitPos_ % 8 == 0) bytes_.push_back(0);
            if (value >> i & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> (bitPos_ % 8));
            ++bitPos_;
        }
    }
    std::vector<uint8_t> finish() {
        std::vector<uint8_t> b = bytes_;
        b.resize(b.size() + 16, 0);
        return b;
    }
    size_t bits() const { return bitPos_; }

private:
    std::vector<uint8_t> bytes_;
    size_t bitPos_ = 0;
};

struct Source {
    int table;
    const uint16_t* code;
    const uint8_t* len;
    unsigned width;
};

TEST(Huffman, BigValueTablesDecodeEveryCode) {
    const Source sources[] = {{1, kCode1, kLen1, 2},    {2, kCode2, kLen2, 3},    {3, kCode3, kLen3, 3},
                              {5, kCode5, kLen5, 4},    {6, kCode6, kLen6, 4},    {7, kCode7, kLen7, 6},
                              {8, kCode8, kLen8, 6},    {9, kCode9, kLen9, 6},    {10, kCode10, kLen10, 8},
                              {11, kCode11, kLen11, 8}, {12, kCode12, kLen12, 8}, {13, kCode13, kLen13, 16},
                              {15, kCode15, kLen15, 16}, {16, kCode16, kLen16, 16}, {20, kCode16, kLen16, 16},
                              {24, kCode24, kLen24, 16}, {31, kCode24, kLen24, 16}};
    const Huffman& h = Huffman::instance();
    for (const Source& s : sources) {
        BitWriter w;
        std::vector<size_t> ends;
        for (unsigned i = 0; i < s.width * s.width; ++i) {
            w.put(s.code[i], s.len[i]);
            ends.push_back(w.bits());
        }
        std::vector<uint8_t> data = w.finish();
        MainDataBits bits;
        bits.reset(data.data(), data.size() - 16);
        const HuffTable& t = h.bigValues(s.table);
        ASSERT_NE(t.entries, nullptr) << "table " << s.table;
        for (unsigned i = 0; i < s.width * s.width; ++i) {
            bits.refill();
            unsigned v = Huffman::decode(t, bits);
            ASSERT_EQ(v, (i / s.width) << 4 | (i % s.width)) << "table " << s.table << " entry " << i;
            ASSERT_EQ(bits.position(), ends[i]) << "table " << s.table << " entry " << i;
        }
    }
}

TEST(Huffman, LinbitsFollowTheStandard) {
    const Huffman& h = Huffman::instance();
    const int expected[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              1, 2, 3, 4, 6, 8, 10, 13, 4, 5, 6, 7, 8, 9, 11, 13};
    for (int t = 0; t < 32; ++t) EXPECT_EQ(h.bigValues(t).linbits, expected[t]) << "table " << t;
    EXPECT_EQ(h.bigValues(0).entries, nullptr);
    EXPECT_EQ(h.bigValues(4).entries, nullptr);
    EXPECT_EQ(h.bigValues(14).entries, nullptr);
}

TEST(Huffman, Count1Tables) {
    // Table A: the standard's quadruple codes; table B: four bits, complemented.
    const uint16_t codeA[16] = {1, 5, 4, 5, 6, 5, 4, 4, 7, 3, 6, 0, 7, 2, 3, 1};
    const uint8_t lenA[16] = {1, 4, 4, 5, 4, 6, 5, 6, 4, 5, 5, 6, 5, 6, 6, 6};
    const Huffman& h = Huffman::instance();
    for (int table = 0; table < 2; ++table) {
        BitWriter w;
        for (unsigned v = 0; v < 16; ++v) {
            if (table == 0) w.put(codeA[v], lenA[v]);
            else w.put(15 - v, 4);
        }
        std::vector<uint8_t> data = w.finish();
        MainDataBits bits;
        bits.reset(data.data(), data.size() - 16);
        for (unsigned v = 0; v < 16; ++v) {
            bits.refill();
            ASSERT_EQ(Huffman::decode(h.count1(table), bits), v) << table;
        }
        EXPECT_EQ(bits.position(), w.bits());
    }
}

// The one-look-up tables against the code lists: every pair whose code and signs fit in
// kPairBits is there with its signs and length (escapes of the linbits tables excepted),
// and every other index falls back to the long way.
TEST(Huffman, OneLookUpPairsAgreeWithTheCodes) {
    const Source sources[] = {{1, kCode1, kLen1, 2},    {2, kCode2, kLen2, 3},    {3, kCode3, kLen3, 3},
                              {5, kCode5, kLen5, 4},    {6, kCode6, kLen6, 4},    {7, kCode7, kLen7, 6},
                              {8, kCode8, kLen8, 6},    {9, kCode9, kLen9, 6},    {10, kCode10, kLen10, 8},
                              {11, kCode11, kLen11, 8}, {12, kCode12, kLen12, 8}, {13, kCode13, kLen13, 16},
                              {15, kCode15, kLen15, 16}, {16, kCode16, kLen16, 16}, {24, kCode24, kLen24, 16}};
    const Huffman& h = Huffman::instance();
    for (const Source& s : sources) {
        const HuffTable& t = h.bigValues(s.table);
        ASSERT_NE(t.pairs, nullptr) << "table " << s.table;
        std::vector<bool> covered(size_t{1} << kPairBits, false);
        for (unsigned i = 0; i < s.width * s.width; ++i) {
            const int x = int(i / s.width), y = int(i % s.width);
            const unsigned signs = (x != 0) + (y != 0);
            const unsigned len = s.len[i] + signs;
            const bool escape = t.linbits && (x == 15 || y == 15);
            if (len > kPairBits) continue;
            for (uint32_t sign = 0; sign < (1u << signs); ++sign) {
                const int ex = x && (sign >> (signs - 1) & 1) ? -x : x;
                const int ey = y && (sign & 1) ? -y : y;
                const uint32_t first = ((uint32_t(s.code[i]) << signs) | sign) << (kPairBits - len);
                for (uint32_t k = 0; k < (1u << (kPairBits - len)); ++k) {
                    const HuffPair& p = t.pairs[first + k];
                    covered[first + k] = true;
                    if (escape) {
                        ASSERT_EQ(p.len, 0) << "table " << s.table << " escape " << x << "," << y;
                        continue;
                    }
                    ASSERT_EQ(p.len, len) << "table " << s.table << " pair " << x << "," << y;
                    ASSERT_EQ(p.x, ex) << "table " << s.table;
                    ASSERT_EQ(p.y, ey) << "table " << s.table;
                }
            }
        }
        for (size_t k = 0; k < covered.size(); ++k) {
            if (!covered[k]) {
                ASSERT_EQ(t.pairs[k].len, 0) << "table " << s.table << " index " << k;
            }
        }
    }
}

TEST(Huffman, OneLookUpQuadruplesAgreeWithTheCodes) {
    const uint16_t codeA[16] = {1, 5, 4, 5, 6, 5, 4, 4, 7, 3, 6, 0, 7, 2, 3, 1};
    const uint8_t lenA[16] = {1, 4, 4, 5, 4, 6, 5, 6, 4, 5, 5, 6, 5, 6, 6, 6};
    const Huffman& h = Huffman::instance();
    for (int table = 0; table < 2; ++table) {
        const HuffQuad* quads = h.count1(table).quads;
        ASSERT_NE(quads, nullptr);
        for (unsigned v = 0; v < 16; ++v) {
            const uint32_t code = table == 0 ? codeA[v] : 15 - v;
            const unsigned codeLen = table == 0 ? lenA[v] : 4;
            const unsigned signs = unsigned(__builtin_popcount(v));
            const unsigned len = codeLen + signs;
            for (uint32_t sign = 0; sign < (1u << signs); ++sign) {
                const HuffQuad& q = quads[((code << signs) | sign) << (kPairBits - len)];
                ASSERT_EQ(q.len, len) << table << " " << v;
                unsigned next = signs;  // signs in the order v, w, x, y
                for (int k = 0; k < 4; ++k) {
                    const int bit = v >> (3 - k) & 1;
                    const int expected = bit ? (sign >> --next & 1 ? -1 : 1) : 0;
                    ASSERT_EQ(q.v[k], expected) << table << " " << v << " value " << k;
                }
            }
        }
    }
}

TEST(MainDataBitsTest, ReadsPastTheEndAsZeros) {
    std::vector<uint8_t> data = {0xA5, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    MainDataBits bits;
    bits.reset(data.data(), 2);
    EXPECT_EQ(bits.read(4), 0xAu);
    EXPECT_EQ(bits.read(12), 0x5FFu);
    EXPECT_EQ(bits.read(16), 0u);
    bits.setPosition(10000);
    EXPECT_EQ(bits.peek32(), 0u);
}

}  // namespace
}  // namespace quavex
