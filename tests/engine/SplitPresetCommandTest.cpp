// `tarnwick split` with a preset, end to end: an album MP3 and its CUE sheet become one file per
// track of the right length (decoded by us and by mpg123, or counted by metaflac) with the
// sheet's titles in the tags; silences are cut inside; parts and fixed lengths decode to
// their boundaries; a sheet naming a missing file or a FIFO fails naming it; usage errors.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <cmath>

#include "FlacFile.h"
#include "GaplessSupport.h"
#include "Id3v2Tag.h"
#include "ProgramRun.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// Sample rate of every generated WAV, so expected lengths are written as seconds times kRate, in
// frames per channel; for example 1.5 s is 66150 frames.
constexpr int kRate = 44100;

class SplitPresetCommandTest : public OracleTest {
protected:
    // The external programs these tests call: lame encodes the inputs, mpg123 decodes MP3s to
    // check our decoding against, metaflac counts FLAC samples.
    SplitPresetCommandTest() : OracleTest({"lame", "mpg123", "metaflac"}) {}

    // A stereo WAV of tones (a different pitch each) and digital silences, in seconds, encoded
    // by lame (CBR 128, with the information frame that makes the decoding exact) as `mp3`.
    void makeMp3(const QString& mp3, const std::vector<std::pair<double, bool>>& pieces) {
        // Pieces are appended in order, so the file's length is the sum of the pieces and each
        // boundary falls at a known second.
        QByteArray pcm;
        double pitch = 330;
        for (const auto& [seconds, tone] : pieces) {
            // Rounded frame count; with 4 bytes per frame (two channels of 16 bits), 1.5 s gives
            // 66150 frames and 264600 bytes.
            const long frames = std::lround(seconds * kRate);
            QByteArray piece(qsizetype(frames) * 4, '\0');
            auto* s = reinterpret_cast<int16_t*>(piece.data());
            // A silent piece skips the loop and stays all zeros; a tone writes the same sample to
            // the left and right channels at amplitude 9000.
            for (long i = 0; tone && i < frames; ++i)
                s[2 * i] = s[2 * i + 1] = int16_t(std::lround(9000 * std::sin(2 * M_PI * pitch * double(i) / kRate)));
            // The pitch changes only after a tone, so tones are 330, 495, then 742.5 Hz whatever
            // silences lie between them.
            if (tone) pitch *= 1.5;
            pcm += piece;
        }
        // A failed ASSERT here returns from this helper only, not from the calling test.
        ASSERT_TRUE(writeFile(path("in.wav"), makeWavHeader(uint32_t(pcm.size()), 2, kRate) + pcm));
        // in.wav is left in the test folder; the last test uses it as an input that is not an MP3.
        ASSERT_TRUE(runTool(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("128"),
                                                     path("in.wav"), mp3}));
    }

    // The samples a file decodes to: ours and mpg123's for an MP3 (which must agree), the
    // WAV's own, metaflac's count for FLAC.
    long decodedFrames(const QString& file) {
        // The suffix picks how to count: wav and flac are counted directly, anything else is
        // treated as an MP3 and decoded twice.
        const QString ext = QFileInfo(file).suffix();
        if (ext == QLatin1String("wav")) return readWavPcm(file).frames();
        if (ext == QLatin1String("flac")) {
            QProcess p;
            p.start(QStringLiteral("metaflac"), {QStringLiteral("--show-total-samples"), file});
            p.waitForFinished();
            // If metaflac prints nothing, toLong gives 0, so the length check fails rather than
            // the test stopping.
            return QString::fromLatin1(p.readAllStandardOutput()).trimmed().toLong();
        }
        const QString decoded = path(QStringLiteral("decoded"));
        // Every call writes into the same "decoded" folder, so --overwrite is passed for base
        // names that repeat across rounds, such as "01 First Light".
        const ProgramRun run = runTarnwick({QStringLiteral("convert"), QStringLiteral("--overwrite"), QStringLiteral("-o"), decoded, file});
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
        // The program names its output after the input's base name with .wav, so "02 Second _
        // Part.mp3" is read back as "02 Second _ Part.wav".
        const long ours = readWavPcm(decoded + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".wav")).frames();
        const long theirs = readWavPcm(mpg123ToWav(file, path(QStringLiteral("mpg123.wav")))).frames();
        // Our decoder and mpg123 must give the same frame count; the test's expected length is
        // then checked against ours.
        EXPECT_EQ(ours, theirs) << qPrintable(file);
        return ours;
    }

    // The files of a folder, sorted by name.
    QStringList filesIn(const QString& folder) const {
        // Name order is track order because split outputs begin with "01", "02" or end with "-
        // 01"; a missing folder gives an empty list, which the failure tests use to check nothing
        // was written.
        QStringList out;
        for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) out << folder + QLatin1Char('/') + name;
        return out;
    }

    ProgramRun split(const QStringList& args) {
        // --quiet is put before the caller's arguments on every run.
        return runTarnwick(QStringList{QStringLiteral("split"), QStringLiteral("--quiet")} + args);
    }
};

// Three tracks starting at 0 s, 2 s and 5 s; track 2 carries a slash in its title and its own
// performer, and track 3 runs to the end of the file.
const char* const kSheet =
    "PERFORMER \"The Band\"\nTITLE \"The Album\"\nFILE \"album.mp3\" MP3\n"
    "  TRACK 01 AUDIO\n    TITLE \"First Light\"\n    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n    TITLE \"Second / Part\"\n    PERFORMER \"A Guest\"\n    INDEX 01 00:02:00\n"
    "  TRACK 03 AUDIO\n    TITLE \"Third\"\n    INDEX 01 00:05:00\n";

TEST_F(SplitPresetCommandTest, ACueSheetGivesOneTaggedFilePerTrackOfItsLength) {
    // 2 + 3 + 1.5 s makes a 6.5 s album, so track 3 is the remaining 1.5 s and each tone lies
    // wholly within one track.
    makeMp3(path("album.mp3"), {{2, true}, {3, true}, {1.5, true}});
    ASSERT_TRUE(writeFile(path("album.cue"), kSheet));
    // 88200, 132300 and 66150 frames.
    const long lengths[] = {2 * kRate, 3 * kRate, long(1.5 * kRate)};
    const QStringList titles = {QStringLiteral("First Light"), QStringLiteral("Second / Part"), QStringLiteral("Third")};
    // The slash in "Second / Part" becomes an underscore in the file name, while the tag keeps the
    // title as written.
    const QStringList names = {QStringLiteral("01 First Light"), QStringLiteral("02 Second _ Part"), QStringLiteral("03 Third")};
    // Lossless MP3 cuts, re-encoded MP3s, WAV and FLAC.
    const std::vector<std::pair<const char*, QStringList>> formats = {
        {"mp3", {}}, {"mp3", {QStringLiteral("--reencode")}}, {"wav", {QStringLiteral("--wav")}},
        {"flac", {QStringLiteral("--format"), QStringLiteral("flac")}}};
    int round = 0;
    for (const auto& [ext, options] : formats) {
        SCOPED_TRACE(qPrintable(options.join(' ')));
        // Each format writes to its own folder so a round's count of three files is not mixed with
        // earlier outputs.
        const QString out = path(QStringLiteral("out%1").arg(round++));
        const ProgramRun run = split(QStringList{QStringLiteral("--cue"), path("album.cue"), QStringLiteral("-o"), out} + options);
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
        const QStringList files = filesIn(out);
        ASSERT_EQ(files.size(), 3) << qPrintable(files.join(' '));
        for (int t = 0; t < 3; ++t) {
            SCOPED_TRACE(t + 1);
            EXPECT_EQ(QFileInfo(files[t]).fileName(), names[t] + QLatin1Char('.') + QLatin1String(ext));
            EXPECT_EQ(decodedFrames(files[t]), lengths[t]);
            if (QLatin1String(ext) == QLatin1String("mp3")) {
                const Id3v2Info tag = ReadId3v2(files[t]);
                EXPECT_EQ(tag.title, titles[t]);
                // Track 2 takes its own PERFORMER; the others fall back to the sheet's.
                EXPECT_EQ(tag.artist, t == 1 ? QStringLiteral("A Guest") : QStringLiteral("The Band"));
                EXPECT_EQ(tag.album, QStringLiteral("The Album"));
                EXPECT_EQ(tag.track, t + 1);
                EXPECT_EQ(tag.trackTotal, 3);
            } else if (QLatin1String(ext) == QLatin1String("flac")) {
                const VorbisComments comments = ReadFlacComments(files[t]);
                EXPECT_TRUE(comments.contains({QStringLiteral("TITLE"), titles[t]}));
                EXPECT_TRUE(comments.contains({QStringLiteral("TRACKNUMBER"), QString::number(t + 1)}));
                EXPECT_TRUE(comments.contains({QStringLiteral("ALBUM"), QStringLiteral("The Album")}));
            }
        }
    }
}

TEST_F(SplitPresetCommandTest, AFileGivenBesideTheSheetIsSplitInsteadOfTheOneItNames) {
    // A 7 s file against a sheet whose last track starts at 5 s.
    makeMp3(path("other.mp3"), {{7, true}});
    ASSERT_TRUE(writeFile(path("album.cue"), kSheet));  // names album.mp3, which does not exist
    const ProgramRun run = split({QStringLiteral("--cue"), path("album.cue"), QStringLiteral("-o"), path("out"), path("other.mp3")});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    const QStringList files = filesIn(path("out"));
    ASSERT_EQ(files.size(), 3);
    // Track 3 runs from 5 s to the 7 s end of the given file: 2 s, 88200 frames.
    EXPECT_EQ(decodedFrames(files[2]), 2 * kRate);
}

TEST_F(SplitPresetCommandTest, ASheetNamingAMissingFileOrAFifoFailsNamingIt) {
    makeMp3(path("album.mp3"), {{7, true}});
    // Opening a FIFO for reading blocks until a writer appears, so the cases that name pipe.mp3
    // finish only if it is rejected without being read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.mp3")).constData(), 0600), 0);
    struct Case {
        const char* name;
        QByteArray sheet;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"missing", "FILE \"gone.mp3\" MP3\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n",
         QStringLiteral("bad.cue: the file \"gone.mp3\" it names does not exist")},
        {"fifo", "FILE \"pipe.mp3\" MP3\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n",
         QStringLiteral("bad.cue: the file \"pipe.mp3\" it names cannot be read: not a regular file")},
        {"not a sheet", "just some words\n", QStringLiteral("bad.cue: ")},
        {"past the end", "FILE \"album.mp3\" MP3\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 09:00:00\n",
         QStringLiteral("bad.cue: track 2 starts after the end of the file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(path("bad.cue"), c.sheet));
        const ProgramRun run = split({QStringLiteral("--cue"), path("bad.cue"), QStringLiteral("-o"), path("out")});
        // Exit code 1 marks input that fails, as against 2 for usage errors in the last test.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(c.expected)) << qPrintable(run.err);
        EXPECT_TRUE(filesIn(path("out")).isEmpty());
    }
    // The sheet itself missing, or a FIFO.
    for (const QString& sheet : {path("none.cue"), path("pipe.mp3")}) {
        const ProgramRun run = split({QStringLiteral("--cue"), sheet, QStringLiteral("-o"), path("out")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(sheet)) << qPrintable(run.err);
    }
}

TEST_F(SplitPresetCommandTest, SilencesOfTwoSecondsAreCutInside) {
    // Tones of 1.5 s, 1 s and 1.2 s between silences of 2 s, with 0.5 s of silence at each end.
    makeMp3(path("tones.mp3"), {{0.5, false}, {1.5, true}, {2, false}, {1, true}, {2, false}, {1.2, true}, {0.5, false}});
    // Silence 1 spans 0.5 + 1.5 = 2.0 s to 4.0 s, silence 2 spans 4.0 + 1 = 5.0 s to 7.0 s.
    const double silenceStarts[] = {2.0, 5.0}, silenceEnds[] = {4.0, 7.0};
    // The whole file, silences included: 8.7 s, 383670 frames.
    const long kToneSamples = 22050 + 66150 + 88200 + 44100 + 88200 + 52920 + 22050;
    for (const QStringList& format : {QStringList{QStringLiteral("--wav")}, QStringList{}}) {
        SCOPED_TRACE(qPrintable(format.join(' ')));
        // With no format option the parts are MP3s, written to the folder "mp3".
        const QString out = path(format.isEmpty() ? QStringLiteral("mp3") : QStringLiteral("wav"));
        const ProgramRun run = split(QStringList{QStringLiteral("--silence"), QStringLiteral("-o"), out, path("tones.mp3")} + format);
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
        const QStringList files = filesIn(out);
        ASSERT_EQ(files.size(), 3) << qPrintable(files.join(' '));
        EXPECT_EQ(QFileInfo(files[0]).completeBaseName(), QStringLiteral("tones - 01"));
        long at = 0;
        for (int cut = 0; cut < 2; ++cut) {
            // The running sum of part lengths is the position of each cut: the first must fall
            // between 2.5 and 3.5 s, the second between 5.5 and 6.5 s.
            at += decodedFrames(files[cut]);
            const double seconds = double(at) / kRate;
            // Inside the silence, near its middle (the encoder smears a little tone into it).
            EXPECT_GT(seconds, silenceStarts[cut] + 0.5) << cut;
            EXPECT_LT(seconds, silenceEnds[cut] - 0.5) << cut;
        }
        at += decodedFrames(files[2]);
        // The three parts together must equal the source exactly, so no frames are dropped or
        // repeated at the cuts.
        EXPECT_EQ(at, kToneSamples);  // nothing lost
    }
    // A minimum longer than the silences: one part, the whole file.
    const ProgramRun longer = split({QStringLiteral("--silence"), QStringLiteral("--min-silence"), QStringLiteral("2.5"), QStringLiteral("--wav"),
                                     QStringLiteral("-o"), path("longer"), path("tones.mp3")});
    ASSERT_EQ(longer.exitCode, 0) << qPrintable(longer.err);
    ASSERT_EQ(filesIn(path("longer")).size(), 1);
    EXPECT_EQ(decodedFrames(filesIn(path("longer"))[0]), kToneSamples);
}

TEST_F(SplitPresetCommandTest, PartsAndFixedLengthsDecodeToTheirBoundaries) {
    // Five seconds: 220500 frames.
    makeMp3(path("five.mp3"), {{5, true}});
    struct Case {
        QStringList options;
        std::vector<long> lengths;
    };
    // 220500 split evenly: 2 × 110250, 3 × 73500, 4 × 55125.
    const std::vector<Case> cases = {
        {{QStringLiteral("--parts"), QStringLiteral("2")}, {110250, 110250}},
        {{QStringLiteral("--parts"), QStringLiteral("3")}, {73500, 73500, 73500}},
        {{QStringLiteral("--parts"), QStringLiteral("4")}, {55125, 55125, 55125, 55125}},
        {{QStringLiteral("--every"), QStringLiteral("00:02")}, {88200, 88200, 44100}},  // a remainder part
        {{QStringLiteral("--every"), QStringLiteral("00:01:50")}, {66150, 66150, 66150, 22050}},
        {{QStringLiteral("--every"), QStringLiteral("00:05")}, {220500}},
    };
    int round = 0;
    for (const Case& c : cases) {
        // Each case runs for MP3 and WAV outputs, each in a fresh folder numbered by round.
        for (const QStringList& format : {QStringList{}, QStringList{QStringLiteral("--wav")}}) {
            SCOPED_TRACE(qPrintable((c.options + format).join(' ')));
            const QString out = path(QStringLiteral("out%1").arg(round++));
            const ProgramRun run = split(c.options + format + QStringList{QStringLiteral("-o"), out, path("five.mp3")});
            ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
            const QStringList files = filesIn(out);
            ASSERT_EQ(size_t(files.size()), c.lengths.size()) << qPrintable(files.join(' '));
            for (size_t i = 0; i < c.lengths.size(); ++i) EXPECT_EQ(decodedFrames(files[qsizetype(i)]), c.lengths[i]) << i;
        }
    }
}

TEST_F(SplitPresetCommandTest, PresetsRefuseOptionsThatDoNotGoWithThem) {
    makeMp3(path("five.mp3"), {{5, true}});
    struct Case {
        QStringList args;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {{QStringLiteral("--parts"), QStringLiteral("2"), QStringLiteral("--every"), QStringLiteral("00:01")}, "give one of"},
        {{QStringLiteral("--parts"), QStringLiteral("2"), QStringLiteral("--start"), QStringLiteral("00:00:00"), QStringLiteral("--end"), QStringLiteral("00:01:00")},
         "--start and --end cut one segment"},
        {{QStringLiteral("--parts"), QStringLiteral("0")}, "--parts takes a number"},
        {{QStringLiteral("--every"), QStringLiteral("soon")}, "--every takes a length"},
        {{QStringLiteral("--every"), QStringLiteral("00:00")}, "--every takes a length"},
        {{QStringLiteral("--threshold"), QStringLiteral("-40"), QStringLiteral("--parts"), QStringLiteral("2")}, "go with --silence"},
        {{QStringLiteral("--silence"), QStringLiteral("--threshold"), QStringLiteral("loud")}, "--threshold takes decibels"},
        {{QStringLiteral("--silence"), QStringLiteral("--min-silence"), QStringLiteral("-1")}, "--min-silence takes seconds"},
        {{QStringLiteral("--cue"), path("a.cue"), path("five.mp3"), path("five.mp3")}, "--cue splits one file"},
        {{QStringLiteral("--parts"), QStringLiteral("2"), QStringLiteral("--format"), QStringLiteral("ogg")}, "--format takes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        QStringList args = c.args + QStringList{QStringLiteral("-o"), path("out")};
        // The --cue case already ends with two input files, so five.mp3 is not appended again; the
        // error about splitting one file is what is expected there.
        if (!c.args.contains(QStringLiteral("--cue"))) args << path("five.mp3");
        const ProgramRun run = split(args);
        // Exit code 2 marks a usage error.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.expected))) << qPrintable(run.err);
    }
    // No refused run may leave a file in the output folder.
    EXPECT_TRUE(filesIn(path("out")).isEmpty());
    // A file that is no MP3 fails, named.
    const ProgramRun notMp3 = split({QStringLiteral("--parts"), QStringLiteral("3"), QStringLiteral("-o"), path("out"), path("in.wav")});
    EXPECT_EQ(notMp3.exitCode, 1);
    EXPECT_TRUE(notMp3.err.contains(path("in.wav"))) << qPrintable(notMp3.err);
}

}  // namespace
