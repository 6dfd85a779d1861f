// The standard's bitrate and sampling-frequency tables and the frame arithmetic.
#pragma once
#include "FrameHeader.h"

namespace quavex {

// Bitrate in kbit/s; MPEG-2.5 uses the MPEG-2 rows. 0 for free format or an invalid index.
inline int bitrateKbps(const FrameHeader& h) {
    static constexpr short kRates[2][3][16] = {
        {// MPEG-2 / 2.5: Layer I, II, III
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
        {// MPEG-1
         {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}}};
    int layer = h.layer();
    if (layer < 1 || layer > 3) return 0;
    return kRates[h.isMpeg1() ? 1 : 0][layer - 1][h.bitrateIndex & 15];
}

inline int sampleRateHz(const FrameHeader& h) {
    static constexpr int kRates[3][3] = {
        {22050, 24000, 16000}, {44100, 48000, 32000}, {11025, 12000, 8000}};
    if (h.version > 2 || h.sampleRateIndex > 2) return 0;
    return kRates[h.version][h.sampleRateIndex];
}

// Whether the header can start a frame we decode (free format and reserved values are not).
inline bool headerAcceptable(const FrameHeader& h) {
    if (h.bitrateIndex == 0 || h.bitrateIndex == 15) return false;
    if (h.layerCode == 0) return false;
    if (h.padding && h.sampleRateIndex != 0) return false;
    if (h.sampleRateIndex == 3) return false;
    if (h.version == 3) return false;
    if (h.version == 2 && h.layerCode != 1) return false;
    if (h.isMpeg1() && h.layerCode == 2) {
        int b = h.bitrateIndex;
        bool mono = h.mode == 3;
        if (!mono && (b == 1 || b == 2 || b == 3 || b == 5)) return false;
        if (mono && b >= 11 && b <= 14) return false;
    }
    return true;
}

inline bool isSyncWord(uint32_t w) { return (w & 0xFFE00000u) == 0xFFE00000u; }

// Frame length in bytes, header included.
inline int frameBytes(const FrameHeader& h) {
    int kbps = bitrateKbps(h);
    int rate = sampleRateHz(h);
    if (kbps == 0 || rate == 0) return 0;
    int pad = (h.padding && h.sampleRateIndex == 0) ? 1 : 0;
    switch (h.layer()) {
    case 1: return (12000 * kbps / rate) * 4 + pad * 4;
    case 2: return 144000 * kbps / rate + pad;
    default: return (h.isMpeg1() ? 144000 * kbps / rate : 72000 * kbps / rate) + pad;
    }
}

inline int sideInfoBytes(const FrameHeader& h) {
    if (h.isMpeg1()) return h.mode == 3 ? 17 : 32;
    return h.mode == 3 ? 9 : 17;
}

// PCM samples per channel of one frame.
inline int samplesPerFrame(const FrameHeader& h) {
    switch (h.layer()) {
    case 1: return 384;
    case 2: return 1152;
    default: return h.isMpeg1() ? 1152 : 576;
    }
}

}  // namespace quavex
