// The ReplayGain values as the player applies them and as `info` and the panel show them.
#include <gtest/gtest.h>

#include <cmath>

#include "ReplayGain.h"

using namespace sonivex;

namespace {

QMap<QString, QString> values(const char* trackGain, const char* trackPeak, const char* albumGain = nullptr,
                              const char* albumPeak = nullptr) {
    QMap<QString, QString> v;
    if (trackGain) v.insert(QStringLiteral("REPLAYGAIN_TRACK_GAIN"), QLatin1String(trackGain));
    if (trackPeak) v.insert(QStringLiteral("REPLAYGAIN_TRACK_PEAK"), QLatin1String(trackPeak));
    if (albumGain) v.insert(QStringLiteral("replaygain_album_gain"), QLatin1String(albumGain));
    if (albumPeak) v.insert(QStringLiteral("replaygain_album_peak"), QLatin1String(albumPeak));
    return v;
}

TEST(ReplayGain, FactorPerModeNeverAbovePeak) {
    const struct {
        const char* name;
        QMap<QString, QString> texts;
        ReplayGainMode mode;
        double factor;
    } cases[] = {
        {"off", values("-6.02 dB", "0.5"), ReplayGainMode::Off, 1.0},
        {"track", values("-6.02 dB", "0.5"), ReplayGainMode::Track, std::pow(10.0, -6.02 / 20.0)},
        {"album", values("-6.02 dB", "0.5", "-3.00 dB", "0.6"), ReplayGainMode::Album, std::pow(10.0, -3.0 / 20.0)},
        {"album falls back to track", values("-6.02 dB", "0.5"), ReplayGainMode::Album, std::pow(10.0, -6.02 / 20.0)},
        {"track in album mode ignored when album given", values("+9 dB", "0.1", "-1 dB", "0.2"), ReplayGainMode::Album,
         std::pow(10.0, -1.0 / 20.0)},
        {"limited by the peak", values("12.00 dB", "0.5"), ReplayGainMode::Track, 2.0},
        {"no peak: not limited", values("6.00 dB", nullptr), ReplayGainMode::Track, std::pow(10.0, 6.0 / 20.0)},
        {"no values", values(nullptr, nullptr), ReplayGainMode::Track, 1.0},
        {"garbage", values("loud", "0.5"), ReplayGainMode::Track, 1.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(PlaybackGainFactor(c.texts, c.mode), c.factor, 1e-9) << c.name;
}

TEST(ReplayGain, Texts) {
    EXPECT_EQ(GainText(-3.214), "-3.21 dB");
    EXPECT_EQ(GainText(4.0), "4.00 dB");
    EXPECT_EQ(PeakText(0.9123456), "0.912346");
    EXPECT_EQ(LoudnessText(values("-3.21 dB", "0.912346", "-2.00 dB", "0.95")),
              "track -3.21 dB, peak 0.912346; album -2.00 dB, peak 0.95");
    EXPECT_EQ(LoudnessText({}), "");
    EXPECT_EQ(PlaybackGainText(values("12.00 dB", "0.5"), ReplayGainMode::Track), "gain +6.02 dB");
    EXPECT_EQ(PlaybackGainText(values("-3.21 dB", "0.5"), ReplayGainMode::Off), "gain off");
    EXPECT_EQ(PlaybackGainText({}, ReplayGainMode::Track), "");
}

}  // namespace
