// The in-house decoder's envelope decoding over every stream of the shared set (Layers I, II
// and III; MPEG-1, 2 and 2.5; mono, stereo, joint and dual channel; free format; damaged and
// unusual streams): it steps through the same frames as the exact decoding, each giving a
// quarter of the samples of one channel, and its loudest sample lies within a few decibels
// of the exact decoding's. The envelope synthesis itself against the full one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "EnvelopeSynthesis.h"
#include "PrivateDecoder.h"
#include "Synthesis.h"
#include "TestEnvironment.h"

namespace {

struct Decoding {
    std::vector<quavex::PrivateDecoder::Step> steps;
    std::vector<int> frames;  // sample frames of each Pcm step, in the stream's frames
    int peak = 0;             // largest magnitude of any sample
    bool opened = false;
};

Decoding decodeAll(const std::string& path, bool envelope) {
    Decoding d;
    quavex::PrivateDecoder decoder;
    decoder.setEnvelopeMode(envelope);
    d.opened = decoder.open(path.c_str());
    if (!d.opened) return d;
    for (int guard = 0; guard < 200000; ++guard) {
        quavex::PcmView view;
        const auto step = decoder.decode(view);
        d.steps.push_back(step);
        if (step == quavex::PrivateDecoder::Step::Pcm) {
            EXPECT_EQ(view.frameStep, envelope ? 4 : 1);
            if (envelope) {
                EXPECT_EQ(view.channels, 1);
            }
            const int values = view.bytes / 2;
            d.frames.push_back(values / view.channels * view.frameStep);
            const auto* s = reinterpret_cast<const int16_t*>(view.data);
            for (int i = 0; i < values; ++i) d.peak = std::max(d.peak, std::abs(int(s[i])));
        }
        if (step == quavex::PrivateDecoder::Step::End || step == quavex::PrivateDecoder::Step::Failed) break;
    }
    return d;
}

TEST(EnvelopeDecoding, FollowsTheExactDecodingOverEveryStream) {
    const std::string dir = sonivex::test::vectorsDir();
    if (!std::filesystem::is_directory(dir)) SONIVEX_SKIP_WITHOUT_ORACLE("streams not found in " << dir);
    int streams = 0;
    double worst = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".bit") continue;
        const std::string path = entry.path().string();
        SCOPED_TRACE(path);
        const Decoding exact = decodeAll(path, false);
        const Decoding cheap = decodeAll(path, true);
        ASSERT_EQ(cheap.opened, exact.opened);
        if (!exact.opened) continue;
        ++streams;
        EXPECT_EQ(cheap.steps, exact.steps);
        EXPECT_EQ(cheap.frames, exact.frames);
        // The envelope mixes the channels and carries the upper three quarters of the
        // spectrum as a level: the loudest moment of a stream stays within 6 dB.
        if (exact.peak > 1000) {
            const double db = 20 * std::log10(std::max(1, cheap.peak) / double(exact.peak));
            EXPECT_LT(std::fabs(db), 6.0) << "exact " << exact.peak << ", envelope " << cheap.peak;
            worst = std::max(worst, std::fabs(db));
        }
    }
    EXPECT_GT(streams, 0);
    RecordProperty("streams", streams);
    RecordProperty("worst_peak_db", std::to_string(worst));
}

}  // namespace

namespace {

// The envelope synthesis of the lowest subbands equals the full synthesis at every fourth
// sample (within the rounding of either); a higher subband's sound raises the output's
// extremes by about its level, a few slots later.
TEST(EnvelopeSynthesis, LowSubbandsAreTheFullSynthesisAtEveryFourthSample) {
    const int slots = 36 * 20;
    for (int bands : {1, 4, 8}) {
        SCOPED_TRACE(bands);
        std::vector<float> subbands(size_t(slots) * 32, 0.0f);
        uint32_t seed = 12345u + unsigned(bands);
        for (int s = 0; s < slots; ++s)
            for (int k = 0; k < bands; ++k) {
                seed = seed * 1664525u + 1013904223u;
                subbands[size_t(s) * 32 + k] = (float(seed >> 8) / float(1 << 24) - 0.5f) * 0.4f;
            }
        quavex::SynthesisState full[2];
        full[0].reset();
        std::vector<int16_t> exact(size_t(slots) * 32), cheap(size_t(slots) * 32 / quavex::kEnvelopeDivisor);
        quavex::synthesize(full, subbands.data(), nullptr, slots, exact.data());
        quavex::EnvelopeSynthesis envelope;
        envelope.run(subbands.data(), nullptr, slots, cheap.data());
        int worst = 0, loudest = 0;
        for (size_t n = 0; n < cheap.size(); ++n) {
            worst = std::max(worst, std::abs(int(cheap[n]) - int(exact[n * quavex::kEnvelopeDivisor])));
            loudest = std::max(loudest, std::abs(int(exact[n * quavex::kEnvelopeDivisor])));
        }
        EXPECT_LE(worst, 1);
        EXPECT_GT(loudest, 1000);  // the comparison saw sound
    }
}

TEST(EnvelopeSynthesis, AHigherSubbandRaisesTheExtremesByItsLevelAndMixesTheChannels) {
    const int slots = 72;
    std::vector<float> left(size_t(slots) * 32, 0.0f), right(size_t(slots) * 32, 0.0f);
    for (int s = 24; s < 48; ++s) right[size_t(s) * 32 + 20] = (s & 1) ? -0.25f : 0.25f;  // subband 20, right only
    quavex::EnvelopeSynthesis envelope;
    std::vector<int16_t> out(size_t(slots) * 32 / quavex::kEnvelopeDivisor);
    envelope.run(left.data(), right.data(), slots, out.data());
    const int perSlot = 32 / quavex::kEnvelopeDivisor;
    auto peakOfSlot = [&](int s) {
        int p = 0;
        for (int j = 0; j < perSlot; ++j) p = std::max(p, std::abs(int(out[size_t(s) * perSlot + j])));
        return p;
    };
    // Silent before the sound reaches the output and long after it; loud in the middle at the
    // square root of twice its energy (0.25 * sqrt 2 of full scale).
    for (int s = 0; s < 24; ++s) EXPECT_EQ(peakOfSlot(s), 0) << s;
    for (int s = 40; s < 52; ++s) EXPECT_NEAR(peakOfSlot(s), 0.25 * std::sqrt(2.0) * 32768, 2) << s;
    for (int s = 62; s < slots; ++s) EXPECT_EQ(peakOfSlot(s), 0) << s;
}

}  // namespace

namespace {

// Sound in one channel only: the low subbands are synthesized from the mean of the channels,
// so a sound in the left or the right channel alone comes out at half its level there (6 dB
// down), sample for sample; a silent channel adds nothing else.
TEST(EnvelopeSynthesis, ASoundInOneChannelOnlyComesOutAtHalfItsLevelInTheLowSubbands) {
    const int slots = 36 * 10;
    std::vector<float> sound(size_t(slots) * 32, 0.0f), silence(size_t(slots) * 32, 0.0f);
    uint32_t seed = 777u;
    for (int s = 0; s < slots; ++s)
        for (int k = 0; k < 32 / quavex::kEnvelopeDivisor; ++k) {
            seed = seed * 1664525u + 1013904223u;
            sound[size_t(s) * 32 + k] = (float(seed >> 8) / float(1 << 24) - 0.5f) * 0.3f;
        }
    quavex::SynthesisState full[2];
    full[0].reset();
    std::vector<int16_t> exact(size_t(slots) * 32);
    quavex::synthesize(full, sound.data(), nullptr, slots, exact.data());
    for (bool soundLeft : {true, false}) {
        SCOPED_TRACE(soundLeft ? "left" : "right");
        quavex::EnvelopeSynthesis envelope;
        std::vector<int16_t> cheap(size_t(slots) * 32 / quavex::kEnvelopeDivisor);
        envelope.run(soundLeft ? sound.data() : silence.data(), soundLeft ? silence.data() : sound.data(), slots,
                     cheap.data());
        int worst = 0, loudest = 0;
        for (size_t n = 0; n < cheap.size(); ++n) {
            const double half = exact[n * quavex::kEnvelopeDivisor] / 2.0;
            worst = std::max(worst, int(std::ceil(std::fabs(cheap[n] - half))));
            loudest = std::max(loudest, std::abs(int(cheap[n])));
        }
        EXPECT_LE(worst, 1);
        EXPECT_GT(loudest, 1000);  // the comparison saw sound
    }
}

}  // namespace
