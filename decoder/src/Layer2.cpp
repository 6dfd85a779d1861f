// Layer II audio data: allocation, scale factor selection, scale factors and 3 × 12 samples
// per subband, grouped in threes for the 3-, 5- and 9-step classes.
#include "DamagedFrame.h"
#include "Layer12.h"
#include "Layer12Tables.h"

namespace quavex {

using layer12::kLayer2Class;
using layer12::kScaleFactor;
using layer12::QuantClass;

namespace {

// Reads the three consecutive samples of one subband and channel, requantized but not
// yet scaled.
inline void readTriple(BitReader& bits, const QuantClass& q, float r[3]) {
    if (q.degrouped) {
        const float* levels = q.degrouped + 3 * bits.read(q.bits);
        r[0] = levels[0];
        r[1] = levels[1];
        r[2] = levels[2];
    } else if (q.bits <= 10) {
        // Three consecutive fields in one read.
        const uint32_t w = bits.read(3 * q.bits);
        const uint32_t mask = (1u << q.bits) - 1;
        r[0] = layer12::requantize(q, w >> (2 * q.bits));
        r[1] = layer12::requantize(q, (w >> q.bits) & mask);
        r[2] = layer12::requantize(q, w & mask);
    } else {
        for (int i = 0; i < 3; ++i) r[i] = layer12::requantize(q, bits.read(q.bits));
    }
}

}  // namespace

void decodeLayer2(const FrameHeader& header, BitReader& bits, SubbandFrame& out) {
    constexpr int kSubbands = 32;
    const auto& table = layer12::layer2AllocTable(layer12::chooseLayer2Table(header));
    const int limit = table.subbandLimit;
    const int channels = header.channels();

    int bound = limit;
    if (channels == 2 && header.mode == 1) {
        bound = 4 * header.modeExtension + 4;
        if (bound > limit) abandonFrame("Layer II joint-stereo bound above the subband limit");
    }

    // Quantization class per subband and channel, -1 for none.
    int8_t cls[2][kSubbands];
    for (int sb = 0; sb < limit; ++sb) {
        const unsigned n = table.allocBits[sb];
        if (sb < bound) {
            for (int ch = 0; ch < channels; ++ch) cls[ch][sb] = table.classOf[sb][bits.read(n)];
        } else {
            cls[0][sb] = cls[1][sb] = table.classOf[sb][bits.read(n)];
        }
    }

    uint8_t scfsi[2][kSubbands];
    for (int sb = 0; sb < limit; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (cls[ch][sb] >= 0) scfsi[ch][sb] = static_cast<uint8_t>(bits.read(2));

    // Scale factor of each of the three parts (12 slots each).
    float scale[2][3][kSubbands];
    for (int sb = 0; sb < limit; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
            if (cls[ch][sb] < 0) continue;
            float s0, s1, s2;
            switch (scfsi[ch][sb]) {
                case 0:
                    s0 = kScaleFactor[bits.read(6)];
                    s1 = kScaleFactor[bits.read(6)];
                    s2 = kScaleFactor[bits.read(6)];
                    break;
                case 1:
                    s0 = s1 = kScaleFactor[bits.read(6)];
                    s2 = kScaleFactor[bits.read(6)];
                    break;
                case 2:
                    s0 = s1 = s2 = kScaleFactor[bits.read(6)];
                    break;
                default:
                    s0 = kScaleFactor[bits.read(6)];
                    s1 = s2 = kScaleFactor[bits.read(6)];
                    break;
            }
            scale[ch][0][sb] = s0;
            scale[ch][1][sb] = s1;
            scale[ch][2][sb] = s2;
        }
    }

    out.slots = 36;
    out.channels = channels;
    for (int gr = 0; gr < 12; ++gr) {
        const int part = gr >> 2;
        const int slot = gr * 3;
        for (int sb = 0; sb < limit; ++sb) {
            if (sb < bound) {
                for (int ch = 0; ch < channels; ++ch) {
                    const int c = cls[ch][sb];
                    if (c < 0) {
                        for (int i = 0; i < 3; ++i) out.sample[ch][slot + i][sb] = 0.0f;
                        continue;
                    }
                    float r[3];
                    readTriple(bits, kLayer2Class[c], r);
                    const float s = scale[ch][part][sb];
                    for (int i = 0; i < 3; ++i) out.sample[ch][slot + i][sb] = r[i] * s;
                }
            } else {
                const int c = cls[0][sb];
                if (c < 0) {
                    for (int i = 0; i < 3; ++i) {
                        out.sample[0][slot + i][sb] = 0.0f;
                        out.sample[1][slot + i][sb] = 0.0f;
                    }
                    continue;
                }
                float r[3];
                readTriple(bits, kLayer2Class[c], r);
                const float s0 = scale[0][part][sb];
                const float s1 = scale[1][part][sb];
                for (int i = 0; i < 3; ++i) {
                    out.sample[0][slot + i][sb] = r[i] * s0;
                    out.sample[1][slot + i][sb] = r[i] * s1;
                }
            }
        }
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < 3; ++i)
                for (int sb = limit; sb < kSubbands; ++sb) out.sample[ch][slot + i][sb] = 0.0f;
    }
}

}  // namespace quavex
