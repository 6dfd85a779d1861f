#include "Layer3.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "BitReader.h"
#include "DamagedFrame.h"
#include "Huffman.h"
#include "Imdct.h"
#include "Layer3Tables.h"
#include "Simd.h"
#include "StreamTables.h"

namespace quavex {
namespace {

constexpr int kPow43Size = 8207;
constexpr int kGainOffset = 1024;  // gain exponent q (quarter steps) stored at q + offset

struct Constants {
    float pow43[kPow43Size];  // |x|^(4/3)
    float signedPow43[31];    // sign(x) |x|^(4/3) at x + 15, x = -15..15
    float gain[kGainOffset + 64];  // 2^(q / 4)
    float csAlias[8], caAlias[8];
    float window[4][36];  // block types 0..3 (type 2: the 12-point window in 0..11)
    float isMpeg1[7][2];  // intensity ratios: left, right factors for is_pos 0..6
    float isLsf[2][32][2];
    Constants() {
        for (int i = 0; i < kPow43Size; ++i) pow43[i] = static_cast<float>(std::pow(double(i), 4.0 / 3.0));
        for (int x = -15; x <= 15; ++x) signedPow43[x + 15] = x < 0 ? -pow43[-x] : pow43[x];
        for (int q = -kGainOffset; q < 64; ++q) gain[q + kGainOffset] = static_cast<float>(std::exp2(q / 4.0));
        static const double c[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
        for (int i = 0; i < 8; ++i) {
            double s = std::sqrt(1.0 + c[i] * c[i]);
            csAlias[i] = static_cast<float>(1.0 / s);
            caAlias[i] = static_cast<float>(c[i] / s);
        }
        for (int i = 0; i < 36; ++i) {
            float longWin = static_cast<float>(std::sin(M_PI / 36.0 * (i + 0.5)));
            window[0][i] = longWin;
            // start window
            window[1][i] = i < 18 ? longWin : i < 24 ? 1.0f
                         : i < 30 ? static_cast<float>(std::sin(M_PI / 12.0 * (i - 18 + 0.5))) : 0.0f;
            // stop window
            window[3][i] = i < 6 ? 0.0f : i < 12 ? static_cast<float>(std::sin(M_PI / 12.0 * (i - 6 + 0.5)))
                         : i < 18 ? 1.0f : longWin;
            window[2][i] = i < 12 ? static_cast<float>(std::sin(M_PI / 12.0 * (i + 0.5))) : 0.0f;
        }
        for (int p = 0; p < 7; ++p) {
            if (p == 6) {
                isMpeg1[p][0] = 1.0f;
                isMpeg1[p][1] = 0.0f;
                continue;
            }
            double r = std::tan(p * M_PI / 12.0);
            isMpeg1[p][0] = static_cast<float>(r / (1.0 + r));
            isMpeg1[p][1] = static_cast<float>(1.0 / (1.0 + r));
        }
        for (int scale = 0; scale < 2; ++scale) {
            double io = scale ? std::sqrt(0.5) : std::pow(2.0, -0.25);
            for (int p = 0; p < 32; ++p) {
                float k = static_cast<float>(std::pow(io, (p + 1) / 2));
                if (p == 0) {
                    isLsf[scale][p][0] = isLsf[scale][p][1] = 1.0f;
                } else if (p & 1) {
                    isLsf[scale][p][0] = k;
                    isLsf[scale][p][1] = 1.0f;
                } else {
                    isLsf[scale][p][0] = 1.0f;
                    isLsf[scale][p][1] = static_cast<float>(std::pow(io, p / 2));
                }
            }
        }
    }
};

const Constants& K() {
    static const Constants k;
    return k;
}

}  // namespace

Layer3Decoder::Layer3Decoder() {
    K();
    Huffman::instance();
    reset();
    std::memset(sf_, 0, sizeof sf_);
}

void Layer3Decoder::reset() {
    std::memset(overlap_, 0, sizeof overlap_);
    for (HighBands& h : high_) h = HighBands{};
}

void Layer3Decoder::readSideInfo(const FrameHeader& h, const uint8_t* side, size_t bytes, SideInfo& si) const {
    BitReader r(side, bytes);
    const bool mpeg1 = h.isMpeg1();
    si.channels = h.channels();
    si.granules = mpeg1 ? 2 : 1;
    si.part23Sum = 0;
    const l3::BandTable& bands = l3::kBands[l3::bandTableIndex(h.version, h.sampleRateIndex)];
    if (mpeg1) {
        si.mainDataBegin = static_cast<int>(r.read(9));
        r.read(si.channels == 1 ? 5 : 3);
        for (int ch = 0; ch < si.channels; ++ch)
            for (int g = 0; g < 4; ++g) si.scfsi[ch][g] = static_cast<int>(r.read(1));
    } else {
        si.mainDataBegin = static_cast<int>(r.read(8));
        r.read(si.channels == 1 ? 1 : 2);
        std::memset(si.scfsi, 0, sizeof si.scfsi);
    }
    for (int gr = 0; gr < si.granules; ++gr) {
        for (int ch = 0; ch < si.channels; ++ch) {
            GranuleChannel& g = si.gr[gr][ch];
            g.part23Length = static_cast<int>(r.read(12));
            g.bigValues = static_cast<int>(r.read(9));
            g.globalGain = static_cast<int>(r.read(8));
            g.scalefacCompress = static_cast<int>(r.read(mpeg1 ? 4 : 9));
            g.windowSwitching = static_cast<int>(r.read(1));
            if (g.bigValues > 288) abandonFrame("big_values above 288");
            if (g.windowSwitching) {
                g.blockType = static_cast<int>(r.read(2));
                g.mixedBlock = static_cast<int>(r.read(1));
                if (g.blockType == 0) abandonFrame("window switching with block type 0");
                g.tableSelect[0] = static_cast<int>(r.read(5));
                g.tableSelect[1] = static_cast<int>(r.read(5));
                g.tableSelect[2] = 0;
                for (int w = 0; w < 3; ++w) g.subblockGain[w] = static_cast<int>(r.read(3));
                // Region 1 starts after 8 long bands, or 3 short bands of 3 windows: line 36
                // at MPEG-1 rates, but 54 (long) and 72 (short, 8 kHz) at some lower rates.
                g.region1Start = g.blockType == 2 ? 3 * bands.shortStart[3] : bands.longStart[8];
                g.region2Start = 576;
            } else {
                g.blockType = 0;
                g.mixedBlock = 0;
                for (int i = 0; i < 3; ++i) g.tableSelect[i] = static_cast<int>(r.read(5));
                g.subblockGain[0] = g.subblockGain[1] = g.subblockGain[2] = 0;
                int r0 = static_cast<int>(r.read(4));
                int r1 = static_cast<int>(r.read(3));
                g.region1Start = bands.longStart[r0 + 1];
                g.region2Start = r0 + r1 + 2 >= 22 ? 576 : bands.longStart[r0 + r1 + 2];
            }
            g.preflag = mpeg1 ? static_cast<int>(r.read(1)) : 0;
            g.scalefacScale = static_cast<int>(r.read(1));
            g.count1Table = static_cast<int>(r.read(1));
            si.part23Sum += g.part23Length;
        }
    }
}

void Layer3Decoder::readScaleFactorsMpeg1(const GranuleChannel& g, const SideInfo& si, int ch, int gr,
                                          MainDataBits& bits, ScaleFactors& sf) {
    const int slen1 = l3::kSlen[0][g.scalefacCompress];
    const int slen2 = l3::kSlen[1][g.scalefacCompress];
    if (g.blockType == 2) {
        int sfb = 0;
        if (g.mixedBlock) {
            for (; sfb < 8; ++sfb) sf.l[sfb] = static_cast<uint8_t>(bits.read(slen1));
            sfb = 3;
        }
        for (; sfb < 12; ++sfb) {
            int len = sfb < 6 ? slen1 : slen2;
            for (int w = 0; w < 3; ++w) sf.s[sfb][w] = static_cast<uint8_t>(bits.read(len));
        }
        sf.s[12][0] = sf.s[12][1] = sf.s[12][2] = 0;
    } else {
        static const int kGroupStart[5] = {0, 6, 11, 16, 21};
        for (int grp = 0; grp < 4; ++grp) {
            int len = grp < 2 ? slen1 : slen2;
            bool reuse = gr == 1 && si.scfsi[ch][grp];
            for (int sfb = kGroupStart[grp]; sfb < kGroupStart[grp + 1]; ++sfb)
                if (!reuse) sf.l[sfb] = static_cast<uint8_t>(bits.read(len));
        }
        sf.l[21] = 0;
    }
    // MPEG-1 intensity positions are limited to 0..6; 7 marks a band as not intensity-coded.
    std::fill(std::begin(sf.maxL), std::end(sf.maxL), uint8_t{7});
    std::fill(std::begin(sf.maxS), std::end(sf.maxS), uint8_t{7});
}

void Layer3Decoder::readScaleFactorsLsf(const GranuleChannel& g, bool intensityRight, MainDataBits& bits,
                                        ScaleFactors& sf, int& preflag) {
    int slen[4] = {0, 0, 0, 0};
    int table = 0;
    int sfc = g.scalefacCompress;
    preflag = 0;
    if (!intensityRight) {
        if (sfc < 400) {
            slen[0] = (sfc >> 4) / 5;
            slen[1] = (sfc >> 4) % 5;
            slen[2] = (sfc & 15) >> 2;
            slen[3] = sfc & 3;
            table = 0;
        } else if (sfc < 500) {
            int x = sfc - 400;
            slen[0] = (x >> 2) / 5;
            slen[1] = (x >> 2) % 5;
            slen[2] = x & 3;
            table = 1;
        } else {
            int x = sfc - 500;
            slen[0] = x / 3;
            slen[1] = x % 3;
            preflag = 1;
            table = 2;
        }
    } else {
        int isc = sfc >> 1;
        lsfIntensityScale_ = sfc & 1;
        if (isc < 180) {
            slen[0] = isc / 36;
            slen[1] = (isc % 36) / 6;
            slen[2] = (isc % 36) % 6;
            table = 3;
        } else if (isc < 244) {
            int x = isc - 180;
            slen[0] = (x & 63) >> 4;
            slen[1] = (x & 15) >> 2;
            slen[2] = x & 3;
            table = 4;
        } else {
            int x = isc - 244;
            slen[0] = x / 3;
            slen[1] = x % 3;
            table = 5;
        }
    }
    int blockIndex = g.blockType == 2 ? (g.mixedBlock ? 2 : 1) : 0;
    const uint8_t* counts = l3::kLsfPartitions[table][blockIndex];
    std::memset(sf.l, 0, sizeof sf.l);
    std::memset(sf.s, 0, sizeof sf.s);
    std::fill(std::begin(sf.maxL), std::end(sf.maxL), uint8_t{0});
    std::fill(std::begin(sf.maxS), std::end(sf.maxS), uint8_t{0});
    if (blockIndex == 0) {
        int sfb = 0;
        for (int p = 0; p < 4; ++p)
            for (int i = 0; i < counts[p] && sfb < 21; ++i, ++sfb) {
                sf.l[sfb] = static_cast<uint8_t>(bits.read(slen[p]));
                sf.maxL[sfb] = static_cast<uint8_t>((1 << slen[p]) - 1);
            }
        sf.maxL[21] = sf.maxL[20];
    } else {
        int p = 0;
        int sfb = 0;
        if (blockIndex == 2) {
            for (int i = 0; i < counts[0] && sfb < 8; ++i, ++sfb) {
                sf.l[sfb] = static_cast<uint8_t>(bits.read(slen[0]));
                sf.maxL[sfb] = static_cast<uint8_t>((1 << slen[0]) - 1);
            }
            p = 1;
            sfb = 3;
        }
        for (; p < 4; ++p)
            for (int i = 0; i < counts[p] / 3 && sfb < 12; ++i, ++sfb) {
                for (int w = 0; w < 3; ++w) sf.s[sfb][w] = static_cast<uint8_t>(bits.read(slen[p]));
                sf.maxS[sfb] = static_cast<uint8_t>((1 << slen[p]) - 1);
            }
        sf.maxS[12] = sf.maxS[11];
    }
}

namespace {

// |x|^(4/3) with the sign of the bit that follows a non-zero magnitude (none for zero).
inline float signedPow43(unsigned magnitude, MainDataBits& bits, const float* pow43) {
    const unsigned coded = magnitude != 0;
    const uint32_t sign = bits.peekCached(1) & coded;
    bits.skipCached(coded);
    uint32_t word;
    std::memcpy(&word, &pow43[magnitude], sizeof word);
    word |= sign << 31;
    float f;
    std::memcpy(&f, &word, sizeof f);
    return f;
}

}  // namespace

// Decodes the spectral values as signed |x|^(4/3), so that requantization is one gain per
// band. Returns the number of lines that may be non-zero.
int Layer3Decoder::huffmanDecode(const GranuleChannel& g, MainDataBits& bits, size_t endBit, float* values) {
    const Huffman& huff = Huffman::instance();
    const Constants& k = K();
    const float* pow43 = k.pow43;
    const int bigEnd = std::min(g.bigValues * 2, 576);
    const int bounds[3] = {std::min(g.region1Start, bigEnd), std::min(g.region2Start, bigEnd), bigEnd};
    int i = 0;
    for (int region = 0; region < 3; ++region) {
        const HuffTable& t = huff.bigValues(g.tableSelect[region]);
        const int end = bounds[region];
        if (!t.entries) {
            for (; i < end; ++i) values[i] = 0.0f;
            continue;
        }
        const unsigned linbits = t.linbits;
        for (; i < end; i += 2) {
            // One refill covers the longest pair: a 19-bit code, 2 x 13 linbits, 2 signs.
            bits.refill();
            const HuffPair p = t.pairs[bits.peekCached(kPairBits)];
            if (p.len) {
                bits.skipCached(p.len);
                values[i] = k.signedPow43[p.x + 15];
                values[i + 1] = k.signedPow43[p.y + 15];
                continue;
            }
            const unsigned v = Huffman::decode(t, bits);
            unsigned x = v >> 4, y = v & 15;
            if (x == 15 && linbits) {
                x += bits.peekCached(linbits);
                bits.skipCached(linbits);
            }
            values[i] = signedPow43(x, bits, pow43);
            if (y == 15 && linbits) {
                y += bits.peekCached(linbits);
                bits.skipCached(linbits);
            }
            values[i + 1] = signedPow43(y, bits, pow43);
        }
    }
    const HuffTable& q = huff.count1(g.count1Table);
    while (i + 4 <= 576 && bits.position() < endBit) {
        bits.refill();
        const HuffQuad quad = q.quads[bits.peekCached(kPairBits)];
        bits.skipCached(quad.len);
        if (bits.position() > endBit) break;  // overran part2_3_length: the quadruple is dropped
        for (int k = 0; k < 4; ++k) values[i + k] = quad.v[k];  // |x|^(4/3) is x for 0 and 1
        i += 4;
    }
    for (int k = i; k < 576; ++k) values[k] = 0.0f;
    // Trim trailing zeros so that later stages can skip silent subbands.
    while (i > 0 && values[i - 1] == 0.0f) --i;
    return i;
}

int Layer3Decoder::gainRuns(const GranuleChannel& g, const ScaleFactors& sf, int preflag, int count,
                           const int16_t* longStart, const int16_t* shortStart, GainRun* runs) {
    const Constants& k = K();
    const int shift = 2 * (1 + g.scalefacScale);  // quarter steps per scale-factor unit
    const int base = g.globalGain - 210 + kGainOffset;
    auto gainAt = [&](int q) { return k.gain[std::max(0, q)]; };
    int n = 0;
    int i = 0;
    int longBands = 22;
    if (g.blockType == 2) {
        longBands = 0;
        if (g.mixedBlock)
            while (longBands < 22 && longStart[longBands + 1] <= 36) ++longBands;
    }
    for (int sfb = 0; sfb < longBands && i < count; ++sfb) {
        int q = base - shift * (sf.l[sfb] + (preflag ? l3::kPretab[sfb] : 0));
        int end = std::min<int>(longStart[sfb + 1], count);
        runs[n++] = {i, end, gainAt(q)};
        i = end;
    }
    if (g.blockType == 2) {
        for (int sfb = g.mixedBlock ? 3 : 0; sfb < 13 && i < count; ++sfb) {
            int width = shortStart[sfb + 1] - shortStart[sfb];
            for (int w = 0; w < 3 && i < count; ++w) {
                int q = base - 8 * g.subblockGain[w] - shift * sf.s[sfb][w];
                int end = std::min(i + width, count);
                runs[n++] = {i, end, gainAt(q)};
                i = end;
            }
        }
    }
    return n;
}

namespace {
constexpr int kMaxRuns = 22 + 13 * 3;
}

void Layer3Decoder::requantizeRuns(const GainRun* runs, int count, const float* values, float* xr, int lines) {
    int i = 0;
    for (int r = 0; r < count && runs[r].a < lines; ++r) {
        const float gain = runs[r].gain;
        const int end = std::min(runs[r].b, lines);
        // Four lines at a time, then one by one: runs are short (a band), so the tail matters.
        typedef float F4 __attribute__((vector_size(16)));
        const F4 g4 = {gain, gain, gain, gain};
        for (i = runs[r].a; i + 4 <= end; i += 4) {
            F4 v;
            std::memcpy(&v, values + i, sizeof v);
            v *= g4;
            std::memcpy(xr + i, &v, sizeof v);
        }
        for (; i < end; ++i) xr[i] = values[i] * gain;
    }
    for (; i < lines; ++i) xr[i] = 0.0f;
}

void Layer3Decoder::requantize(const GranuleChannel& g, const ScaleFactors& sf, int preflag, const float* values,
                               int count, const int16_t* longStart, const int16_t* shortStart, float* xr) {
    GainRun runs[kMaxRuns];
    const int n = gainRuns(g, sf, preflag, count, longStart, shortStart, runs);
    requantizeRuns(runs, n, values, xr, 576);
}

void Layer3Decoder::stereo(const FrameHeader& h, const GranuleChannel& right, const int* nonZero,
                           const int16_t* longStart, const int16_t* shortStart) {
    const Constants& k = K();
    const bool ms = h.mode == 1 && (h.modeExtension & 2);
    const bool is = h.mode == 1 && (h.modeExtension & 1);
    float* L = xr_[0];
    float* R = xr_[1];
    const float invSqrt2 = static_cast<float>(std::sqrt(0.5));
    auto midSide = [&](int a, int b) {
        for (int i = a; i < b; ++i) {
            float m = L[i], s = R[i];
            L[i] = (m + s) * invSqrt2;
            R[i] = (m - s) * invSqrt2;
        }
    };
    const int coded = std::max(nonZero[0], nonZero[1]);
    if (!is) {
        if (ms) midSide(0, coded);
        return;
    }
    const ScaleFactors& sf = sf_[1];
    const bool mpeg1 = h.isMpeg1();
    // One band of lines [a, b): intensity-coded when above the right channel's last
    // non-zero band and its position is below the illegal one (none when negative);
    // otherwise mid/side or left/right.
    auto band = [&](int a, int b, bool above, int pos, int illegal) {
        if (a >= b) return;
        if (!above || (illegal >= 0 && pos >= illegal)) {
            if (ms) midSide(a, b);
            return;
        }
        float kl, kr;
        if (mpeg1) {
            kl = k.isMpeg1[pos][0];
            kr = k.isMpeg1[pos][1];
        } else {
            kl = k.isLsf[lsfIntensityScale_][pos & 31][0];
            kr = k.isLsf[lsfIntensityScale_][pos & 31][1];
        }
        for (int i = a; i < b; ++i) {
            float x = L[i];
            L[i] = x * kl;
            R[i] = x * kr;
        }
    };
    const int nzR = nonZero[1];
    if (right.blockType != 2) {
        for (int sfb = 0; sfb < 22; ++sfb) {
            // Band 21 has no position of its own: it takes band 20's. In MPEG-2, when band 20
            // lies below the intensity region, band 21 is coded with position 0 (L = R).
            int src = sfb == 21 ? 20 : sfb;
            int pos = sf.l[src], ill = sf.maxL[src];
            if (sfb == 21 && !mpeg1 && longStart[20] < nzR) {
                pos = 0;
                ill = -1;
            }
            band(longStart[sfb], longStart[sfb + 1], longStart[sfb] >= nzR, pos, ill);
        }
        return;
    }
    // Short or mixed blocks: the intensity region starts per window.
    const int firstShort = right.mixedBlock ? 3 : 0;
    const int longEnd = right.mixedBlock ? 36 : 0;  // lines of the long part (two subbands)
    bool shortHasData[3] = {false, false, false};
    int lastBand[3] = {-1, -1, -1};
    for (int sfb = firstShort; sfb < 13; ++sfb) {
        int width = shortStart[sfb + 1] - shortStart[sfb];
        for (int w = 0; w < 3; ++w) {
            int a = longEnd + 3 * (shortStart[sfb] - shortStart[firstShort]) + w * width;
            for (int i = a; i < a + width && i < 576; ++i)
                if (R[i] != 0.0f) {
                    lastBand[w] = sfb;
                    shortHasData[w] = true;
                    break;
                }
        }
    }
    if (right.mixedBlock) {
        bool anyShort = shortHasData[0] || shortHasData[1] || shortHasData[2];
        int sfb = 0;
        for (; longStart[sfb + 1] <= longEnd && sfb < 21; ++sfb)
            band(longStart[sfb], longStart[sfb + 1], !anyShort && longStart[sfb] >= nzR, sf.l[sfb], sf.maxL[sfb]);
    }
    for (int sfb = firstShort; sfb < 13; ++sfb) {
        int width = shortStart[sfb + 1] - shortStart[sfb];
        int src = sfb == 12 ? 11 : sfb;
        for (int w = 0; w < 3; ++w) {
            int a = longEnd + 3 * (shortStart[sfb] - shortStart[firstShort]) + w * width;
            int pos = sf.s[src][w], ill = sf.maxS[src];
            if (sfb == 12 && !mpeg1 && lastBand[w] >= 11) {  // as band 21 of long blocks
                pos = 0;
                ill = -1;
            }
            band(a, std::min(a + width, 576), sfb > lastBand[w], pos, ill);
        }
    }
}

void Layer3Decoder::hybrid(const GranuleChannel& g, int ch, int nonZero, const int16_t* shortStart, float (*out)[32]) {
    hybridRange(g, xr_[ch], overlap_[ch], nonZero, shortStart, 0, subbandLimit_, out);
}

void Layer3Decoder::hybridRange(const GranuleChannel& g, float* xr, float (*ov)[32], int nonZero,
                                const int16_t* shortStart, int from, int to, float (*out)[32]) {
    const Constants& k = K();
    const bool isShort = g.blockType == 2;
    const bool mixed = isShort && g.mixedBlock;

    // Short blocks come window by window within each band; gather them per subband as
    // [subband][window][6] so that each 12-point transform reads 6 consecutive values.
    alignas(16) float reordered[576];
    if (isShort) {
        int start = mixed ? 36 : 0;
        std::memset(reordered, 0, sizeof reordered);
        std::memcpy(reordered, xr, sizeof(float) * start);
        int src = start;
        for (int sfb = mixed ? 3 : 0; sfb < 13; ++sfb) {
            int a = shortStart[sfb], width = shortStart[sfb + 1] - a;
            for (int w = 0; w < 3; ++w)
                for (int f = a; f < a + width; ++f, ++src) {
                    int sb = f / 6, j = f % 6;
                    if (src < 576) reordered[sb * 18 + w * 6 + j] = xr[src];
                }
        }
        xr = reordered;
    }

    // Alias reduction between neighbouring long-block subbands (up to the subband limit: the
    // butterflies reach one subband below it).
    int aliasLimit = isShort ? (mixed ? 1 : 0) : std::min(31, (nonZero + 17) / 18);
    aliasLimit = std::min(aliasLimit, to);
    for (int sb = 1; sb <= aliasLimit; ++sb) {
        float* p = xr + 18 * sb;
        for (int i = 0; i < 8; ++i) {
            float a = p[-1 - i], b = p[i];
            p[-1 - i] = a * k.csAlias[i] - b * k.caAlias[i];
            p[i] = b * k.csAlias[i] + a * k.caAlias[i];
        }
    }

    if (!isShort) {
        // Long blocks transform only the subbands up to the coded region (the alias
        // butterflies reach one further), in groups of 8 for the vector paths; above them
        // the transform is zero and the output is the previous granule's tail.
        // `from` is a multiple of 8 too; the vector paths take the subbands from there on as
        // their own (the parity of a subband, which decides its negated slots, is kept).
        const int active = std::min(to, (nonZero + 17) / 18 + (aliasLimit > 0 ? 1 : 0));
        const int count = std::max(from, (active + 7) & ~7);
        // With the mixed flag the two lowest subbands take the normal window, whatever
        // the block type (the flag is also seen on start and stop blocks).
        const float* windows[32];
        for (int sb = 0; sb < count; ++sb) windows[sb] = k.window[g.mixedBlock && sb < 2 ? 0 : g.blockType];
        if (count > from)
            kernels().imdctLong(xr + 18 * from, windows + from, count - from,
                                reinterpret_cast<float(*)[32]>(&ov[0][from]), reinterpret_cast<float(*)[32]>(&out[0][from]));
        for (int i = 0; i < 18; ++i)
            for (int sb = count; sb < to; ++sb) {
                out[i][sb] = (sb & i & 1) ? -ov[i][sb] : ov[i][sb];
                ov[i][sb] = 0.0f;
            }
        return;
    }
    for (int sb = from; sb < to; ++sb) {
        float res[18];
        if (mixed && sb < 2) {
            const float* win = k.window[0];
            float y[36];
            imdct36(xr + 18 * sb, y);
            for (int i = 0; i < 18; ++i) {
                res[i] = y[i] * win[i] + ov[i][sb];
                ov[i][sb] = y[18 + i] * win[18 + i];
            }
        } else {
            float z[36] = {};
            for (int w = 0; w < 3; ++w) {
                float y[12];
                imdct12(xr + 18 * sb + 6 * w, y);
                for (int i = 0; i < 12; ++i) z[6 + 6 * w + i] += y[i] * k.window[2][i];
            }
            for (int i = 0; i < 18; ++i) {
                res[i] = z[i] + ov[i][sb];
                ov[i][sb] = z[18 + i];
            }
        }
        if (sb & 1)
            for (int i = 1; i < 18; i += 2) res[i] = -res[i];
        for (int i = 0; i < 18; ++i) out[i][sb] = res[i];
    }
}

void Layer3Decoder::decodeGranule(const FrameHeader& h, const SideInfo& si, int gr, MainDataBits& bits,
                                  float (*out)[18][32]) {
    const l3::BandTable& bands = l3::kBands[l3::bandTableIndex(h.version, h.sampleRateIndex)];
    const bool intensity = h.mode == 1 && (h.modeExtension & 1);
    const bool midSide = si.channels == 2 && h.mode == 1 && (h.modeExtension & 2);
    // Envelope decoding requantizes and stereo-processes only the lines the lower subbands'
    // filterbank reads (one subband more for the alias butterflies) and takes the energy above
    // from the coded values and their gains; intensity stereo is processed in full.
    const bool envelope = subbandLimit_ < 32;
    const bool partial = envelope && !intensity;
    int lines = 576;
    if (partial) {
        // Short blocks interleave their three windows band by band: the lower subbands'
        // frequencies reach up to three times the end of the short band holding the last.
        int sfb = 0;
        while (sfb < 13 && bands.shortStart[sfb] < 6 * subbandLimit_) ++sfb;
        lines = std::min(576, std::max(18 * (subbandLimit_ + 1), 3 * bands.shortStart[sfb]));
    }
    int nonZero[2] = {0, 0};
    for (int ch = 0; ch < si.channels; ++ch) {
        const GranuleChannel& g = si.gr[gr][ch];
        const size_t start = bits.position();
        const size_t end = start + static_cast<size_t>(g.part23Length);
        int preflag = g.preflag;
        if (h.isMpeg1())
            readScaleFactorsMpeg1(g, si, ch, gr, bits, sf_[ch]);
        else
            readScaleFactorsLsf(g, intensity && ch == 1, bits, sf_[ch], preflag);
        float* values = values_;
        HighSource* kept = nullptr;
        if (envelope) {
            HighBands& hb = high_[ch];
            hb.now ^= 1;
            kept = &hb.source[hb.now];
            values = kept->values;
        }
        int count = 0;
        if (bits.position() <= end)
            count = huffmanDecode(g, bits, end, values);
        else
            std::memset(values, 0, sizeof(float) * 576);
        bits.setPosition(end);
        nonZero[ch] = count;
        if (!kept) {
            requantize(g, sf_[ch], preflag, values, count, bands.longStart, bands.shortStart, xr_[ch]);
        } else {
            kept->runCount = gainRuns(g, sf_[ch], preflag, count, bands.longStart, bands.shortStart, kept->runs);
            requantizeRuns(kept->runs, kept->runCount, values, xr_[ch], lines);
            kept->granule = g;
            kept->sf = sf_[ch];
            kept->preflag = preflag;
            kept->count = count;
            kept->midSide = midSide;
            kept->final = !partial;
        }
    }
    if (si.channels == 2 && h.mode == 1) {
        const int clipped[2] = {std::min(nonZero[0], lines), std::min(nonZero[1], lines)};
        stereo(h, si.gr[gr][1], partial ? clipped : nonZero, bands.longStart, bands.shortStart);
        bool is = h.modeExtension & 1;
        int coded = is ? 576 : std::max(nonZero[0], nonZero[1]);
        nonZero[0] = nonZero[1] = coded;
    }
    if (envelope) {
        float energy[2] = {0.0f, 0.0f};
        if (partial) {
            highEnergies(si.channels, energy);
        } else {
            for (int ch = 0; ch < si.channels; ++ch) {
                HighSource& kept = high_[ch].source[high_[ch].now];
                std::memcpy(kept.values, xr_[ch], sizeof(float) * 576);
                // The energy of the spectral values above the limit, in partial sums which
                // the compiler keeps in vector registers.
                float lanes[8] = {};
                const int endLine = std::min(576, nonZero[ch]);
                int i = subbandLimit_ * 18;
                for (; i + 8 <= endLine; i += 8)
                    for (int l = 0; l < 8; ++l) lanes[l] += xr_[ch][i + l] * xr_[ch][i + l];
                for (; i < endLine; ++i) lanes[0] += xr_[ch][i] * xr_[ch][i];
                for (float lane : lanes) energy[ch] += lane;
            }
        }
        for (int ch = 0; ch < si.channels; ++ch) measureHigh(ch, energy[ch], bands.longStart, bands.shortStart);
    }
    for (int ch = 0; ch < si.channels; ++ch) hybrid(si.gr[gr][ch], ch, nonZero[ch], bands.shortStart, out[ch]);
}

void Layer3Decoder::highEnergies(int channels, float* energy) const {
    const int from = subbandLimit_ * 18;
    const GainRun* runs[2] = {};
    int counts[2] = {0, 0};
    const HighSource* src[2] = {};
    for (int ch = 0; ch < channels; ++ch) {
        src[ch] = &high_[ch].source[high_[ch].now];
        runs[ch] = src[ch]->runs;
        counts[ch] = src[ch]->runCount;
    }
    typedef float F4 __attribute__((vector_size(16)));
    typedef float F2 __attribute__((vector_size(8)));
    // The sum of squares of lines [a, b) of v: four lines at a time, then two. Runs start and
    // end on even lines but the last coded one, past which the values are zero, so that
    // reading one line further adds nothing.
    auto squares = [](const float* v, int a, int b) {
        F4 sum4 = {};
        int i = a;
        for (; i + 4 <= b; i += 4) {
            F4 x;
            std::memcpy(&x, v + i, sizeof x);
            sum4 += x * x;
        }
        F2 sum2 = {sum4[0] + sum4[2], sum4[1] + sum4[3]};
        for (; i < b; i += 2) {
            F2 x;
            std::memcpy(&x, v + i, sizeof x);
            sum2 += x * x;
        }
        return sum2[0] + sum2[1];
    };
    if (channels == 1 || !src[0]->midSide) {
        for (int ch = 0; ch < channels; ++ch) {
            float e = 0.0f;
            for (int r = 0; r < counts[ch]; ++r) {
                const GainRun& run = runs[ch][r];
                if (run.b <= from) continue;
                e += run.gain * run.gain * squares(src[ch]->values, std::max(run.a, from), run.b);
            }
            energy[ch] = e;
        }
        return;
    }
    // Mid/side: with M and S the requantized values, L = (M + S) / sqrt 2 and
    // R = (M - S) / sqrt 2, so the channels' energies are (E_M + E_S) / 2 plus or minus the
    // sum of M S. One pass over the runs where both channels' gains hold takes all three
    // sums; the runs of one channel past the other's last are squared alone.
    const float* m = src[0]->values;
    const float* sv = src[1]->values;
    float mid = 0.0f, side = 0.0f, cross = 0.0f;
    int p = 0, q = 0;
    while (p < counts[0] && q < counts[1]) {
        const GainRun& x = runs[0][p];
        const GainRun& y = runs[1][q];
        const int a = std::max({x.a, y.a, from}), b = std::min(x.b, y.b);
        if (a < b) {
            F4 mm = {}, ss = {}, ms = {};
            int i = a;
            for (; i + 4 <= b; i += 4) {
                F4 u, v;
                std::memcpy(&u, m + i, sizeof u);
                std::memcpy(&v, sv + i, sizeof v);
                mm += u * u;
                ss += v * v;
                ms += u * v;
            }
            for (; i < b; ++i) {
                mm[0] += m[i] * m[i];
                ss[0] += sv[i] * sv[i];
                ms[0] += m[i] * sv[i];
            }
            mid += x.gain * x.gain * ((mm[0] + mm[1]) + (mm[2] + mm[3]));
            side += y.gain * y.gain * ((ss[0] + ss[1]) + (ss[2] + ss[3]));
            cross += x.gain * y.gain * ((ms[0] + ms[1]) + (ms[2] + ms[3]));
        }
        if (x.b <= y.b)
            ++p;
        else
            ++q;
    }
    // What is left of one channel: from the end of the last run both had.
    const int done = p > 0 && q > 0 ? std::min(runs[0][p - 1].b, runs[1][q - 1].b) : 0;
    for (; p < counts[0]; ++p) {
        const GainRun& x = runs[0][p];
        const int a = std::max({x.a, from, done});
        if (a < x.b) mid += x.gain * x.gain * squares(m, a, x.b);
    }
    for (; q < counts[1]; ++q) {
        const GainRun& y = runs[1][q];
        const int a = std::max({y.a, from, done});
        if (a < y.b) side += y.gain * y.gain * squares(sv, a, y.b);
    }
    const float half = 0.5f * (mid + side);
    energy[0] = std::max(0.0f, half + cross);
    energy[1] = std::max(0.0f, half - cross);
}

void Layer3Decoder::highSpectrum(const HighSource& self, const HighSource& other, int ch, const int16_t* longStart,
                                 const int16_t* shortStart, float* xr) const {
    if (self.final) {
        std::memcpy(xr, self.values, sizeof(float) * 576);
        return;
    }
    requantize(self.granule, self.sf, self.preflag, self.values, self.count, longStart, shortStart, xr);
    if (!self.midSide) return;
    alignas(32) float pair[576];
    requantize(other.granule, other.sf, other.preflag, other.values, other.count, longStart, shortStart, pair);
    const float invSqrt2 = static_cast<float>(std::sqrt(0.5));
    const float* m = ch == 0 ? xr : pair;
    const float* sv = ch == 0 ? pair : xr;
    for (int i = 0; i < 576; ++i) {
        const float mi = m[i], si = sv[i];
        xr[i] = (ch == 0 ? mi + si : mi - si) * invSqrt2;
    }
}

void Layer3Decoder::measureHigh(int ch, float energy, const int16_t* longStart, const int16_t* shortStart) {
    // The energy of the spectral values above the limit. The subbands are orthogonal and
    // the transform gives 9 times the energy of its input, and a steady sound's energy moves
    // between the halves of the overlapping transforms: the energy of this granule's and
    // the one before's values, times 9, is about that of the subbands' time samples over
    // 18 slots. Its RMS reads a steady sinusoid's peak within a few percent, noise low.
    HighBands& h = high_[ch];
    const float level = std::sqrt((energy + h.energy) * 9.0f / 18.0f);
    // Where the energy changes much from the granule before (a sound starting or ending;
    // a steady sinusoid's moves by up to about 4 times), the higher subbands are transformed
    // after all, from the two granules' values, so that the level follows the sound slot by
    // slot there.
    const bool steady = energy <= 8.0f * h.energy && h.energy <= 8.0f * energy;
    if (!steady && subbandLimit_ % 8 == 0) {
        alignas(32) float scratch[576];
        alignas(32) float overlap[18][32] = {};
        alignas(32) float samples[18][32];
        const int other = ch ^ 1;
        for (int age = 1; age >= 0; --age) {  // the granule before, then this one
            const HighSource& self = h.source[h.now ^ age];
            highSpectrum(self, high_[other].source[high_[other].now ^ age], ch, longStart, shortStart, scratch);
            hybridRange(self.granule, scratch, overlap, 576, shortStart, subbandLimit_, 32, samples);
        }
        for (int i = 0; i < 18; ++i) {
            float most = 0.0f;
            for (int sb = subbandLimit_; sb < 32; ++sb) most = std::max(most, std::fabs(samples[i][sb]));
            highSlots_[ch][i] = most;
        }
    } else {
        for (float& slot : highSlots_[ch]) slot = level;
    }
    h.energy = energy;
}

}  // namespace quavex
