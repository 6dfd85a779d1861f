// The waveform of lame-made MP3s as the split tab reads it: a tone's peak level, a silent
// middle, a damaged file's reason, and the loader's kept waveforms.
#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "GaplessSupport.h"
#include "Settings.h"
#include "WaveformEnvelope.h"
#include "WaveformLoader.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

class Waveform : public OracleTest {
protected:
    Waveform() : OracleTest({"sox", "lame", "mpg123"}) {}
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
