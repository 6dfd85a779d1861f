// FLAC files as convert sources: decoded through the convert job into WAV (byte for byte the
// audio flac was given), MP3 and FLAC, damaged and truncated files failing their rows in
// words, formats an output cannot take refused, and the source's tags carried over. The
// flac, metaflac, sox and mpg123 programs make the files and check the outputs.
#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

#include "AudioFixtures.h"
#include "CarriedTags.h"
#include "ConvertJob.h"
#include "EngineTestSupport.h"
#include "FlacDecodeStep.h"
#include "FlacSource.h"
#include "GaplessSupport.h"
#include "Id3v2Tag.h"
#include "ProgramRun.h"
#include "cMP3Info.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// The audio bytes of a WAV file (its data chunk), whatever its format.
QByteArray wavAudio(const QString& path) {
    const WavFormat w = ReadWavFormat(path);
    if (w.dataOffset == 0) return {};
    return readFile(path).mid(qsizetype(w.dataOffset), qsizetype(w.dataLength));
}

// What `metaflac --export-tags-to=-` prints: one NAME=value per line.
QStringList metaflacTags(const QString& flac) {
    QProcess p;
    p.start(QStringLiteral("metaflac"), {QStringLiteral("--export-tags-to=-"), flac});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {QStringLiteral("metaflac failed")};
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

const QStringList kSourceTags = {
    QStringLiteral("TITLE=Night Train"),         QStringLiteral("ARTIST=Åsa Berg"),
    QStringLiteral("ALBUM=Stations"),            QStringLiteral("DATE=1999"),
    QStringLiteral("TRACKNUMBER=3"),             QStringLiteral("TRACKTOTAL=12"),
    QStringLiteral("GENRE=Jazz"),                QStringLiteral("REPLAYGAIN_TRACK_GAIN=-4.25 dB"),
    QStringLiteral("REPLAYGAIN_TRACK_PEAK=0.812345"), QStringLiteral("REPLAYGAIN_ALBUM_GAIN=-5.00 dB"),
    QStringLiteral("REPLAYGAIN_ALBUM_PEAK=0.998000"),
};

class FlacSourceTest : public OracleTest {
protected:
    FlacSourceTest() : OracleTest({"flac", "metaflac", "sox", "mpg123"}) {}
    void SetUp() override {
        OracleTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        clearEncodingSettings();
        QDir().mkpath(out());
    }
    QString out() const { return dir.filePath(QStringLiteral("out")); }

    // A WAV of noise in the given format made by sox, and the FLAC flac makes of it (with `tags`).
    QString makeFlac(const QString& name, int rate, int channels, int bits, double seconds, const QStringList& tags = {}) {
        const QString wav = path(name + QStringLiteral(".wav")), flac = path(name + QStringLiteral(".flac"));
        EXPECT_TRUE(runTool(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(rate),
                                                    QStringLiteral("-c"), QString::number(channels), QStringLiteral("-b"),
                                                    QString::number(bits), wav, QStringLiteral("synth"),
                                                    QString::number(seconds), QStringLiteral("pinknoise"),
                                                    QStringLiteral("vol"), QStringLiteral("0.5")}));
        QStringList args{QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"), flac};
        for (const QString& t : tags) args << QStringLiteral("--tag=") + t;
        EXPECT_TRUE(runTool(QStringLiteral("flac"), args << wav));
        return flac;
    }

    ConvertJobResult convert(const QString& source, OutputFormat format, ConvertRow* made = nullptr) {
        ConvertRow row;
        EXPECT_TRUE(MakeConvertRow(source, out(), OutputFormat::Wave, row, format));
        if (made) *made = row;
        ConvertOptions options;
        options.overwrite = true;
        return RunConvertJob(host, {row}, options);
    }

    RecordingHost host;
};

struct Shape {
    int rate, channels, bits;
};

TEST_F(FlacSourceTest, FlacToWavGivesBackTheAudioFlacWasGiven) {
    for (const Shape s : {Shape{44100, 2, 16}, Shape{48000, 1, 24}, Shape{22050, 2, 8}, Shape{96000, 2, 24}, Shape{8000, 1, 16}}) {
        SCOPED_TRACE(QStringLiteral("%1 Hz, %2 ch, %3-bit").arg(s.rate).arg(s.channels).arg(s.bits).toStdString());
        const QString name = QStringLiteral("n%1_%2_%3").arg(s.rate).arg(s.channels).arg(s.bits);
        const QString flac = makeFlac(name, s.rate, s.channels, s.bits, 1.3);
        ConvertRow row;
        const ConvertJobResult r = convert(flac, OutputFormat::Wave, &row);
        ASSERT_TRUE(r.allSucceeded()) << host.statuses.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(conversionText(row.type), QStringLiteral("FLAC->WAV"));
        const QByteArray expected = wavAudio(path(name + QStringLiteral(".wav")));
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_TRUE(wavAudio(row.destination) == expected);
        const QByteArray made = readFile(row.destination);
        const WavFormat w = ReadWavFormat(row.destination);
        EXPECT_EQ(w.sampleRate, uint32_t(s.rate));
        EXPECT_EQ(w.channels, s.channels);
        EXPECT_EQ(w.bitsPerSample, s.bits);
        EXPECT_GT(made.size(), 0);
    }
}

TEST_F(FlacSourceTest, FlacToMp3DecodesToTheSourcesLength) {
    const QString flac = makeFlac(QStringLiteral("long"), 44100, 2, 16, 2.0);
    ConvertRow row;
    ASSERT_TRUE(convert(flac, OutputFormat::Mp3, &row).allSucceeded()) << host.statuses.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(conversionText(row.type), QStringLiteral("FLAC->MP3"));
    const Decoded d = mpg123Decode(row.destination, path(QStringLiteral("check.wav")));
    EXPECT_EQ(d.rate, 44100);
    EXPECT_EQ(d.channels, 2);
    // LAME's information frame lets the decoder give back exactly the source's samples;
    // allow one frame either way for the encoder's settings.
    EXPECT_NEAR(double(d.frames()), 88200.0, 1152.0);
}

TEST_F(FlacSourceTest, DamagedFilesFailTheirRowNamingFileAndReason) {
    const QString good = makeFlac(QStringLiteral("good"), 44100, 2, 16, 3.0);
    const QByteArray bytes = readFile(good);
    const int audioStart = 8192 + 200;  // past the metadata and the padding flac leaves
    ASSERT_GT(bytes.size(), audioStart * 4);
    struct Case {
        const char* name;
        QByteArray content;
        QStringList reasons;  // one of them must appear
    };
    QByteArray flipped = bytes;
    flipped[bytes.size() / 2] = char(flipped[bytes.size() / 2] ^ 0x5A);
    QByteArray badSignature = bytes;
    badSignature[30] = char(badSignature[30] ^ 0xFF);  // inside the MD5 signature of the stream information
    const QList<Case> cases = {
        {"flipped", flipped, {QStringLiteral("CRC"), QStringLiteral("damaged")}},
        {"truncated", bytes.left(bytes.size() * 6 / 10), {QStringLiteral("truncated")}},
        {"signature", badSignature, {QStringLiteral("MD5 signature")}},
        {"notflac", QByteArray("this is a text file, not audio\n").repeated(50), {QStringLiteral("not a FLAC file")}},
        {"empty", QByteArray(), {QStringLiteral("not a FLAC file")}},
        // Damage on which the library's decoder steps without reading on: it must end.
        {"goes round", readFile(QStringLiteral(SONIVEX_SOURCE_DIR "/tests/fuzz/corpus/flac/decoder-goes-round.flac")),
         {QStringLiteral("damaged")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = path(QString::fromLatin1(c.name) + QStringLiteral(".flac"));
        ASSERT_TRUE(writeFile(source, c.content));
        host = RecordingHost();
        ConvertRow row;
        const ConvertJobResult r = convert(source, OutputFormat::Wave, &row);
        EXPECT_FALSE(r.allSucceeded());
        const QString status = host.rowEnds.value(0);
        EXPECT_TRUE(status.contains(source)) << status.toStdString();
        bool named = false;
        for (const QString& reason : c.reasons) named = named || status.contains(reason);
        EXPECT_TRUE(named) << status.toStdString();
        EXPECT_FALSE(QFile::exists(row.destination));
        EXPECT_EQ(QDir(out()).entryList(QDir::Files), QStringList());
    }
}

TEST_F(FlacSourceTest, OutputsThatCannotTakeTheFormatAreRefusedInWords) {
    const QString hiRes = makeFlac(QStringLiteral("hires"), 96000, 2, 24, 0.5);
    const QString surround = makeFlac(QStringLiteral("surround"), 44100, 6, 16, 0.5);
    for (const QString& source : {hiRes, surround}) {
        host = RecordingHost();
        ConvertRow row;
        EXPECT_FALSE(convert(source, OutputFormat::Mp3, &row).allSucceeded());
        const QString status = host.rowEnds.value(0);
        EXPECT_TRUE(status.contains(source)) << status.toStdString();
        EXPECT_TRUE(status.contains(QStringLiteral("the MP3 encoder takes 1 or 2 channels at 8000 to 48000 Hz"))) << status.toStdString();
        EXPECT_FALSE(QFile::exists(row.destination));
    }
    // The same files become WAV and FLAC at their own depth and rate.
    host = RecordingHost();
    ConvertRow row;
    ASSERT_TRUE(convert(surround, OutputFormat::Flac, &row).allSucceeded()) << host.rowEnds.join(QLatin1Char('\n')).toStdString();
    FlacSource again(row.destination);
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.info().channels, 6);
    host = RecordingHost();
    ASSERT_TRUE(convert(hiRes, OutputFormat::Flac, &row).allSucceeded());
    FlacSource hi(row.destination);
    ASSERT_TRUE(hi.open());
    EXPECT_EQ(hi.info().bits, 24);
    EXPECT_EQ(hi.info().rate, 96000);
    // The refusal table itself.
    const FlacStreamInfo twelveBit{44100, 2, 12, 100};
    EXPECT_TRUE(FlacOutputRefusal(QStringLiteral("a.flac"), twelveBit, OutputFormat::Wave).contains(QStringLiteral("the WAV writer takes 8, 16, 24 or 32-bit")));
    EXPECT_EQ(FlacOutputRefusal(QStringLiteral("a.flac"), twelveBit, OutputFormat::Mp3), QString());
    EXPECT_EQ(FlacOutputRefusal(QStringLiteral("a.flac"), twelveBit, OutputFormat::Flac), QString());
    const FlacStreamInfo wide{44100, 2, 32, 100};
    EXPECT_TRUE(FlacOutputRefusal(QStringLiteral("a.flac"), wide, OutputFormat::Flac).contains(QStringLiteral("4 to 24-bit")));
}

TEST_F(FlacSourceTest, TagsCarryOverIntoMp3AndFlacOutputs) {
    const QString flac = makeFlac(QStringLiteral("tagged"), 44100, 2, 16, 0.5, kSourceTags);
    ConvertRow row;
    ASSERT_TRUE(convert(flac, OutputFormat::Mp3, &row).allSucceeded()) << host.rowEnds.join(QLatin1Char('\n')).toStdString();
    const Id3v2Info id3 = ReadId3v2(row.destination);
    ASSERT_TRUE(id3.present);
    EXPECT_EQ(id3.title, QStringLiteral("Night Train"));
    EXPECT_EQ(id3.artist, QStringLiteral("Åsa Berg"));
    EXPECT_EQ(id3.album, QStringLiteral("Stations"));
    EXPECT_EQ(id3.year, QStringLiteral("1999"));
    EXPECT_EQ(id3.genre, QStringLiteral("Jazz"));
    EXPECT_EQ(id3.track, 3);
    EXPECT_EQ(id3.trackTotal, 12);
    EXPECT_EQ(id3.userTexts.value(QStringLiteral("REPLAYGAIN_TRACK_GAIN")), QStringLiteral("-4.25 dB"));
    EXPECT_EQ(id3.userTexts.value(QStringLiteral("REPLAYGAIN_ALBUM_PEAK")), QStringLiteral("0.998000"));

    host = RecordingHost();
    ASSERT_TRUE(convert(flac, OutputFormat::Flac, &row).allSucceeded());
    const QStringList tags = metaflacTags(row.destination);
    for (const QString& t : kSourceTags) EXPECT_TRUE(tags.contains(t)) << t.toStdString() << " in " << tags.join(QLatin1Char('|')).toStdString();

    // A WAV output has no tags and is still made.
    host = RecordingHost();
    ASSERT_TRUE(convert(flac, OutputFormat::Wave, &row).allSucceeded());
    EXPECT_FALSE(wavAudio(row.destination).isEmpty());
}

TEST_F(FlacSourceTest, Mp3ReplayGainValuesReachAFlacOutput) {
    const QString mp3 = path(QStringLiteral("gain.mp3"));
    ASSERT_TRUE(makeMp3(mp3, 1.0, QStringLiteral("Loud One")));
    cMP3Info tag;
    tag.setFileName(mp3);
    tag.ReadTag();
    tag.setUserText(QStringLiteral("REPLAYGAIN_TRACK_GAIN"), QStringLiteral("-7.10 dB"));
    tag.setUserText(QStringLiteral("REPLAYGAIN_TRACK_PEAK"), QStringLiteral("1.023000"));
    ASSERT_TRUE(tag.WriteTags(mp3, Id3v2Write::Always));
    ConvertRow row;
    ASSERT_TRUE(MakeConvertRow(mp3, out(), OutputFormat::Flac, row));
    ConvertOptions options;
    ASSERT_TRUE(RunConvertJob(host, {row}, options).allSucceeded()) << host.rowEnds.join(QLatin1Char('\n')).toStdString();
    const QStringList tags = metaflacTags(row.destination);
    EXPECT_TRUE(tags.contains(QStringLiteral("REPLAYGAIN_TRACK_GAIN=-7.10 dB"))) << tags.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(tags.contains(QStringLiteral("REPLAYGAIN_TRACK_PEAK=1.023000")));
    EXPECT_TRUE(tags.contains(QStringLiteral("TITLE=Loud One")));
}

TEST(CarriedTagsTest, VorbisCommentsReadInAnyCaseAndTrackForms) {
    struct Case {
        VorbisComments comments;
        int track, total;
        QString title;
    };
    const QList<Case> cases = {
        {{{QStringLiteral("tracknumber"), QStringLiteral("4/9")}, {QStringLiteral("Title"), QStringLiteral("A")}}, 4, 9, QStringLiteral("A")},
        {{{QStringLiteral("TRACKNUMBER"), QStringLiteral("7")}, {QStringLiteral("TOTALTRACKS"), QStringLiteral("10")}}, 7, 10, QString()},
        {{{QStringLiteral("TRACKNUMBER"), QStringLiteral("x")}, {QStringLiteral("TITLE"), QStringLiteral(" B ")}, {QStringLiteral("TITLE"), QStringLiteral("C")}}, 0, 0, QStringLiteral("B")},
    };
    for (const Case& c : cases) {
        const CarriedTags t = TagsOfVorbisComments(c.comments);
        EXPECT_EQ(t.track, c.track);
        EXPECT_EQ(t.trackTotal, c.total);
        EXPECT_EQ(t.title, c.title);
    }
    const CarriedTags gain = TagsOfVorbisComments({{QStringLiteral("replaygain_track_gain"), QStringLiteral("+1.50 dB")}});
    EXPECT_EQ(gain.replayGain.value(QStringLiteral("REPLAYGAIN_TRACK_GAIN")), QStringLiteral("+1.50 dB"));
    EXPECT_TRUE(VorbisCommentsOf(gain).contains(qMakePair(QStringLiteral("REPLAYGAIN_TRACK_GAIN"), QStringLiteral("+1.50 dB"))));
}

TEST_F(FlacSourceTest, CommandLineTakesFlacFilesAsMp3ByDefault) {
    const QString flac = makeFlac(QStringLiteral("cli"), 44100, 2, 16, 0.5);
    const ProgramRun plain = runTarnwick({QStringLiteral("convert"), QStringLiteral("-o"), out(), QStringLiteral("--quiet"), flac});
    EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out/cli.mp3"))));
    const ProgramRun wav = runTarnwick(
        {QStringLiteral("convert"), QStringLiteral("-o"), out(), QStringLiteral("--format"), QStringLiteral("wav"), QStringLiteral("--quiet"), flac});
    EXPECT_EQ(wav.exitCode, 0) << wav.err.toStdString();
    EXPECT_TRUE(wavAudio(dir.filePath(QStringLiteral("out/cli.wav"))) == wavAudio(path(QStringLiteral("cli.wav"))));
    // A damaged FLAC fails the command with its reason on the error stream.
    const QString broken = path(QStringLiteral("broken.flac"));
    ASSERT_TRUE(writeFile(broken, readFile(flac).left(9000)));
    const ProgramRun bad = runTarnwick({QStringLiteral("convert"), QStringLiteral("-o"), out(), QStringLiteral("--format"), QStringLiteral("wav"), broken});
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_TRUE((bad.out + bad.err).contains(QStringLiteral("broken.flac"))) << (bad.out + bad.err).toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out/broken.wav"))));
}

}  // namespace

namespace {

// The value of NAME=value among metaflac's lines, as a number ("2.01 dB" -> 2.01); NaN when absent.
double tagNumber(const QStringList& tags, const QString& name) {
    for (const QString& t : tags)
        if (t.startsWith(name + QLatin1Char('='))) return t.mid(name.size() + 1).section(QLatin1Char(' '), 0, 0).toDouble();
    return std::nan("");
}

// tarnwick gain on FLAC files: a stereo 1 kHz sine at -20 dBFS measures -20 LUFS, so its
// ReplayGain (reference -18 LUFS) is +2 dB; the values go into the Vorbis comments (metaflac
// reads them), the other comments and the audio stay, and album values come with --album.
TEST_F(FlacSourceTest, GainWritesReplayGainCommentsIntoFlacFiles) {
    const QString wav = path(QStringLiteral("sine.wav")), flac = path(QStringLiteral("sine.flac"));
    ASSERT_TRUE(runTool(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                                                QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), wav, QStringLiteral("synth"),
                                                QStringLiteral("5"), QStringLiteral("sine"), QStringLiteral("1000"), QStringLiteral("vol"),
                                                QStringLiteral("0.1")}));
    ASSERT_TRUE(runTool(QStringLiteral("flac"), {QStringLiteral("-s"), QStringLiteral("-o"), flac, QStringLiteral("--tag=TITLE=Sine"),
                                                 QStringLiteral("--tag=REPLAYGAIN_ALBUM_GAIN=9.99 dB"), wav}));
    const QByteArray audioBefore = readFile(flac).right(4096);
    const ProgramRun run = runTarnwick({QStringLiteral("gain"), flac});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList tags = metaflacTags(flac);
    EXPECT_NEAR(tagNumber(tags, QStringLiteral("REPLAYGAIN_TRACK_GAIN")), 2.0, 0.05) << tags.join(QLatin1Char('|')).toStdString();
    EXPECT_NEAR(tagNumber(tags, QStringLiteral("REPLAYGAIN_TRACK_PEAK")), 0.1, 0.005);
    EXPECT_TRUE(tags.contains(QStringLiteral("TITLE=Sine")));
    // Without --album an old album value goes, as for MP3 files.
    EXPECT_TRUE(std::isnan(tagNumber(tags, QStringLiteral("REPLAYGAIN_ALBUM_GAIN"))));
    EXPECT_TRUE(readFile(flac).endsWith(audioBefore));
    EXPECT_TRUE(runTool(QStringLiteral("flac"), {QStringLiteral("-t"), QStringLiteral("-s"), flac}));
    // Nothing is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*part*")}, QDir::Files), QStringList());

    const ProgramRun album = runTarnwick({QStringLiteral("gain"), QStringLiteral("--album"), flac});
    ASSERT_EQ(album.exitCode, 0) << album.err.toStdString();
    EXPECT_NEAR(tagNumber(metaflacTags(flac), QStringLiteral("REPLAYGAIN_ALBUM_GAIN")), 2.0, 0.05);

    // A damaged FLAC is named with its reason and left as it was.
    const QString broken = path(QStringLiteral("broken.flac"));
    const QByteArray cut = readFile(flac).left(readFile(flac).size() / 2);
    ASSERT_TRUE(writeFile(broken, cut));
    const ProgramRun bad = runTarnwick({QStringLiteral("gain"), broken});
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_TRUE(bad.err.contains(broken) && bad.err.contains(QStringLiteral("truncated"))) << bad.err.toStdString();
    EXPECT_EQ(readFile(broken), cut);
}

}  // namespace
