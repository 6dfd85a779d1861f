// The decode step over the decoder library, checked against mpg123's decoding.
#include <gtest/gtest.h>

#include <cmath>

#include "DecodeStep.h"
#include "EncodeStep.h"
#include "EngineTestSupport.h"
#include "PcmSink.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

class DecodeStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"lame", "mpg123"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                SONIVEX_SKIP_WITHOUT_ORACLE(tool << " is needed to make and check the fixtures");
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // An MP3 fixture made by the lame program from a sine WAV.
    QString makeMp3(const char* name, double seconds, int rate, int channels, const QStringList& options) {
        const QString wav = path("fixture.wav");
        EXPECT_TRUE(makeWav(wav, seconds, rate, channels));
        QProcess lame;
        lame.start(QStringLiteral("lame"), QStringList{QStringLiteral("--quiet")} + options + QStringList{wav, path(name)});
        EXPECT_TRUE(lame.waitForFinished(60000));
        return path(name);
    }
    Decoded reference(const QString& mp3) {
        Decoded d;
        QProcess p;
        p.start(QStringLiteral("mpg123"), {QStringLiteral("-q"), QStringLiteral("--no-gapless"), QStringLiteral("-w"),
                                           path("reference.wav"), mp3});
        if (!p.waitForFinished(60000)) return d;
        const WavFormat w = ReadWavFormat(path("reference.wav"));
        d.channels = w.channels;
        d.rate = int(w.sampleRate);
        d.pcm = readFile(path("reference.wav")).mid(int(w.dataOffset), int(w.dataLength));
        return d;
    }
    static double psnr(const QByteArray& a, const QByteArray& b) {
        const qsizetype n = std::min(a.size(), b.size()) / 2;
        const auto* x = reinterpret_cast<const int16_t*>(a.constData());
        const auto* y = reinterpret_cast<const int16_t*>(b.constData());
        double sum = 0;
        for (qsizetype i = 0; i < n; ++i) sum += double(x[i] - y[i]) * double(x[i] - y[i]);
        if (sum == 0) return 200.0;
        return 10.0 * std::log10(32767.0 * 32767.0 / (sum / double(n)));
    }

    QTemporaryDir dir;
    RecordingHost host;
};

TEST_F(DecodeStepTest, MatchesTheReferenceDecoding) {
    // Every frame whole, as mpg123 --no-gapless decodes (the gapless decoding has its own tests).
    const GaplessDecodingOff wholeFrames;
    struct Case { const char* name; double seconds; int rate, channels; QStringList options; } cases[] = {
        {"cbr.mp3", 3.0, 44100, 2, {QStringLiteral("-b"), QStringLiteral("128")}},
        {"vbr.mp3", 3.0, 44100, 2, {QStringLiteral("-V"), QStringLiteral("2")}},
        {"mono22.mp3", 2.0, 22050, 1, {QStringLiteral("-b"), QStringLiteral("64")}},
        {"notag.mp3", 2.0, 48000, 2, {QStringLiteral("-t"), QStringLiteral("-b"), QStringLiteral("192")}},
    };
    for (const auto& c : cases) {
        const QString mp3 = makeMp3(c.name, c.seconds, c.rate, c.channels, c.options);
        const QString out = mp3 + QStringLiteral(".wav");
        ASSERT_EQ(DecodeToWav(host, JobPosition{1, 1}, mp3, out), QString()) << c.name;
        const WavFormat ours = ReadWavFormat(out);
        ASSERT_TRUE(ours.error.isEmpty()) << c.name;
        const Decoded ref = reference(mp3);
        ASSERT_GT(ref.pcm.size(), 0) << c.name;
        EXPECT_EQ(ours.channels, ref.channels) << c.name;
        EXPECT_EQ(int(ours.sampleRate), ref.rate) << c.name;
        QByteArray pcm = readFile(out).mid(int(ours.dataOffset), int(ours.dataLength));
        // The frame carrying a Xing/Info header decodes as one frame of silence, which the
        // reference decoder leaves out.
        const QByteArray source = readFile(mp3);
        const auto frames = mp3Frames(source);
        ASSERT_FALSE(frames.empty());
        const QByteArray first = source.mid(frames[0].offset, frames[0].length);
        if (first.contains("Xing") || first.contains("Info")) {
            const int silent = (frames[0].version == 1 ? 1152 : 576) * 2 * ref.channels;
            EXPECT_EQ(pcm.left(silent), QByteArray(silent, '\0')) << c.name;
            pcm = pcm.mid(silent);
        }
        EXPECT_NEAR(double(pcm.size()), double(ref.pcm.size()), 1152.0 * 2 * ref.channels) << c.name;
        EXPECT_GE(psnr(pcm, ref.pcm), 90.0) << c.name;
        EXPECT_EQ(host.fileBars.last(), 100) << c.name;
    }
}

// Every failure names the file and the reason ("mp3 input error" alone said neither).
TEST_F(DecodeStepTest, OpeningFailuresGiveTheirTexts) {
    EXPECT_EQ(DecodeToWav(host, JobPosition{}, path("missing.mp3"), path("x.wav")),
              QStringLiteral("mp3 input error: cannot read %1: No such file or directory").arg(path("missing.mp3")));
    EXPECT_FALSE(QFile::exists(path("x.wav")));
    EXPECT_EQ(DecodeToWav(host, JobPosition{}, dir.path(), path("x.wav")),
              QStringLiteral("mp3 input error: cannot read %1: is a folder").arg(dir.path()));
    const QString mp3 = makeMp3("a.mp3", 1.0, 44100, 2, {});
    EXPECT_EQ(DecodeToWav(host, JobPosition{}, mp3, path("no-folder/x.wav")),
              QStringLiteral("wave output open error: cannot write %1: No such file or directory").arg(path("no-folder/x.wav")));
}

// A file without a single audio frame used to give an empty WAV and an empty result.
TEST_F(DecodeStepTest, InputWithoutAudioIsAnInputErrorAndLeavesNoFile) {
    ASSERT_TRUE(writeFile(path("text.mp3"), QByteArray(5000, 'a')));
    EXPECT_EQ(DecodeToWav(host, JobPosition{}, path("text.mp3"), path("text.wav")),
              QStringLiteral("mp3 input error: no MPEG audio frame found in %1").arg(path("text.mp3")));
    EXPECT_FALSE(QFile::exists(path("text.wav")));
}

TEST_F(DecodeStepTest, StopQuestionNoGoesOnYesStopsWithAValidFile) {
    const QString mp3 = makeMp3("long.mp3", 10.0, 44100, 2, {QStringLiteral("-b"), QStringLiteral("128")});
    bool pressed = false;
    host.onPump = [&pressed](RecordingHost& h) {
        if (!pressed) h.cancel = pressed = true;
    };
    host.answers = {PromptAnswer::No};
    ASSERT_EQ(DecodeToWav(host, JobPosition{}, mp3, path("full.wav")), QString());
    EXPECT_FALSE(host.cancel);
    const int64_t full = ReadWavFormat(path("full.wav")).dataLength;
    EXPECT_GE(full, int64_t(10 * 44100 * 4));

    RecordingHost yes;
    yes.onPump = [](RecordingHost& h) { h.cancel = true; };
    yes.answers = {PromptAnswer::Yes};
    ASSERT_EQ(DecodeToWav(yes, JobPosition{}, mp3, path("part.wav")), QString());
    EXPECT_TRUE(yes.cancel);
    EXPECT_EQ(yes.askedTexts(), QStringList{QStringLiteral("Really want to stop converting?")});
    const WavFormat part = ReadWavFormat(path("part.wav"));
    EXPECT_TRUE(part.error.isEmpty());
    EXPECT_GT(part.dataLength, 0);
    EXPECT_LT(part.dataLength, full);
}

// Priming used to write the file's first frame ahead of every segment.
// Frames of 1152 and 576 samples, mono and stereo, rates where a hundredth of a second is not
// a whole number of samples: a segment is the whole decoding's samples between its times.
TEST_F(DecodeStepTest, SegmentIsTheWholeDecodingBetweenItsTimesForEveryFrameSize) {
    const struct {
        const char* name;
        int rate, channels;
        QStringList options;
    } cases[] = {
        {"MPEG-1 stereo", 48000, 2, {QStringLiteral("-b"), QStringLiteral("192")}},
        {"MPEG-2 mono", 22050, 1, {QStringLiteral("-b"), QStringLiteral("32")}},
        {"MPEG-2.5 mono, small frames", 8000, 1, {QStringLiteral("-b"), QStringLiteral("8")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString mp3 = makeMp3("kind.mp3", 3.0, c.rate, c.channels, c.options);
        ASSERT_EQ(DecodeToWav(host, JobPosition{}, mp3, path("whole.wav")), QString());
        const WavFormat whole = ReadWavFormat(path("whole.wav"));
        const QByteArray wholePcm = readFile(path("whole.wav")).mid(whole.dataOffset, whole.dataLength);
        const int block = 2 * c.channels;
        for (const auto& [start, end] : {std::pair{0.0f, 0.37f}, std::pair{0.01f, 0.05f}, std::pair{1.23f, 2.71f}}) {
            ASSERT_EQ(DecodeSegmentToWav(host, JobPosition{}, mp3, path("seg.wav"), start, end), QString());
            const WavFormat w = ReadWavFormat(path("seg.wav"));
            EXPECT_EQ(w.channels, c.channels);
            EXPECT_EQ(w.sampleRate, uint32_t(c.rate));
            const long from = std::lround(double(start) * c.rate), to = std::lround(double(end) * c.rate);
            EXPECT_EQ(w.dataLength, (to - from) * block) << start << " - " << end;
            EXPECT_TRUE(readFile(path("seg.wav")).mid(w.dataOffset) == wholePcm.mid(from * block, (to - from) * block))
                << start << " - " << end;
        }
    }
}

// A late segment of a minute-long file starts decoding a few frames before the segment, not
// at the stream's start: at low bit rates, noise keeps the bit reservoir full, so a frame's
// main data reaches back over several frames. The segment is still the whole decoding's samples.
TEST_F(DecodeStepTest, LateSegmentOfALongLowRateFileIsTheWholeDecodingBetweenItsTimes) {
    const struct {
        const char* name;
        int rate, channels;
        QStringList options;
        bool id3v2;  // a leading ID3v2 tag moves every frame
    } cases[] = {
        {"MPEG-1 stereo 32 kbit/s", 44100, 2, {QStringLiteral("-b"), QStringLiteral("32")}, false},
        {"MPEG-1 VBR, ID3v2 tag", 44100, 2, {QStringLiteral("-V"), QStringLiteral("9")}, true},
        {"MPEG-2 mono 8 kbit/s", 16000, 1, {QStringLiteral("-b"), QStringLiteral("8")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Tone plus noise, so that frames fill their budget and borrow from the reservoir.
        const int frames = 60 * c.rate;
        QByteArray pcm(qsizetype(frames) * c.channels * 2, Qt::Uninitialized);
        auto* out = reinterpret_cast<int16_t*>(pcm.data());
        uint32_t seed = 12345;
        for (int i = 0; i < frames * c.channels; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double tone = 6000.0 * std::sin(2.0 * M_PI * 440.0 * (i / c.channels) / c.rate);
            out[i] = int16_t(tone + double(int(seed >> 16) - 32768) / 4.0);
        }
        ASSERT_TRUE(writeFile(path("noise.wav"), makeWavHeader(uint32_t(pcm.size()), uint16_t(c.channels),
                                                               uint32_t(c.rate)) + pcm));
        QProcess lame;
        lame.start(QStringLiteral("lame"), QStringList{QStringLiteral("--quiet")} + c.options +
                                               QStringList{path("noise.wav"), path("long.mp3")});
        ASSERT_TRUE(lame.waitForFinished(120000));
        const QString mp3 = path("long.mp3");
        if (c.id3v2) {
            // 300 bytes of tag body (sync-safe size 0x00 0x00 0x02 0x2C), all padding.
            const QByteArray tag = QByteArray("ID3\x03\x00\x00\x00\x00\x02\x2C", 10) + QByteArray(300, '\0');
            ASSERT_TRUE(writeFile(mp3, tag + readFile(mp3)));
        }
        ASSERT_EQ(DecodeToWav(host, JobPosition{}, mp3, path("whole.wav")), QString());
        const WavFormat whole = ReadWavFormat(path("whole.wav"));
        const QByteArray wholePcm = readFile(path("whole.wav")).mid(whole.dataOffset, whole.dataLength);
        const int block = 2 * c.channels;
        const long total = long(whole.dataLength / block);
        const int rate = int(whole.sampleRate);  // lame may resample at low rates
        for (const auto& [start, end] : {std::pair{50.0f, 55.3f}, std::pair{57.77f, 60.5f}, std::pair{0.3f, 0.9f}}) {
            ASSERT_EQ(DecodeSegmentToWav(host, JobPosition{}, mp3, path("seg.wav"), start, end), QString());
            const WavFormat w = ReadWavFormat(path("seg.wav"));
            const long from = std::lround(double(start) * rate);
            const long to = std::min(total, std::lround(double(end) * rate));
            EXPECT_EQ(w.dataLength, (to - from) * block) << start << " - " << end;
            EXPECT_TRUE(readFile(path("seg.wav")).mid(w.dataOffset) == wholePcm.mid(from * block, (to - from) * block))
                << start << " - " << end;
        }
    }
}

// An empty segment was written as a 44-byte WAV and passed for a result.
TEST_F(DecodeStepTest, SegmentWithStartEqualEndFailsAndWritesNothing) {
    const QString mp3 = makeMp3("seg.mp3", 4.0, 44100, 2, {QStringLiteral("-b"), QStringLiteral("128")});
    EXPECT_EQ(DecodeSegmentToWav(host, JobPosition{}, mp3, path("seg.wav"), 2.0f, 2.0f),
              QStringLiteral("%1: the segment 00:02:00-00:02:00 is empty.").arg(mp3));
    EXPECT_FALSE(QFile::exists(path("seg.wav")));
}

TEST_F(DecodeStepTest, SegmentCoversItsTimesAndTheWholeFileBar) {
    const QString mp3 = makeMp3("seg.mp3", 6.0, 44100, 2, {QStringLiteral("-b"), QStringLiteral("128")});
    ASSERT_EQ(DecodeSegmentToWav(host, JobPosition{}, mp3, path("seg.wav"), 1.0f, 3.0f), QString());
    EXPECT_EQ(ReadWavFormat(path("seg.wav")).dataLength, 2 * 44100 * 4);
    EXPECT_EQ(host.fileBars.last(), 100);
}

}  // namespace

namespace {

// MP3 to MP3 as the split job does it: the decoded samples go straight into the encoder, and
// nothing but the output is written in its folder.
TEST_F(DecodeStepTest, Mp3ToMp3StraightIntoTheEncoderKeepsTheDuration) {
    clearEncodingSettings();
    storeSetting(QStringLiteral("CBRBitrate"), QStringLiteral("96"));
    const QString mp3 = makeMp3("source.mp3", 4.0, 44100, 2, {QStringLiteral("-b"), QStringLiteral("192")});
    ASSERT_TRUE(QDir().mkpath(path("out")));
    const QString output = path("out/again.mp3");
    {
        Mp3Sink sink(output);
        ASSERT_EQ(DecodeSegment(host, JobPosition{}, mp3, sink, output, 0.0f, 4.5f), QString());
    }
    EXPECT_EQ(QDir(path("out")).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("again.mp3")});
    const auto frames = mp3Frames(readFile(output));
    ASSERT_FALSE(frames.empty());
    for (const auto& f : frames) ASSERT_EQ(f.bitrate, 96);
    const Decoded d = mpg123Decode(output, path("check.wav"));
    // Input 4 s; the two encoder delays and paddings add less than five frames.
    EXPECT_GE(d.frames(), 4 * 44100);
    EXPECT_LE(d.frames(), 4 * 44100 + 5 * 1152);
    EXPECT_EQ(host.fileBars.last(), 100);
}

}  // namespace

namespace {

// A write that fails (here: every write, on a full device) used to count as success.
TEST_F(DecodeStepTest, FailedWritesAreReportedAndTheDeviceIsLeftAlone) {
    if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full on this system";
    const QString mp3 = makeMp3("a.mp3", 1.0, 44100, 2, {});
    const QString result = DecodeToWav(host, JobPosition{}, mp3, QStringLiteral("/dev/full"));
    EXPECT_TRUE(result.startsWith(QStringLiteral("cannot write /dev/full"))) << result.toStdString();
    EXPECT_TRUE(QFile::exists(QStringLiteral("/dev/full")));
}

}  // namespace
