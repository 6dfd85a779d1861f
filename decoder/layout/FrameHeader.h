// One MPEG audio frame header, decoded from its 32-bit big-endian header word.
#pragma once
#include <cstdint>

namespace quavex {

struct FrameHeader {
    int version = 0;          // 1 = MPEG-1, 0 = MPEG-2, 2 = MPEG-2.5, 3 = reserved
    int layerCode = 0;        // 1 = Layer III, 2 = Layer II, 3 = Layer I, 0 = reserved
    int protection = 0;       // 0 = a 16-bit CRC follows the header
    int bitrateIndex = 0;     // 0..15
    int sampleRateIndex = 0;  // 0..3
    int padding = 0;
    int privateBit = 0;
    int mode = 0;             // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    int modeExtension = 0;
    int copyright = 0;
    int original = 0;
    int emphasis = 0;

    static FrameHeader fromWord(uint32_t w) {
        FrameHeader h;
        h.version = (w >> 19) & 3;
        h.layerCode = (w >> 17) & 3;
        h.protection = (w >> 16) & 1;
        h.bitrateIndex = (w >> 12) & 15;
        h.sampleRateIndex = (w >> 10) & 3;
        h.padding = (w >> 9) & 1;
        h.privateBit = (w >> 8) & 1;
        h.mode = (w >> 6) & 3;
        h.modeExtension = (w >> 4) & 3;
        h.copyright = (w >> 3) & 1;
        h.original = (w >> 2) & 1;
        h.emphasis = w & 3;
        // The two version bits read 11 for MPEG-1, 10 for MPEG-2, 00 for MPEG-2.5, 01 reserved.
        static constexpr int kVersion[4] = {2, 3, 0, 1};
        h.version = kVersion[h.version];
        return h;
    }

    int layer() const { return 4 - layerCode; }          // 1, 2, 3
    int level() const { return 2 - version; }            // 1 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    bool isMpeg1() const { return version == 1; }
    int channels() const { return mode == 3 ? 1 : 2; }
};

}  // namespace quavex
