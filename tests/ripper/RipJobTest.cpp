// The rip job over CUE/BIN images: WAV byte for byte, MP3 of the right length with its tag,
// bars, cancel, overwrite questions and read failures.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "CrashGuard.h"
#include "DecodeStep.h"
#include "EngineTestSupport.h"
#include "RipJob.h"
#include "RipperTestSupport.h"
#include "SafeOutput.h"
#include "ScriptedPrompt.h"
#include "cMP3Info.h"
#include "clsFileIo.h"
#include "modAKRip32.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// Each test gets its own temporary folder with an empty out folder, and encoding settings are
// cleared so MP3 output uses the defaults. The drive opened by OpenCdDrivePath stays open between
// calls until CloseCdDrive, so TearDown closes it and no image carries over to the next test.
class RipJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        // If the temporary folder cannot be made, the test stops here.
        ASSERT_TRUE(dir.isValid());
        out = dir.path() + QStringLiteral("/out");
        QDir().mkpath(out);
        clearEncodingSettings();
    }
    void TearDown() override { CloseCdDrive(); }
    // Writes disc.bin and its CUE sheet, one track per entry in blocks, then opens the sheet as
    // the drive. A failed ASSERT only returns from this helper, so the test itself goes on.
    void openDisc(const QList<int>& blocks) {
        image = makeCdImage(dir.path(), QStringLiteral("disc"), blocks);
        ASSERT_TRUE(OpenCdDrivePath(image));
    }
    // Only the folder and format are set, so every other option, such as overwrite, keeps its
    // default.
    RipOptions options(OutputFormat format) {
        RipOptions o;
        o.outputFolder = out;
        o.format = format;
        return o;
    }
    // Lists every file in the output folder, hidden ones included, whose name contains the
    // temporary suffix. An empty list means the job cleaned up after itself.
    QStringList leftovers() const {
        return QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).filter(SafeOutput::temporarySuffix());
    }
    QTemporaryDir dir;
    QString out, image;
};

// The header is value-initialised, so a header that cannot be read reports a failure and yields 0.
uint32_t headerDataSize(const QString& wav) {
    WavHeader h{};
    EXPECT_TRUE(ReadWavHeader(wav, h)) << wav.toStdString();
    return h.dataSize;
}

}  // namespace

TEST_F(RipJobTest, WavTracksAreTheDiscBytesBehindACanonicalHeader) {
    openDisc(kTestDisc);  // the middle track has 27 blocks: one chunk of 26 and one of 1
    RecordingHost host;
    const RipJobResult r = RunRipJob(host, {1, 2, 3}, options(OutputFormat::Wave));
    ASSERT_TRUE(r.allSucceeded());
    for (int p = 1; p <= 3; ++p) {
        const QString wav = RipOutputName(out, p, OutputFormat::Wave);
        // The header must state exactly the track's bytes: its block count times kBlock.
        const uint32_t bytes = uint32_t(kTestDisc[p - 1] * kBlock);
        EXPECT_EQ(readFile(wav), makeWavHeader(bytes) + trackAudio(p, kTestDisc[p - 1])) << p;
    }
    // There is one job line per ripped track, all of the CD-to-WAV type.
    EXPECT_EQ(host.jobLines, QStringList(3, kTypeCdToWav));
    // Sources are indexed from 0, so entry 1 belongs to the second track.
    EXPECT_EQ(host.sources.value(1), QStringLiteral("CD Track 2"));
    EXPECT_EQ(host.statuses.last(), kFinishRipping);
    EXPECT_EQ(host.statusKinds.last(), JobStatus::Finished);
    // The job end is reported once, and as a success.
    EXPECT_EQ(host.ends, QList<bool>({true}));
    // Rows are counted from 1, one for each requested track.
    EXPECT_EQ(host.startedRows, QList<int>({1, 2, 3}));
    EXPECT_TRUE(leftovers().isEmpty());
    // Not the private mode of a temporary file.
    EXPECT_TRUE(QFileInfo(RipOutputName(out, 1, OutputFormat::Wave)).permissions() & QFileDevice::ReadOther);
}

// A one-block track gives the 44-byte canonical header plus one block. The names show that a
// trailing slash on the folder gives no doubled separator.
TEST_F(RipJobTest, OneBlockTrackAndNames) {
    openDisc({1, 30});
    RecordingHost host;
    ASSERT_TRUE(RunRipJob(host, {1}, options(OutputFormat::Wave)).allSucceeded());
    EXPECT_EQ(QFileInfo(RipOutputName(out, 1, OutputFormat::Wave)).size(), 44 + 2352);
    EXPECT_EQ(RipOutputName(QStringLiteral("/music"), 3, OutputFormat::Mp3), QStringLiteral("/music/track03.mp3"));
    EXPECT_EQ(RipOutputName(QStringLiteral("/music/"), 12, OutputFormat::Wave), QStringLiteral("/music/track12.wav"));
}

TEST_F(RipJobTest, TotalBarRoundsHalvesToEven) {
    // With chunks of 26 blocks, the 52-block middle track is read in two chunks, so a halfway
    // report comes between its start and end.
    openDisc({26, 52, 26});
    RecordingHost host;
    ASSERT_TRUE(RunRipJob(host, {1, 2, 3}, options(OutputFormat::Wave)).allSucceeded());
    // Second of three tracks half done: round(33 + 33 × 50 / 100) = round(49.5) = 50.
    EXPECT_EQ(host.totalBars, QList<int>({33, 33, 50, 66, 67, 100, 100}));
}

// CD audio runs at 75 blocks per second. Each MP3 frame holds 1152 samples at 44100 Hz. The
// 300-block track lasts 4 s, and the file may run at most four frames longer, about 0.104 s.
TEST_F(RipJobTest, Mp3TracksLastAsLongAsTheTrackAndCarryTheCdInformation) {
    openDisc({300, 27, 461});
    RipOptions o = options(OutputFormat::Mp3);
    o.cdInfo = CdInformation{QStringLiteral("Artist"), QStringLiteral("Album"), QStringLiteral("Rock"),
                             QStringLiteral("1999"), true, {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}};
    RecordingHost host;
    // Only tracks 1 and 3 are ripped. Track 3 still gets the third title, because titles follow
    // the disc position, not the order of ripping.
    ASSERT_TRUE(RunRipJob(host, {1, 3}, o).allSucceeded());
    for (int p : {1, 3}) {
        const QString mp3 = RipOutputName(out, p, OutputFormat::Mp3);
        const std::vector<Mp3Frame> frames = mp3Frames(readFile(mp3));
        ASSERT_FALSE(frames.empty()) << p;
        const double seconds = frames.size() * 1152.0 / 44100.0;
        const double expected = (p == 1 ? 300 : 461) / 75.0;
        // LAME adds its delay and padding: at most a few frames more.
        EXPECT_GE(seconds, expected) << p;
        EXPECT_LE(seconds, expected + 4 * 1152.0 / 44100.0) << p;
        // Decoded by the program's own decoder: the track's samples plus the encoder's delay.
        const QString wav = dir.path() + QStringLiteral("/decoded.wav");
        RecordingHost decodeHost;
        // An empty string back from DecodeToWav means success.
        ASSERT_EQ(DecodeToWav(decodeHost, {1, 1}, mp3, wav), QString()) << p;
        const WavFormat w = ReadWavFormat(wav);
        ASSERT_TRUE(w.error.isEmpty()) << w.error.toStdString();
        EXPECT_EQ(w.channels, 2);
        EXPECT_EQ(w.sampleRate, 44100u);
        // A 16-bit stereo sample takes 4 bytes, and a block holds 588 such samples. So 300 blocks
        // give 176400 samples, and up to three frames of encoder delay and padding are allowed on
        // top.
        const int64_t samples = w.dataLength / 4, trackSamples = (p == 1 ? 300 : 461) * 588;
        EXPECT_GE(samples, trackSamples) << p;
        EXPECT_LE(samples, trackSamples + 3 * 1152) << p;
        QFile::remove(wav);
        cMP3Info tag;
        tag.setFileName(mp3);
        tag.ReadTag();
        ASSERT_TRUE(tag.TagPresent()) << p;
        EXPECT_EQ(tag.Artist(), QStringLiteral("Artist"));
        EXPECT_EQ(tag.Album(), QStringLiteral("Album"));
        EXPECT_EQ(tag.Genre(), QStringLiteral("Rock"));
        EXPECT_EQ(tag.Year(), QStringLiteral("1999"));
        EXPECT_EQ(tag.title(), p == 1 ? QStringLiteral("One") : QStringLiteral("Three"));
    }
    // value(0) yields an empty string if no job line was recorded, so the check fails instead of
    // crashing.
    EXPECT_EQ(host.jobLines.value(0), kTypeCdToMp3);
}

// Without CD information the MP3 is written with no tag.
TEST_F(RipJobTest, NoCdInformationMeansNoTagAndDefaultTagsUseTheirStep) {
    openDisc({100});
    RecordingHost host;
    ASSERT_TRUE(RunRipJob(host, {1}, options(OutputFormat::Mp3)).allSucceeded());
    cMP3Info tag;
    tag.setFileName(RipOutputName(out, 1, OutputFormat::Mp3));
    tag.ReadTag();
    EXPECT_FALSE(tag.TagPresent());

    // With default tags chosen, the tag step runs exactly once, with the final name of the
    // finished file.
    RipOptions o = options(OutputFormat::Mp3);
    o.tags = RipTags::DefaultTags;
    QStringList tagged;
    o.applyDefaultTags = [&tagged](const QString& mp3) { tagged << mp3; };
    RecordingHost again;
    ASSERT_TRUE(RunRipJob(again, {1}, o).allSucceeded());
    EXPECT_EQ(tagged, QStringList({RipOutputName(out, 1, OutputFormat::Mp3)}));
}

// Fault: a cancelled WAV kept a header that stated the whole track.
TEST_F(RipJobTest, CancelledWavStatesTheDataWrittenAndStaysUnderItsName) {
    // 260 blocks make ten chunks. The pump raises cancel, and the stop question is answered Yes,
    // so the track ends early. The file keeps its own name, with a header that states only the
    // bytes written. The finish line and the job end are never reported.
    openDisc({26 * 10});
    RecordingHost host;
    host.answers = {PromptAnswer::Yes};
    host.onPump = [](RecordingHost& h) { h.cancel = true; };
    const RipJobResult r = RunRipJob(host, {1}, options(OutputFormat::Wave));
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(host.askedTexts(), QStringList({stopQuestionRipping()}));
    const QString wav = RipOutputName(out, 1, OutputFormat::Wave);
    const qint64 size = QFileInfo(wav).size();
    ASSERT_GT(size, 44);
    EXPECT_LT(size, 44 + 26 * 10 * kBlock);
    EXPECT_EQ(headerDataSize(wav), uint32_t(size - 44));
    // The data after the 44-byte header must be an exact prefix of the track's audio.
    EXPECT_EQ(readFile(wav).mid(44), trackAudio(1, 260).left(int(size - 44)));
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_NE(host.statuses.last(), kFinishRipping);
    EXPECT_EQ(host.statusKinds.last(), JobStatus::Cancelled);
    EXPECT_TRUE(host.ends.isEmpty());
}

TEST_F(RipJobTest, AnsweringNoToTheStopQuestionGoesOn) {
    // Cancel is raised but the stop question is answered No. The track is read to the end: 44
    // bytes of header plus 104 blocks.
    openDisc({26 * 4});
    RecordingHost host;
    host.answers = {PromptAnswer::No};
    host.cancel = true;  // pressed before the first chunk ends
    const RipJobResult r = RunRipJob(host, {1}, options(OutputFormat::Wave));
    EXPECT_FALSE(r.cancelled);
    EXPECT_TRUE(r.allSucceeded());
    EXPECT_EQ(QFileInfo(RipOutputName(out, 1, OutputFormat::Wave)).size(), 44 + 26 * 4 * kBlock);
}

// Cancel is raised at the start and confirmed, so the 520-block track (about 6.93 s) stops early.
// The MP3 must still parse into frames, last under half the track (about 3.47 s), and carry its
// tag.
TEST_F(RipJobTest, CancelledMp3IsAShorterValidFileWithItsTag) {
    openDisc({26 * 20});
    RipOptions o = options(OutputFormat::Mp3);
    o.cdInfo = CdInformation{QStringLiteral("A"), QStringLiteral("B"), QString(), QString(), true, {QStringLiteral("T")}};
    RecordingHost host;
    host.answers = {PromptAnswer::Yes};
    host.cancel = true;
    const RipJobResult r = RunRipJob(host, {1}, o);
    EXPECT_TRUE(r.cancelled);
    const QString mp3 = RipOutputName(out, 1, OutputFormat::Mp3);
    const std::vector<Mp3Frame> frames = mp3Frames(readFile(mp3));
    ASSERT_FALSE(frames.empty());
    EXPECT_LT(frames.size() * 1152.0 / 44100.0, 26 * 20 / 75.0 / 2);
    cMP3Info tag;
    tag.setFileName(mp3);
    tag.ReadTag();
    EXPECT_EQ(tag.title(), QStringLiteral("T"));
}

// With overwrite off, the first existing file asks and the answer No skips track 1. The second
// asks and Cancel ends the whole run, so track 3 is never read and its row stays NotReached. Both
// old files keep their bytes.
TEST_F(RipJobTest, OverwriteQuestionNoKeepsTheFileAndCancelStops) {
    openDisc({10, 10, 10});
    const QString first = RipOutputName(out, 1, OutputFormat::Wave);
    const QString second = RipOutputName(out, 2, OutputFormat::Wave);
    writeFile(first, "old one");
    writeFile(second, "old two");
    RipOptions o = options(OutputFormat::Wave);
    o.overwrite = false;
    RecordingHost host;
    host.answers = {PromptAnswer::No, PromptAnswer::Cancel};
    const RipJobResult r = RunRipJob(host, {1, 2, 3}, o);
    EXPECT_EQ(host.askedTexts().value(0), first + QStringLiteral(" existed, do you want to overwrite it?"));
    EXPECT_EQ(readFile(first), QByteArray("old one"));
    EXPECT_EQ(readFile(second), QByteArray("old two"));
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(QFile::exists(RipOutputName(out, 3, OutputFormat::Wave)));
    EXPECT_EQ(r.rows[0].state, RipTrackOutcome::State::Skipped);
    EXPECT_EQ(r.rows[2].state, RipTrackOutcome::State::NotReached);
}

// With the default options the old file is replaced by the full rip: header plus ten blocks.
TEST_F(RipJobTest, ExistingFileIsReplacedOnlyBySuccess) {
    openDisc({10});
    const QString wav = RipOutputName(out, 1, OutputFormat::Wave);
    writeFile(wav, "old");
    RecordingHost host;
    ASSERT_TRUE(RunRipJob(host, {1}, options(OutputFormat::Wave)).allSucceeded());
    EXPECT_EQ(readFile(wav), makeWavHeader(10 * kBlock) + trackAudio(1, 10));
}

// A track that cannot be read whole fails in words and leaves no file under its name.
TEST_F(RipJobTest, UnreadableBlocksFailTheTrackWithTheirReasonAndTheRunGoesOn) {
    // Tracks of 26 and 104 blocks.
    openDisc({26, 26 * 4});
    // The image loses its end after the table of contents was read.
    ASSERT_TRUE(QFile::resize(dir.path() + QStringLiteral("/disc.bin"), qint64(26 + 26 * 2) * kBlock));
    RecordingHost host;
    // Rows follow the order asked for, so row 0 is track 2. Track 1 is still ripped after that
    // failure.
    const RipJobResult r = RunRipJob(host, {2, 1}, options(OutputFormat::Wave));
    EXPECT_EQ(r.rows[0].result, QStringLiteral("disc.bin ends before block 78 of the disc: the image is shorter than its "
                                               "CUE sheet says"));
    EXPECT_EQ(r.rows[1].result, QString());
    EXPECT_FALSE(QFile::exists(RipOutputName(out, 2, OutputFormat::Wave)));
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_EQ(host.statuses.last(), QStringLiteral("Finish Tracks Ripping! 1 ripped, 1 failed, 0 skipped"));
    EXPECT_EQ(host.statusKinds.last(), JobStatus::Failed);
    EXPECT_EQ(host.ends, QList<bool>({false}));
}

// Fault: reads that came up short counted as success: a track whose INDEX lay past the end
// of the BIN got stale audio of an earlier read, a BIN shorter than one block gave an empty
// track reported "ok". Each such track fails, leaves no file under its name (an old one
// stays), and an empty track is never "ok".
TEST_F(RipJobTest, ShortImagesFailTheirTracksAndLeaveNoFile) {
    // Each case runs for WAV and MP3, over a stale file that must survive any failure. In case 1
    // the INDEX times are minutes:seconds:frames at 75 frames a second, so tracks start at blocks
    // 0, 30 and 75 of a 40-block BIN. Track 2 therefore breaks at block 40, and track 3 starts
    // past the end. A 2000-byte BIN is less than one block. 1.5 blocks hold one whole block, which
    // is enough for a track that succeeds.
    const struct {
        const char* what;
        QByteArray bin;
        const char* sheet;
        int track;
        QString reason;
    } cases[] = {
        {"index past the end", trackAudio(1, 40),
         "FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 00:00:30\n"
         " TRACK 03 AUDIO\n  INDEX 01 00:01:00\n",
         2, QStringLiteral("disc.bin ends before block 40 of the disc: the image is shorter than its CUE sheet says")},
        {"index past the end, last track", trackAudio(1, 40),
         "FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 00:00:30\n"
         " TRACK 03 AUDIO\n  INDEX 01 00:01:00\n",
         3, QStringLiteral("CD Track 3 holds no audio.")},
        {"2,000-byte image", QByteArray(2000, 'a'), "FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n", 1,
         QStringLiteral("CD Track 1 holds no audio.")},
        {"a block and a half", QByteArray(kBlock * 3 / 2, 'a'),
         "FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n", 1, QString()},
    };
    for (const auto& c : cases) {
        for (OutputFormat format : {OutputFormat::Wave, OutputFormat::Mp3}) {
            // Sheet and BIN are rewritten and reopened for each pass, because the drive is closed
            // at the end of every one.
            writeFile(dir.path() + QStringLiteral("/disc.bin"), c.bin);
            writeFile(dir.path() + QStringLiteral("/disc.cue"), c.sheet);
            ASSERT_TRUE(OpenCdDrivePath(dir.path() + QStringLiteral("/disc.cue"))) << c.what;
            const QString target = RipOutputName(out, c.track, format);
            writeFile(target, "old track");
            RecordingHost host;
            const RipJobResult r = RunRipJob(host, {c.track}, options(format));
            EXPECT_EQ(r.rows[0].result, c.reason) << c.what;
            // An empty reason is the success case.
            if (c.reason.isEmpty()) {
                // What lies whole in the file is read; the half block beyond it is no block.
                EXPECT_TRUE(r.allSucceeded()) << c.what;
            } else {
                EXPECT_FALSE(r.allSucceeded()) << c.what;
                EXPECT_EQ(readFile(target), QByteArray("old track")) << c.what;
            }
            EXPECT_TRUE(leftovers().isEmpty()) << c.what;
            // The target is removed and the drive closed so the next format or case starts over.
            QFile::remove(target);
            CloseCdDrive();
        }
    }
}

// The finish line counts ripped, failed and skipped tracks the way the other jobs count rows.
TEST_F(RipJobTest, FinishLineCountsRippedFailedAndSkippedTracks) {
    openDisc(kTestDisc);
    // The image loses the end of track 2 and all of track 3 after the table of contents was read.
    ASSERT_TRUE(QFile::resize(dir.path() + QStringLiteral("/disc.bin"), qint64(240) * kBlock));
    const QString third = RipOutputName(out, 3, OutputFormat::Wave);
    writeFile(third, "old three");
    // With overwrite off and the answer No, track 3 is skipped before any read, so its old file
    // stays and it counts as skipped, not failed.
    RipOptions o = options(OutputFormat::Wave);
    o.overwrite = false;
    RecordingHost host;
    host.answers = {PromptAnswer::No};
    const RipJobResult r = RunRipJob(host, {1, 2, 3}, o);
    EXPECT_FALSE(r.allSucceeded());
    EXPECT_EQ(r.succeeded(), 1);
    EXPECT_EQ(r.failed(), 1);
    EXPECT_EQ(r.skipped(), 1);
    EXPECT_EQ(host.statuses.last(), QStringLiteral("Finish Tracks Ripping! 1 ripped, 1 failed, 1 skipped"));
    // ripFinishText must build the same line from the result alone.
    EXPECT_EQ(ripFinishText(r), host.statuses.last());
    EXPECT_EQ(host.statusKinds.last(), JobStatus::Failed);
    EXPECT_EQ(host.skipReasons, QStringList{kSkippedExisting});
    EXPECT_EQ(readFile(third), QByteArray("old three"));
    EXPECT_EQ(host.ends, QList<bool>({false}));

    // Every track ripped: the plain finish line, shown as a success.
    RecordingHost clean;
    ASSERT_TRUE(RunRipJob(clean, {1}, options(OutputFormat::Wave)).allSucceeded());
    EXPECT_EQ(clean.statuses.last(), kFinishRipping);
    EXPECT_EQ(clean.statusKinds.last(), JobStatus::Finished);
}

// A track that fails replaces nothing: the file already under its name stays as it was (what
// was read before unreadable blocks is kept only where no file stood), and no temporary file
// is left behind.
TEST_F(RipJobTest, AFailedTrackLeavesTheOldFileAndNoTemporaryFile) {
    for (OutputFormat format : {OutputFormat::Wave, OutputFormat::Mp3}) {
        // Each format gets a fresh 104-block image, cut to 52 blocks, so the track breaks halfway.
        openDisc({26 * 4});
        ASSERT_TRUE(QFile::resize(dir.path() + QStringLiteral("/disc.bin"), qint64(26 * 2) * kBlock));
        const QString old = RipOutputName(out, 1, format);
        writeFile(old, "old track");
        QStringList tagged;
        RipOptions o = options(format);
        o.tags = RipTags::DefaultTags;
        // The default tag step must not run for a failed track.
        o.applyDefaultTags = [&](const QString& f) { tagged << f; };
        RecordingHost host;
        const RipJobResult r = RunRipJob(host, {1}, o);
        // Only the start of the reason is checked: the block where the image ends.
        EXPECT_TRUE(r.rows[0].result.startsWith(QLatin1String("disc.bin ends before block 52"))) << r.rows[0].result.toStdString();
        EXPECT_EQ(readFile(old), QByteArray("old track"));
        EXPECT_TRUE(tagged.isEmpty());
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
        CloseCdDrive();
        QFile::remove(old);
    }
}

// A stop keeps the track read so far beside the old file of its name (which it once
// replaced), and the track's result and the status line say so.
TEST_F(RipJobTest, StoppedTrackSaysItsPartialFileWasKept) {
    // Cancel is raised at the start and confirmed. What was read goes to
    // SafeOutput::partialName(wav, 1), while the old file under the track's name keeps its bytes.
    openDisc({26 * 10});
    const QString wav = RipOutputName(out, 1, OutputFormat::Wave);
    const QString partial = SafeOutput::partialName(wav, 1);
    writeFile(wav, "old track");
    RecordingHost host;
    host.answers = {PromptAnswer::Yes};
    host.cancel = true;
    const RipJobResult r = RunRipJob(host, {1}, options(OutputFormat::Wave));
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.rows[0].result, kStoppedPartialKept);
    EXPECT_EQ(readFile(wav), QByteArray("old track"));
    EXPECT_EQ(r.keptPartialFile, partial);
    // The kept partial file is a valid WAV whose header states its own data length.
    EXPECT_EQ(headerDataSize(partial), uint32_t(QFileInfo(partial).size() - 44));
    EXPECT_EQ(host.statuses.last(), QStringLiteral("Stopped. The partial file %1 was kept.").arg(partial));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(RipJobTest, WithoutADriveEveryTrackFailsWithTheHandleError) {
    // The drive is closed explicitly, so no open image can serve the job.
    CloseCdDrive();
    RecordingHost host;
    const RipJobResult r = RunRipJob(host, {1}, options(OutputFormat::Wave));
    EXPECT_EQ(r.rows[0].result, QStringLiteral("no CD drive is open"));
    EXPECT_FALSE(QFile::exists(RipOutputName(out, 1, OutputFormat::Wave)));
}

// A tag step that fails is the track's result and counts as a failure; the file stays.
TEST_F(RipJobTest, AFailedTagStepFailsTheTrackAndKeepsItsFile) {
    // Two MP3 tracks are ripped. The tag step throws only for track01, so track 2 succeeds.
    openDisc({100, 30});
    RipOptions o = options(OutputFormat::Mp3);
    o.tags = RipTags::DefaultTags;
    const QString broken = QStringLiteral("default tags not written: the tag file is damaged");
    o.applyDefaultTags = [&broken](const QString& mp3) {
        if (mp3.endsWith(QStringLiteral("track01.mp3"))) throw ProgramError(0, QStringLiteral("Sonivex"), broken);
    };
    RecordingHost host;
    const RipJobResult r = RunRipJob(host, {1, 2}, o);
    EXPECT_EQ(r.rows.value(0).result, broken);
    EXPECT_EQ(r.failed(), 1);
    EXPECT_EQ(r.succeeded(), 1);
    // Each row end is "done:" followed by the row's result, which is empty for a success.
    EXPECT_EQ(host.rowEnds, (QStringList{QStringLiteral("done:") + broken, QStringLiteral("done:")}));
    EXPECT_EQ(host.statuses.last(), QStringLiteral("Finish Tracks Ripping! 1 ripped, 1 failed, 0 skipped"));
    // The MP3 whose tag step failed is still on disk.
    EXPECT_GT(QFileInfo(RipOutputName(out, 1, OutputFormat::Mp3)).size(), 0);
}
