// Constant tables of Layer III: scale-factor bands, pretab, scale-factor lengths.
#pragma once
#include <cstdint>

namespace quavex::l3 {

struct BandTable {
    int16_t longStart[23];   // 22 long bands, starting lines, plus 576
    int16_t shortStart[14];  // 13 short bands, starting lines within a window, plus 192
};

// Index: 0..2 MPEG-1 (44.1, 48, 32 kHz), 3..5 MPEG-2 (22.05, 24, 16), 6..8 MPEG-2.5 (11.025, 12, 8).
extern const BandTable kBands[9];
extern const uint8_t kPretab[22];
extern const uint8_t kSlen[2][16];           // MPEG-1 scalefac_compress -> slen1, slen2
extern const uint8_t kLsfPartitions[6][3][4];  // MPEG-2 scale-factor band counts per partition

inline int bandTableIndex(int version, int sampleRateIndex) {
    int group = version == 1 ? 0 : version == 0 ? 1 : 2;
    return group * 3 + sampleRateIndex;
}

}  // namespace quavex::l3
