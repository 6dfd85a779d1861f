// Splitting MP3s without re-encoding: the cut file decodes, in our decoder and in mpg123, to
// exactly the samples [start, end) of the source's decoding, at segments inside the first and
// last frames, touching the file's start and end, and at random places; a cancelled cut leaves
// nothing behind.
#include <gtest/gtest.h>

#include <QDir>

#include <cstdio>
#include <random>

#include "EngineTestSupport.h"
#include "GaplessSupport.h"
#include "ProgramRun.h"
#include "SafeOutput.h"
#include "SplitJob.h"
#include "TestEnvironment.h"
#include "mainbas.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

class LosslessSplitTest : public OracleTest {
protected:
    LosslessSplitTest() : OracleTest({"lame", "mpg123"}) {}
};

// mm:ss:cc of a time in hundredths.
QString centiseconds(long cs) {
    return QStringLiteral("%1:%2:%3").arg(cs / 6000, 2, 10, QLatin1Char('0')).arg(cs / 100 % 60, 2, 10, QLatin1Char('0')).arg(cs % 100, 2, 10, QLatin1Char('0'));
}

TEST_F(LosslessSplitTest, CutDecodesToTheSourcesSamplesInOursAndMpg123) {
    const int rate = 44100;
    ASSERT_TRUE(writeSteppedToneWav(path("tone.wav"), 7.0, rate, 2));
    // VBR with the bit reservoir: frames reach back into earlier frames' bytes.
    ASSERT_TRUE(runTool(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-V"), QStringLiteral("2"),
                                                 path("tone.wav"), path("tone.mp3")}));
    ASSERT_EQ(runTarnwick({QStringLiteral("convert"), QStringLiteral("-o"), path("whole"), path("tone.mp3")}).exitCode, 0);
    const Pcm ours = readWavPcm(path("whole/tone.wav"));
    const Pcm theirs = readWavPcm(mpg123ToWav(path("tone.mp3"), path("tone-mpg123.wav")));
    ASSERT_EQ(ours.frames(), 7L * rate);
    ASSERT_EQ(theirs.frames(), ours.frames());

    // Segments in hundredths: inside the first frame (1152 samples = 2.6 hundredths), up to
    // inside the last one, the whole file, and random pairs.
    std::vector<std::pair<long, long>> segments = {{0, 2}, {1, 150}, {0, 700}, {250, 700}, {698, 700}, {690, 699}};
    std::mt19937 random(24);
    while (segments.size() < 16) {
        long a = long(random() % 700), b = long(random() % 700);
        if (a == b) continue;
        segments.emplace_back(std::min(a, b), std::max(a, b));
    }
    for (size_t i = 0; i < segments.size(); ++i) {
        const auto [from, to] = segments[i];
        SCOPED_TRACE(qPrintable(centiseconds(from) + " - " + centiseconds(to)));
        const QString out = path(QStringLiteral("cut%1").arg(i));
        const ProgramRun run = runTarnwick({QStringLiteral("split"), QStringLiteral("--start"), centiseconds(from),
                                            QStringLiteral("--end"), centiseconds(to), QStringLiteral("-o"), out, path("tone.mp3")});
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
        const QString cut = out + "/tone.mp3";
        // Frames copied, not encoded again: the cut holds frames of the source byte for byte.
        const QByteArray cutBytes = readFile(cut), sourceBytes = readFile(path("tone.mp3"));
        const std::vector<Mp3Frame> cutFrames = mp3Frames(cutBytes);
        ASSERT_GE(cutFrames.size(), 2u);
        const Mp3Frame& copied = cutFrames.back();
        EXPECT_TRUE(sourceBytes.contains(cutBytes.mid(copied.offset, copied.length)));

        ASSERT_EQ(runTarnwick({QStringLiteral("convert"), QStringLiteral("-o"), out, cut}).exitCode, 0);
        const Pcm oursCut = readWavPcm(out + "/tone.wav");
        const Pcm theirsCut = readWavPcm(mpg123ToWav(cut, out + "/tone-mpg123.wav"));
        const long s = from * rate / 100, e = to * rate / 100;
        EXPECT_EQ(oursCut.frames(), e - s);
        EXPECT_EQ(theirsCut.frames(), e - s);
        EXPECT_EQ(maxDifference(oursCut, slice(ours, s, e)), 0);
        EXPECT_EQ(maxDifference(theirsCut, slice(theirs, s, e)), 0);
    }
}

TEST_F(LosslessSplitTest, ReencodeAndWavOutputsStillDecode) {
    ASSERT_TRUE(writeSteppedToneWav(path("tone.wav"), 3.0, 44100, 2));
    ASSERT_TRUE(runTool(QStringLiteral("lame"), {QStringLiteral("--quiet"), path("tone.wav"), path("tone.mp3")}));
    const ProgramRun run = runTarnwick({QStringLiteral("split"), QStringLiteral("--start"), QStringLiteral("00:01:00"),
                                        QStringLiteral("--end"), QStringLiteral("00:02:50"), QStringLiteral("--reencode"),
                                        QStringLiteral("-o"), path("out"), path("tone.mp3")});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    // Encoded anew: not one of the source's frames, and still the segment's exact length.
    const QByteArray cut = readFile(path("out/tone.mp3")), source = readFile(path("tone.mp3"));
    const std::vector<Mp3Frame> frames = mp3Frames(cut);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_FALSE(source.contains(cut.mid(frames[2].offset, frames[2].length)));
    EXPECT_EQ(readWavPcm(mpg123ToWav(path("out/tone.mp3"), path("m.wav"))).frames(), 44100L * 150 / 100);
}

TEST_F(LosslessSplitTest, CancelledCutLeavesNoTemporaryFile) {
    ASSERT_TRUE(writeSteppedToneWav(path("tone.wav"), 3.0, 44100, 2));
    ASSERT_TRUE(runTool(QStringLiteral("lame"), {QStringLiteral("--quiet"), path("tone.wav"), path("tone.mp3")}));
    QDir().mkpath(path("out"));
    RecordingHost host;
    host.onPump = [](RecordingHost& h) { h.cancel = true; };
    host.answers = {PromptAnswer::Yes};
    const SplitRow row = MakeSplitRow(path("tone.mp3"), path("out"), ConversionType::Mp3ToMp3, 0.5, 2.5);
    const SplitJobResult result = RunSplitJob(host, {row}, SplitOptions{});
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(host.askedTexts().contains(stopQuestionCutting()));
    // No temporary file stays; what was cut before the stop is kept as a file that decodes.
    const QStringList left = QDir(path("out")).entryList(QDir::Files);
    for (const QString& name : left) EXPECT_FALSE(name.endsWith(SafeOutput::temporarySuffix())) << qPrintable(name);
    if (result.keptPartialFile.isEmpty()) {
        EXPECT_TRUE(left.isEmpty()) << qPrintable(left.join(' '));
    } else {
        const Pcm kept = readWavPcm(mpg123ToWav(result.keptPartialFile, path("kept.wav")));
        EXPECT_GT(kept.frames(), 0);
        EXPECT_LE(kept.frames(), 2L * 44100 + 1152);  // whole frames: up to one frame past the end
    }
}

}  // namespace
