#include "Twolame.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "ReferenceDecoder.h"

namespace quavex::testing {

const std::vector<TwolameCase>& twolameCases() {
    static const std::vector<TwolameCase> cases = {
        {"s44_192", 44100, 2, 's', 192, false},
        {"j48_128", 48000, 2, 'j', 128, false},
        {"d44_256", 44100, 2, 'd', 256, false},
        {"s32_384_crc", 32000, 2, 's', 384, true},
        {"j32_64", 32000, 2, 'j', 64, false},   // 32 kbit/s per channel at 32 kHz
        {"s48_64", 48000, 2, 's', 64, false},   // 32 kbit/s per channel at 48 kHz
        {"m44_48", 44100, 1, 'm', 48, false},
        {"m32_160", 32000, 1, 'm', 160, false},
        {"s22_96", 22050, 2, 's', 96, false},
        {"j24_64", 24000, 2, 'j', 64, true},
        {"m16_32", 16000, 1, 'm', 32, false},
    };
    return cases;
}

namespace {
void put16(std::ofstream& f, int v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
    f.write(b, 2);
}
void put32(std::ofstream& f, uint32_t v) {
    put16(f, static_cast<int>(v & 0xFFFF));
    put16(f, static_cast<int>(v >> 16));
}
}  // namespace

void writeTestWav(const std::string& path, int rate, int channels, double seconds) {
    const uint32_t frames = static_cast<uint32_t>(rate * seconds);
    const uint32_t dataBytes = frames * channels * 2;
    std::ofstream f(path, std::ios::binary);
    f.write("RIFF", 4);
    put32(f, 36 + dataBytes);
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    put16(f, 1);
    put16(f, channels);
    put32(f, static_cast<uint32_t>(rate));
    put32(f, static_cast<uint32_t>(rate * channels * 2));
    put16(f, channels * 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, dataBytes);
    uint32_t noise = 1;
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Sweep from 50 Hz to just under the Nyquist frequency.
        const double top = rate * 0.45;
        const double phase = 2 * M_PI * (50 * t + (top - 50) * t * t / (2 * seconds));
        const double sweep = 0.6 * std::sin(phase);
        noise = noise * 1103515245u + 12345u;
        const double chord = 0.3 * std::sin(2 * M_PI * 440 * t) + 0.2 * std::sin(2 * M_PI * 1234.5 * t) +
                             0.1 * std::sin(2 * M_PI * 5000 * t) +
                             0.05 * (static_cast<double>((noise >> 8) & 0xFFFF) / 32768.0 - 1.0);
        put16(f, static_cast<int>(std::lround(sweep * 32767)));
        if (channels == 2) put16(f, static_cast<int>(std::lround(chord * 32767)));
    }
}

std::string encodeWithTwolame(const TwolameCase& c, const std::string& dir) {
    const std::string wav = dir + "/" + c.name + ".wav";
    const std::string mp2 = dir + "/" + c.name + ".mp2";
    writeTestWav(wav, c.rate, c.channels, 2.5);
    const std::string cmd = std::string("twolame --quiet -m ") + c.mode + " -b " + std::to_string(c.kbps) +
                            (c.crc ? " -p" : "") + " '" + wav + "' '" + mp2 + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return {};
    return mp2;
}

std::vector<int16_t> decodeWithMpg123(const std::string& mp2, const std::string& dir) {
    const std::string raw = mp2.substr(0, mp2.size() - 4) + ".mpg123.raw";
    (void)dir;
    const std::string cmd = "mpg123 -q -s '" + mp2 + "' > '" + raw + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return {};
    return readPcm16(raw);
}

}  // namespace quavex::testing
