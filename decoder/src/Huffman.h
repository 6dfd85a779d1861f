// Layer III Huffman decoding: the 32 big-value tables (with linbits) and the two count1
// tables, as multi-level look-up tables built once from the standard's code lists.
#pragma once
#include <cstdint>

#include "MainDataBits.h"

namespace quavex {

struct HuffEntry {
    uint16_t value;  // leaf: x << 4 | y (count1: vwxy); node: offset of the next level
    uint8_t len;     // leaf: total code length in bits; 0 marks a node
    uint8_t sub;     // node: index bits of the next level
};

// A whole pair in one look-up: the code word and the signs of its non-zero values, for the
// pairs whose code and signs fit in kPairBits. len 0: decode the pair the long way.
struct HuffPair {
    int8_t x, y;  // signed values
    uint8_t len;  // code and sign bits
    uint8_t unused;
};
constexpr unsigned kPairBits = 10;

// The same for count1 quadruples (at most 6 code bits and 4 signs: always one look-up).
struct HuffQuad {
    int8_t v[4];  // -1, 0 or 1
    uint8_t len;
};

struct HuffTable {
    const HuffEntry* entries = nullptr;  // null: table 0 (all zero) or an unused table
    const HuffPair* pairs = nullptr;     // 2^kPairBits entries; big-value tables only
    const HuffQuad* quads = nullptr;     // 2^kPairBits entries; count1 tables only
    uint8_t rootBits = 0;
    uint8_t linbits = 0;
};

class Huffman {
public:
    static const Huffman& instance();

    const HuffTable& bigValues(int index) const { return big_[index]; }
    const HuffTable& count1(int index) const { return count1_[index]; }

    // One code word from `t`: returns its value (x << 4 | y, or vwxy). The caller keeps at
    // least 19 bits in the reader's cache (any refill gives 56).
    static inline unsigned decode(const HuffTable& t, MainDataBits& bits) {
        const uint32_t peek = bits.peekCached(32);
        unsigned levelBits = t.rootBits;
        unsigned used = 0;
        HuffEntry e = t.entries[peek >> (32 - levelBits)];
        while (e.len == 0) {
            used += levelBits;
            levelBits = e.sub;
            e = t.entries[e.value + ((peek << used) >> (32 - levelBits))];
        }
        bits.skipCached(e.len);
        return e.value;
    }

private:
    Huffman();
    HuffTable big_[32];
    HuffTable count1_[2];
};

}  // namespace quavex
