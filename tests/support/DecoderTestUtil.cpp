/*
 * Drives the quavex decoder's exported calls and libmp3lame from the tests. `decodeFile` runs a
 * whole decode into a raw PCM scratch file in the test home and reads it back through `readPcm`.
 * `splitFrames` walks MPEG Layer III headers, and `compare` measures two PCM streams against each
 * other. `makeMp3` encodes a seeded mix of tones and noise in memory and writes it with
 * `writeFile`.
 */
#include "DecoderTestUtil.h"

#include <lame/lame.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>

#include "TestEnvironment.h"
#include "quavex.h"

namespace quavex::test {

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file yields an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<int16_t> readPcm(const std::string& path) {
    const std::vector<uint8_t> bytes = readFile(path);
    // An odd trailing byte is ignored; each pair is combined low byte first.
    std::vector<int16_t> pcm(bytes.size() / 2);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return pcm;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string tempPath(const std::string& name) { return sonivex::test::testHome() + "/" + name; }

DecodeResult decodeFile(const std::string& input) {
    DecodeResult r;
    const std::string out = tempPath("decode-result.pcm");
    // Removing the old output keeps a failed decode from reading back the previous run's PCM.
    std::remove(out.c_str());
    CreateDecoder();
    RegisterInputModule();
    RegisterOutputModule();
    r.opened = Mp3InputOpen(input.c_str()) == 0;
    // The output is opened and closed even when the input failed, so the teardown below always
    // runs in the same order.
    WaveOutputOpen(("raw:" + out).c_str());
    if (r.opened) {
        int rc;
        // Damaged frames are counted and skipped; any other code ends the loop and is kept in
        // `lastCode`.
        while ((rc = Mp3DecodePlay()) == 0 || rc == QUAVEX_E_DAMAGED) {
            if (rc == 0) ++r.frames;
            else ++r.damaged;
        }
        r.lastCode = rc;
        Mp3InputClose();
    }
    WaveOutputClose();
    DeleteDecoder();
    r.pcm = readPcm(out);
    return r;
}

std::vector<FrameSpan> splitFrames(const std::vector<uint8_t>& b, size_t start) {
    static const int kRates[3][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}, {11025, 12000, 8000}};
    static const int kL3[2][16] = {{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
                                   {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}};
    std::vector<FrameSpan> frames;
    size_t pos = start;
    // The walk stops at the first bytes that are not a usable header or a frame that runs past the
    // end, so only the chain from `start` is returned.
    while (pos + 4 <= b.size()) {
        uint32_t w = uint32_t(b[pos]) << 24 | uint32_t(b[pos + 1]) << 16 | uint32_t(b[pos + 2]) << 8 | b[pos + 3];
        if ((w & 0xFFE00000u) != 0xFFE00000u || ((w >> 17) & 3) != 1) break;  // Layer III only
        int v = (w >> 19) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
        // Maps the version field to a row of `kRates`; reserved versions become -1 and end the
        // walk.
        int version = v == 3 ? 1 : v == 2 ? 0 : v == 0 ? 2 : -1;
        int br = (w >> 12) & 15, sr = (w >> 10) & 3, pad = (w >> 9) & 1;
        if (version < 0 || sr == 3 || br == 0 || br == 15) break;
        int kbps = kL3[version == 1][br], rate = kRates[version][sr];
        // For MPEG-1 at 128 kbit/s and 44100 Hz, 144000 * 128 / 44100 gives 417 bytes by integer
        // division, 418 with padding.
        size_t len = (version == 1 ? 144000 : 72000) * kbps / rate + pad;
        if (pos + len > b.size()) break;
        frames.push_back({pos, len});
        pos += len;
    }
    return frames;
}

Comparison compare(const int16_t* a, size_t na, const int16_t* b, size_t nb) {
    Comparison c;
    c.common = std::min(na, nb);
    double se = 0;
    for (size_t i = 0; i < c.common; ++i) {
        int d = a[i] - b[i];
        if (std::abs(d) > c.maxDiff) c.maxDiff = std::abs(d);
        se += double(d) * d;
    }
    // Peak is full scale 32767 against the mean squared error over the common samples; a constant
    // difference of 1 gives about 90.3 dB.
    c.psnr = se == 0 || c.common == 0 ? std::numeric_limits<double>::infinity()
                                      : 10.0 * std::log10(32767.0 * 32767.0 / (se / double(c.common)));
    return c;
}

bool makeMp3(const std::string& path, const Mp3Spec& spec) {
    lame_global_flags* gf = lame_init();
    if (!gf) return false;
    lame_set_in_samplerate(gf, spec.sampleRate);
    lame_set_out_samplerate(gf, spec.sampleRate);
    lame_set_num_channels(gf, spec.channels);
    lame_set_mode(gf, static_cast<MPEG_mode>(spec.mode));
    if (spec.vbr) {
        lame_set_VBR(gf, vbr_default);
        lame_set_VBR_quality(gf, 4.0f);
    } else {
        lame_set_VBR(gf, vbr_off);
        lame_set_brate(gf, spec.bitrate);
    }
    lame_set_bWriteVbrTag(gf, spec.tag ? 1 : 0);
    lame_set_quality(gf, 5);
    // Every failure after `lame_init` closes the encoder before returning.
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return false;
    }
    const int total = static_cast<int>(spec.seconds * spec.sampleRate);
    std::vector<int16_t> pcm(static_cast<size_t>(total) * spec.channels);
    // A fixed seed makes every run produce the same fixture bytes.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (int i = 0; i < total; ++i) {
        double t = double(i) / spec.sampleRate;
        for (int ch = 0; ch < spec.channels; ++ch) {
            // Channels differ by 110 Hz in the main tone and by phase in the 3 Hz modulated
            // component; the peak of 0.5 stays inside the 16-bit range.
            double s = 0.3 * std::sin(2 * M_PI * (440.0 + 110.0 * ch) * t) +
                       0.15 * std::sin(2 * M_PI * 1870.0 * t + ch) * std::sin(2 * M_PI * 3.0 * t) +
                       0.05 * noise(rng);
            pcm[size_t(i) * spec.channels + ch] = static_cast<int16_t>(s * 32767.0);
        }
    }
    // lame's worst-case output of 1.25 bytes per sample plus 7200, doubled.
    std::vector<unsigned char> mp3(static_cast<size_t>(1.25 * total + 7200) * 2);
    // Mono passes the one buffer as both left and right input.
    int n = spec.channels == 2
                ? lame_encode_buffer_interleaved(gf, pcm.data(), total, mp3.data(), static_cast<int>(mp3.size()))
                : lame_encode_buffer(gf, pcm.data(), pcm.data(), total, mp3.data(), static_cast<int>(mp3.size()));
    if (n < 0) {
        lame_close(gf);
        return false;
    }
    // The flush appends its bytes after the `n` already written, into the space left.
    int m = lame_encode_flush(gf, mp3.data() + n, static_cast<int>(mp3.size()) - n);
    if (m < 0) {
        lame_close(gf);
        return false;
    }
    mp3.resize(static_cast<size_t>(n + m));
    if (spec.tag) {
        unsigned char tag[2880];
        // When the VBR tag is on, lame reserves the first frame; the finished tag frame overwrites
        // those bytes, unless it is larger than the whole stream.
        size_t t = lame_get_lametag_frame(gf, tag, sizeof tag);
        if (t > 0 && t <= mp3.size()) std::copy(tag, tag + t, mp3.begin());
    }
    lame_close(gf);
    writeFile(path, std::vector<uint8_t>(mp3.begin(), mp3.end()));
    return true;
}

}  // namespace quavex::test
