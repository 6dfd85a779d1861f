// TEST-ONLY helpers for checking the Layer I/II decoders before, and independently of, the
// library's own stream layer and synthesis: a plain frame walker, a direct-form polyphase
// synthesis written from the textbook formula, and PCM comparison. Not used by the library.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "FrameHeader.h"
#include "Layer12.h"

namespace quavex::testing {

// Frame length in bytes (header included) for a Layer I/II header, or 0 when the header is
// not acceptable (free format, reserved values, disallowed Layer II combinations, Layer III).
int layer12FrameBytes(const FrameHeader& h);

// Direct-form synthesis of one channel: per slot, 64 matrixed values are pushed into a
// 1024-value history and windowed with D[i]; the result × 32768 is rounded to nearest-even
// and clipped to 16 bits.
class ReferenceSynthesis {
public:
    ReferenceSynthesis();
    void slot(const float subbands[32], int16_t* out, int stride);

private:
    double v_[1024] = {};
    double window_[512];
    double matrix_[64][32];
};

struct WalkResult {
    std::vector<int16_t> pcm;  // interleaved when two channels
    int channels = 0;
    int frames = 0;            // frames decoded
    int damaged = 0;           // frames abandoned by the layer decoder
    int skipped = 0;           // headers rejected or bytes skipped while searching sync
};

// Walks the stream frame by frame (sync word, acceptable header, CRC skipped) and decodes
// every Layer I/II frame that lies wholly inside the data.
WalkResult decodeLayer12Stream(const std::vector<uint8_t>& data);

std::vector<uint8_t> readFile(const std::string& path);
std::vector<int16_t> readPcm16(const std::string& path);

struct PcmDiff {
    size_t compared = 0;
    int maxAbs = 0;
    double psnr = 0;  // dB against full scale 32767; infinity when identical
};
PcmDiff comparePcm(const std::vector<int16_t>& a, const std::vector<int16_t>& b);

}  // namespace quavex::testing
