// The encode step: WAV to MP3 through LAME, checked by decoding the result with mpg123.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "EncodeStep.h"
#include "EncoderSettings.h"
#include "EngineTestSupport.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

class EncodeStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveProgram("mpg123")) SONIVEX_SKIP_WITHOUT_ORACLE("mpg123 is needed as the decoding oracle");
        clearEncodingSettings();
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString encode(const QString& wav, const QString& mp3, EncodeKind kind = EncodeKind::Convert) {
        return EncodeWavToMp3(host, JobPosition{1, 1}, kind, wav, mp3);
    }
    static bool haveProgram(const char* name) {
        return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
    }

    QTemporaryDir dir;
    RecordingHost host;
};

// LAME's start delay plus the padding of the last frames: a decoder that keeps them gives
// less than three frames more than the input.
constexpr long kMaxExtraFrames = 3 * 1152;

TEST_F(EncodeStepTest, CbrStereoKeepsDurationAndBitRate) {
    ASSERT_TRUE(makeWav(path("in.wav"), 10.0));
    ASSERT_EQ(encode(path("in.wav"), path("out.mp3")), QString());
    const auto frames = mp3Frames(readFile(path("out.mp3")));
    ASSERT_GT(frames.size(), 300u);
    for (const auto& f : frames) {
        ASSERT_EQ(f.bitrate, 128);
        ASSERT_EQ(f.version, 1);
        ASSERT_EQ(f.rate, 44100);
    }
    // CBR: an "Info" frame, no "Xing" one; it records the delay and padding, so the file
    // decodes to exactly its input's length.
    EXPECT_FALSE(readFile(path("out.mp3")).left(frames[0].length).contains("Xing"));
    EXPECT_TRUE(readFile(path("out.mp3")).left(frames[0].length).contains("Info"));
    const Decoded d = mpg123Decode(path("out.mp3"), path("check.wav"));
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.frames(), 441000);
    // The file bar ends at 100 and no question was asked.
    ASSERT_FALSE(host.fileBars.isEmpty());
    EXPECT_EQ(host.fileBars.last(), 100);
    EXPECT_EQ(host.totalBars.last(), 100);
    EXPECT_TRUE(host.asked.isEmpty());
}

TEST_F(EncodeStepTest, VbrGetsItsHeaderAndStaysWithinItsBitRates) {
    storeSetting(QStringLiteral("BitrateMethod"), QStringLiteral("VBR"));
    storeSetting(QStringLiteral("VBRMinBitrate"), QStringLiteral("96"));
    storeSetting(QStringLiteral("VBRMaxBitrate"), QStringLiteral("192"));
    ASSERT_TRUE(makeWav(path("in.wav"), 5.0));
    ASSERT_EQ(encode(path("in.wav"), path("out.mp3")), QString());
    const QByteArray mp3 = readFile(path("out.mp3"));
    const auto frames = mp3Frames(mp3);
    ASSERT_GT(frames.size(), 100u);
    EXPECT_TRUE(mp3.mid(frames[0].offset, frames[0].length).contains("Xing"));
    // The header's frame count (big-endian, after the flags) matches the audio frames.
    const int at = mp3.indexOf("Xing");
    const auto* p = reinterpret_cast<const uint8_t*>(mp3.constData() + at);
    ASSERT_TRUE(p[7] & 1);
    const uint32_t count = (p[8] << 24) | (p[9] << 16) | (p[10] << 8) | p[11];
    EXPECT_EQ(count, frames.size() - 1);
    for (size_t i = 1; i < frames.size(); ++i) {
        EXPECT_GE(frames[i].bitrate, 96);
        EXPECT_LE(frames[i].bitrate, 192);
    }
    const Decoded d = mpg123Decode(path("out.mp3"), path("check.wav"));
    // With the gapless information of the header the decoder gives the input length back.
    EXPECT_NEAR(double(d.frames()), 5.0 * 44100, 1152.0);
}

// Extra chunks used to be encoded as noise: a WAV with LIST and fact chunks encodes to
// exactly the MP3 of the same audio in a canonical file.
TEST_F(EncodeStepTest, ExtraChunksAreNotAudio) {
    const QByteArray pcm = sinePcm(44100, 2, 44100);
    ASSERT_TRUE(writeFile(path("plain.wav"), makeWavHeader(uint32_t(pcm.size()), 2, 44100) + pcm));
    ASSERT_TRUE(writeFile(path("chunks.wav"), riff({chunk("fmt ", fmtBody(1, 2, 44100, 16)), chunk("LIST", QByteArray(33, 'm')),
                                                    chunk("fact", QByteArray(4, '\7')), chunk("data", pcm),
                                                    chunk("LIST", QByteArray(40, 'n'))})));
    ASSERT_EQ(encode(path("plain.wav"), path("plain.mp3")), QString());
    ASSERT_EQ(encode(path("chunks.wav"), path("chunks.mp3")), QString());
    EXPECT_EQ(readFile(path("plain.mp3")), readFile(path("chunks.mp3")));
}

// A mono WAV used to be read as stereo and play twice as fast.
TEST_F(EncodeStepTest, MonoWavKeepsItsDurationWithAStereoMode) {
    ASSERT_TRUE(makeWav(path("mono.wav"), 4.0, 22050, 1));
    ASSERT_EQ(encode(path("mono.wav"), path("mono.mp3")), QString());
    const Decoded d = mpg123Decode(path("mono.mp3"), path("check.wav"));
    ASSERT_GT(d.rate, 0);
    const double seconds = double(d.frames()) / d.rate;
    EXPECT_GE(seconds, 4.0);
    EXPECT_LE(seconds, 4.0 + double(kMaxExtraFrames) / d.rate);
}

TEST_F(EncodeStepTest, StereoWavEncodedAsMonoKeepsItsDuration) {
    storeSetting(QStringLiteral("ChannelMode"), QStringLiteral("Mono"));
    ASSERT_TRUE(makeWav(path("in.wav"), 3.0));
    ASSERT_EQ(encode(path("in.wav"), path("out.mp3")), QString());
    const auto frames = mp3Frames(readFile(path("out.mp3")));
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].channels, 1);
    const Decoded d = mpg123Decode(path("out.mp3"), path("check.wav"));
    EXPECT_GE(d.frames(), 3 * 44100);
    EXPECT_LE(d.frames(), 3 * 44100 + kMaxExtraFrames);
}

TEST_F(EncodeStepTest, Mpeg2SettingsGiveMpeg2Frames) {
    storeSetting(QStringLiteral("MPEGVersion"), QStringLiteral("MPEG 2"));
    storeSetting(QStringLiteral("CBRBitrate"), QStringLiteral("64"));
    ASSERT_TRUE(makeWav(path("in.wav"), 2.0));
    ASSERT_EQ(encode(path("in.wav"), path("out.mp3")), QString());
    const auto frames = mp3Frames(readFile(path("out.mp3")));
    ASSERT_FALSE(frames.empty());
    for (const auto& f : frames) {
        ASSERT_EQ(f.version, 2);
        ASSERT_EQ(f.rate, 22050);
        ASSERT_EQ(f.bitrate, 64);
    }
}

TEST_F(EncodeStepTest, UnsupportedFormatsAndUnreadableFilesFailWithoutOutput) {
    ASSERT_TRUE(writeFile(path("t24.wav"), riff({chunk("fmt ", fmtBody(1, 2, 44100, 24)), chunk("data", QByteArray(600, '\1'))})));
    EXPECT_EQ(encode(path("t24.wav"), path("t24.mp3")), QStringLiteral("unsupported WAV format: 24-bit"));
    EXPECT_FALSE(QFile::exists(path("t24.mp3")));

    const QString missing = encode(path("missing.wav"), path("missing.mp3"));
    EXPECT_TRUE(missing.contains(path("missing.wav"))) << missing.toStdString();
    EXPECT_FALSE(QFile::exists(path("missing.mp3")));
    EXPECT_TRUE(host.asked.isEmpty());  // file failures go to the status line only
}

TEST_F(EncodeStepTest, OutputThatCannotBeWrittenIsAnErrorNamingTheFile) {
    ASSERT_TRUE(makeWav(path("in.wav"), 1.0));
    const QString out = path("no-such-folder/out.mp3");
    const QString result = encode(path("in.wav"), out);
    EXPECT_TRUE(result.startsWith(QStringLiteral("cannot write ") + out)) << result.toStdString();
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        // A full disk: every write fails.
        const QString full = encode(path("in.wav"), QStringLiteral("/dev/full"));
        EXPECT_TRUE(full.startsWith(QStringLiteral("cannot write /dev/full"))) << full.toStdString();
        EXPECT_TRUE(QFile::exists(QStringLiteral("/dev/full")));  // a device is never removed
    }
}

TEST_F(EncodeStepTest, ReadOnlySourceIsEncodedAndKeepsItsPermissions) {
    ASSERT_TRUE(makeWav(path("ro.wav"), 1.0));
    ASSERT_EQ(::chmod(QFile::encodeName(path("ro.wav")).constData(), 0444), 0);
    ASSERT_EQ(encode(path("ro.wav"), path("ro.mp3")), QString());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("ro.wav")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_FALSE(mp3Frames(readFile(path("ro.mp3"))).empty());
}

TEST_F(EncodeStepTest, RefusedSettingsShowTheErrorBoxOnlyInTheConvertKind) {
    storeSetting(QStringLiteral("MPEGVersion"), QStringLiteral("MPEG 2"));
    storeSetting(QStringLiteral("CBRBitrate"), QStringLiteral("320"));
    ASSERT_TRUE(makeWav(path("in.wav"), 1.0));
    EXPECT_EQ(encode(path("in.wav"), path("a.mp3")), QStringLiteral("Invalid format parameters"));
    ASSERT_EQ(host.asked.size(), 1);
    EXPECT_EQ(host.asked[0].text, QStringLiteral("Error#2,Invalid format parameters"));
    EXPECT_EQ(host.asked[0].icon, PromptIcon::Critical);
    EXPECT_EQ(host.asked[0].title, QStringLiteral("Sonivex"));
    EXPECT_FALSE(QFile::exists(path("a.mp3")));

    EXPECT_EQ(encode(path("in.wav"), path("b.mp3"), EncodeKind::Split), QStringLiteral("Invalid format parameters"));
    EXPECT_EQ(host.asked.size(), 1);  // no box for split and join
}

TEST_F(EncodeStepTest, CancelAnsweredYesKeepsAValidShorterFile) {
    ASSERT_TRUE(makeWav(path("in.wav"), 10.0));
    host.onPump = [](RecordingHost& h) { h.cancel = true; };
    host.answers = {PromptAnswer::Yes};
    ASSERT_EQ(encode(path("in.wav"), path("out.mp3")), QString());
    EXPECT_TRUE(host.cancel);
    ASSERT_EQ(host.askedTexts(), QStringList{QStringLiteral("Really want to stop converting?")});
    const auto frames = mp3Frames(readFile(path("out.mp3")));
    EXPECT_FALSE(frames.empty());
    EXPECT_LT(frames.size(), 100u);  // stopped after the first chunks, flushed
    EXPECT_LT(host.fileBars.last(), 100);
}

TEST_F(EncodeStepTest, CancelAnsweredNoGoesOnToTheEnd) {
    ASSERT_TRUE(makeWav(path("in.wav"), 3.0));
    bool pressed = false;
    host.onPump = [&pressed](RecordingHost& h) {
        if (!pressed) h.cancel = pressed = true;
    };
    host.answers = {PromptAnswer::No};
    ASSERT_EQ(encode(path("in.wav"), path("out.mp3"), EncodeKind::Join), QString());
    EXPECT_FALSE(host.cancel);
    EXPECT_EQ(host.askedTexts(), QStringList{QStringLiteral("Really want to stop combining?")});
    const Decoded d = mpg123Decode(path("out.mp3"), path("check.wav"));
    EXPECT_GE(d.frames(), 3 * 44100);
    // Join kind: the total bar runs from 50 to 100.
    EXPECT_EQ(host.totalBars.last(), 100);
    EXPECT_GE(host.totalBars.first(), 50);
}

TEST_F(EncodeStepTest, SplitKindFileBarRunsFrom50To100) {
    ASSERT_TRUE(makeWav(path("in.wav"), 2.0));
    ASSERT_EQ(EncodeWavToMp3(host, JobPosition{2, 4}, EncodeKind::Split, path("in.wav"), path("out.mp3")), QString());
    ASSERT_FALSE(host.fileBars.isEmpty());
    EXPECT_GE(host.fileBars.first(), 50);
    EXPECT_EQ(host.fileBars.last(), 100);
    // Row 2 of 4: the total bar runs from 25 + 25 * 50 / 100 to 50.
    EXPECT_EQ(host.totalBars.last(), 50);
    EXPECT_GE(host.totalBars.first(), 37);
    // Each value is passed on once.
    for (int i = 1; i < host.fileBars.size(); ++i) EXPECT_NE(host.fileBars[i], host.fileBars[i - 1]);
}

TEST_F(EncodeStepTest, OddDataLengthEncodesEveryWholeSample) {
    QByteArray pcm = sinePcm(44100, 2, 44100);
    pcm.append('\x11');  // a stray byte at the end
    ASSERT_TRUE(writeFile(path("odd.wav"), makeWavHeader(uint32_t(pcm.size()), 2, 44100) + pcm));
    ASSERT_EQ(encode(path("odd.wav"), path("odd.mp3")), QString());
    const Decoded d = mpg123Decode(path("odd.mp3"), path("check.wav"));
    EXPECT_GE(d.frames(), 44100);
}

}  // namespace
