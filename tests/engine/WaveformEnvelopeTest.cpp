// The waveform's envelope of known samples: bins of about a millisecond holding each bin's
// lowest and highest sample of any channel, the silences in seconds, a last part bin.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "WaveformEnvelope.h"

using namespace sonivex;

namespace {

TEST(WaveformEnvelope, BinsHoldTheExtremesOfEveryChannelAndSilencesAreFound) {
    const int rate = 8000;  // 16 frames a bin: the least bin
    // One second of tone (left +-12000, right +-6000), 1.5 s of near silence, half a second of tone.
    std::vector<int16_t> samples;
    auto tone = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            const double s = std::sin(2 * M_PI * 440.0 * i / rate);
            samples.push_back(int16_t(std::lround(12000 * s)));
            samples.push_back(int16_t(std::lround(-6000 * s)));
        }
    };
    tone(8000);
    for (int i = 0; i < 12000; ++i) samples.insert(samples.end(), {int16_t(i % 2 ? 20 : -20), 0});
    tone(4000 + 5);  // five frames into a bin of their own
    WaveformEnvelope envelope(rate);
    const long long frames = (long long)samples.size() / 2;
    for (long long at = 0; at < frames; at += 1152)
        envelope.feed(samples.data() + at * 2, std::min<long long>(1152, frames - at), 2);
    const WaveformPeaks peaks = envelope.finish();

    EXPECT_EQ(peaks.rate, rate);
    EXPECT_EQ(peaks.binFrames, 16);
    EXPECT_EQ(peaks.frames, frames);
    ASSERT_EQ(peaks.bins(), (frames + 15) / 16);
    EXPECT_EQ(peaks.high.size(), peaks.low.size());
    EXPECT_DOUBLE_EQ(peaks.seconds(), frames / 8000.0);
    // The tone's bins reach its left channel's peak; the quiet bins stay at the hiss.
    EXPECT_EQ(*std::max_element(peaks.high.begin(), peaks.high.begin() + 500), 12000);
    EXPECT_EQ(*std::min_element(peaks.low.begin(), peaks.low.begin() + 500), -12000);
    for (qsizetype b = 510; b < 1240; ++b) {
        ASSERT_EQ(peaks.high[b], 20) << b;
        ASSERT_EQ(peaks.low[b], -20) << b;
    }
    const double binAt2s = 2.0 * rate / 16;
    EXPECT_EQ(peaks.binAt(2.0), (long long)binAt2s);
    ASSERT_EQ(peaks.silences.size(), 1);
    EXPECT_NEAR(peaks.silences[0].start, 1.0, 0.001);
    EXPECT_NEAR(peaks.silences[0].end, 2.5, 0.001);

    // Finished, it starts anew.
    EXPECT_EQ(envelope.finish().bins(), 0);
}

// Frames that stand for several of the sound's frames each (as an envelope decoding gives
// them) fall into the bin they start in; bins keep their length in the sound's frames, also
// where it is no multiple of the step.
TEST(WaveformEnvelope, FramesStandingForSeveralGoToTheBinTheyStartIn) {
    const struct {
        int rate, step, channels;
    } cases[] = {{44100, 4, 1}, {22050, 4, 2}, {8000, 4, 1}, {48000, 2, 2}, {44100, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, step " << c.step << ", " << c.channels << " channels");
        // A ramp of the sound's frames; the step-th of them are fed, in pieces of odd lengths.
        const long long soundFrames = 3 * c.rate / 10;
        std::vector<int16_t> fed;
        for (long long f = 0; f < soundFrames; f += c.step)
            for (int ch = 0; ch < c.channels; ++ch) fed.push_back(int16_t(f % 30000 * (ch ? -1 : 1)));
        WaveformEnvelope envelope(c.rate);
        const long long frames = (long long)fed.size() / c.channels;
        for (long long at = 0; at < frames; at += 37)
            envelope.feed(fed.data() + at * c.channels, std::min<long long>(37, frames - at), c.channels, c.step);
        const WaveformPeaks peaks = envelope.finish();
        ASSERT_EQ(peaks.frames, frames * c.step);
        ASSERT_EQ(peaks.bins(), (peaks.frames + peaks.binFrames - 1) / peaks.binFrames);
        for (qsizetype b = 0; b < peaks.bins(); ++b) {
            // The last fed frame starting in bin b: the highest value of the ramp there.
            const long long lastStart = std::min((b + 1) * peaks.binFrames - 1, soundFrames - 1);
            const long long want = lastStart / c.step * c.step;
            ASSERT_EQ(peaks.high[b], want % 30000) << b;
            const long long firstStart = (b * peaks.binFrames + c.step - 1) / c.step * c.step;
            if (c.channels == 2 && firstStart < soundFrames) {
                ASSERT_EQ(peaks.low[b], -want % 30000) << b;
            }
        }
    }
}

}  // namespace
