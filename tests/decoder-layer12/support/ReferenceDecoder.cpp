#include "ReferenceDecoder.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "BitReader.h"
#include "DamagedFrame.h"
#include "SynthesisWindow.h"

namespace quavex::testing {

namespace {
constexpr int kKbps[2][3][16] = {
    // MPEG-2/2.5: Layer I, II, III
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
    // MPEG-1
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
};
constexpr int kRate[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
}  // namespace

int layer12FrameBytes(const FrameHeader& h) {
    if (h.bitrateIndex == 0 || h.bitrateIndex == 15) return 0;
    if (h.layerCode == 0 || h.layerCode == 1) return 0;  // reserved, Layer III
    if (h.sampleRateIndex == 3 || h.version == 3 || h.version == 2) return 0;
    if (h.padding && h.sampleRateIndex != 0) return 0;
    if (h.isMpeg1() && h.layer() == 2) {
        const int b = h.bitrateIndex;
        if (h.mode != 3 && (b == 1 || b == 2 || b == 3 || b == 5)) return 0;
        if (h.mode == 3 && b >= 11) return 0;
    }
    const int kbps = kKbps[h.isMpeg1() ? 1 : 0][h.layer() - 1][h.bitrateIndex];
    const int rate = kRate[h.isMpeg1() ? 1 : 0][h.sampleRateIndex];
    if (h.layer() == 1) return (12000 * kbps / rate) * 4 + (h.padding ? 4 : 0);
    return 144000 * kbps / rate + (h.padding ? 1 : 0);
}

ReferenceSynthesis::ReferenceSynthesis() {
    for (int i = 0; i < 512; ++i) window_[i] = kSynthesisWindow65536[i] / 65536.0;
    for (int i = 0; i < 64; ++i)
        for (int k = 0; k < 32; ++k) matrix_[i][k] = std::cos((16 + i) * (2 * k + 1) * M_PI / 64.0);
}

void ReferenceSynthesis::slot(const float s[32], int16_t* out, int stride) {
    for (int i = 1023; i >= 64; --i) v_[i] = v_[i - 64];
    for (int i = 0; i < 64; ++i) {
        double sum = 0;
        for (int k = 0; k < 32; ++k) sum += matrix_[i][k] * s[k];
        v_[i] = sum;
    }
    double u[512];
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 32; ++j) {
            u[i * 64 + j] = v_[i * 128 + j];
            u[i * 64 + 32 + j] = v_[i * 128 + 96 + j];
        }
    for (int j = 0; j < 32; ++j) {
        double sum = 0;
        for (int i = 0; i < 16; ++i) sum += u[j + 32 * i] * window_[j + 32 * i];
        double x = std::nearbyint(sum * 32768.0);
        if (x > 32767) x = 32767;
        if (x < -32768) x = -32768;
        out[j * stride] = static_cast<int16_t>(x);
    }
}

WalkResult decodeLayer12Stream(const std::vector<uint8_t>& data) {
    WalkResult r;
    ReferenceSynthesis synth[2];
    static SubbandFrame frame;
    size_t pos = 0;
    while (pos + 4 <= data.size()) {
        const uint32_t word = (uint32_t{data[pos]} << 24) | (uint32_t{data[pos + 1]} << 16) |
                              (uint32_t{data[pos + 2]} << 8) | data[pos + 3];
        if ((word & 0xFFE00000u) != 0xFFE00000u) {
            ++pos;
            ++r.skipped;
            continue;
        }
        const FrameHeader h = FrameHeader::fromWord(word);
        const int bytes = layer12FrameBytes(h);
        if (bytes == 0) {
            ++pos;
            ++r.skipped;
            continue;
        }
        if (pos + static_cast<size_t>(bytes) > data.size()) break;  // truncated last frame
        const size_t body = pos + 4 + (h.protection == 0 ? 2 : 0);
        BitReader bits(data.data() + body, pos + bytes - body);
        try {
            if (h.layer() == 1)
                decodeLayer1(h, bits, frame);
            else
                decodeLayer2(h, bits, frame);
        } catch (const DamagedFrame&) {
            ++r.damaged;
            pos += bytes;
            continue;
        }
        if (r.channels == 0) r.channels = frame.channels;
        const size_t base = r.pcm.size();
        const int ch = frame.channels;
        r.pcm.resize(base + static_cast<size_t>(frame.slots) * 32 * ch);
        for (int slot = 0; slot < frame.slots; ++slot)
            for (int c = 0; c < ch; ++c)
                synth[c].slot(frame.sample[c][slot], &r.pcm[base + slot * 32 * ch + c], ch);
        ++r.frames;
        pos += bytes;
    }
    return r;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<int16_t> readPcm16(const std::string& path) {
    const auto bytes = readFile(path);
    std::vector<int16_t> pcm(bytes.size() / 2);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return pcm;
}

PcmDiff comparePcm(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    PcmDiff d;
    d.compared = std::min(a.size(), b.size());
    double sq = 0;
    for (size_t i = 0; i < d.compared; ++i) {
        const int e = std::abs(int{a[i]} - int{b[i]});
        d.maxAbs = std::max(d.maxAbs, e);
        sq += double(e) * e;
    }
    const double mse = d.compared ? sq / d.compared : 0;
    d.psnr = mse == 0 ? std::numeric_limits<double>::infinity()
                      : 10.0 * std::log10(32767.0 * 32767.0 / mse);
    return d;
}

}  // namespace quavex::testing
