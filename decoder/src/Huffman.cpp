#include "Huffman.h"

#include <algorithm>
#include <vector>

namespace quavex {
namespace {

#include "HuffmanCodes.inc"

// Count1 table A (quadruples vwxy); table B is the 4-bit complement of vwxy.
const uint16_t kCount1CodeA[16] = {1, 5, 4, 5, 6, 5, 4, 4, 7, 3, 6, 0, 7, 2, 3, 1};
const uint8_t kCount1LenA[16] = {1, 4, 4, 5, 4, 6, 5, 6, 4, 5, 5, 6, 5, 6, 6, 6};

struct Code {
    uint32_t bits;  // code word, right-aligned
    unsigned len;
    uint16_t value;
};

constexpr unsigned kMaxLevelBits = 8;

// Builds one level for the codes sharing the first `prefix` bits; returns its offset.
size_t buildLevel(std::vector<HuffEntry>& out, const std::vector<Code>& codes, unsigned prefix,
                  unsigned levelBits) {
    size_t base = out.size();
    out.resize(base + (size_t{1} << levelBits), HuffEntry{0, 0, 0});
    std::vector<std::vector<Code>> deeper(size_t{1} << levelBits);
    for (const Code& c : codes) {
        unsigned rest = c.len - prefix;
        uint32_t tail = c.bits & ((1u << rest) - 1);  // the bits after the prefix
        if (rest <= levelBits) {
            uint32_t first = tail << (levelBits - rest);
            uint32_t count = 1u << (levelBits - rest);
            for (uint32_t i = 0; i < count; ++i)
                out[base + first + i] = HuffEntry{c.value, static_cast<uint8_t>(c.len), 0};
        } else {
            deeper[tail >> (rest - levelBits)].push_back(c);
        }
    }
    for (size_t slot = 0; slot < deeper.size(); ++slot) {
        if (deeper[slot].empty()) continue;
        unsigned longest = 0;
        for (const Code& c : deeper[slot]) longest = std::max(longest, c.len - prefix - levelBits);
        unsigned subBits = std::min(longest, kMaxLevelBits);
        size_t offset = buildLevel(out, deeper[slot], prefix + levelBits, subBits);
        out[base + slot] = HuffEntry{static_cast<uint16_t>(offset), 0, static_cast<uint8_t>(subBits)};
    }
    return base;
}

// The one-look-up pairs of a big-value table; with linbits, 15 is an escape and stays out.
const HuffPair* makePairs(const std::vector<Code>& codes, bool escapes, std::vector<std::vector<HuffPair>>& store) {
    store.emplace_back(size_t{1} << kPairBits, HuffPair{0, 0, 0, 0});
    std::vector<HuffPair>& table = store.back();
    for (const Code& c : codes) {
        const int x = c.value >> 4, y = c.value & 15;
        if (escapes && (x == 15 || y == 15)) continue;
        const unsigned signs = (x != 0) + (y != 0);
        const unsigned len = c.len + signs;
        if (len > kPairBits) continue;
        for (uint32_t s = 0; s < (1u << signs); ++s) {
            // The sign bits follow the code: x's first when both are present.
            const bool negX = x && (s >> (signs - 1) & 1);
            const bool negY = y && (s & 1);
            const HuffPair pair{static_cast<int8_t>(negX ? -x : x), static_cast<int8_t>(negY ? -y : y),
                                static_cast<uint8_t>(len), 0};
            const uint32_t first = ((c.bits << signs) | s) << (kPairBits - len);
            for (uint32_t i = 0; i < (1u << (kPairBits - len)); ++i) table[first + i] = pair;
        }
    }
    return table.data();
}

// The one-look-up quadruples of a count1 table: vwxy, then a sign for each non-zero value.
const HuffQuad* makeQuads(const std::vector<Code>& codes, std::vector<std::vector<HuffQuad>>& store) {
    store.emplace_back(size_t{1} << kPairBits, HuffQuad{{0, 0, 0, 0}, 0});
    std::vector<HuffQuad>& table = store.back();
    for (const Code& c : codes) {
        unsigned signs = 0;
        for (int k = 0; k < 4; ++k) signs += c.value >> (3 - k) & 1;
        const unsigned len = c.len + signs;
        for (uint32_t s = 0; s < (1u << signs); ++s) {
            HuffQuad quad{{0, 0, 0, 0}, static_cast<uint8_t>(len)};
            unsigned next = signs;  // sign bits are read in the order v, w, x, y
            for (int k = 0; k < 4; ++k)
                if (c.value >> (3 - k) & 1) quad.v[k] = static_cast<int8_t>(s >> --next & 1 ? -1 : 1);
            const uint32_t first = ((c.bits << signs) | s) << (kPairBits - len);
            for (uint32_t i = 0; i < (1u << (kPairBits - len)); ++i) table[first + i] = quad;
        }
    }
    return table.data();
}

HuffTable makeTable(const std::vector<Code>& codes, unsigned linbits,
                    std::vector<std::vector<HuffEntry>>& store) {
    unsigned longest = 0;
    for (const Code& c : codes) longest = std::max(longest, c.len);
    unsigned root = std::min(longest, kMaxLevelBits);
    store.emplace_back();
    buildLevel(store.back(), codes, 0, root);
    HuffTable t;
    t.entries = store.back().data();
    t.rootBits = static_cast<uint8_t>(root);
    t.linbits = static_cast<uint8_t>(linbits);
    return t;
}

std::vector<Code> bigValueCodes(const uint16_t* code, const uint8_t* len, unsigned width) {
    std::vector<Code> out;
    for (unsigned x = 0; x < width; ++x)
        for (unsigned y = 0; y < width; ++y) {
            unsigned i = x * width + y;
            out.push_back(Code{code[i], len[i], static_cast<uint16_t>(x << 4 | y)});
        }
    return out;
}

std::vector<std::vector<HuffEntry>>& storage() {
    static std::vector<std::vector<HuffEntry>> s;
    return s;
}

std::vector<std::vector<HuffPair>>& pairStorage() {
    static std::vector<std::vector<HuffPair>> s;
    return s;
}

std::vector<std::vector<HuffQuad>>& quadStorage() {
    static std::vector<std::vector<HuffQuad>> s;
    return s;
}

}  // namespace

Huffman::Huffman() {
    auto& store = storage();
    store.reserve(40);  // entries pointers must stay valid
    struct Src {
        const uint16_t* code;
        const uint8_t* len;
        unsigned width;
    };
    const Src src[16] = {{nullptr, nullptr, 0}, {kCode1, kLen1, 2},   {kCode2, kLen2, 3},
                         {kCode3, kLen3, 3},    {nullptr, nullptr, 0}, {kCode5, kLen5, 4},
                         {kCode6, kLen6, 4},    {kCode7, kLen7, 6},   {kCode8, kLen8, 6},
                         {kCode9, kLen9, 6},    {kCode10, kLen10, 8}, {kCode11, kLen11, 8},
                         {kCode12, kLen12, 8},  {kCode13, kLen13, 16}, {nullptr, nullptr, 0},
                         {kCode15, kLen15, 16}};
    auto& pairStore = pairStorage();
    pairStore.reserve(18);
    for (int i = 0; i < 16; ++i)
        if (src[i].code) {
            const std::vector<Code> codes = bigValueCodes(src[i].code, src[i].len, src[i].width);
            big_[i] = makeTable(codes, 0, store);
            big_[i].pairs = makePairs(codes, false, pairStore);
        }
    static const uint8_t kLin16[8] = {1, 2, 3, 4, 6, 8, 10, 13};
    static const uint8_t kLin24[8] = {4, 5, 6, 7, 8, 9, 11, 13};
    HuffTable t16 = makeTable(bigValueCodes(kCode16, kLen16, 16), 0, store);
    HuffTable t24 = makeTable(bigValueCodes(kCode24, kLen24, 16), 0, store);
    t16.pairs = makePairs(bigValueCodes(kCode16, kLen16, 16), true, pairStore);
    t24.pairs = makePairs(bigValueCodes(kCode24, kLen24, 16), true, pairStore);
    for (int i = 0; i < 8; ++i) {
        big_[16 + i] = t16;
        big_[16 + i].linbits = kLin16[i];
        big_[24 + i] = t24;
        big_[24 + i].linbits = kLin24[i];
    }
    std::vector<Code> a, b;
    for (uint16_t v = 0; v < 16; ++v) {
        a.push_back(Code{kCount1CodeA[v], kCount1LenA[v], v});
        b.push_back(Code{static_cast<uint32_t>(15 - v), 4, v});
    }
    count1_[0] = makeTable(a, 0, store);
    count1_[1] = makeTable(b, 0, store);
    auto& quadStore = quadStorage();
    quadStore.reserve(2);
    count1_[0].quads = makeQuads(a, quadStore);
    count1_[1].quads = makeQuads(b, quadStore);
}

const Huffman& Huffman::instance() {
    static const Huffman h;
    return h;
}

}  // namespace quavex
