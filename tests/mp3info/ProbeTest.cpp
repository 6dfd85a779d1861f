// Bit rate and playing time measured through the decoder library, on MP3s made by lame.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cmath>

#include "AppIdentity.h"
#include "Mp3Fixtures.h"
#include "Probe.h"
#include "TestEnvironment.h"
#include "cMP3Info.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// `seconds` of a 440 Hz tone as 16-bit PCM, encoded by lame with `options`.
QString encode(const TempFolder& dir, const QString& name, double seconds, int rate, int channels,
               const QStringList& options) {
    QByteArray pcm;
    // This counts samples per channel. For example, 5.0 s at 44100 Hz gives 220500, and with 2
    // channels of 2 bytes that is 882000 bytes reserved.
    const int frames = static_cast<int>(seconds * rate);
    pcm.reserve(frames * channels * 2);
    for (int i = 0; i < frames; ++i) {
        // An amplitude of 8000 keeps the tone well inside the 16-bit range, so the sine never
        // clips.
        const auto v = static_cast<qint16>(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
        for (int c = 0; c < channels; ++c) {
            // The low byte is written first to match lame's --little-endian. Every channel gets
            // the same sample.
            pcm.append(static_cast<char>(v & 0xFF));
            pcm.append(static_cast<char>((v >> 8) & 0xFF));
        }
    }
    const QString raw = dir.path(name + QStringLiteral(".raw"));
    const QString mp3 = dir.path(name + QStringLiteral(".mp3"));
    writeAll(raw, pcm);
    QStringList args = {QStringLiteral("--quiet"), QStringLiteral("-r"), QStringLiteral("--bitwidth"),
                        QStringLiteral("16"), QStringLiteral("--signed"), QStringLiteral("--little-endian"),
                        QStringLiteral("-s"), QString::number(rate / 1000.0),
                        QStringLiteral("-m"), channels == 1 ? QStringLiteral("m") : QStringLiteral("j")};
    args << options << raw << mp3;
    QProcess lame;
    lame.start(QStringLiteral("lame"), args);
    // A lame that fails to start, runs past 60000 ms or exits non-zero yields an empty path. Each
    // test asserts the path is non-empty before using it.
    if (!lame.waitForFinished(60000) || lame.exitCode() != 0) return QString();
    return mp3;
}

class Probes : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveProgram("lame")) SONIVEX_SKIP_WITHOUT_ORACLE("lame is not installed");
    }
    TempFolder dir;
};

struct Expect {
    const char* id;
    int frequency;
    const char* mode;
    int bitrate;
    // The playing time is a whole number of seconds and is compared exactly with totaltime(). The
    // measured time must therefore round to whole seconds for these files.
    long long seconds;
};

void check(const QString& file, const Expect& e) {
    cMP3Info info;
    info.setFileName(file);
    info.ReadMP3Header();
    ASSERT_TRUE(info.ValidHeader()) << file.toStdString();
    EXPECT_EQ(info.id(), QLatin1String(e.id));
    EXPECT_EQ(info.Layer(), QStringLiteral("Layer 3"));
    EXPECT_EQ(info.Frequency(), e.frequency);
    EXPECT_EQ(info.Mode(), QLatin1String(e.mode));
    EXPECT_EQ(info.Bitrate(), e.bitrate);
    EXPECT_EQ(info.totaltime(), static_cast<double>(e.seconds));
    // The printed clock must come from the same whole seconds, formatted by FormatClock.
    EXPECT_EQ(info.TotalTimeInCode(), cMP3Info::FormatClock(e.seconds));
}

TEST_F(Probes, CbrWithInfoFrame) {
    const QString mp3 = encode(dir, QStringLiteral("cbr"), 5.0, 44100, 2,
                               {QStringLiteral("-b"), QStringLiteral("128")});
    ASSERT_FALSE(mp3.isEmpty());
    // lame writes its Xing/Info frame by default, so the frame count gives the time directly.
    check(mp3, {"MPEG 1.0", 44100, "Joint stereo", 128, 5});
}

// Without a Xing/Info frame the time is estimated from the size and the first bit rate.
TEST_F(Probes, CbrWithoutInfoFrame) {
    const QString mp3 = encode(dir, QStringLiteral("notag"), 7.0, 48000, 2,
                               {QStringLiteral("-b"), QStringLiteral("192"), QStringLiteral("-t")});
    ASSERT_FALSE(mp3.isEmpty());
    check(mp3, {"MPEG 1.0", 48000, "Joint stereo", 192, 7});
}

TEST_F(Probes, Mpeg2Mono) {
    const QString mp3 = encode(dir, QStringLiteral("m2"), 4.0, 22050, 1,
                               {QStringLiteral("-b"), QStringLiteral("64")});
    ASSERT_FALSE(mp3.isEmpty());
    // 22050 Hz is an MPEG-2 sample rate, so the header must say MPEG 2.0.
    check(mp3, {"MPEG 2.0", 22050, "Mono", 64, 4});
}

// A leading ID3v2 tag with a JPEG picture: the header and the probes see the real frames.
TEST_F(Probes, Id3v2WithPictureBeforeTheAudio) {
    const QString plain = encode(dir, QStringLiteral("pic"), 5.0, 44100, 2,
                                 {QStringLiteral("-b"), QStringLiteral("128"), QStringLiteral("-t")});
    ASSERT_FALSE(plain.isEmpty());
    const QString tagged = dir.path("tagged.mp3");
    // A 60000-byte picture comes before the first frame and an ID3v1 record follows the audio. The
    // expected values are the untagged file's, so neither tag may count toward the size or the
    // time.
    writeAll(tagged, id3v2Tag(QByteArray("APIC") + jpegLikeData(60000)) + readAll(plain) +
                         id3v1Record("Pic", "", "", "", "", 12));
    check(tagged, {"MPEG 1.0", 44100, "Joint stereo", 128, 5});
}

// A frame header with nothing decodable after it: the fields come from the bits, the probes give 0.
TEST_F(Probes, HeaderWithoutAudio) {
    const QString file = dir.path("stub.mp3");
    // Only a frame header and one more byte are written. The test expects 44100 Hz from the header
    // bits, while the bit rate and time, which come from decoding, stay 0.
    writeAll(file, bytes({0xFF, 0xFB, 0x90, 0x44, 0x00}));
    cMP3Info info;
    info.setFileName(file);
    info.ReadMP3Header();
    EXPECT_TRUE(info.ValidHeader());
    EXPECT_EQ(info.Frequency(), 44100);
    EXPECT_EQ(info.Bitrate(), 0);
    EXPECT_EQ(info.totaltime(), 0.0);
}

// Scratch files carry this process's id: another instance's files are left alone, ours are removed.
TEST_F(Probes, ScratchFilesBelongToThisProcess) {
    const QString mp3 = encode(dir, QStringLiteral("s"), 1.0, 44100, 2, {QStringLiteral("-b"), QStringLiteral("128")});
    ASSERT_FALSE(mp3.isEmpty());
    const QString data = programFolder();
    const QString pid = QString::number(QCoreApplication::applicationPid());
    EXPECT_TRUE(ProbeScratchPath(QStringLiteral("temp")).contains(pid));
    // Different base names must give different scratch paths even within one process.
    EXPECT_NE(ProbeScratchPath(QStringLiteral("temp")), ProbeScratchPath(QStringLiteral("temp1")));

    // These names match the scratch base names but without this process's id, so they stand in for
    // another running instance.
    const QStringList others = {QStringLiteral("temp.wav"), QStringLiteral("temp1.wav"),
                                QStringLiteral("temp-1.wav"), QStringLiteral("temp1-1.wav")};
    for (const QString& o : others) writeAll(data + QLatin1Char('/') + o, "another instance");

    cMP3Info info;
    info.setFileName(mp3);
    info.ReadMP3Header();
    // Reading the header runs the probes, which create their scratch files in the data folder and
    // must then remove them.
    EXPECT_EQ(info.Bitrate(), 128);
    EXPECT_EQ(info.totaltime(), 1.0);

    for (const QString& o : others) {
        // Each foreign file must still hold exactly the text written above. It is then removed so
        // the shared data folder is left clean.
        EXPECT_EQ(readAll(data + QLatin1Char('/') + o), QByteArray("another instance")) << o.toStdString();
        QFile::remove(data + QLatin1Char('/') + o);
    }
    EXPECT_FALSE(QFile::exists(ProbeScratchPath(QStringLiteral("temp"))));
    EXPECT_FALSE(QFile::exists(ProbeScratchPath(QStringLiteral("temp1"))));
}

// `tarnwick info` reports the measured values.
TEST_F(Probes, InfoCommandShowsMeasuredValues) {
    const QString mp3 = encode(dir, QStringLiteral("cmd"), 3.0, 32000, 2,
                               {QStringLiteral("-b"), QStringLiteral("96")});
    ASSERT_FALSE(mp3.isEmpty());
    QProcess p;
    // This runs the built program from the build tree named by SONIVEX_BUILD_DIR, not one found on
    // PATH.
    p.start(QStringLiteral(SONIVEX_BUILD_DIR "/bin/tarnwick"), {QStringLiteral("info"), mp3});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    // The first line holds the file's name, its size in bytes from QFile, and its seconds, with
    // two spaces between fields and two trailing spaces.
    EXPECT_EQ(lines[0], QStringLiteral("cmd.mp3,  %1 bytes,  3 seconds  ").arg(QFile(mp3).size()));
    EXPECT_EQ(lines[1], QStringLiteral("MPEG 1.0,  Layer 3,  96kbps,  32000Hz,  Joint stereo"));
}

}  // namespace
