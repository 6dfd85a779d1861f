// Helpers for the decoder tests: files, whole-file decodes through the exports, frame
// splitting, PCM comparison and MP3 fixtures made with libmp3lame at test time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quavex::test {

std::vector<uint8_t> readFile(const std::string& path);
// A file of 16-bit little-endian samples.
std::vector<int16_t> readPcm(const std::string& path);
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::string tempPath(const std::string& name);  // inside the test's temporary home

struct DecodeResult {
    bool opened = false;
    int frames = 0;    // steps that returned 0
    int damaged = 0;   // steps that returned QUAVEX_E_DAMAGED
    int lastCode = 0;  // the code that ended the loop
    std::vector<int16_t> pcm;
};

// The program's whole-file decode (create, register, open, loop while 0 or QUAVEX_E_DAMAGED, close,
// delete) to raw PCM, read back.
DecodeResult decodeFile(const std::string& input);

// Byte offsets and lengths of the consecutive frames from `start`, by walking headers.
struct FrameSpan {
    size_t offset;
    size_t length;
};
std::vector<FrameSpan> splitFrames(const std::vector<uint8_t>& bytes, size_t start = 0);

struct Comparison {
    size_t common = 0;
    int maxDiff = 0;
    double psnr = 0;  // dB; +inf when identical
};
Comparison compare(const int16_t* a, size_t na, const int16_t* b, size_t nb);

struct Mp3Spec {
    int sampleRate = 44100;
    int channels = 2;
    int mode = 1;  // lame's MPEG_mode: 0 stereo, 1 joint stereo, 3 mono
    bool vbr = false;
    int bitrate = 128;  // CBR kbit/s
    bool tag = false;   // write the Xing/LAME frame
    double seconds = 2.0;
};
// Encodes a mix of tones and noise; returns false when encoding failed.
bool makeMp3(const std::string& path, const Mp3Spec& spec);

}  // namespace quavex::test
