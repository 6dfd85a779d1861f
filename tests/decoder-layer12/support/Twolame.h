// TEST-ONLY: Layer II fixtures encoded at test time with the twolame command-line encoder,
// and their decoding by the mpg123 command-line player as an oracle.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace quavex::testing {

struct TwolameCase {
    const char* name;
    int rate;         // Hz
    int channels;     // of the input WAV
    char mode;        // twolame -m: s, j, d, m
    int kbps;
    bool crc;
};
inline void PrintTo(const TwolameCase& c, std::ostream* os) { *os << c.name; }

// The cases every fixture test runs: MPEG-1 and MPEG-2 rates, mono, stereo, joint stereo,
// dual channel, low and high bitrates (all four MPEG-1 allocation tables), one with CRC.
const std::vector<TwolameCase>& twolameCases();

// Writes `seconds` of a test signal (a sweep on one channel, a chord with some noise on the
// other) as a 16-bit WAV file.
void writeTestWav(const std::string& path, int rate, int channels, double seconds);

// Encodes the case into `dir`; returns the .mp2 path or "" when encoding failed.
std::string encodeWithTwolame(const TwolameCase& c, const std::string& dir);

// Decodes with mpg123 to 16-bit native PCM; empty when mpg123 failed.
std::vector<int16_t> decodeWithMpg123(const std::string& mp2, const std::string& dir);

}  // namespace quavex::testing
