// Layer I and Layer II audio data: one frame's body to subband samples.
#pragma once
#include "BitReader.h"
#include "FrameHeader.h"

namespace quavex {

// Subband samples of one frame, slot-major: sample[channel][slot][subband].
struct SubbandFrame {
    float sample[2][36][32];
    int slots = 0;     // 12 for Layer I, 36 for Layer II
    int channels = 0;  // 1 or 2
};

// The reader stands at the first bit after the header and the CRC. Damage checks call
// abandonFrame() before `out` is written beyond this frame's own buffer.
void decodeLayer1(const FrameHeader& header, BitReader& bits, SubbandFrame& out);
void decodeLayer2(const FrameHeader& header, BitReader& bits, SubbandFrame& out);

}  // namespace quavex
