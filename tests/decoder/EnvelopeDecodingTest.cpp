// The in-house decoder's envelope decoding over every stream of the shared set (Layers I, II
// and III; MPEG-1, 2 and 2.5; mono, stereo, joint and dual channel; free format; damaged and
// unusual streams): it steps through the same frames as the exact decoding, each giving a
// quarter of the samples of one channel, and its loudest sample lies within a few decibels
// of the exact decoding's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PrivateDecoder.h"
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
