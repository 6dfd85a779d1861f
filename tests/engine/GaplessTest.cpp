// Sample-exact MP3 decoding: files made by the lame program decode (tarnwick convert, the
// decoder's tool) to exactly the samples mpg123's gapless decoding gives; --no-gapless keeps
// every frame whole.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "EngineTestSupport.h"
#include "GaplessSupport.h"
#include "ProgramRun.h"
#include "TestEnvironment.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// One encode case for the lame program: the sample rate, the channel count, and whether lame
// encodes in VBR.
struct LameCase {
    int rate;
    int channels;
    bool vbr;
};

// Builds the file stem from a case, e.g. {44100, 2, true} gives "t44100_stereo_vbr", which names
// the WAV, the MP3 and the converted output.
QString caseName(const LameCase& c) {
    return QStringLiteral("t%1_%2_%3").arg(c.rate).arg(c.channels == 1 ? "mono" : "stereo").arg(c.vbr ? "vbr" : "cbr");
}

class GaplessDecodeTest : public OracleTest {
protected:
    // The fixture is given the two outside programs these tests call: lame to encode and mpg123 as
    // the reference decoder.
    GaplessDecodeTest() : OracleTest({"lame", "mpg123"}) {}
};

// Twelve cases, two per rate: each rate gets one CBR and one VBR file, and the channel count
// differs between the two.
const LameCase kLameCases[] = {
    {8000, 1, false},  {8000, 2, true},   {16000, 2, false}, {16000, 1, true},  {22050, 1, false}, {22050, 2, true},
    {32000, 2, false}, {32000, 1, true},  {44100, 2, false}, {44100, 1, true},  {48000, 1, false}, {48000, 2, true},
};

TEST_F(GaplessDecodeTest, LameFilesConvertToMpg123sGaplessSamples) {
    QStringList mp3s;
    for (const LameCase& c : kLameCases) {
        const QString name = caseName(c);
        // 1.3 s: not a whole number of frames at any rate, so the padding is never empty.
        ASSERT_TRUE(makeWav(path(name + ".wav"), 1.3, c.rate, c.channels));
        ASSERT_TRUE(lameEncode(path(name + ".wav"), path(name + ".mp3"), c.rate, c.vbr)) << qPrintable(name);
        mp3s << path(name + ".mp3");
    }
    const QString out = path(QStringLiteral("out"));
    // All twelve MP3s go through a single convert run with two jobs, into one folder where each
    // output is named after its input's stem.
    const ProgramRun run = runTarnwick(QStringList{QStringLiteral("convert"), QStringLiteral("--jobs"), QStringLiteral("2"),
                                                   QStringLiteral("-o"), out} + mp3s);
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    for (const LameCase& c : kLameCases) {
        const QString name = caseName(c);
        SCOPED_TRACE(qPrintable(name));
        const Pcm source = readWavPcm(path(name + ".wav"));
        const Pcm ours = readWavPcm(out + QLatin1Char('/') + name + ".wav");
        const Pcm oracle = readWavPcm(mpg123ToWav(path(name + ".mp3"), path(name + "-mpg123.wav")));
        ASSERT_GT(oracle.frames(), 0);
        // mpg123 giving back the source's length shows that lame stored the delay and padding.
        // Ours must then match that length, and no sample may differ from mpg123's by more than 1.
        EXPECT_EQ(oracle.frames(), source.frames());
        EXPECT_EQ(ours.frames(), oracle.frames());
        EXPECT_EQ(ours.channels, c.channels);
        EXPECT_EQ(ours.rate, c.rate);
        EXPECT_LE(maxDifference(ours, oracle), 1);
    }
}

TEST_F(GaplessDecodeTest, NoGaplessKeepsEveryFrameWhole) {
    ASSERT_TRUE(makeWav(path("a.wav"), 1.3, 44100, 2));
    ASSERT_TRUE(lameEncode(path("a.wav"), path("a.mp3"), 44100, false));
    // Without trimming, every frame found, the information frame included, decodes to 1152
    // samples; e.g. 40 frames would give 46080.
    const int frames = int(mp3Frames(readFile(path("a.mp3"))).size());  // the information frame included
    ASSERT_GT(frames, 2);
    const QString out = path(QStringLiteral("out"));
    const ProgramRun run = runTarnwick({QStringLiteral("convert"), QStringLiteral("--no-gapless"), QStringLiteral("-o"), out,
                                        path("a.mp3")});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(readWavPcm(out + "/a.wav").frames(), long(frames) * 1152);
}

TEST_F(GaplessDecodeTest, DecoderToolTrimsOnlyWhenAskedAndSaysWhat) {
    ASSERT_TRUE(makeWav(path("a.wav"), 1.3, 32000, 1));
    ASSERT_TRUE(lameEncode(path("a.wav"), path("a.mp3"), 32000, true));
    const int frames = int(mp3Frames(readFile(path("a.mp3"))).size());
    // The decoder tool is run directly from the build folder rather than through tarnwick.
    const QString tool = QStringLiteral(SONIVEX_BUILD_DIR "/bin/quavex-decode");
    QProcess gapless;
    // With --gapless the tool reports on stderr that it skipped the information frame and how many
    // samples it kept, which must equal the source WAV's sample count.
    gapless.start(tool, {QStringLiteral("--gapless"), path("a.mp3"), path("g.wav")});
    ASSERT_TRUE(gapless.waitForFinished(60000));
    ASSERT_EQ(gapless.exitCode(), 0);
    const QString told = QString::fromLocal8Bit(gapless.readAllStandardError());
    EXPECT_TRUE(told.contains(QStringLiteral("information frame skipped"))) << qPrintable(told);
    EXPECT_TRUE(told.contains(QStringLiteral("%1 samples kept").arg(readWavPcm(path("a.wav")).frames()))) << qPrintable(told);
    const Pcm oracle = readWavPcm(mpg123ToWav(path("a.mp3"), path("m.wav")));
    const Pcm ours = readWavPcm(path("g.wav"));
    EXPECT_EQ(ours.frames(), oracle.frames());
    EXPECT_LE(maxDifference(ours, oracle), 1);

    // Without the flag the same file decodes to whole frames, as in the test above.
    QProcess whole;
    whole.start(tool, {path("a.mp3"), path("w.wav")});
    ASSERT_TRUE(whole.waitForFinished(60000));
    ASSERT_EQ(whole.exitCode(), 0);
    EXPECT_EQ(readWavPcm(path("w.wav")).frames(), long(frames) * 1152);
}

// WAV -> MP3 -> WAV through tarnwick convert at every rate the encoder writes, mono and
// stereo, CBR and VBR: the same number of samples, starting at the same place, and mpg123
// decodes our MP3s to that number too (the information frame carries delay and padding).
TEST_F(GaplessDecodeTest, RoundTripKeepsLengthAndAlignment) {
    // The printed table lists the source, round-trip and mpg123 lengths and the lag for each case,
    // to be read when an expectation fails.
    std::printf("rate   channels  method  source  ours    mpg123  lag\n");
    for (const int rate : {8000, 16000, 22050, 32000, 44100, 48000}) {
        for (const int channels : {1, 2}) {
            for (const bool vbr : {false, true}) {
                const QString name = caseName({rate, channels, vbr});
                SCOPED_TRACE(qPrintable(name));
                // Rates from 32000 up are stored as MPEG 1 and lower ones as MPEG 2, each with VBR
                // bounds taken from that version's list.
                const bool mpeg1 = rate >= 32000;
                // The settings are stored anew for each case, so both tarnwick runs below read
                // this case's encoding choices.
                storeSetting(QStringLiteral("MPEGVersion"), mpeg1 ? QStringLiteral("MPEG 1") : QStringLiteral("MPEG 2"));
                storeSetting(QStringLiteral("SampleRate"), QString::number(rate));
                storeSetting(QStringLiteral("ChannelMode"), channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Joint Stereo"));
                storeSetting(QStringLiteral("BitrateMethod"), vbr ? QStringLiteral("VBR") : QStringLiteral("CBR"));
                storeSetting(QStringLiteral("CBRBitrate"), QStringLiteral("64"));
                storeSetting(QStringLiteral("VBRMinBitrate"), mpeg1 ? QStringLiteral("64") : QStringLiteral("32"));
                storeSetting(QStringLiteral("VBRMaxBitrate"), mpeg1 ? QStringLiteral("192") : QStringLiteral("96"));
                storeSetting(QStringLiteral("VBRQuality"), QStringLiteral("4"));
                const QString wav = path(name + ".wav");
                ASSERT_TRUE(writeSweepWav(wav, 1.3, rate, channels));
                const QString mp3Folder = path(name + "-mp3"), wavFolder = path(name + "-wav");
                // The first run encodes the WAV to MP3; the second decodes that MP3 back to WAV in
                // a separate folder.
                ProgramRun run = runTarnwick({QStringLiteral("convert"), QStringLiteral("-o"), mp3Folder, wav});
                ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
                const QString mp3 = mp3Folder + QLatin1Char('/') + name + ".mp3";
                run = runTarnwick({QStringLiteral("convert"), QStringLiteral("-o"), wavFolder, mp3});
                ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
                const Pcm source = readWavPcm(wav);
                const Pcm back = readWavPcm(wavFolder + QLatin1Char('/') + name + ".wav");
                const Pcm oracle = readWavPcm(mpg123ToWav(mp3, path(name + "-mpg123.wav")));
                // A lag of 0 means the decoded samples line up with the source from the first
                // sample on, so the encoder delay was removed exactly.
                const int lag = bestLag(source, back, 1200);
                std::printf("%-6d %-9d %-7s %-7ld %-7ld %-7ld %d\n", rate, channels, vbr ? "VBR" : "CBR", source.frames(),
                            back.frames(), oracle.frames(), lag);
                EXPECT_EQ(back.frames(), source.frames());
                EXPECT_EQ(back.channels, channels);
                EXPECT_EQ(back.rate, rate);
                EXPECT_EQ(oracle.frames(), source.frames());
                EXPECT_EQ(lag, 0);
            }
        }
    }
}

}  // namespace
