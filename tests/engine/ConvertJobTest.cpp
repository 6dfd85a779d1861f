// The convert job through the job host: questions, rows, bars, default tags, cancel.
#include <gtest/gtest.h>

#include "ConvertJob.h"
#include "DecodeStep.h"
#include "EncodeStep.h"
#include "EngineTestSupport.h"
#include "mainbas.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// Drives RunConvertJob directly against a RecordingHost, so each test can read back every
// question, bar value, status line and row end the job sent to the host. Tagging is also recorded
// instead of performed, unless a test builds its own ConvertOptions.
class ConvertJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts by clearing the stored encoding settings, so a value written by an
        // earlier test cannot carry into this one.
        clearEncodingSettings();
        ASSERT_TRUE(dir.isValid());
        // Destinations point into this folder, and several tests put an old file there before the
        // job runs, so it has to exist first.
        QDir().mkpath(out());
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString out() const { return dir.filePath(QStringLiteral("out")); }
    // With OutputFormat::Wave, a WAV source becomes an MP3 row and an MP3 source becomes a WAV row
    // (see TypeAndDestinationFollowTheExtension). A source the job cannot convert fails the test
    // here but still returns the row.
    ConvertRow row(const QString& source) const {
        ConvertRow r;
        EXPECT_TRUE(MakeConvertRow(source, out(), OutputFormat::Wave, r));
        return r;
    }
    // Options with a recording tagger.
    ConvertOptions options(bool overwrite, bool writeTags = false) {
        ConvertOptions o;
        o.overwrite = overwrite;
        o.writeTags = writeTags;
        o.applyDefaultTags = [this](const QString& mp3) { tagged << mp3; };
        return o;
    }

    QTemporaryDir dir;
    // Answers are taken from `answers`, one per question in order. `onPump` runs whenever the job
    // hands control to the host, and setting `cancel` there is how a test asks the job to stop.
    RecordingHost host;
    QStringList tagged;
};

// The conversion type comes from the extension, whatever its letter case. The file's base name
// keeps its case, and a trailing slash on the folder makes no difference. Unknown or missing
// extensions return false.
TEST(ConvertRows, TypeAndDestinationFollowTheExtension) {
    ConvertRow r;
    ASSERT_TRUE(MakeConvertRow(QStringLiteral("/a/Song.mp3"), QStringLiteral("/out"), OutputFormat::Wave, r));
    EXPECT_EQ(r.type, ConversionType::Mp3ToWav);
    EXPECT_EQ(conversionText(r.type), QStringLiteral("MP3->WAV"));
    EXPECT_EQ(r.source, QStringLiteral("/a/Song.mp3"));
    // New outputs get lower-case extensions, whatever the source's.
    EXPECT_EQ(r.destination, QStringLiteral("/out/Song.wav"));
    // "WaV" is still read as a WAV source, and "/out/" with its slash yields the same folder as
    // "/out".
    ASSERT_TRUE(MakeConvertRow(QStringLiteral("/a/Take.WaV"), QStringLiteral("/out/"), OutputFormat::Wave, r));
    EXPECT_EQ(r.type, ConversionType::WavToMp3);
    EXPECT_EQ(conversionText(r.type), QStringLiteral("WAV->MP3"));
    EXPECT_EQ(r.destination, QStringLiteral("/out/Take.mp3"));
    ASSERT_TRUE(MakeConvertRow(QStringLiteral("/a/LOUD.MP3"), QStringLiteral("/out"), OutputFormat::Wave, r));
    EXPECT_EQ(r.destination, QStringLiteral("/out/LOUD.wav"));
    EXPECT_FALSE(MakeConvertRow(QStringLiteral("/a/notes.txt"), QStringLiteral("/out"), OutputFormat::Wave, r));
    EXPECT_FALSE(MakeConvertRow(QStringLiteral("/a/noext"), QStringLiteral("/out"), OutputFormat::Wave, r));
    // The exact wording is checked, punctuation included, because it is shown to the user as it
    // stands.
    EXPECT_EQ(convertReadyText(3), QStringLiteral("Total 3 files,ready for converting..."));
}

// Neither destination exists, so no question is asked. Both rows are tagged because writeTags is
// on.
TEST_F(ConvertJobTest, TwoRowsWithoutQuestionsFinishGreen) {
    ASSERT_TRUE(makeWav(path(QStringLiteral("a.wav")), 1.0));
    ASSERT_TRUE(makeWav(path(QStringLiteral("b.wav")), 1.0));
    const QList<ConvertRow> rows = {row(path(QStringLiteral("a.wav"))), row(path(QStringLiteral("b.wav")))};
    const ConvertJobResult r = RunConvertJob(host, rows, options(false, true));
    EXPECT_TRUE(r.allSucceeded());
    EXPECT_FALSE(r.cancelled);
    EXPECT_TRUE(host.asked.isEmpty());
    EXPECT_EQ(host.jobLines, (QStringList{QStringLiteral("WAV->MP3"), QStringLiteral("WAV->MP3")}));
    EXPECT_EQ(host.sources, (QStringList{rows[0].source, rows[1].source}));
    EXPECT_EQ(host.destinations, (QStringList{rows[0].destination, rows[1].destination}));
    // 50 is the total bar once the first of the two rows is finished, and 100 once both are.
    EXPECT_TRUE(host.totalBars.contains(50));
    EXPECT_EQ(host.totalBars.last(), 100);
    EXPECT_EQ(host.statuses.last(), QStringLiteral("Finish Converting!"));
    // The job reports Working first and Finished at the end, and `ends` holds one true for the
    // whole successful job.
    EXPECT_EQ(host.statusKinds.last(), JobStatus::Finished);
    EXPECT_EQ(host.statusKinds.first(), JobStatus::Working);
    EXPECT_EQ(host.ends, QList<bool>{true});
    EXPECT_EQ(host.startedRows, (QList<int>{1, 2}));
    EXPECT_EQ(tagged, (QStringList{rows[0].destination, rows[1].destination}));
    EXPECT_FALSE(mp3Frames(readFile(rows[1].destination)).empty());
}

// Answering No to the overwrite question skips the row. The job then counts as not all succeeded,
// so its final kind is Failed and its single end is false.
TEST_F(ConvertJobTest, ExistingDestinationAnsweredNoIsLeftUntouched) {
    ASSERT_TRUE(makeWav(path(QStringLiteral("a.wav")), 1.0));
    const ConvertRow r = row(path(QStringLiteral("a.wav")));
    ASSERT_TRUE(writeFile(r.destination, QByteArray("old content")));
    host.answers = {PromptAnswer::No};
    const ConvertJobResult result = RunConvertJob(host, {r}, options(false, true));
    ASSERT_EQ(host.asked.size(), 1);
    EXPECT_EQ(host.asked[0].text, r.destination + QStringLiteral(" existed, do you want to overwrite it?"));
    EXPECT_EQ(host.asked[0].buttons, PromptButtons::YesNoCancel);
    EXPECT_EQ(host.asked[0].title, QStringLiteral("Sonivex"));
    EXPECT_EQ(readFile(r.destination), QByteArray("old content"));
    EXPECT_EQ(result.rows[0].state, ConvertRowOutcome::State::Skipped);
    EXPECT_FALSE(result.allSucceeded());
    EXPECT_TRUE(tagged.isEmpty());
    // A skipped row still advances the total bar to the end.
    EXPECT_EQ(host.totalBars.last(), 100);
    // The status line went from empty straight to the finish text, which counts the skipped row.
    EXPECT_EQ(host.statuses, (QStringList{QString(), QStringLiteral("Finish Converting! 0 converted, 0 failed, 1 skipped")}));
    EXPECT_EQ(host.statusKinds.last(), JobStatus::Failed);
    // The skip is reported to the host with the shared reason constant, so the host can show why
    // the row did nothing.
    EXPECT_EQ(host.skipReasons, QStringList{kSkippedExisting});
    EXPECT_EQ(host.ends, QList<bool>{false});
}

// Answering Yes lets the new MP3 take the place of the old file.
TEST_F(ConvertJobTest, ExistingDestinationAnsweredYesIsReplaced) {
    ASSERT_TRUE(makeWav(path(QStringLiteral("a.wav")), 1.0));
    const ConvertRow r = row(path(QStringLiteral("a.wav")));
    // A longer old file: its tail must not survive (the destination is deleted first).
    ASSERT_TRUE(writeFile(r.destination, QByteArray(400000, 'x')));
    host.answers = {PromptAnswer::Yes};
    // writeTags is off here, so nothing is tagged.
    const ConvertJobResult result = RunConvertJob(host, {r}, options(false));
    EXPECT_TRUE(result.allSucceeded());
    const QByteArray mp3 = readFile(r.destination);
    EXPECT_LT(mp3.size(), 400000);
    EXPECT_FALSE(mp3.contains(QByteArray(100, 'x')));
}

// With overwrite set, an existing destination is replaced without a question.
TEST_F(ConvertJobTest, OverwriteBoxAsksNothing) {
    ASSERT_TRUE(makeWav(path(QStringLiteral("a.wav")), 1.0));
    const ConvertRow r = row(path(QStringLiteral("a.wav")));
    ASSERT_TRUE(writeFile(r.destination, QByteArray("old")));
    EXPECT_TRUE(RunConvertJob(host, {r}, options(true)).allSucceeded());
    EXPECT_TRUE(host.asked.isEmpty());
    EXPECT_NE(readFile(r.destination), QByteArray("old"));
}

// "Overwrite existing file" is for finished files: a row stopped mid-way once left its partial
// MP3 under the destination name and the complete old file was gone. The old file stays (also
// when its name differs only in letter case), the partial file is kept beside it under a name
// that says so, gets the tags, and the job names it.
TEST_F(ConvertJobTest, AStoppedRowNeverReplacesTheFileAtItsDestination) {
    // Eight seconds of audio keep the encode running across host pumps, so the cancel set on the
    // first pump arrives mid-row.
    ASSERT_TRUE(makeWav(path(QStringLiteral("a.wav")), 8.0));
    const ConvertRow r = row(path(QStringLiteral("a.wav")));
    // The second pass uses an old file whose name differs from the destination only in case, which
    // must be treated as the same file.
    for (const QString& oldName : {QStringLiteral("a.mp3"), QStringLiteral("A.MP3")}) {
        const QString old = out() + QLatin1Char('/') + oldName;
        ASSERT_TRUE(writeFile(old, QByteArray("complete old file")));
        RecordingHost stopping;
        stopping.onPump = [](RecordingHost& h) { h.cancel = true; };
        // Overwrite is on, so there is no overwrite question; this Yes answers the stop
        // confirmation.
        stopping.answers = {PromptAnswer::Yes};
        tagged.clear();
        const ConvertJobResult result = RunConvertJob(stopping, {r}, options(true, true));
        const QString partial = out() + QStringLiteral("/a.partial.mp3");
        EXPECT_TRUE(result.cancelled);
        EXPECT_EQ(result.rows[0].result, kStoppedPartialKept);
        EXPECT_EQ(readFile(old), QByteArray("complete old file")) << oldName.toStdString();
        EXPECT_GT(QFileInfo(partial).size(), 0);
        EXPECT_EQ(result.keptPartialFile, partial);
        EXPECT_EQ(stopping.statuses.last(), QStringLiteral("Stopped. The partial file %1 was kept.").arg(partial));
        EXPECT_EQ(tagged, QStringList{partial});
        // Exactly the untouched old file and the partial file remain.
        EXPECT_EQ(QDir(out()).entryList(QDir::Files).size(), 2) << QDir(out()).entryList().join(' ').toStdString();
        QFile::remove(old);
        QFile::remove(partial);
    }
}

// A destination that differs from an existing file only in letter case is that file: asked
// about with its real name, and replaced (not joined by a second spelling) when allowed.
TEST_F(ConvertJobTest, AnExistingFileInOtherLettersIsAskedAboutAndReplaced) {
    // The existing file is named "a.MP3" while the row's destination is "a.mp3". It is written
    // afresh before each answer so both passes start alike.
    ASSERT_TRUE(makeWav(path(QStringLiteral("a.wav")), 1.0));
    const ConvertRow r = row(path(QStringLiteral("a.wav")));
    const QString existing = out() + QStringLiteral("/a.MP3");
    for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
        ASSERT_TRUE(writeFile(existing, QByteArray("old")));
        RecordingHost asking;
        asking.answers = {answer};
        tagged.clear();
        const ConvertJobResult result = RunConvertJob(asking, {r}, options(false, true));
        ASSERT_EQ(asking.asked.size(), 1);
        EXPECT_TRUE(asking.asked[0].text.contains(existing)) << asking.asked[0].text.toStdString();
        // After either answer only the one file, with its original spelling, is in the folder.
        EXPECT_EQ(QDir(out()).entryList(QDir::Files), QStringList{QStringLiteral("a.MP3")});
        EXPECT_EQ(readFile(existing) == QByteArray("old"), answer == PromptAnswer::No);
        EXPECT_EQ(result.rows[0].state, answer == PromptAnswer::No ? ConvertRowOutcome::State::Skipped : ConvertRowOutcome::State::Done);
        EXPECT_EQ(tagged, answer == PromptAnswer::Yes ? QStringList{existing} : QStringList{});
    }
}

// Cancel in the overwrite question ends the whole job, not just the first row. The second row is
// never started and the success text is never shown.
TEST_F(ConvertJobTest, CancelInTheOverwriteQuestionEndsTheJobBeforeLaterRows) {
    ASSERT_TRUE(makeWav(path(QStringLiteral("a.wav")), 1.0));
    ASSERT_TRUE(makeWav(path(QStringLiteral("b.wav")), 1.0));
    const QList<ConvertRow> rows = {row(path(QStringLiteral("a.wav"))), row(path(QStringLiteral("b.wav")))};
    ASSERT_TRUE(writeFile(rows[0].destination, QByteArray("old")));
    host.answers = {PromptAnswer::Cancel};
    const ConvertJobResult result = RunConvertJob(host, rows, options(false));
    EXPECT_TRUE(result.cancelled);
    // The Cancel answer is passed back to the host as its cancel flag.
    EXPECT_TRUE(host.cancel);
    EXPECT_EQ(readFile(rows[0].destination), QByteArray("old"));
    EXPECT_FALSE(QFile::exists(rows[1].destination));
    EXPECT_EQ(result.rows[1].state, ConvertRowOutcome::State::NotReached);
    EXPECT_FALSE(host.statuses.contains(QStringLiteral("Finish Converting!")));
}

// No destination exists, so the only question is the stop confirmation raised by the cancel set on
// the first pump.
TEST_F(ConvertJobTest, StopConfirmedDuringAnEncodeEndsAfterThatRowAndStillTagsIt) {
    ASSERT_TRUE(makeWav(path(QStringLiteral("a.wav")), 8.0));
    ASSERT_TRUE(makeWav(path(QStringLiteral("b.wav")), 1.0));
    const QList<ConvertRow> rows = {row(path(QStringLiteral("a.wav"))), row(path(QStringLiteral("b.wav")))};
    host.onPump = [](RecordingHost& h) { h.cancel = true; };
    host.answers = {PromptAnswer::Yes};
    const ConvertJobResult result = RunConvertJob(host, rows, options(false, true));
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(host.askedTexts(), QStringList{QStringLiteral("Really want to stop converting?")});
    // The stopped row counts as Done, keeps its partial MP3 and is still tagged. The row after it
    // never starts, so only one job line appears.
    EXPECT_EQ(result.rows[0].state, ConvertRowOutcome::State::Done);
    EXPECT_EQ(result.rows[0].result, QStringLiteral("stopped: partial file kept"));
    EXPECT_TRUE(QFile::exists(rows[0].destination));  // the partial MP3 stays, closed
    // ...and the job says so.
    EXPECT_EQ(result.keptPartialFile, rows[0].destination);
    EXPECT_EQ(host.statuses.last(), QStringLiteral("Stopped. The partial file %1 was kept.").arg(rows[0].destination));
    EXPECT_EQ(host.statusKinds.last(), JobStatus::Cancelled);
    // A cancelled job sends no end notice to the host, unlike a finished or failed one.
    EXPECT_TRUE(host.ends.isEmpty());
    EXPECT_EQ(tagged, QStringList{rows[0].destination});
    EXPECT_FALSE(QFile::exists(rows[1].destination));
    EXPECT_EQ(host.jobLines.size(), 1);
}

// A 24-bit PCM WAV is rejected with its own text. The good row after it still converts and is the
// only one tagged.
TEST_F(ConvertJobTest, FailedRowShowsItsTextGetsNoTagAndTheJobGoesOn) {
    ASSERT_TRUE(writeFile(path(QStringLiteral("bad.wav")),
                          riff({chunk("fmt ", fmtBody(1, 2, 44100, 24)), chunk("data", QByteArray(600, '\0'))})));
    ASSERT_TRUE(makeWav(path(QStringLiteral("good.wav")), 1.0));
    const QList<ConvertRow> rows = {row(path(QStringLiteral("bad.wav"))), row(path(QStringLiteral("good.wav")))};
    const ConvertJobResult result = RunConvertJob(host, rows, options(false, true));
    EXPECT_EQ(result.rows[0].result, QStringLiteral("unsupported WAV format: 24-bit"));
    EXPECT_TRUE(host.statuses.contains(QStringLiteral("unsupported WAV format: 24-bit")));
    // Each row end is reported as "done:" followed by the row's error text; a successful row has
    // empty text.
    EXPECT_EQ(host.rowEnds, (QStringList{QStringLiteral("done:unsupported WAV format: 24-bit"), QStringLiteral("done:")}));
    EXPECT_EQ(tagged, QStringList{rows[1].destination});
    EXPECT_FALSE(result.allSucceeded());
    // A failed row must not end in the success line.
    EXPECT_EQ(host.statuses.last(), QStringLiteral("Finish Converting! 1 converted, 1 failed, 0 skipped"));
    EXPECT_EQ(host.statusKinds.last(), JobStatus::Failed);
}

// An "MP3->MP3" row is a re-encode (it once did nothing and passed for done): a source
// without MPEG audio fails the row, and neither the output nor its temporary WAV is left.
TEST_F(ConvertJobTest, Mp3ToMp3RowOfAFileWithoutAudioFailsAndLeavesNothing) {
    // 5000 bytes of 'x' hold no MPEG frame. The row is built by hand because MakeConvertRow with
    // OutputFormat::Wave turns an MP3 source into a WAV row.
    ASSERT_TRUE(writeFile(path(QStringLiteral("x.mp3")), QByteArray(5000, 'x')));
    const QList<ConvertRow> rows = {ConvertRow{path(QStringLiteral("x.mp3")), out() + QStringLiteral("/x.MP3"), ConversionType::Mp3ToMp3}};
    const ConvertJobResult result = RunConvertJob(host, rows, options(true, true));
    EXPECT_FALSE(result.allSucceeded());
    EXPECT_TRUE(result.rows[0].result.startsWith(QStringLiteral("mp3 input error"))) << result.rows[0].result.toStdString();
    EXPECT_TRUE(tagged.isEmpty());
    // Hidden files are listed as well, so a leftover temporary file would also make the folder
    // non-empty.
    EXPECT_TRUE(QDir(out()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ConvertJobTest, Mp3AndWavRowsBothConvert) {
    // A real MP3 fixture needs the lame encoder on PATH; without it the test is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty()) SONIVEX_SKIP_WITHOUT_ORACLE("lame makes the MP3 fixture");
    ASSERT_TRUE(makeWav(path(QStringLiteral("src.wav")), 2.0));
    QProcess lame;
    lame.start(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("128"),
                                        path(QStringLiteral("src.wav")), path(QStringLiteral("song.mp3"))});
    ASSERT_TRUE(lame.waitForFinished(60000));
    // The rows run in both directions: the lame MP3 to WAV, and the WAV to MP3.
    const QList<ConvertRow> rows = {row(path(QStringLiteral("song.mp3"))), row(path(QStringLiteral("src.wav")))};
    const ConvertJobResult result = RunConvertJob(host, rows, options(false));
    EXPECT_TRUE(result.allSucceeded()) << result.rows[0].result.toStdString();
    EXPECT_TRUE(host.asked.isEmpty());
    EXPECT_EQ(host.jobLines, (QStringList{QStringLiteral("MP3->WAV"), QStringLiteral("WAV->MP3")}));
    EXPECT_TRUE(host.totalBars.contains(50));
    EXPECT_EQ(host.totalBars.last(), 100);
    EXPECT_TRUE(ReadWavFormat(rows[0].destination).error.isEmpty());
}

}  // namespace

#include "AppIdentity.h"
#include "DefaultTags.h"

namespace {

// The real default-tag step: the default file's record is copied byte for byte.
TEST_F(ConvertJobTest, DefaultTagsAreCopiedIntoTheNewMp3) {
    // The job output and the default-tag file come from two different WAVs, so the copied record
    // cannot be confused with the rest of the file.
    ASSERT_TRUE(makeWav(path(QStringLiteral("a.wav")), 1.0));
    ASSERT_TRUE(makeWav(path(QStringLiteral("short.wav")), 0.2));
    // A default-tag file: a short MPEG audio file ending in a tag record.
    RecordingHost maker;
    // A default JobPosition stands for a stand-alone encode. An empty returned string means it
    // succeeded.
    ASSERT_EQ(EncodeWavToMp3(maker, JobPosition{}, EncodeKind::Convert, path(QStringLiteral("short.wav")),
                             path(QStringLiteral("defaults.mp3"))),
              QString());
    // The record follows the ID3v1 layout: "TAG", then 30-byte title, artist and album, a 4-byte
    // year, a 30-byte comment and one last byte, 3+30+30+30+4+30+1 = 128.
    QByteArray record("TAG");
    record += QByteArray("Default Title").leftJustified(30, '\0') + QByteArray("Artist").leftJustified(30, ' ') +
              QByteArray("Album").leftJustified(30, ' ') + QByteArray("1999") + QByteArray("note").leftJustified(30, ' ');
    record += char(17);
    ASSERT_EQ(record.size(), 128);
    QDir().mkpath(programFolder());
    // The default-tag file is the short MP3 with the record appended, placed where
    // DefaultTagFilePath points inside the program folder.
    ASSERT_TRUE(writeFile(DefaultTagFilePath(), readFile(path(QStringLiteral("defaults.mp3"))) + record));

    // applyDefaultTags is left unset here, so the job's own default-tag step runs instead of the
    // recorder.
    ConvertOptions o;
    o.writeTags = true;
    const ConvertRow r = row(path(QStringLiteral("a.wav")));
    ASSERT_TRUE(RunConvertJob(host, {r}, o).allSucceeded());
    EXPECT_EQ(readFile(r.destination).right(128), record);

    // A damaged default-tag file (no frame, no tag) said ok and wrote no tag: the row now says
    // why the tags are missing and the job does not count as a success.
    ASSERT_TRUE(writeFile(DefaultTagFilePath(), QByteArray(300, 'x')));
    RecordingHost damaged;
    const ConvertJobResult withDamaged = RunConvertJob(damaged, {r}, o);
    EXPECT_FALSE(withDamaged.allSucceeded());
    EXPECT_TRUE(withDamaged.rows[0].result.startsWith(QStringLiteral("default tags not written: ")))
        << withDamaged.rows[0].result.toStdString();
    EXPECT_TRUE(QFile::exists(r.destination));  // the MP3 itself is kept

    // Without a default-tag file the new MP3 gets no tag and nobody is asked anything.
    QFile::remove(DefaultTagFilePath());
    RecordingHost quiet;
    ASSERT_TRUE(RunConvertJob(quiet, {r}, o).allSucceeded());
    EXPECT_FALSE(readFile(r.destination).right(128).startsWith("TAG"));
    EXPECT_TRUE(quiet.asked.isEmpty());
}

}  // namespace

namespace {

// Where a step's fraction lands on the bars, for each place a step can take in a job.
TEST(BarMap, StepFractionsLandOnTheFileAndTotalBars) {
    // Each case pairs a bar map and a step fraction with the expected file bar value and the total
    // bar value derived from that file value.
    struct Case {
        const char* name;
        BarMap map;
        double fraction;
        int file, total;
    } cases[] = {
        {"only row, half done", BarMap::forRow({1, 1}), 0.5, 50, 50},
        {"row 2 of 4, done", BarMap::forRow({2, 4}), 1.0, 100, 50},
        {"row 2 of 4, second half at its middle", BarMap::forRow({2, 4}).secondHalf(), 0.5, 75, 44},
        {"row 3 of 3, first half done", BarMap::forRow({3, 3}).firstHalf(), 1.0, 50, 84},
        {"join decode over half the total bar", BarMap::forRow({2, 2}, 50), 1.0, 100, 50},
        {"join encode, second half of the total bar", BarMap{0, 100, 50, 50}, 0.25, 25, 62},
        {"file bar only", BarMap::forRow({2, 2}).fileOnly(), 0.4, 40, 0},
    };
    for (const Case& c : cases) {
        const int file = c.map.fileValue(c.fraction);
        EXPECT_EQ(file, c.file) << c.name;
        EXPECT_EQ(c.map.totalValue(file), c.total) << c.name;
    }
    // Bars are drawn only when their value changes.
    RecordingHost host;
    // Row 1 of 2: 0.001 still rounds to a file value of 0 and the second 0.5 repeats 50, so
    // neither is drawn. The file bar goes 0, 50, 100 while the total goes 0, 25, 50.
    StepBars bars(host, BarMap::forRow({1, 2}));
    for (double f : {0.0, 0.001, 0.5, 0.5, 1.0}) bars.show(f);
    EXPECT_EQ(host.fileBars, (QList<int>{0, 50, 100}));
    EXPECT_EQ(host.totalBars, (QList<int>{0, 25, 50}));
}

}  // namespace
