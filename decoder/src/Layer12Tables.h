// Constant tables of Layer I and Layer II: scale factors, quantization classes and the
// Layer II allocation tables, plus the choice of allocation table for a frame.
#pragma once
#include <cstdint>

#include "FrameHeader.h"

namespace quavex::layer12 {

// Scale factor values 2^(1 - i/3). Index 63 is not a legal code; Layer I abandons the frame
// on it, Layer II carries on with the continuation of the series (practically silence).
extern const float kScaleFactor[64];

// One quantization class. Layer I and ungrouped Layer II classes read `bits` per sample;
// grouped classes read one codeword of `bits` holding three samples of `steps` levels.
// A sample code v is requantized as (v / 2^(msbBits-1) - 1 + d) * c.
struct QuantClass {
    int steps;
    int bits;
    int msbBits;   // width whose top bit is inverted to form the fraction
    bool grouped;
    float c;
    float d;
    float invHalf;  // 1 / 2^(msbBits-1)
    // Grouped classes: the three requantized samples of every codeword, 3 × 2^bits floats.
    const float* degrouped = nullptr;
};

// Layer II classes, by number of steps: 3, 5, 7, 9, 15, 31, 63, ..., 65535 (17 classes).
extern const QuantClass kLayer2Class[17];

// Layer I classes: index = allocation value 1..14 (entry 0 unused), 2..15 bits per sample.
extern const QuantClass kLayer1Class[15];

// A Layer II allocation table: per subband, the width of its allocation field and, per
// allocation value, the quantization class (index into kLayer2Class; value 0 = no samples).
struct Layer2AllocTable {
    int subbandLimit;
    uint8_t allocBits[32];
    int8_t classOf[32][16];
};

enum class Layer2Table { A, B, C, D, LowRate };

// The table a frame uses: MPEG-2/2.5 frames the 30-subband low-sampling-rate table, MPEG-1
// frames one of the four tables by sampling frequency and bitrate per channel.
Layer2Table chooseLayer2Table(const FrameHeader& header);
const Layer2AllocTable& layer2AllocTable(Layer2Table which);

// Requantized value of one sample code of a class, before the scale factor.
// The fraction is exact: the code and 2^(msbBits-1) are integers below 2^16, and the
// reciprocal is a power of two.
constexpr float requantize(const QuantClass& q, uint32_t code) {
    const float half = static_cast<float>(1u << (q.msbBits - 1));
    const float fraction = (static_cast<float>(code) - half) * q.invHalf;
    return (fraction + q.d) * q.c;
}

}  // namespace quavex::layer12
