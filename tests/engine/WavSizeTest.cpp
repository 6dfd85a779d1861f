// WAV outputs of any length: the header reserves room for 64-bit sizes, a file within the
// 32-bit size fields stays a plain RIFF WAV, and one whose audio passes them becomes RF64,
// which our reader, sox and ffmpeg read whole. The 32-bit limit is lowered for the tests, so
// no file of gigabytes is written.
#include <gtest/gtest.h>

#include "ConvertJob.h"
#include "DecodeStep.h"
#include "EncodeStep.h"
#include "EngineTestSupport.h"
#include "WavWriter.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// The 32-bit limit lowered to `bytes` for as long as the object lives.
struct LoweredLimit {
    explicit LoweredLimit(uint64_t bytes) { setWavPlainLimitForTesting(bytes); }
    ~LoweredLimit() { setWavPlainLimitForTesting(0); }
};

bool haveTool(const char* tool) { return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(); }

// What a tool prints for `args`, trimmed; empty when it fails.
QString toolOutput(const QString& tool, const QStringList& args, QByteArray* raw = nullptr) {
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QString();
    const QByteArray out = p.readAllStandardOutput();
    if (raw) *raw = out;
    return QString::fromLocal8Bit(out).trimmed();
}

class WavSizeTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

// The layout below and above the limit, and reading back through our reader.
TEST_F(WavSizeTest, PlainBelowTheLimitRf64AboveItReadBackWhole) {
    const QByteArray pcm = sinePcm(4410, 2, 44100);  // 17640 bytes
    struct Case {
        const char* name;
        uint64_t limit;
        bool rf64;
    } cases[] = {{"well below", 1 << 20, false}, {"exactly at", uint64_t(pcm.size()), false},
                 {"one byte over", uint64_t(pcm.size()) - 1, true}, {"far over", 1000, true}};
    for (const Case& c : cases) {
        LoweredLimit lowered(c.limit);
        const QString file = path(c.name);
        WavWriter w;
        ASSERT_TRUE(w.open(file)) << w.errorText().toStdString();
        // In pieces, as a decoder delivers them.
        for (qsizetype at = 0; at < pcm.size(); at += 4608)
            ASSERT_TRUE(w.write(pcm.constData() + at, std::min<qsizetype>(4608, pcm.size() - at), 44100, 2));
        ASSERT_TRUE(w.finish()) << w.errorText().toStdString();

        const QByteArray b = readFile(file);
        ASSERT_EQ(b.size(), kWavHeaderBytes + pcm.size()) << c.name;
        EXPECT_EQ(b.mid(0, 4), c.rf64 ? QByteArray("RF64") : QByteArray("RIFF")) << c.name;
        EXPECT_EQ(b.mid(8, 4), QByteArray("WAVE")) << c.name;
        EXPECT_EQ(b.mid(12, 4), c.rf64 ? QByteArray("ds64") : QByteArray("JUNK")) << c.name;
        EXPECT_EQ(le32At(b, 16), 28u) << c.name;
        EXPECT_EQ(b.mid(48, 4), QByteArray("fmt ")) << c.name;
        EXPECT_EQ(b.mid(72, 4), QByteArray("data")) << c.name;
        if (c.rf64) {
            EXPECT_EQ(le32At(b, 4), 0xFFFFFFFFu) << c.name;
            EXPECT_EQ(le32At(b, 76), 0xFFFFFFFFu) << c.name;
            EXPECT_EQ(le64At(b, 20), uint64_t(b.size() - 8)) << c.name;  // RIFF size
            EXPECT_EQ(le64At(b, 28), uint64_t(pcm.size())) << c.name;    // data size
            EXPECT_EQ(le64At(b, 36), uint64_t(pcm.size() / 4)) << c.name;  // sample count
        } else {
            EXPECT_EQ(le32At(b, 4), uint32_t(b.size() - 8)) << c.name;
            EXPECT_EQ(le32At(b, 76), uint32_t(pcm.size())) << c.name;
            EXPECT_EQ(b.mid(20, 28), QByteArray(28, '\0')) << c.name;
        }
        const WavFormat f = ReadWavFormat(file);
        EXPECT_EQ(f.error, QString()) << c.name;
        EXPECT_EQ(f.dataOffset, kWavHeaderBytes) << c.name;
        EXPECT_EQ(f.declaredLength, pcm.size()) << c.name;
        EXPECT_EQ(f.dataLength, pcm.size()) << c.name;
        EXPECT_EQ(b.mid(kWavHeaderBytes), pcm) << c.name;
    }
}

// The limit itself: the RIFF size field (everything after its own 8 bytes) may not wrap.
TEST_F(WavSizeTest, ThePlainLimitKeepsTheRiffSizeWithin32Bits) {
    EXPECT_EQ(wavPlainLimit() + (kWavHeaderBytes - 8), 0xFFFFFFFFull);
}

// Our reader takes an RF64 data size past 4 GiB from the ds64 chunk (a sparse file: no
// gigabytes are written).
TEST_F(WavSizeTest, ReaderTakesTheDs64SizePastFourGiB) {
    const QString file = path("big.wav");
    {
        LoweredLimit lowered(2);
        WavWriter w;
        ASSERT_TRUE(w.open(file));
        ASSERT_TRUE(w.write("\1\0\2\0", 4, 44100, 2));
        ASSERT_TRUE(w.finish());
    }
    const int64_t big = 5LL << 30;  // 5 GiB
    QByteArray b = readFile(file);
    for (int i = 0; i < 8; ++i) b[28 + i] = char((uint64_t(big) >> (8 * i)) & 0xFF);
    ASSERT_TRUE(writeFile(file, b));
    QFile f(file);
    ASSERT_TRUE(f.resize(kWavHeaderBytes + big)) << "no sparse files here";
    const WavFormat w = ReadWavFormat(file);
    EXPECT_EQ(w.error, QString());
    EXPECT_EQ(w.declaredLength, big);
    EXPECT_EQ(w.dataLength, big);
    f.remove();
}

// An MP3 decoded into a WAV past the (lowered) limit: RF64, whose whole length our reader,
// sox and ffmpeg see; and the convert job's WAV->MP3 step encodes it whole.
TEST_F(WavSizeTest, DecodedWavPastTheLimitIsRf64ThatOthersReadWhole) {
    for (const char* tool : {"lame", "mpg123", "sox", "ffmpeg"})
        if (!haveTool(tool)) SONIVEX_SKIP_WITHOUT_ORACLE(tool << " is needed to make and check the fixtures");
    ASSERT_TRUE(makeWav(path("tone.wav"), 3.0));
    QProcess lame;
    lame.start(QStringLiteral("lame"), {QStringLiteral("--quiet"), path("tone.wav"), path("tone.mp3")});
    ASSERT_TRUE(lame.waitForFinished(60000));
    ASSERT_EQ(lame.exitCode(), 0);

    RecordingHost host;
    int64_t plainBytes = 0;
    {
        ASSERT_EQ(DecodeToWav(host, JobPosition{}, path("tone.mp3"), path("plain.wav")), QString());
        plainBytes = ReadWavFormat(path("plain.wav")).dataLength;
        ASSERT_EQ(plainBytes, 3 * 44100 * 4);  // gapless: exactly the encoded samples
        EXPECT_EQ(readFile(path("plain.wav")).left(4), QByteArray("RIFF"));
    }
    {
        LoweredLimit lowered(100000);
        ASSERT_EQ(DecodeToWav(host, JobPosition{}, path("tone.mp3"), path("big.wav")), QString());
    }
    const QByteArray big = readFile(path("big.wav"));
    EXPECT_EQ(big.left(4), QByteArray("RF64"));
    const WavFormat w = ReadWavFormat(path("big.wav"));
    EXPECT_EQ(w.error, QString());
    EXPECT_EQ(w.declaredLength, plainBytes);
    EXPECT_EQ(big.mid(kWavHeaderBytes), readFile(path("plain.wav")).mid(kWavHeaderBytes));

    const qint64 samples = plainBytes / 4;
    EXPECT_EQ(toolOutput(QStringLiteral("sox"), {QStringLiteral("--i"), QStringLiteral("-s"), path("big.wav")}),
              QString::number(samples));
    QByteArray pcm;
    toolOutput(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path("big.wav"),
                                          QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")},
               &pcm);
    EXPECT_TRUE(pcm == big.mid(kWavHeaderBytes)) << pcm.size() << " bytes from ffmpeg";

    // WAV->MP3 reads the RF64 file whole.
    ASSERT_EQ(EncodeWavToMp3(host, JobPosition{}, EncodeKind::Convert, path("big.wav"), path("again.mp3")), QString());
    const Decoded d = mpg123Decode(path("again.mp3"), path("check.wav"));
    EXPECT_GE(d.frames(), samples);
    EXPECT_LE(d.frames(), samples + 3 * 1152);
}

}  // namespace

// The plain layout (a CD track's WAV): the 44-byte header sox reads as the audio given, and a
// write past the 32-bit sizes fails naming the file instead of wrapping a size.
TEST_F(WavSizeTest, PlainHeaderIsFortyFourBytesAndRefusesAudioPastTheLimit) {
    const QByteArray pcm(4 * 1000, '\x11');
    WavWriter w;
    w.usePlainHeader();
    ASSERT_TRUE(w.open(path("plain.wav")));
    w.setFormat(44100, 2);
    ASSERT_TRUE(w.write(pcm.constData(), pcm.size(), 44100, 2));
    ASSERT_TRUE(w.finish()) << w.errorText().toStdString();
    const QByteArray bytes = readFile(path("plain.wav"));
    ASSERT_EQ(bytes.size(), kWavPlainHeaderBytes + pcm.size());
    EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
    EXPECT_EQ(bytes.mid(12, 4), QByteArray("fmt "));
    EXPECT_EQ(bytes.mid(36, 4), QByteArray("data"));
    EXPECT_EQ(bytes, makeWavHeader(uint32_t(pcm.size()), 2, 44100) + pcm);
    if (!haveTool("soxi")) SONIVEX_SKIP_WITHOUT_ORACLE("soxi is needed");
    EXPECT_EQ(toolOutput(QStringLiteral("soxi"), {QStringLiteral("-s"), path("plain.wav")}), QStringLiteral("1000"));

    const LoweredLimit limit(6000);
    WavWriter over;
    over.usePlainHeader();
    ASSERT_TRUE(over.open(path("over.wav")));
    EXPECT_TRUE(over.write(pcm.constData(), pcm.size(), 44100, 2));
    EXPECT_FALSE(over.write(pcm.constData(), pcm.size(), 44100, 2));
    EXPECT_TRUE(over.errorText().contains(path("over.wav"))) << over.errorText().toStdString();
    EXPECT_TRUE(over.errorText().contains(QStringLiteral("4 GB"))) << over.errorText().toStdString();
}
