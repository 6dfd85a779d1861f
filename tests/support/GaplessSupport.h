// Helpers for the sample-exact tests: WAV samples read back, the lame and mpg123 programs as
// oracles, sample comparison and alignment.
#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "Files.h"
#include "TestEnvironment.h"
#include "clsFileIo.h"

namespace sonivex::test {

struct Pcm {
    std::vector<int16_t> samples;  // interleaved
    int channels = 0;
    int rate = 0;
    long frames() const { return channels ? long(samples.size()) / channels : 0; }
};

// The samples of a 16-bit WAV file; empty when it is not one.
inline Pcm readWavPcm(const QString& path) {
    Pcm p;
    const WavFormat w = ReadWavFormat(path);
    if (!w.error.isEmpty()) return p;
    const QByteArray data = readFile(path).mid(qsizetype(w.dataOffset), qsizetype(w.dataLength));
    p.channels = w.channels;
    p.rate = int(w.sampleRate);
    p.samples.resize(size_t(data.size() / 2));
    std::copy_n(data.constData(), p.samples.size() * 2, reinterpret_cast<char*>(p.samples.data()));
    return p;
}

// A WAV of `seconds` of a tone of `hz(i)` Hz at sample i, with a little noise from `seed`.
template <typename Pitch>
bool writeToneWav(const QString& path, double seconds, int rate, int channels, Pitch hz, uint32_t seed) {
    const long frames = long(seconds * rate);
    QByteArray pcm(int(frames * channels * 2), '\0');
    auto* out = reinterpret_cast<int16_t*>(pcm.data());
    double phase = 0;
    for (long i = 0; i < frames; ++i) {
        phase += 2 * M_PI * hz(i) / rate;
        for (int c = 0; c < channels; ++c) {
            seed = seed * 1664525u + 1013904223u;
            out[i * channels + c] = int16_t(std::lround(8000.0 * std::sin(phase + c) + double(int(seed >> 21) - 1024)));
        }
    }
    return writeFile(path, makeWavHeader(uint32_t(pcm.size()), uint16_t(channels), uint32_t(rate)) + pcm);
}

// A rising sweep: no two stretches alike, so that a cross-correlation finds one clear peak.
inline bool writeSweepWav(const QString& path, double seconds, int rate, int channels) {
    const double frames = seconds * rate;
    return writeToneWav(path, seconds, rate, channels, [&](long i) { return 100.0 + (rate / 5.0) * double(i) / frames; }, 12345);
}

// A tone whose pitch steps up every quarter second.
inline bool writeSteppedToneWav(const QString& path, double seconds, int rate, int channels) {
    return writeToneWav(path, seconds, rate, channels, [&](long i) { return 220.0 + 110.0 * double(i / (rate / 4)); }, 777);
}

// A test that needs outside programs as oracles: skipped (or failed when they are required)
// without them; files in a folder of its own.
class OracleTest : public ::testing::Test {
protected:
    explicit OracleTest(std::initializer_list<const char*> tools) : tools_(tools) {}
    void SetUp() override {
        for (const char* tool : tools_)
            if (!haveProgram(tool)) SONIVEX_SKIP_WITHOUT_ORACLE(tool << " is not installed");
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;

private:
    std::vector<const char*> tools_;
};

// Runs a program to its end; true when it exits with 0.
inline bool runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Encodes with the lame program at the WAV's own rate: VBR quality 4, or CBR at a bit rate every
// MPEG version takes.
inline bool lameEncode(const QString& wav, const QString& mp3, int rate, bool vbr) {
    const QStringList mode = vbr ? QStringList{QStringLiteral("-V"), QStringLiteral("4")}
                                 : QStringList{QStringLiteral("-b"), QStringLiteral("64")};
    return runTool(QStringLiteral("lame"), QStringList{QStringLiteral("--quiet"), QStringLiteral("--resample"),
                                                       QString::number(rate / 1000.0)} +
                                               mode + QStringList{wav, mp3});
}

// mpg123's decoding of `mp3` written to `wav`; returns `wav`.
inline QString mpg123ToWav(const QString& mp3, const QString& wav) {
    runTool(QStringLiteral("mpg123"), {QStringLiteral("-q"), QStringLiteral("-w"), wav, mp3});
    return wav;
}

// Frames [from, to) of a decoding.
inline Pcm slice(const Pcm& p, long from, long to) {
    Pcm s;
    s.channels = p.channels;
    s.rate = p.rate;
    from = std::clamp(from, 0L, p.frames());
    to = std::clamp(to, from, p.frames());
    s.samples.assign(p.samples.begin() + from * p.channels, p.samples.begin() + to * p.channels);
    return s;
}

// The largest difference between two decodings sample by sample; a large number when their
// shapes differ.
inline int maxDifference(const Pcm& a, const Pcm& b) {
    if (a.channels != b.channels || a.samples.size() != b.samples.size()) return 1 << 20;
    int most = 0;
    for (size_t i = 0; i < a.samples.size(); ++i) most = std::max(most, std::abs(a.samples[i] - b.samples[i]));
    return most;
}

// The shift of `b` against `a` (first channel) within +-maxLag samples that correlates best:
// 0 when b starts where a starts.
inline int bestLag(const Pcm& a, const Pcm& b, int maxLag) {
    const long n = std::min({a.frames(), b.frames(), 16384L});
    double best = -1e300;
    int at = 0;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double sum = 0;
        for (long i = std::max(0L, long(-lag)); i < n && i + lag < n; ++i)
            sum += double(a.samples[size_t(i * a.channels)]) * b.samples[size_t((i + lag) * b.channels)];
        if (sum > best) {
            best = sum;
            at = lag;
        }
    }
    return at;
}

}  // namespace sonivex::test
