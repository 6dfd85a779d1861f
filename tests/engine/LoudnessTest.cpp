// Loudness: `tarnwick gain` on tones and noise of known level against the level computed here
// and against loudgain, per track and as an album; the values land as ID3v2 user texts.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <cmath>
#include <random>

#include "Loudness.h"
#include "Mp3Fixtures.h"
#include "ProgramRun.h"
#include "TestEnvironment.h"
#include "cMP3Info.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// Sample rate of every WAV written here, so one second is kRate frames and the byte rate of the
// stereo 16-bit data is kRate * 4.
constexpr int kRate = 44100;

// Low 16 bits, least significant byte first; a negative value gives its two's complement bytes,
// e.g. -1 gives FF FF.
QByteArray le16(int v) { return bytes({v & 0xFF, (v >> 8) & 0xFF}); }
// Four bytes, least significant first: 44100 (0xAC44) becomes 44 AC 00 00.
QByteArray le32(quint32 v) { return bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)}); }

// A stereo 16-bit WAV of `sample(i)` in both channels.
template <typename Sample>
void writeWav(const QString& path, double seconds, Sample sample) {
    // Truncated toward zero: 12 seconds gives 529200 frames.
    const int frames = static_cast<int>(seconds * kRate);
    QByteArray pcm;
    // Each frame is two 16-bit samples, 4 bytes.
    pcm.reserve(frames * 4);
    for (int i = 0; i < frames; ++i) {
        // Clamping before scaling keeps v within -32767..32767 even for noise samples, which a
        // normal distribution can push past ±1.
        const int v = static_cast<int>(std::lround(std::clamp(sample(i), -1.0, 1.0) * 32767.0));
        // The same value goes to left and right, interleaved per frame.
        pcm += le16(v) + le16(v);
    }
    // The 44-byte PCM header: the RIFF size is the file length less 8 (36 + data), then a 16-byte
    // fmt chunk (format 1, 2 channels, rate, byte rate, block align 4, 16 bits) and the data
    // chunk's length.
    QByteArray wav = "RIFF" + le32(36 + pcm.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(2) + le32(kRate) +
                     le32(kRate * 4) + le16(4) + le16(16) + "data" + le32(pcm.size()) + pcm;
    writeAll(path, wav);
}

// A 997 Hz sine with the given peak level: in both channels its loudness equals that level
// (the K-weighting and the -0.691 dB constant cancel at this frequency).
void writeSine(const QString& path, double dbfs, double seconds = 12.0) {
    // dBFS to linear peak: -20 gives 0.1, -9 gives about 0.355.
    const double amplitude = std::pow(10.0, dbfs / 20.0);
    // The phase comes from the sample index, so the tone stays exact over the whole length.
    writeWav(path, seconds, [&](int i) { return amplitude * std::sin(2.0 * M_PI * 997.0 * i / kRate); });
}

// Gaussian noise with `rms` as its standard deviation; the fixed seed makes the file the same on
// every run.
void writeNoise(const QString& path, double rms, double seconds = 12.0) {
    std::mt19937 random(7);
    std::normal_distribution<double> normal(0.0, rms);
    // The generator is captured by reference, so each call draws the next value.
    writeWav(path, seconds, [&](int) { return normal(random); });
}

// Closing the write channel gives the tool end of input at once; finishRun gets a limit of 120000.
ProgramRun run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.closeWriteChannel();
    return finishRun(p, 120000);
}

// Constant 256 kbps; true only when lame exits with 0.
bool encode(const QString& wav, const QString& mp3) {
    return run(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("256"), wav, mp3}).exitCode == 0;
}

double gainOf(const QString& mp3, const char* key) {
    cMP3Info info;
    info.setFileName(mp3);
    info.ReadTag();
    QString text = info.id3v2().userTexts.value(QLatin1String(key));
    EXPECT_TRUE(text.endsWith(QStringLiteral(" dB"))) << key << " = " << text.toStdString();
    text.chop(3);
    bool ok = false;
    const double value = text.toDouble(&ok);
    EXPECT_TRUE(ok) << key << " = " << text.toStdString();
    return value;
}

// The album loudness of tracks of constant loudness and equal length, gated as EBU R128 does:
// blocks below -70 LUFS, then below the mean less 10 LU, are left out.
double albumLoudness(const std::vector<double>& lufs) {
    // Averages in power: -14, -20 and -24 give 0.0398 + 0.0100 + 0.0040 = 0.0538, over 3 is
    // 0.0179, which is -17.46 LUFS.
    const auto mean = [](const std::vector<double>& levels) {
        double sum = 0.0;
        for (double l : levels) sum += std::pow(10.0, l / 10.0);
        return 10.0 * std::log10(sum / levels.size());
    };
    // Relative gate 10 LU under the mean: -27.46 for the example, so all three tracks stay and the
    // album is -17.46 LUFS.
    const double gate = mean(lufs) - 10.0;
    std::vector<double> kept;
    for (double l : lufs)
        if (l > gate) kept.push_back(l);
    return mean(kept);
}

class Loudness : public ::testing::Test {
protected:
    // Skips the whole test when either oracle is not installed.
    void SetUp() override {
        for (const char* tool : {"lame", "loudgain"})
            if (!haveProgram(tool)) SONIVEX_SKIP_WITHOUT_ORACLE(tool << " is not installed");
    }
    TempFolder dir;
};

TEST_F(Loudness, TrackGainMatchesTheComputedLevelAndLoudgain) {
    const struct {
        const char* name;
        // rms is read only for the noise case.
        double dbfs;  // the sine's level; NAN: noise
        double rms;
    } cases[] = {{"sine -20", -20.0, 0}, {"sine -9", -9.0, 0}, {"sine -30", -30.0, 0}, {"noise", NAN, 0.08}};
    for (const auto& c : cases) {
        const QString wav = dir.path("t.wav"), ours = dir.path("ours.mp3"), theirs = dir.path("theirs.mp3");
        if (std::isnan(c.dbfs)) writeNoise(wav, c.rms);
        else writeSine(wav, c.dbfs);
        ASSERT_TRUE(encode(wav, ours)) << c.name;
        // QFile::copy does not overwrite an existing file, so last case's copy is removed first.
        QFile::remove(theirs);
        // Both tools measure identical bytes, each tagging its own copy.
        ASSERT_TRUE(QFile::copy(ours, theirs));

        const ProgramRun r = runTarnwick({QStringLiteral("gain"), ours});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const ProgramRun lg = run(QStringLiteral("loudgain"), {QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("e"), theirs});
        ASSERT_EQ(lg.exitCode, 0) << lg.err.toStdString();

        const double gain = gainOf(ours, "REPLAYGAIN_TRACK_GAIN");
        EXPECT_NEAR(gain, gainOf(theirs, "REPLAYGAIN_TRACK_GAIN"), 0.1) << c.name;
        if (!std::isnan(c.dbfs)) {
            // A 997 Hz sine's loudness equals its level, so -20 dBFS must give the reference plus
            // 20.
            EXPECT_NEAR(gain, kReplayGainReferenceLufs - c.dbfs, 0.1) << c.name;
        }
        cMP3Info info;
        info.setFileName(ours);
        info.ReadTag();
        // The peak is stored as a bare number; a missing key reads as 0.
        const double peak = info.id3v2().userTexts.value(QStringLiteral("REPLAYGAIN_TRACK_PEAK")).toDouble();
        cMP3Info theirInfo;
        theirInfo.setFileName(theirs);
        theirInfo.ReadTag();
        EXPECT_NEAR(peak, theirInfo.id3v2().userTexts.value(QStringLiteral("REPLAYGAIN_TRACK_PEAK")).toDouble(), 0.01) << c.name;
        if (!std::isnan(c.dbfs)) {
            // Linear peak: -20 dBFS expects 0.1; the 0.02 allows for what encoding adds.
            EXPECT_NEAR(peak, std::pow(10.0, c.dbfs / 20.0), 0.02) << c.name;
        }
        // Without --album no album values are written.
        EXPECT_FALSE(info.id3v2().userTexts.contains(QStringLiteral("REPLAYGAIN_ALBUM_GAIN"))) << c.name;
    }
}

TEST_F(Loudness, AlbumGainOfThreeFiles) {
    const double levels[] = {-14.0, -20.0, -24.0};
    QStringList ours, theirs;
    for (int i = 0; i < 3; ++i) {
        const QString wav = dir.path(QStringLiteral("a%1.wav").arg(i));
        writeSine(wav, levels[i], 10.0);
        ours << dir.path(QStringLiteral("ours%1.mp3").arg(i));
        theirs << dir.path(QStringLiteral("theirs%1.mp3").arg(i));
        ASSERT_TRUE(encode(wav, ours.back()));
        ASSERT_TRUE(QFile::copy(ours.back(), theirs.back()));
    }
    // One run with --album measures all three files together.
    const ProgramRun r = runTarnwick(QStringList{QStringLiteral("gain"), QStringLiteral("--album")} + ours);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Album: "))) << r.out.toStdString();
    const ProgramRun lg = run(QStringLiteral("loudgain"),
                              QStringList{QStringLiteral("-q"), QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("e")} + theirs);
    ASSERT_EQ(lg.exitCode, 0) << lg.err.toStdString();

    // Expected album gain is the reference plus 17.46 for these levels.
    const double expected = kReplayGainReferenceLufs - albumLoudness({levels[0], levels[1], levels[2]});
    for (int i = 0; i < 3; ++i) {
        const double album = gainOf(ours.at(i), "REPLAYGAIN_ALBUM_GAIN");
        EXPECT_NEAR(album, expected, 0.1) << i;
        EXPECT_NEAR(album, gainOf(theirs.at(i), "REPLAYGAIN_ALBUM_GAIN"), 0.1) << i;
        // Album mode still writes each track's own gain.
        EXPECT_NEAR(gainOf(ours.at(i), "REPLAYGAIN_TRACK_GAIN"), kReplayGainReferenceLufs - levels[i], 0.1) << i;
    }
}

// The values of several files measured at once match those of each file measured alone, and a
// file that is not audio is named with its reason while the others are written.
TEST_F(Loudness, ParallelMeasuringAndFailures) {
    QStringList files;
    for (int i = 0; i < 4; ++i) {
        const QString wav = dir.path(QStringLiteral("p%1.wav").arg(i));
        // Levels -10, -14, -18 and -22 dBFS.
        writeSine(wav, -10.0 - 4.0 * i, 6.0);
        files << dir.path(QStringLiteral("p%1.mp3").arg(i));
        ASSERT_TRUE(encode(wav, files.back()));
    }
    // Results are compared by index, so they must come back in the order of `files`, each naming
    // its path.
    const std::vector<TrackLoudness> together = MeasureAll(files, 2);
    for (int i = 0; i < 4; ++i) {
        const TrackLoudness alone = MeasureLoudness(files.at(i));
        ASSERT_TRUE(alone.ok()) << alone.error.toStdString();
        EXPECT_EQ(together.at(i).path, files.at(i));
        // DOUBLE_EQ allows only a few ulps: measuring beside other files must not change the
        // result.
        EXPECT_DOUBLE_EQ(together.at(i).loudness.lufs, alone.loudness.lufs);
    }
    // Named .mp3 but holding text, so it must fail as not audio.
    const QString text = dir.path("notes.mp3");
    writeAll(text, QByteArray("just text\n"));
    const QByteArray before = readAll(text);
    // The bad file comes first; the good one after it must still be tagged while the exit code is
    // 1.
    const ProgramRun r = runTarnwick({QStringLiteral("gain"), text, files.at(0)});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(text)) << r.err.toStdString();
    // The failed file is left byte for byte as it was.
    EXPECT_EQ(readAll(text), before);
    // A -10 dBFS tone gets the reference plus 10.
    EXPECT_NEAR(gainOf(files.at(0), "REPLAYGAIN_TRACK_GAIN"), kReplayGainReferenceLufs + 10.0, 0.1);  // a -10 dBFS tone
}

}  // namespace
