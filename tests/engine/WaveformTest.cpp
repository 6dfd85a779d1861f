// The waveform of lame-made MP3s as the split tab reads it: a tone's peak level, a silent
// middle, the cheap envelope decoding against the exact one, a damaged file's reason, and the
// loader's kept waveforms.
#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "GaplessSupport.h"
#include "Settings.h"
#include "WaveformEnvelope.h"
#include "WaveformLoader.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

class Waveform : public OracleTest {
protected:
    Waveform() : OracleTest({"sox", "lame", "mpg123", "twolame"}) {}
    // Two seconds of a 1 kHz tone at half of full scale, two of silence, two of tone: an MP3.
    QString toneWithSilentMiddle(const QString& name) {
        const QString tone = path(QStringLiteral("tone.wav")), quiet = path(QStringLiteral("quiet.wav")),
                      wav = path(QStringLiteral("whole.wav")), mp3 = path(name);
        const QStringList format = {"-r", "44100", "-c", "2", "-b", "16"};
        EXPECT_TRUE(runTool("sox", QStringList{"-n"} + format + QStringList{tone, "synth", "2", "sine", "1000", "vol", "0.5"}));
        EXPECT_TRUE(runTool("sox", QStringList{"-n"} + format + QStringList{quiet, "trim", "0", "2"}));
        EXPECT_TRUE(runTool("sox", {tone, quiet, tone, wav}));
        EXPECT_TRUE(runTool("lame", {"--quiet", "-b", "192", wav, mp3}));
        return mp3;
    }
    void SetUp() override {
        OracleTest::SetUp();
        programValues() = ProgramValues{};
    }
};

// A bin's peak magnitude.
int peakOf(const WaveformPeaks& p, qsizetype bin) { return std::max(int(p.high[bin]), -int(p.low[bin])); }

// The envelope decoding against the exact one on sounds of one second, a silence of two and a
// sound of two seconds, encoded by lame (Layer III) or twolame (Layer II) at several rates
// and channel counts. The silences must match within `edgeMs` at each edge: a bin (1 ms) or
// two where the sound starts or ends within one granule of the MPEG-1 rates; a granule of
// the lower rates (26 ms at 22.05 kHz, 72 ms at 8 kHz) is heard whole, so a fraction of it
// there. Each bin whose exact peak lies above -30 dBFS, further than `edgeMs` from a bin below
// that (a sound's start or end, where an abrupt edge's splash above 5.5 kHz is carried as a
// level), must be within
// `toleranceDb` of it. For sounds below 5 kHz that is 3 dB: the lower quarter of the
// spectrum is exact at every fourth sample, which misses a 1 kHz tone's crest by at most
// 0.4 dB; what the encoding leaves above 5.5 kHz is added as a level. A high-frequency
// sound is carried by its level only, which reads a steady sinusoid within about 1 dB
// (Layer III) or 3 dB (Layer II, a sinusoid across two subbands): 4.5 dB. The mix of pink
// noise and a chord is carried partly by that level, which reads noise's peaks low and adds
// to the low part's peak instead of combining with it: 6 dB.
TEST_F(Waveform, EnvelopeDecodingKeepsTheExactSilencesAndPeakLevels) {
    const struct {
        const char* name;
        QStringList synth;  // sox effects making the sound
        int rate, channels;
        const char* encoder;
        double toleranceDb, edgeMs;
    } cases[] = {
        {"tone", {"synth", "sine", "1000", "vol", "0.5"}, 44100, 2, "lame", 3.0, 3},
        {"loud-low-tone", {"synth", "sine", "60", "vol", "0.95"}, 44100, 2, "lame", 3.0, 3},
        {"mono-mpeg2-tone", {"synth", "sine", "440", "vol", "0.7"}, 22050, 1, "lame", 3.0, 8},
        {"mpeg25-tone", {"synth", "sine", "300", "vol", "0.5"}, 8000, 2, "lame", 3.0, 20},
        {"layer2-tone", {"synth", "sine", "2000", "vol", "0.5"}, 48000, 2, "twolame", 3.0, 3},
        {"music-like", {"synth", "pinknoise", "vol", "0.3", "synth", "sine", "mix", "440", "synth", "sine", "mix", "554",
                        "synth", "sine", "mix", "659", "vol", "0.5"}, 44100, 2, "lame", 6.0, 3},
        {"high-burst", {"synth", "sine", "12000", "vol", "0.5"}, 44100, 2, "lame", 4.5, 3},
        {"high-burst-layer2", {"synth", "sine", "12000", "vol", "0.5"}, 44100, 2, "twolame", 4.5, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QStringList format = {"-r", QString::number(c.rate), "-c", QString::number(c.channels), "-b", "16"};
        const QString one = path(name + "-1.wav"), two = path(name + "-2.wav"), quiet = path(name + "-q.wav"),
                      wav = path(name + ".wav"), mp3 = path(name + ".mp3");
        QStringList first = c.synth, second = c.synth;
        first.insert(1, "1");  // the length after the first synth
        second.insert(1, "2");
        ASSERT_TRUE(runTool("sox", QStringList{"-n"} + format + QStringList{one} + first));
        ASSERT_TRUE(runTool("sox", QStringList{"-n"} + format + QStringList{two} + second));
        ASSERT_TRUE(runTool("sox", QStringList{"-n"} + format + QStringList{quiet, "trim", "0", "2"}));
        ASSERT_TRUE(runTool("sox", {one, quiet, two, wav}));
        if (QByteArray(c.encoder) == "lame")
            ASSERT_TRUE(runTool("lame", {"--quiet", "-b", c.rate < 16000 ? "32" : "128", wav, mp3}));
        else
            ASSERT_TRUE(runTool("twolame", {"--quiet", "-b", "192", wav, mp3}));

        WaveformPeaks exact, cheap;
        ASSERT_EQ(ReadWaveform(mp3, true, exact, nullptr, WaveformDecoding::Exact), QString());
        ASSERT_EQ(ReadWaveform(mp3, true, cheap, nullptr, WaveformDecoding::Envelope), QString());
        EXPECT_EQ(cheap.rate, exact.rate);
        EXPECT_EQ(cheap.binFrames, exact.binFrames);
        EXPECT_NEAR(double(cheap.frames), double(exact.frames), 8);  // trimmed to a step at each end
        ASSERT_NEAR(double(cheap.bins()), double(exact.bins()), 1);

        const double bin = double(exact.binFrames) / exact.rate;
        ASSERT_EQ(exact.silences.size(), 1);
        ASSERT_EQ(cheap.silences.size(), exact.silences.size());
        EXPECT_NEAR(exact.silences[0].start, 1.0, 0.05);
        EXPECT_NEAR(exact.silences[0].end, 3.0, 0.05);
        const double edge = c.edgeMs / 1000.0 + 1e-6;
        EXPECT_NEAR(cheap.silences[0].start, exact.silences[0].start, edge);
        EXPECT_NEAR(cheap.silences[0].end, exact.silences[0].end, edge);

        const qsizetype bins = std::min(cheap.bins(), exact.bins());
        const double floor = 32768 * std::pow(10.0, -30 / 20.0);
        // A bin within `edgeMs` of one below the floor (before the sound, after it, or the
        // file's ends) lies at a sound's edge.
        const qsizetype reach = qsizetype(std::ceil(edge / bin)) + 1;
        auto nearEdge = [&](qsizetype b) {
            for (qsizetype o = std::max<qsizetype>(0, b - reach); o <= b + reach; ++o)
                if (o >= bins || peakOf(exact, o) < floor) return true;
            return false;
        };
        int compared = 0, outside = 0;
        double worst = 0;
        for (qsizetype b = 0; b < bins; ++b) {
            const int want = peakOf(exact, b);
            if (want < floor || nearEdge(b)) continue;
            ++compared;
            const double db = 20 * std::log10(std::max(1, peakOf(cheap, b)) / double(want));
            worst = std::max(worst, std::fabs(db));
            if (std::fabs(db) > c.toleranceDb) ++outside;
        }
        EXPECT_GT(compared, int(2.9 / bin));  // the sounds' bins
        EXPECT_EQ(outside, 0) << "worst " << worst << " dB over " << compared << " bins";
        RecordProperty(std::string(c.name) + "-worst-db", std::to_string(worst));
    }
}

TEST_F(Waveform, ToneLevelAndSilentMiddleOfALameFile) {
    const QString mp3 = toneWithSilentMiddle(QStringLiteral("tone.mp3"));
    WaveformPeaks peaks;
    ASSERT_EQ(ReadWaveform(mp3, true, peaks), QString());
    EXPECT_EQ(peaks.rate, 44100);
    EXPECT_NEAR(peaks.seconds(), 6.0, 0.001);  // gapless: the encoded samples exactly
    // The tone's peaks as mpg123 decodes the same file, within 1 %; the encoding itself
    // keeps the half of full scale (16384) within a few percent.
    const Pcm oracle = readWavPcm(mpg123ToWav(mp3, path(QStringLiteral("oracle.wav"))));
    ASSERT_GT(oracle.frames(), 0);
    const int oracleHigh = *std::max_element(oracle.samples.begin(), oracle.samples.end());
    const int oracleLow = *std::min_element(oracle.samples.begin(), oracle.samples.end());
    const int high = *std::max_element(peaks.high.begin(), peaks.high.end());
    const int low = *std::min_element(peaks.low.begin(), peaks.low.end());
    EXPECT_NEAR(high, oracleHigh, oracleHigh / 100.0);
    EXPECT_NEAR(low, oracleLow, -oracleLow / 100.0);
    EXPECT_NEAR(high, 16384, 16384 * 0.05);
    EXPECT_NEAR(low, -16384, 16384 * 0.05);
    // The middle's bins are (near) silent, the tone's are loud.
    for (double t : {2.2, 3.0, 3.8}) EXPECT_LT(peaks.high[peaks.binAt(t)], 110) << t;
    for (double t : {0.5, 1.5, 4.5, 5.5}) EXPECT_GT(peaks.high[peaks.binAt(t)], 15000) << t;
    ASSERT_EQ(peaks.silences.size(), 1);
    EXPECT_NEAR(peaks.silences[0].start, 2.0, 0.05);
    EXPECT_NEAR(peaks.silences[0].end, 4.0, 0.05);
}

TEST_F(Waveform, ADamagedOrMissingFileNamesTheFileAndTheReason) {
    const QString junk = path(QStringLiteral("junk.mp3"));
    QFile out(junk);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(20000, 'x'));
    out.close();
    const struct {
        QString file;
        const char* reason;
    } cases[] = {{junk, "junk.mp3: "}, {path(QStringLiteral("missing.mp3")), "cannot read "}, {dir.path(), "cannot read "}};
    for (const auto& c : cases) {
        WaveformPeaks peaks;
        const QString reason = ReadWaveform(c.file, true, peaks);
        EXPECT_TRUE(reason.contains(QString::fromLatin1(c.reason))) << reason.toStdString();
        EXPECT_TRUE(reason.contains(c.file)) << reason.toStdString();
        EXPECT_EQ(peaks.bins(), 0);
    }
}

TEST_F(Waveform, LoaderKeepsWaveformsUntilTheFileChanges) {
    const QString mp3 = toneWithSilentMiddle(QStringLiteral("kept.mp3"));
    WaveformLoader loader(2);
    QSignalSpy ready(&loader, &WaveformLoader::ready);
    QSignalSpy failed(&loader, &WaveformLoader::failed);
    EXPECT_FALSE(loader.request(mp3));  // read on a thread
    EXPECT_TRUE(loader.reading());
    ASSERT_TRUE(ready.wait(20000));
    EXPECT_EQ(ready.last().at(0).toString(), mp3);
    EXPECT_FALSE(loader.reading());
    EXPECT_EQ(loader.readingsStarted(), 1);

    // Asked again: handed out before request() returns, nothing read.
    EXPECT_TRUE(loader.request(mp3));
    EXPECT_EQ(ready.count(), 2);
    EXPECT_EQ(loader.readingsStarted(), 1);

    // A file changed since is read again.
    QFile file(mp3);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_FALSE(loader.request(mp3));
    ASSERT_TRUE(ready.wait(20000));
    EXPECT_EQ(loader.readingsStarted(), 2);

    // A failing file is told, not kept.
    const QString missing = path(QStringLiteral("gone.mp3"));
    EXPECT_FALSE(loader.request(missing));
    ASSERT_TRUE(failed.wait(20000));
    EXPECT_EQ(failed.last().at(0).toString(), missing);
    EXPECT_TRUE(failed.last().at(1).toString().contains(missing));
    EXPECT_EQ(ready.count(), 3);
}

// Another file asked for, or the loader closed, while a file is read: the first reading's
// result is dropped and the closing does not wait for a whole decoding.
TEST_F(Waveform, AReadingNoLongerWantedIsDropped) {
    const QString mp3 = toneWithSilentMiddle(QStringLiteral("first.mp3"));
    const QString missing = path(QStringLiteral("gone.mp3"));
    {
        WaveformLoader loader;
        QSignalSpy ready(&loader, &WaveformLoader::ready);
        QSignalSpy failed(&loader, &WaveformLoader::failed);
        EXPECT_FALSE(loader.request(mp3));
        EXPECT_FALSE(loader.request(missing));
        ASSERT_TRUE(failed.wait(20000));
        QTest::qWait(300);
        EXPECT_EQ(ready.count(), 0);
        EXPECT_EQ(failed.count(), 1);
        EXPECT_FALSE(loader.request(mp3));  // stopped first time: not kept
    }  // closed mid-reading: the destructor stops and joins the thread
}

}  // namespace
