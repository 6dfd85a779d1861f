// Joining MP3s without re-encoding: three lame files become one stream under one information
// frame whose frame count, byte count and length are right; mpg123 plays it without a
// complaint, mp3val finds it clean, the frames are the sources' own; sources of different
// formats are refused with the reason.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "EngineTestSupport.h"
#include "GaplessSupport.h"
#include "ProgramRun.h"
#include "TestEnvironment.h"
#include "GaplessInfo.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

class LosslessJoinTest : public OracleTest {
protected:
    LosslessJoinTest() : OracleTest({"lame", "mpg123", "mp3val"}) {}
    // A lame file of `seconds` at `rate` Hz, stereo.
    QString source(const QString& name, double seconds, int rate = 44100) {
        const QString wav = path(name + ".wav"), mp3 = path(name + ".mp3");
        EXPECT_TRUE(writeSteppedToneWav(wav, seconds, rate, 2));
        EXPECT_TRUE(lameEncode(wav, mp3, rate, true));
        return mp3;
    }
};

quavex::GaplessInfo infoOf(const QByteArray& file) {
    quavex::GaplessInfo info;
    quavex::parseGaplessInfo(reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size()), info);
    return info;
}

// The bytes after a leading ID3v2 tag (its size is four 7-bit bytes; a footer adds ten).
QByteArray afterId3v2(const QByteArray& file) {
    if (!file.startsWith("ID3") || file.size() < 10) return file;
    qsizetype size = 10;
    for (int i = 6; i < 10; ++i) size += qsizetype(uint8_t(file[i]) & 0x7f) << (7 * (9 - i));
    if (uint8_t(file[5]) & 0x10) size += 10;
    return file.mid(size);
}

TEST_F(LosslessJoinTest, ThreeLameFilesJoinUnderOneInformationFrame) {
    const QStringList sources = {source("a", 1.1), source("b", 2.3), source("c", 0.7)};
    const QString out = path("all.mp3");
    // One tag for the whole: the default tag.
    ASSERT_EQ(runTarnwick({QStringLiteral("defaults"), QStringLiteral("--title"), QStringLiteral("Joined")}).exitCode, 0);
    const ProgramRun run = runTarnwick(QStringList{QStringLiteral("join"), QStringLiteral("--lossless"), QStringLiteral("--write-tags"),
                                                   QStringLiteral("-o"), out} + sources);
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);

    const QByteArray file = readFile(out);
    ASSERT_GT(file.size(), 128);
    EXPECT_TRUE(file.right(128).startsWith("TAGJoined"));
    // One ID3v2 tag in front, the stream after it.
    ASSERT_TRUE(file.startsWith("ID3"));
    const QByteArray joined = afterId3v2(file.chopped(128));
    EXPECT_EQ(file.count("TIT2"), 1);
    const std::vector<Mp3Frame> frames = mp3Frames(joined);
    const quavex::GaplessInfo info = infoOf(joined);
    ASSERT_TRUE(info.infoFrame);
    EXPECT_EQ(info.frames, frames.size() - 1);
    EXPECT_EQ(info.bytes, uint32_t(joined.size()));
    EXPECT_EQ(qsizetype(frames.back().offset + frames.back().length), joined.size());
    // The audio frames are the sources' own, in order.
    QByteArray copied;
    size_t audioFrames = 0;
    for (const QString& s : sources) {
        const QByteArray bytes = readFile(s);
        const std::vector<Mp3Frame> own = mp3Frames(bytes);
        audioFrames += own.size() - 1;
        copied += bytes.mid(own[1].offset, own.back().offset + own.back().length - own[1].offset);
    }
    EXPECT_EQ(info.frames, audioFrames);
    EXPECT_EQ(joined.mid(frames[1].offset), copied);
    // Its length: every frame, less the first source's delay and the last one's padding.
    const quavex::GaplessInfo first = infoOf(readFile(sources.first())), last = infoOf(readFile(sources.last()));
    EXPECT_EQ(info.encoderDelay, first.encoderDelay);
    EXPECT_EQ(info.padding, last.padding);
    const long exact = long(audioFrames) * 1152 - first.encoderDelay - last.padding;
    EXPECT_EQ(info.exactSamples(1152), exact);

    QProcess mpg123;
    mpg123.start(QStringLiteral("mpg123"), {QStringLiteral("-w"), path("all.wav"), out});
    ASSERT_TRUE(mpg123.waitForFinished(60000));
    EXPECT_EQ(mpg123.exitCode(), 0);
    const QString said = QString::fromLocal8Bit(mpg123.readAllStandardError());
    EXPECT_FALSE(said.contains(QStringLiteral("error"), Qt::CaseInsensitive)) << qPrintable(said);
    EXPECT_FALSE(said.contains(QStringLiteral("warning"), Qt::CaseInsensitive)) << qPrintable(said);
    EXPECT_EQ(readWavPcm(path("all.wav")).frames(), exact);
    // Our decoding gives the same length.
    ASSERT_EQ(runTarnwick({QStringLiteral("convert"), QStringLiteral("-o"), path("ours"), out}).exitCode, 0);
    EXPECT_EQ(readWavPcm(path("ours/all.wav")).frames(), exact);

    QProcess mp3val;
    mp3val.start(QStringLiteral("mp3val"), {out});
    ASSERT_TRUE(mp3val.waitForFinished(60000));
    const QString report = QString::fromLocal8Bit(mp3val.readAllStandardOutput());
    EXPECT_TRUE(report.contains(QStringLiteral("ID3v1"))) << qPrintable(report);
    EXPECT_FALSE(report.contains(QStringLiteral("WARNING"))) << qPrintable(report);
    EXPECT_FALSE(report.contains(QStringLiteral("PROBLEM"))) << qPrintable(report);
}

TEST_F(LosslessJoinTest, SourcesOfAnotherRateAreRefusedWithTheReason) {
    const QStringList sources = {source("a", 0.5, 44100), source("b", 0.5, 48000)};
    const ProgramRun run = runTarnwick(QStringList{QStringLiteral("join"), QStringLiteral("--lossless"), QStringLiteral("-o"),
                                                   path("all.mp3")} + sources);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE((run.out + run.err).contains(QStringLiteral("48000 Hz"))) << qPrintable(run.out + run.err);
    EXPECT_FALSE(QFile::exists(path("all.mp3")));
}

}  // namespace
