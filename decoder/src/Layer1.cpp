// Layer I audio data: allocation, scale factors and 12 samples per subband.
#include "DamagedFrame.h"
#include "Layer12.h"
#include "Layer12Tables.h"

namespace quavex {

using layer12::kLayer1Class;
using layer12::kScaleFactor;

void decodeLayer1(const FrameHeader& header, BitReader& bits, SubbandFrame& out) {
    constexpr int kSubbands = 32;
    constexpr int kSlots = 12;
    const int channels = header.channels();
    // Above the bound, joint-stereo frames carry one allocation and one sample per subband
    // for both channels; each channel keeps its own scale factor.
    const int bound = (channels == 2 && header.mode == 1) ? 4 * header.modeExtension + 4 : kSubbands;

    uint8_t alloc[2][kSubbands];
    for (int sb = 0; sb < kSubbands; ++sb) {
        if (sb < bound) {
            for (int ch = 0; ch < channels; ++ch) alloc[ch][sb] = static_cast<uint8_t>(bits.read(4));
        } else {
            alloc[0][sb] = alloc[1][sb] = static_cast<uint8_t>(bits.read(4));
        }
        if (alloc[0][sb] == 15 || (channels == 2 && alloc[1][sb] == 15))
            abandonFrame("Layer I allocation value 15");
    }

    float scale[2][kSubbands];
    for (int sb = 0; sb < kSubbands; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
            if (alloc[ch][sb] == 0) continue;
            const uint32_t index = bits.read(6);
            if (index == 63) abandonFrame("Layer I scale factor index 63");
            scale[ch][sb] = kScaleFactor[index];
        }
    }

    // Nothing below abandons the frame.
    out.slots = kSlots;
    out.channels = channels;
    for (int slot = 0; slot < kSlots; ++slot) {
        for (int sb = 0; sb < kSubbands; ++sb) {
            if (sb < bound) {
                for (int ch = 0; ch < channels; ++ch) {
                    const int a = alloc[ch][sb];
                    float v = 0.0f;
                    if (a != 0) {
                        const auto& q = kLayer1Class[a];
                        v = layer12::requantize(q, bits.read(q.bits)) * scale[ch][sb];
                    }
                    out.sample[ch][slot][sb] = v;
                }
            } else {
                const int a = alloc[0][sb];
                if (a == 0) {
                    out.sample[0][slot][sb] = 0.0f;
                    out.sample[1][slot][sb] = 0.0f;
                } else {
                    const auto& q = kLayer1Class[a];
                    const float r = layer12::requantize(q, bits.read(q.bits));
                    out.sample[0][slot][sb] = r * scale[0][sb];
                    out.sample[1][slot][sb] = r * scale[1][sb];
                }
            }
        }
    }
}

}  // namespace quavex
