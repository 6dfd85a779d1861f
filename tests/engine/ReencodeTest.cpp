// What the convert job makes of MP3 files when told to write MP3: a re-encode with the stored
// settings, through a safe output beside the destination, never over its own source; and the
// command line's --format that chooses it.
#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>

#include "ConvertJob.h"
#include "DecodeStep.h"
#include "DefaultTags.h"
#include "EncodeStep.h"
#include "EngineTestSupport.h"
#include "ProgramRun.h"
#include "TestEnvironment.h"
#include "cMP3Info.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

class Reencode : public ::testing::Test {
protected:
    void SetUp() override {
        clearEncodingSettings();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(out()));
        // A one-second MP3 at the first-start settings (128 kbps), and a WAV.
        ASSERT_TRUE(makeWav(path(QStringLiteral("tone.wav")), 1.0));
        RecordingHost maker;
        ASSERT_EQ(EncodeWavToMp3(maker, JobPosition{}, EncodeKind::Convert, path(QStringLiteral("tone.wav")), mp3()), QString());
        ASSERT_EQ(mp3Frames(readFile(mp3())).front().bitrate, 128);
    }
    void TearDown() override { QFile::remove(DefaultTagFilePath()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString out() const { return dir.filePath(QStringLiteral("out")); }
    QString mp3() const { return path(QStringLiteral("song.mp3")); }
    static QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir dir;
};

TEST(ConvertRowsOfAFormat, MakeConvertRowFollowsTheChosenOutputForMp3SourcesOnly) {
    const struct {
        const char* source;
        OutputFormat mp3Output;
        const char* destination;
        const char* type;
    } cases[] = {
        {"/a/Song.mp3", OutputFormat::Wave, "/out/Song.wav", "MP3->WAV"},
        {"/a/Song.mp3", OutputFormat::Mp3, "/out/Song.mp3", "MP3->MP3"},
        {"/a/Take.WAV", OutputFormat::Wave, "/out/Take.mp3", "WAV->MP3"},
        {"/a/Take.wav", OutputFormat::Mp3, "/out/Take.mp3", "WAV->MP3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + OutputFormatName(c.mp3Output).toStdString());
        ConvertRow row;
        ASSERT_TRUE(MakeConvertRow(QLatin1String(c.source), QStringLiteral("/out"), c.mp3Output, row));
        EXPECT_EQ(row.destination, QLatin1String(c.destination));
        EXPECT_EQ(conversionText(row.type), QLatin1String(c.type));
    }
}

// An MP3 re-encoded at the stored bit rate: every frame of the new file is at 64 kbps, it
// decodes (our decoder, and mpg123 as the oracle) to the source's length, it carries the
// default tag asked for, and nothing but it is left in the output folder.
TEST_F(Reencode, Mp3BecomesAnMp3AtTheStoredBitRateWithTheDefaultTag) {
    storeSetting(QStringLiteral("BitrateMethod"), QStringLiteral("CBR"));
    storeSetting(QStringLiteral("CBRBitrate"), QStringLiteral("64"));
    const ProgramRun defaults = runTarnwick({QStringLiteral("defaults"), QStringLiteral("--title"), QStringLiteral("Again"),
                                             QStringLiteral("--artist"), QStringLiteral("Ann")});
    ASSERT_EQ(defaults.exitCode, 0) << defaults.err.toStdString();

    ConvertRow row;
    ASSERT_TRUE(MakeConvertRow(mp3(), out(), OutputFormat::Mp3, row));
    ConvertOptions options;
    options.writeTags = true;
    RecordingHost host;
    const ConvertJobResult result = RunConvertJob(host, {row}, options);
    ASSERT_TRUE(result.allSucceeded()) << result.rows.value(0).result.toStdString();
    EXPECT_EQ(host.jobLines, QStringList{QStringLiteral("MP3->MP3")});
    // The bar rises through the row's middle to its end (its steps follow the source's frames).
    EXPECT_TRUE(std::is_sorted(host.fileBars.begin(), host.fileBars.end()));
    EXPECT_TRUE(std::any_of(host.fileBars.begin(), host.fileBars.end(), [](int v) { return v >= 47 && v <= 53; }));
    EXPECT_EQ(host.fileBars.last(), 100);
    EXPECT_EQ(filesIn(out()), QStringList{QStringLiteral("song.mp3")});

    const std::vector<Mp3Frame> frames = mp3Frames(readFile(row.destination));
    ASSERT_GT(frames.size(), 30u);
    for (const Mp3Frame& f : frames) ASSERT_EQ(f.bitrate, 64);
    cMP3Info info;
    info.setFileName(row.destination);
    info.ReadTag();
    ASSERT_TRUE(info.TagPresent());
    EXPECT_EQ(info.title(), QStringLiteral("Again"));
    EXPECT_EQ(info.Artist(), QStringLiteral("Ann"));

    // Our decoder: a valid stream of about the source's second (each encode adds its delay).
    RecordingHost decoder;
    ASSERT_EQ(DecodeToWav(decoder, JobPosition{}, row.destination, path(QStringLiteral("ours.wav"))), QString());
    const WavFormat ours = ReadWavFormat(path(QStringLiteral("ours.wav")));
    ASSERT_TRUE(ours.error.isEmpty());
    const long ourSamples = long(ours.dataLength / 4);
    EXPECT_GE(ourSamples, 44100);
    EXPECT_LE(ourSamples, 44100 + 4 * 1152);

    if (!haveProgram("mpg123")) SONIVEX_SKIP_WITHOUT_ORACLE("mpg123 is needed as the decoding oracle");
    const Decoded oracle = mpg123Decode(row.destination, path(QStringLiteral("oracle.wav")));
    EXPECT_EQ(oracle.rate, 44100);
    EXPECT_EQ(oracle.channels, 2);
    EXPECT_GE(oracle.frames(), 44100);
    EXPECT_LE(oracle.frames(), 44100 + 4 * 1152);
}

// A row whose destination is its own source (output folder = the source's folder) stops the
// job before anything is written: the source is untouched and no other file appears.
TEST_F(Reencode, DestinationThatIsItsOwnSourceIsRefusedBeforeAnythingIsWritten) {
    const QString source = path(QStringLiteral("same.mp3"));
    ASSERT_TRUE(QFile::copy(mp3(), source));
    const QByteArray before = readFile(source);
    const QStringList filesBefore = filesIn(dir.path());
    ConvertRow row;
    ASSERT_TRUE(MakeConvertRow(source, dir.path(), OutputFormat::Mp3, row));
    ASSERT_EQ(row.destination, source);
    RecordingHost host;
    const ConvertJobResult result = RunConvertJob(host, {row}, ConvertOptions{});
    EXPECT_EQ(result.refusal, QStringLiteral("Nothing was converted: row 1 writes %1, its own source.").arg(source));
    ASSERT_EQ(host.asked.size(), 1);
    EXPECT_EQ(host.asked[0].text, result.refusal);
    EXPECT_TRUE(host.startedRows.isEmpty());
    EXPECT_EQ(readFile(source), before);
    EXPECT_EQ(filesIn(dir.path()), filesBefore);
}

// tarnwick convert --format: what MP3 files become, one file at a time and on workers; WAV
// files stay MP3; a word that is no format is a usage error and writes nothing.
TEST_F(Reencode, CommandLineFormatOption) {
    ASSERT_TRUE(QFile::copy(mp3(), path(QStringLiteral("second.mp3"))));
    const QString wav = path(QStringLiteral("tone.wav"));
    const QString second = path(QStringLiteral("second.mp3"));
    const struct {
        QStringList options;
        QStringList sources;
        int exitCode;
        QStringList made;  // in the output folder, sorted
    } cases[] = {
        {{}, {mp3(), wav}, 0, {"song.wav", "tone.mp3"}},
        {{"--format", "wav"}, {mp3(), wav}, 0, {"song.wav", "tone.mp3"}},
        {{"--format", "mp3"}, {mp3(), wav}, 0, {"song.mp3", "tone.mp3"}},
        {{"--format=MP3", "-j", "1"}, {mp3()}, 0, {"song.mp3"}},
        {{"--format", "mp3", "-j", "2"}, {mp3(), second, wav}, 0, {"second.mp3", "song.mp3", "tone.mp3"}},
        {{"--format", "wav", "-j", "2"}, {mp3(), second}, 0, {"second.wav", "song.wav"}},
        {{"--format", "flac"}, {mp3(), wav}, 0, {"song.flac", "tone.flac"}},
        {{"--format", "ogg"}, {mp3()}, 2, {}},
        {{"--format", ""}, {mp3()}, 2, {}},
        {{"--format"}, {mp3()}, 2, {}},
    };
    for (const auto& c : cases) {
        const QString folder = out() + QStringLiteral("/") + QString::number(&c - cases);
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        const ProgramRun r = runTarnwick(QStringList{QStringLiteral("convert"), QStringLiteral("-o"), folder} + c.options + c.sources);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_EQ(filesIn(folder), c.made);
        for (const QString& made : c.made) {
            if (!made.endsWith(QLatin1String(".mp3"))) continue;
            EXPECT_FALSE(mp3Frames(readFile(folder + QLatin1Char('/') + made)).empty()) << made.toStdString();
        }
        if (c.exitCode == 2 && c.options.size() == 2) {
            EXPECT_TRUE(r.err.contains(QStringLiteral("--format takes mp3 or wav or flac"))) << r.err.toStdString();
        }
        if (c.exitCode == 2) {
            EXPECT_TRUE(r.err.contains(QStringLiteral("convert [-o DIR]")));  // the usage follows
        }
    }
}

// The command refuses a re-encode over the source itself, one file at a time or on workers.
TEST_F(Reencode, CommandLineRefusesWritingOverTheSource) {
    const QString source = path(QStringLiteral("same.mp3"));
    ASSERT_TRUE(QFile::copy(mp3(), source));
    const QByteArray before = readFile(source);
    for (const QStringList& jobs : {QStringList{"-j", "1"}, QStringList{"-j", "2"}}) {
        SCOPED_TRACE(jobs.join(QLatin1Char(' ')).toStdString());
        const QStringList filesBefore = filesIn(dir.path());
        const ProgramRun r = runTarnwick(QStringList{QStringLiteral("convert"), QStringLiteral("-o"), dir.path(), QStringLiteral("--format"),
                                                     QStringLiteral("mp3")} +
                                         jobs + QStringList{source, mp3()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE((r.out + r.err).contains(QStringLiteral("row 1 writes %1, its own source").arg(source))) << (r.out + r.err).toStdString();
        EXPECT_EQ(readFile(source), before);
        EXPECT_EQ(filesIn(dir.path()), filesBefore);
    }
}

// The option's value name, which the usage and the shell completion show, lists the formats.
TEST(ConvertFormatOption, ValueNameListsTheFormats) {
    const ProgramRun r = runTarnwick({QStringLiteral("--complete-options"), QStringLiteral("convert")});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.split(QLatin1Char('\n')).contains(QStringLiteral("--format ") + OutputFormatNames(QStringLiteral("|"))))
        << r.out.toStdString();
}

}  // namespace
