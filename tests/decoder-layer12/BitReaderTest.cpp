// The frame bit reader against a bit-at-a-time model: random field widths 0..32 over random
// bytes, through the end of the buffer and beyond (where bits read as zero), with jumps.
#include <gtest/gtest.h>

#include <vector>

#include "BitReader.h"

namespace {

uint32_t modelRead(const std::vector<uint8_t>& data, size_t& pos, unsigned n) {
    uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i, ++pos) {
        const uint32_t b = pos < data.size() * 8 ? (data[pos >> 3] >> (7 - (pos & 7))) & 1u : 0u;
        v = (v << 1) | b;
    }
    return v;
}

TEST(BitReader, MatchesBitAtATimeReadingIncludingPastTheEnd) {
    uint32_t seed = 99;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (size_t size : {0u, 1u, 3u, 7u, 8u, 9u, 17u, 100u}) {
        std::vector<uint8_t> data(size);
        for (uint8_t& b : data) b = static_cast<uint8_t>(next());
        quavex::BitReader reader(data.data(), data.size());
        size_t pos = 0;
        for (int step = 0; step < 400; ++step) {
            if (next() % 50 == 0) {
                pos = next() % (size * 8 + 40);
                reader.setPosition(pos);
            }
            const unsigned n = next() % 33;
            const uint32_t want = modelRead(data, pos, n);
            ASSERT_EQ(reader.read(n), want) << "size " << size << " step " << step << " n " << n;
            ASSERT_EQ(reader.position(), pos);
            if (next() % 10 == 0) {
                const uint32_t b = modelRead(data, pos, 1);
                ASSERT_EQ(reader.bit(), b);
            }
        }
    }
}

}  // namespace
