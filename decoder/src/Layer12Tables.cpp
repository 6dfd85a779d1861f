#include "Layer12Tables.h"

#include <array>
#include <cstddef>
#include <initializer_list>

namespace quavex::layer12 {

// 2^(1 - i/3), i = 0..63, written out so that the table is constant data.
const float kScaleFactor[64] = {
    2.00000000000000f, 1.58740105196820f, 1.25992104989487f, 1.00000000000000f,
    0.79370052598410f, 0.62996052494744f, 0.50000000000000f, 0.39685026299205f,
    0.31498026247372f, 0.25000000000000f, 0.19842513149602f, 0.15749013123686f,
    0.12500000000000f, 0.09921256574801f, 0.07874506561843f, 0.06250000000000f,
    0.04960628287401f, 0.03937253280921f, 0.03125000000000f, 0.02480314143700f,
    0.01968626640461f, 0.01562500000000f, 0.01240157071850f, 0.00984313320230f,
    0.00781250000000f, 0.00620078535925f, 0.00492156660115f, 0.00390625000000f,
    0.00310039267963f, 0.00246078330058f, 0.00195312500000f, 0.00155019633981f,
    0.00123039165029f, 0.00097656250000f, 0.00077509816991f, 0.00061519582514f,
    0.00048828125000f, 0.00038754908495f, 0.00030759791257f, 0.00024414062500f,
    0.00019377454248f, 0.00015379895629f, 0.00012207031250f, 0.00009688727124f,
    0.00007689947814f, 0.00006103515625f, 0.00004844363562f, 0.00003844973907f,
    0.00003051757813f, 0.00002422181781f, 0.00001922486954f, 0.00001525878906f,
    0.00001211090890f, 0.00000961243477f, 0.00000762939453f, 0.00000605545445f,
    0.00000480621738f, 0.00000381469727f, 0.00000302772723f, 0.00000240310869f,
    0.00000190734863f, 0.00000151386361f, 0.00000120155435f, 0.00000095367432f,
};

namespace {
constexpr QuantClass plain(int bits) {
    const int steps = (1 << bits) - 1;
    const float halfInverse = 1.0f / static_cast<float>(1 << (bits - 1));
    return {steps, bits, bits, false, static_cast<float>(1 << bits) / static_cast<float>(steps),
            halfInverse, halfInverse};
}

// Codewords of the grouped classes hold three base-`steps` digits, first sample lowest.
// An over-range codeword (never written by an encoder) has its last digit wrapped into range.
template <size_t N>
constexpr std::array<float, N> degroup(const QuantClass& q) {
    std::array<float, N> t{};
    const uint32_t steps = static_cast<uint32_t>(q.steps);
    for (uint32_t code = 0; code < N / 3; ++code) {
        uint32_t rest = code;
        for (int i = 0; i < 3; ++i) {
            t[3 * code + i] = requantize(q, rest % steps);
            rest /= steps;
        }
    }
    return t;
}

constexpr QuantClass kSteps3 = {3, 5, 2, true, 4.0f / 3.0f, 0.5f, 0.5f};
constexpr QuantClass kSteps5 = {5, 7, 3, true, 8.0f / 5.0f, 0.5f, 0.25f};
constexpr QuantClass kSteps9 = {9, 10, 4, true, 16.0f / 9.0f, 0.5f, 0.125f};
constexpr auto kDegrouped3 = degroup<3 * 32>(kSteps3);
constexpr auto kDegrouped5 = degroup<3 * 128>(kSteps5);
constexpr auto kDegrouped9 = degroup<3 * 1024>(kSteps9);

constexpr QuantClass withTable(QuantClass q, const float* table) {
    q.degrouped = table;
    return q;
}
}  // namespace

const QuantClass kLayer2Class[17] = {
    withTable(kSteps3, kDegrouped3.data()),
    withTable(kSteps5, kDegrouped5.data()),
    plain(3),
    withTable(kSteps9, kDegrouped9.data()),
    plain(4),  plain(5),  plain(6),  plain(7),  plain(8),  plain(9),  plain(10),
    plain(11), plain(12), plain(13), plain(14), plain(15), plain(16),
};

const QuantClass kLayer1Class[15] = {
    {0, 0, 1, false, 0.0f, 0.0f, 1.0f},
    plain(2),  plain(3),  plain(4),  plain(5),  plain(6),  plain(7),  plain(8),
    plain(9),  plain(10), plain(11), plain(12), plain(13), plain(14), plain(15),
};

namespace {

// Class lists of the table rows, allocation value 1 onwards (indices into kLayer2Class:
// 0 = 3 steps, 1 = 5, 2 = 7, 3 = 9, 4 = 15, 5 = 31, ... 16 = 65535).
struct Row {
    int allocBits;
    int8_t classes[15];
};

constexpr Row kHighLow = {4, {0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
constexpr Row kHighMid = {4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16}};
constexpr Row kHighUpper = {3, {0, 1, 2, 3, 4, 5, 16}};
constexpr Row kHighTop = {2, {0, 1, 16}};
constexpr Row kLowRateLow = {4, {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
constexpr Row kLowRateUpper = {3, {0, 1, 3, 4, 5, 6, 7}};
constexpr Row kLsfLow = {4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}};
constexpr Row kLsfMid = {3, {0, 1, 3, 4, 5, 6, 7}};
constexpr Row kLsfTop = {2, {0, 1, 3}};

struct Span {
    int count;
    const Row* row;
};

constexpr Layer2AllocTable build(std::initializer_list<Span> spans) {
    Layer2AllocTable t{};
    int sb = 0;
    for (const Span& s : spans) {
        for (int i = 0; i < s.count; ++i, ++sb) {
            t.allocBits[sb] = static_cast<uint8_t>(s.row->allocBits);
            t.classOf[sb][0] = -1;
            const int values = (1 << s.row->allocBits) - 1;
            for (int a = 1; a <= values; ++a) t.classOf[sb][a] = s.row->classes[a - 1];
        }
    }
    t.subbandLimit = sb;
    return t;
}

constexpr Layer2AllocTable kTableA =
    build({{3, &kHighLow}, {8, &kHighMid}, {12, &kHighUpper}, {4, &kHighTop}});
constexpr Layer2AllocTable kTableB =
    build({{3, &kHighLow}, {8, &kHighMid}, {12, &kHighUpper}, {7, &kHighTop}});
constexpr Layer2AllocTable kTableC = build({{2, &kLowRateLow}, {6, &kLowRateUpper}});
constexpr Layer2AllocTable kTableD = build({{2, &kLowRateLow}, {10, &kLowRateUpper}});
constexpr Layer2AllocTable kTableLsf = build({{4, &kLsfLow}, {7, &kLsfMid}, {19, &kLsfTop}});

static_assert(kTableA.subbandLimit == 27 && kTableB.subbandLimit == 30);
static_assert(kTableC.subbandLimit == 8 && kTableD.subbandLimit == 12);
static_assert(kTableLsf.subbandLimit == 30);

// MPEG-1 Layer II bitrates in kbit/s by index (0 = free format, 15 = forbidden).
constexpr int kMpeg1Layer2Kbps[16] = {0,   32,  48,  56,  64,  80,  96,  112,
                                      128, 160, 192, 224, 256, 320, 384, 0};

}  // namespace

Layer2Table chooseLayer2Table(const FrameHeader& header) {
    if (!header.isMpeg1()) return Layer2Table::LowRate;
    const int perChannel = kMpeg1Layer2Kbps[header.bitrateIndex & 15] / header.channels();
    const bool is32k = header.sampleRateIndex == 2;
    const bool is48k = header.sampleRateIndex == 1;
    // Free format (0) counts as a high rate, as in the standard's table headings.
    if (perChannel != 0 && perChannel <= 48) return is32k ? Layer2Table::D : Layer2Table::C;
    if (perChannel != 0 && perChannel <= 80) return Layer2Table::A;
    return is48k ? Layer2Table::A : Layer2Table::B;
}

const Layer2AllocTable& layer2AllocTable(Layer2Table which) {
    switch (which) {
        case Layer2Table::A: return kTableA;
        case Layer2Table::B: return kTableB;
        case Layer2Table::C: return kTableC;
        case Layer2Table::D: return kTableD;
        case Layer2Table::LowRate: break;
    }
    return kTableLsf;
}

}  // namespace quavex::layer12
