// Layer III audio data: side information, scale factors, Huffman decoding,
// requantisation, stereo processing, alias reduction and the hybrid filterbank.
#pragma once
#include <cstddef>
#include <cstdint>

#include "FrameHeader.h"
#include "MainDataBits.h"

namespace quavex {

struct GranuleChannel {
    int part23Length = 0;
    int bigValues = 0;
    int globalGain = 0;
    int scalefacCompress = 0;
    int windowSwitching = 0;
    int blockType = 0;
    int mixedBlock = 0;
    int tableSelect[3] = {};
    int subblockGain[3] = {};
    int region1Start = 0;  // spectral lines
    int region2Start = 0;
    int preflag = 0;
    int scalefacScale = 0;
    int count1Table = 0;
};

struct SideInfo {
    int mainDataBegin = 0;
    int granules = 0;
    int channels = 0;
    int scfsi[2][4] = {};
    GranuleChannel gr[2][2];
    int part23Sum = 0;  // bits of main data used by all granules and channels
};

class Layer3Decoder {
public:
    Layer3Decoder();

    // Clears the overlap memory of both channels.
    void reset();

    // Parses the side information; damaged values abandon the frame.
    void readSideInfo(const FrameHeader& header, const uint8_t* side, size_t bytes, SideInfo& si) const;

    // Envelope decoding: only the lowest `count` subbands (a multiple of 8) go through the
    // hybrid filterbank; the others' output is left as it was, and instead highLevels() tells
    // each channel's level there. 32 (all) at first.
    void setSubbandLimit(int count) { subbandLimit_ = count; }
    // The peak level of the subbands above the limit in each of the 18 slots of the last
    // granule decoded, in the subband samples' units: from the spectral values' energy
    // while it stays steady, from the transformed subbands where it changes.
    const float* highLevels(int ch) const { return highSlots_[ch]; }

    // Decodes one granule of main data into 18 slots of 32 subband samples per channel.
    void decodeGranule(const FrameHeader& header, const SideInfo& si, int gr, MainDataBits& bits,
                       float (*out)[18][32]);

private:
    struct ScaleFactors {
        uint8_t l[22];
        uint8_t s[13][3];
        uint8_t maxL[22];     // the illegal intensity position per band (MPEG-2)
        uint8_t maxS[13];
    };

    // A run of lines [a, b) of one gain (2^(q/4)).
    struct GainRun {
        int a, b;
        float gain;
    };

    void readScaleFactorsMpeg1(const GranuleChannel& g, const SideInfo& si, int ch, int gr,
                               MainDataBits& bits, ScaleFactors& sf);
    void readScaleFactorsLsf(const GranuleChannel& g, bool intensityRight, MainDataBits& bits,
                             ScaleFactors& sf, int& preflag);
    int huffmanDecode(const GranuleChannel& g, MainDataBits& bits, size_t endBit, float* values);
    // Lines [0, lines) of xr: the values below `count` times their gains, zero above.
    static void requantize(const GranuleChannel& g, const ScaleFactors& sf, int preflag, const float* values,
                           int count, const int16_t* longStart, const int16_t* shortStart, float* xr);
    // The same from the runs of gains, up to line `lines`.
    static void requantizeRuns(const GainRun* runs, int count, const float* values, float* xr, int lines);
    void stereo(const FrameHeader& header, const GranuleChannel& right, const int* nonZero,
                const int16_t* longStart, const int16_t* shortStart);
    void hybrid(const GranuleChannel& g, int ch, int nonZero, const int16_t* shortStart,
                float (*out)[32]);

    // The runs of lines below `count` with one gain each, in order; returns how many.
    static int gainRuns(const GranuleChannel& g, const ScaleFactors& sf, int preflag, int count,
                        const int16_t* longStart, const int16_t* shortStart, GainRun* runs);

    // What envelope decoding keeps of a granule's channel for its higher subbands.
    struct HighSource {
        GranuleChannel granule;
        ScaleFactors sf{};
        int preflag = 0;
        int count = 0;          // lines that may be non-zero
        bool midSide = false;   // the pair is mid/side coded
        bool final = true;      // values are the spectral values after stereo processing (else
                                // the Huffman-coded values, before requantization)
        int runCount = 0;
        GainRun runs[22 + 13 * 3];  // the values' gains
        alignas(32) float values[576 + 4] = {};
    };
    struct HighBands {
        float energy = 0.0f;  // of the spectral values above the limit, of the granule before
        HighSource source[2];  // this granule's and the one before's, by `now`
        int now = 0;
    };
    // The energy of the spectral values above the limit of both channels (`energy`) from the
    // Huffman-coded values and their gains, without requantizing or stereo processing them.
    void highEnergies(int channels, float* energy) const;
    // The spectral values (after stereo processing) of channel `ch` of a kept granule.
    void highSpectrum(const HighSource& self, const HighSource& other, int ch, const int16_t* longStart,
                      const int16_t* shortStart, float* xr) const;
    void measureHigh(int ch, float energy, const int16_t* longStart, const int16_t* shortStart);
    void hybridRange(const GranuleChannel& g, float* xr, float (*overlap)[32], int nonZero,
                     const int16_t* shortStart, int from, int to, float (*out)[32]);

    ScaleFactors sf_[2];
    int subbandLimit_ = 32;
    HighBands high_[2];
    float highSlots_[2][18] = {};
    int lsfIntensityScale_ = 0;
    alignas(32) float xr_[2][576];
    alignas(32) float overlap_[2][18][32];  // [slot][subband]: the kernels read rows
    alignas(32) float values_[576 + 4];  // signed |x|^(4/3) of the Huffman-coded values
};

}  // namespace quavex
