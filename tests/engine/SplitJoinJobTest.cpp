// The split and join jobs end to end: segments cut from a tone whose frequency changes every
// second, joins compared with the sources' own decodings, the same-file and format checks,
// cancels and failed sources, and the two commands.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <cmath>

#include "DecodeStep.h"
#include "EngineTestSupport.h"
#include "JoinJob.h"
#include "ProgramRun.h"
#include "SafeOutput.h"
#include "SplitJob.h"
#include "mainbas.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

constexpr int kRate = 44100;
constexpr int kFrame = 1152;  // samples per MPEG-1 layer III frame
// Tone power below which a tone is absent: the fixtures' tones (amplitude 9000) measure 2e7.
constexpr double kQuiet = 1e5;

// A tool these tests need: without it they skip, or fail when the oracles are required.
#define NEED_TOOL(tool)                                                                                  \
    if (QStandardPaths::findExecutable(QStringLiteral(tool)).isEmpty()) {                               \
        if (qEnvironmentVariable("SONIVEX_REQUIRE_ORACLES") == QLatin1String("1")) FAIL() << tool " is missing"; \
        GTEST_SKIP() << tool " is needed for the fixtures";                                            \
    }

// Stereo PCM whose tone is 200 Hz in second 0, 300 Hz in second 1, and so on.
QByteArray steppedTone(int seconds, int rate = kRate, int channels = 2) {
    QByteArray pcm(qsizetype(seconds) * rate * channels * 2, '\0');
    auto* s = reinterpret_cast<int16_t*>(pcm.data());
    double phase = 0.0;
    for (int i = 0; i < seconds * rate; ++i) {
        const double f = 200.0 + 100.0 * (i / rate);
        phase += 2 * M_PI * f / rate;
        for (int c = 0; c < channels; ++c) s[i * channels + c] = int16_t(std::lround(9000.0 * std::sin(phase)));
    }
    return pcm;
}

// Power of `freq` in the left channel of samples [from, from + count) (Goertzel).
double tonePower(const QByteArray& pcm, int channels, int rate, long from, long count, double freq) {
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
    const long total = long(pcm.size() / 2 / channels);
    const double k = 2 * std::cos(2 * M_PI * freq / rate);
    double a = 0, b = 0;
    for (long i = std::max(0L, from); i < std::min(total, from + count); ++i) {
        const double v = s[i * channels] + k * a - b;
        b = a;
        a = v;
    }
    return (a * a + b * b - k * a * b) / double(count * count);
}

// Which of the stepped tone's frequencies is loudest in a window.
int loudestStep(const QByteArray& pcm, int channels, long from, long count) {
    int best = 0;
    double bestPower = -1;
    for (int f = 200; f <= 1500; f += 100) {
        const double p = tonePower(pcm, channels, kRate, from, count, f);
        if (p > bestPower) bestPower = p, best = f;
    }
    return best;
}

struct Pcm {
    QByteArray data;
    int channels = 0;
    long frames() const { return channels ? long(data.size() / 2 / channels) : 0; }
};

Pcm readPcm(const QString& wav) {
    const WavFormat w = ReadWavFormat(wav);
    if (!w.error.isEmpty()) return {};
    return {readFile(wav).mid(qsizetype(w.dataOffset), qsizetype(w.dataLength)), int(w.channels)};
}

class SplitJoinJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        clearEncodingSettings();
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // An MP3 made by lame from `pcm`.
    QString makeMp3(const QString& name, const QByteArray& pcm, int rate = kRate, int channels = 2) {
        const QString wav = path(name + QStringLiteral(".src.wav"));
        EXPECT_TRUE(writeFile(wav, makeWavHeader(uint32_t(pcm.size()), uint16_t(channels), uint32_t(rate)) + pcm));
        QProcess lame;
        lame.start(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("128"), wav, path(name)});
        EXPECT_TRUE(lame.waitForFinished(60000));
        EXPECT_EQ(lame.exitCode(), 0);
        QFile::remove(wav);
        return path(name);
    }
    // The whole file through the program's own decode step.
    Pcm decodeWhole(const QString& mp3) {
        RecordingHost h;
        const QString wav = path(GetBaseName(mp3) + QStringLiteral(".whole.wav"));
        EXPECT_EQ(DecodeToWav(h, JobPosition{}, mp3, wav), QString());
        Pcm p = readPcm(wav);
        QFile::remove(wav);
        return p;
    }
    // The whole file through the decoder's own command-line tool, gapless as the split cuts.
    Pcm decodeWithTool(const QString& mp3) {
        const QString wav = path(GetBaseName(mp3) + QStringLiteral(".tool.wav"));
        QProcess tool;
        tool.start(QStringLiteral(SONIVEX_BUILD_DIR "/bin/quavex-decode"), {QStringLiteral("--gapless"), mp3, wav});
        EXPECT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 0);
        Pcm p = readPcm(wav);
        QFile::remove(wav);
        return p;
    }
    // The files left in the test folder whose names end in `suffix`.
    QStringList leftovers(const QString& suffix) const {
        QStringList found;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.endsWith(suffix, Qt::CaseInsensitive)) found << f;
        }
        return found;
    }

    QTemporaryDir dir;
    RecordingHost host;
};

// ------------------------------------------------------------------------------- split

TEST_F(SplitJoinJobTest, SplitToWavIsTheWholeDecodingBetweenItsTimes) {
    NEED_TOOL("lame");
    const QString mp3 = makeMp3(QStringLiteral("tone.mp3"), steppedTone(8));
    const Pcm whole = decodeWithTool(mp3);
    ASSERT_EQ(whole.channels, 2);
    // Each segment holds the whole decoding's samples from round(start * rate) up to
    // round(end * rate), the end limited to the stream's length.
    const struct {
        const char* name;
        double start, end;
    } cases[] = {
        {"from the start", 0.0, 1.0},
        {"half a second in", 0.5, 1.5},
        {"one frame in", double(kFrame) / kRate, 1.0},
        {"inside the first frame", 0.01, 0.02},
        {"a few frames in, ending inside a frame", 0.1, 0.37},
        {"mid-file", 3.0, 6.0},
        {"past the end", 7.5, 8.9},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QStringLiteral("out%1").arg(++n));
        QDir().mkpath(folder);
        const SplitRow row = MakeSplitRow(mp3, folder, ConversionType::Mp3ToWav, c.start, c.end);
        RecordingHost h;
        const SplitJobResult r = RunSplitJob(h, {row}, SplitOptions{});
        ASSERT_TRUE(r.allSucceeded()) << r.rows[0].result.toStdString();
        EXPECT_EQ(h.statuses.last(), kFinishSplitting);

        const Pcm cut = readPcm(row.destination);
        const long from = std::lround(c.start * kRate);
        const long to = std::min(std::lround(c.end * kRate), whole.frames());
        EXPECT_EQ(cut.channels, 2);
        EXPECT_EQ(cut.frames(), to - from);
        EXPECT_TRUE(cut.data == whole.data.mid(from * 4, (to - from) * 4)) << "not the whole decoding's samples";
    }
    EXPECT_TRUE(leftovers(SafeOutput::temporarySuffix()).isEmpty());
    EXPECT_TRUE(leftovers(QStringLiteral(".frames")).isEmpty());
}

TEST_F(SplitJoinJobTest, SplitToWavShowsItsSegmentInTheJobLine) {
    NEED_TOOL("lame");
    const QString mp3 = makeMp3(QStringLiteral("tone.mp3"), steppedTone(8));
    QDir().mkpath(path(QStringLiteral("out")));
    const SplitRow row = MakeSplitRow(mp3, path(QStringLiteral("out")), ConversionType::Mp3ToWav, 3.0, 6.0);
    const SplitJobResult r = RunSplitJob(host, {row}, SplitOptions{});
    ASSERT_TRUE(r.allSucceeded()) << r.rows[0].result.toStdString();
    EXPECT_EQ(host.jobLines, QStringList{QStringLiteral("MP3->WAV    [ 00:03:00 ] - [ 00:06:00 ]")});
    // No stray frame from the file's start: nothing of the first second's 200 Hz tone.
    EXPECT_LT(tonePower(readPcm(row.destination).data, 2, kRate, 0, kFrame, 200), kQuiet);
}

TEST_F(SplitJoinJobTest, SplitToMp3HoldsTheSegmentAndLeavesNoTemporaryFile) {
    NEED_TOOL("lame");
    NEED_TOOL("mpg123");
    const QString mp3 = makeMp3(QStringLiteral("tone.mp3"), steppedTone(8));
    QDir().mkpath(path(QStringLiteral("out")));
    const SplitRow row = MakeSplitRow(mp3, path(QStringLiteral("out")), ConversionType::Mp3ToMp3, 2.0, 5.0);
    QStringList tagged;
    SplitOptions options;
    options.writeTags = true;
    options.applyDefaultTags = [&](const QString& f) { tagged << f; };
    const SplitJobResult r = RunSplitJob(host, {row}, options);
    ASSERT_TRUE(r.allSucceeded()) << r.rows[0].result.toStdString();
    EXPECT_EQ(tagged.size(), 1);
    EXPECT_TRUE(host.totalBars.contains(100));

    const Decoded d = mpg123Decode(row.destination, path(QStringLiteral("check.wav")));
    ASSERT_EQ(d.rate, kRate);
    // Three seconds, within a frame at each end plus the encoder's delay and padding.
    EXPECT_NEAR(double(d.frames()), 3.0 * kRate, 2 * kFrame + 2 * 1152 + 576);
    // Second 2 of the tone (400 Hz) begins it, second 4 (600 Hz) ends it, and the file's
    // first second (200 Hz) is nowhere at its start.
    EXPECT_EQ(loudestStep(d.pcm, d.channels, 3 * kFrame, 4096), 400);
    EXPECT_EQ(loudestStep(d.pcm, d.channels, d.frames() - 3 * kFrame - 4096, 4096), 600);
    EXPECT_LT(tonePower(d.pcm, d.channels, kRate, 0, 3 * kFrame, 200), kQuiet);
    EXPECT_TRUE(leftovers(QStringLiteral(".wa_")).isEmpty());
    EXPECT_TRUE(leftovers(SafeOutput::temporarySuffix()).isEmpty());
}

TEST_F(SplitJoinJobTest, SameSourceAndDestinationStopsTheJob) {
    NEED_TOOL("lame");
    const QString a = makeMp3(QStringLiteral("a.mp3"), steppedTone(2));
    const QString b = makeMp3(QStringLiteral("B.MP3"), steppedTone(2));
    // Row 2 writes its MP3 into its own folder under its own name (letter case aside).
    const QList<SplitRow> rows = {MakeSplitRow(a, path(QStringLiteral("out")), ConversionType::Mp3ToWav, 0, 1),
                                  MakeSplitRow(b, dir.path(), ConversionType::Mp3ToMp3, 0, 1),
                                  MakeSplitRow(a, path(QStringLiteral("out2")), ConversionType::Mp3ToWav, 0, 1)};
    QDir().mkpath(path(QStringLiteral("out")));
    QDir().mkpath(path(QStringLiteral("out2")));
    const QByteArray before = readFile(b);
    const SplitJobResult r = RunSplitJob(host, rows, SplitOptions{});
    // The job stops before any row: nothing is written, the window stays with the reason.
    EXPECT_EQ(r.refusal, QStringLiteral("Source file and destination output file could not be the same:") + b);
    EXPECT_FALSE(r.cancelled);
    ASSERT_EQ(host.asked.size(), 1);
    EXPECT_EQ(host.asked[0].text, r.refusal);
    EXPECT_EQ(host.asked[0].buttons, PromptButtons::Ok);
    EXPECT_TRUE(host.startedRows.isEmpty());
    EXPECT_FALSE(QFile::exists(rows[0].destination));
    EXPECT_FALSE(QFile::exists(rows[2].destination));
    EXPECT_EQ(readFile(b), before);
    EXPECT_EQ(host.statuses.last(), r.refusal);
    EXPECT_EQ(host.ends, QList<bool>{false});
}

TEST_F(SplitJoinJobTest, DeclinedOverwriteKeepsTheOldFileAndAFailedRowLeavesNothing) {
    NEED_TOOL("lame");
    const QString a = makeMp3(QStringLiteral("a.mp3"), steppedTone(2));
    writeFile(path(QStringLiteral("broken.mp3")), QByteArray(5000, 'x'));
    QDir().mkpath(path(QStringLiteral("out")));
    const SplitRow kept = MakeSplitRow(a, path(QStringLiteral("out")), ConversionType::Mp3ToWav, 0, 1);
    writeFile(kept.destination, "old");
    const SplitRow broken = MakeSplitRow(path(QStringLiteral("broken.mp3")), path(QStringLiteral("out")), ConversionType::Mp3ToMp3, 0, 1);
    writeFile(broken.destination, "old too");
    SplitOptions options;
    options.overwrite = false;
    host.answers = {PromptAnswer::No, PromptAnswer::Yes};
    const SplitJobResult r = RunSplitJob(host, {kept, broken}, options);
    EXPECT_FALSE(r.allSucceeded());
    EXPECT_EQ(r.skipped(), 1);
    EXPECT_TRUE(r.rows[1].result.startsWith(QStringLiteral("mp3 input error: cannot read ") + broken.source))
        << r.rows[1].result.toStdString();
    EXPECT_EQ(readFile(kept.destination), QByteArray("old"));
    EXPECT_EQ(readFile(broken.destination), QByteArray("old too"));  // a failed row replaces nothing
    EXPECT_TRUE(leftovers(QStringLiteral(".wa_")).isEmpty());
    EXPECT_TRUE(leftovers(SafeOutput::temporarySuffix()).isEmpty());
    EXPECT_EQ(host.statusKinds.last(), JobStatus::Failed);
}

// A stop while a WAV segment is written keeps what was cut so far (a whole WAV) beside the old
// file, which stays, and the row says so.
TEST_F(SplitJoinJobTest, StopKeepsThePartialSegmentUnderItsName) {
    NEED_TOOL("lame");
    const QString mp3 = makeMp3(QStringLiteral("tone.mp3"), steppedTone(8));
    QDir().mkpath(path(QStringLiteral("out")));
    const SplitRow row = MakeSplitRow(mp3, path(QStringLiteral("out")), ConversionType::Mp3ToWav, 1.0, 7.0);
    writeFile(row.destination, "old");
    const SplitRow next = MakeSplitRow(mp3, path(QStringLiteral("out2")), ConversionType::Mp3ToWav, 0.0, 1.0);
    // Cancel pressed once a third of the segment is written; the stop question answered Yes.
    struct CancelAtThird : RecordingHost {
        void setFileProgress(int v) override {
            RecordingHost::setFileProgress(v);
            if (v >= 33) cancel = true;
        }
    } stopping;
    stopping.answers = {PromptAnswer::Yes};
    const SplitJobResult r = RunSplitJob(stopping, {row, next}, SplitOptions{});
    EXPECT_EQ(stopping.askedTexts(), QStringList{stopQuestionCutting()});
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.rows[0].result, kStoppedPartialKept);
    const QString partial = path(QStringLiteral("out/tone.partial.wav"));
    EXPECT_EQ(r.keptPartialFile, partial);
    EXPECT_EQ(readFile(row.destination), QByteArray("old"));
    const Pcm cut = readPcm(partial);
    EXPECT_EQ(cut.channels, 2);
    EXPECT_GT(cut.frames(), 0);
    EXPECT_LT(cut.frames(), 3L * kRate);
    EXPECT_EQ(stopping.statuses.last(), QStringLiteral("Stopped. The partial file %1 was kept.").arg(partial));
    EXPECT_FALSE(QFile::exists(next.destination));
    EXPECT_TRUE(leftovers(SafeOutput::temporarySuffix()).isEmpty());
}

// A segment outside the file or without length was written as a 44-byte WAV and reported
// "ok" (the MP3 one failed naming an internal temporary file). The row fails naming the file
// and the reason, writes nothing and leaves no temporary file; an end less than a second past
// the end (the lists give lengths in whole seconds) is the end of the file.
TEST_F(SplitJoinJobTest, ASegmentOutsideTheFileOrWithoutLengthFailsTheRow) {
    NEED_TOOL("lame");
    const QString mp3 = makeMp3(QStringLiteral("tone.mp3"), steppedTone(5));
    const double length = double(decodeWhole(mp3).frames()) / kRate;
    const QString shownLength = FormatTimeMsc(length);
    const double nan = std::nan("");
    const struct {
        const char* name;
        double start, end;
        QString result;  // "" = the row succeeds
    } cases[] = {
        {"starts after the end", 10.0, 12.0,
         QStringLiteral("%1: the segment 00:10:00-00:12:00 starts after the end of the file (%2).").arg(mp3, shownLength)},
        {"starts at the end", length, length + 0.5,
         QStringLiteral("%1: the segment %2-%3 starts after the end of the file (%4).")
             .arg(mp3, FormatTimeMsc(length), FormatTimeMsc(length + 0.5), shownLength)},
        {"ends well after the end", 1.0, 30.0,
         QStringLiteral("%1: the segment 00:01:00-00:30:00 ends after the end of the file (%2).").arg(mp3, shownLength)},
        {"zero length", 2.0, 2.0, QStringLiteral("%1: the segment 00:02:00-00:02:00 is empty.").arg(mp3)},
        {"end before start", 3.0, 2.0, QStringLiteral("%1: the segment 00:03:00-00:02:00 ends before it starts.").arg(mp3)},
        {"not a number", 0.0, nan, QStringLiteral("%1: the segment times are not times in the file.").arg(mp3)},
        {"negative", -1.0, 2.0, QStringLiteral("%1: the segment times are not times in the file.").arg(mp3)},
        {"an end just past the end is the end", 4.0, length + 0.5, QString()},
    };
    for (const ConversionType type : {ConversionType::Mp3ToWav, ConversionType::Mp3ToMp3}) {
        for (const auto& c : cases) {
            const SplitRow row = MakeSplitRow(mp3, path(QStringLiteral("cuts")), type, c.start, c.end);
            QDir().mkpath(path(QStringLiteral("cuts")));
            RecordingHost h;
            const SplitJobResult r = RunSplitJob(h, {row}, SplitOptions{});
            const std::string what = std::string(c.name) + (type == ConversionType::Mp3ToWav ? " (WAV)" : " (MP3)");
            EXPECT_EQ(r.rows[0].result, c.result) << what;
            EXPECT_EQ(r.allSucceeded(), c.result.isEmpty()) << what;
            EXPECT_EQ(QFile::exists(row.destination), c.result.isEmpty()) << what;
            if (c.result.isEmpty() && type == ConversionType::Mp3ToWav) {
                const Pcm cut = readPcm(row.destination);
                EXPECT_EQ(cut.frames(), long(std::llround(length * kRate)) - 4L * kRate) << what;
            }
            EXPECT_TRUE(leftovers(SafeOutput::temporarySuffix()).isEmpty()) << what;
            EXPECT_TRUE(leftovers(QStringLiteral(".wa_")).isEmpty()) << what;
            EXPECT_TRUE(leftovers(QStringLiteral(".frames")).isEmpty()) << what;
            QFile::remove(row.destination);
        }
    }
}

// ------------------------------------------------------------------------------- join

class JoinJobTest : public SplitJoinJobTest {
protected:
    void makeSources() {
        sources = {makeMp3(QStringLiteral("one.mp3"), steppedTone(2)), makeMp3(QStringLiteral("two.mp3"), steppedTone(3)),
                   makeMp3(QStringLiteral("three.mp3"), steppedTone(1))};
    }
    QList<JobRow> rows(ConversionType type) const {
        QList<JobRow> list;
        for (const QString& s : sources) {
            JobRow r;
            r.source = s;
            r.type = type;
            list << r;
        }
        return list;
    }
    QStringList sources;
};

TEST_F(JoinJobTest, ToWavIsTheConcatenationOfTheSourcesDecodings) {
    NEED_TOOL("lame");
    makeSources();
    QByteArray expected;
    for (const QString& s : sources) expected += decodeWhole(s).data;
    const QString out = path(QStringLiteral("all.wav"));
    // The total bar when each later source starts, and at the end.
    struct BarsAtRows : RecordingHost {
        QList<int> atRowStart;
        void rowStarted(int row, int count) override {
            RecordingHost::rowStarted(row, count);
            if (row > 1) atRowStart << totalBars.last();
        }
    } bars;
    const JoinJobResult r = RunJoinJob(bars, rows(ConversionType::Mp3ToWav), out, JoinOptions{});
    ASSERT_TRUE(r.succeeded()) << r.message.toStdString();
    const Pcm joined = readPcm(out);
    EXPECT_EQ(joined.channels, 2);
    EXPECT_TRUE(joined.data == expected) << joined.data.size() << " bytes, expected " << expected.size();
    EXPECT_EQ(bars.atRowStart, (QList<int>{33, 67}));
    EXPECT_EQ(bars.totalBars.last(), 100);
    RecordingHost& host = bars;
    EXPECT_EQ(host.statuses.last(), kFinishJoining);
    EXPECT_EQ(host.ends, QList<bool>{true});
    EXPECT_TRUE(leftovers(SafeOutput::temporarySuffix()).isEmpty());
}

TEST_F(JoinJobTest, ToMp3LastsTheSummedDuration) {
    NEED_TOOL("lame");
    NEED_TOOL("mpg123");
    makeSources();
    long summed = 0;
    for (const QString& s : sources) summed += decodeWhole(s).frames();
    const QString out = path(QStringLiteral("all.mp3"));
    QStringList tagged;
    JoinOptions options;
    options.writeTags = true;
    options.applyDefaultTags = [&](const QString& f) { tagged << f; };
    const JoinJobResult r = RunJoinJob(host, rows(ConversionType::Mp3ToMp3), out, options);
    ASSERT_TRUE(r.succeeded()) << r.message.toStdString();
    EXPECT_EQ(tagged.size(), 1);
    // One pass: the total bar as each source ends (2, 3 and 1 seconds).
    EXPECT_TRUE(host.totalBars.contains(33) && host.totalBars.contains(67) && host.totalBars.contains(100));
    const Decoded d = mpg123Decode(out, path(QStringLiteral("check.wav")));
    // lame's delay and padding: at most a frame and a half at each end.
    EXPECT_NEAR(double(d.frames()), double(summed), 3 * kFrame);
    EXPECT_TRUE(leftovers(QStringLiteral(".wa_")).isEmpty());
    EXPECT_TRUE(leftovers(SafeOutput::temporarySuffix()).isEmpty());
}

// The sources go straight into the encoder: a stop keeps the MP3 joined so far, as a stop of
// the WAV join keeps its WAV.
TEST_F(JoinJobTest, CancelKeepsTheMp3JoinedSoFarAndLeavesNoTemporaryFile) {
    NEED_TOOL("lame");
    NEED_TOOL("mpg123");
    makeSources();
    const QString out = path(QStringLiteral("all.mp3"));
    host.onPump = [](RecordingHost& h) {
        if (h.sources.size() == 2) h.cancel = true;  // Cancel during the second source
    };
    host.answers = {PromptAnswer::Yes};
    const JoinJobResult r = RunJoinJob(host, rows(ConversionType::Mp3ToMp3), out, JoinOptions{});
    EXPECT_EQ(r.end, JoinJobResult::End::Cancelled);
    EXPECT_EQ(host.askedTexts(), QStringList{stopQuestionCombining()});
    EXPECT_EQ(r.keptPartialFile, out);
    const Decoded d = mpg123Decode(out, path(QStringLiteral("check.wav")));
    EXPECT_GT(d.frames(), 2L * kRate);  // the first source and a part of the second
    EXPECT_LT(d.frames(), 5L * kRate);
    EXPECT_TRUE(leftovers(QStringLiteral(".wa_")).isEmpty());
    EXPECT_TRUE(leftovers(SafeOutput::temporarySuffix()).isEmpty());
    EXPECT_TRUE(host.cancel);
}

TEST_F(JoinJobTest, AFailedSourceStopsTheJoinAndReplacesNothing) {
    NEED_TOOL("lame");
    makeSources();
    writeFile(path(QStringLiteral("broken.mp3")), QByteArray(4000, '\0'));
    sources.insert(1, path(QStringLiteral("broken.mp3")));
    for (ConversionType type : {ConversionType::Mp3ToMp3, ConversionType::Mp3ToWav}) {
        const QString out = path(type == ConversionType::Mp3ToMp3 ? QStringLiteral("all.mp3") : QStringLiteral("all.wav"));
        writeFile(out, "previous");
        RecordingHost h;
        const JoinJobResult r = RunJoinJob(h, rows(type), out, JoinOptions{});
        EXPECT_EQ(r.end, JoinJobResult::End::Failed);
        EXPECT_EQ(r.message, QStringLiteral("mp3 input error"));
        EXPECT_EQ(h.rowEnds.last(), QStringLiteral("done:mp3 input error"));
        EXPECT_EQ(h.sources.size(), 2);  // the third source is never opened
        EXPECT_EQ(readFile(out), QByteArray("previous"));
        EXPECT_TRUE(h.ends.isEmpty());
        EXPECT_EQ(h.statuses.last(), QStringLiteral("mp3 input error"));
        EXPECT_FALSE(h.cancel);
    }
    EXPECT_TRUE(leftovers(QStringLiteral(".wa_")).isEmpty());
    EXPECT_TRUE(leftovers(SafeOutput::temporarySuffix()).isEmpty());
}

TEST_F(JoinJobTest, SourcesOfAnotherRateOrChannelCountStopBeforeDecoding) {
    NEED_TOOL("lame");
    // A file with one stray 24000 Hz frame header and nothing decodable after it is not a
    // format of its own: the decoding would report it.
    QByteArray junk(6000, '\0');
    junk.replace(100, 4, QByteArray::fromHex("fff344c4"));
    writeFile(path(QStringLiteral("junk.mp3")), junk);
    sources = {makeMp3(QStringLiteral("a.mp3"), steppedTone(1)), path(QStringLiteral("junk.mp3")),
               makeMp3(QStringLiteral("b.mp3"), steppedTone(1)),
               makeMp3(QStringLiteral("slow.mp3"), steppedTone(1, 22050, 1), 22050, 1)};
    const QString out = path(QStringLiteral("all.wav"));
    const JoinJobResult r = RunJoinJob(host, rows(ConversionType::Mp3ToWav), out, JoinOptions{});
    EXPECT_EQ(r.end, JoinJobResult::End::FormatMismatch);
    EXPECT_TRUE(r.message.contains(sources[3])) << r.message.toStdString();
    EXPECT_FALSE(r.message.contains(sources[1])) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("22050 Hz mono"))) << r.message.toStdString();
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_TRUE(host.sources.isEmpty());  // no source was decoded
    EXPECT_TRUE(leftovers(SafeOutput::temporarySuffix()).isEmpty());
}

TEST_F(JoinJobTest, OutputAmongTheSourcesOrDeclinedWritesNothing) {
    NEED_TOOL("lame");
    makeSources();
    // The output is a source under another letter case: the message, and the window stays.
    const QString upper = GetFolder(sources[1]) + QLatin1Char('/') + GetFileName(sources[1]).toUpper();
    const QByteArray before = readFile(sources[1]);
    JoinJobResult r = RunJoinJob(host, rows(ConversionType::Mp3ToMp3), upper, JoinOptions{});
    EXPECT_EQ(r.end, JoinJobResult::End::SameFile);
    EXPECT_EQ(host.askedTexts(), QStringList{joinSameFileText(sources[1])});
    EXPECT_FALSE(host.cancel);
    EXPECT_EQ(readFile(sources[1]), before);

    // An existing output and No to the question (Yes/No only).
    const QString out = path(QStringLiteral("keep.wav"));
    writeFile(out, "keep");
    RecordingHost h;
    h.answers = {PromptAnswer::No};
    JoinOptions options;
    options.overwrite = false;
    r = RunJoinJob(h, rows(ConversionType::Mp3ToWav), out, options);
    EXPECT_EQ(r.end, JoinJobResult::End::Declined);
    ASSERT_EQ(h.asked.size(), 1);
    EXPECT_EQ(h.asked[0].text, out + QStringLiteral(" existed, do you want to overwrite it?"));
    EXPECT_EQ(h.asked[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(readFile(out), QByteArray("keep"));
    EXPECT_TRUE(h.sources.isEmpty());
}

// ------------------------------------------------------------------------------- commands

TEST_F(JoinJobTest, CommandsSplitAndJoinHeadless) {
    NEED_TOOL("lame");
    makeSources();
    const QString outDir = path(QStringLiteral("cuts"));
    ProgramRun run = runTarnwick({QStringLiteral("split"), QStringLiteral("--start"), QStringLiteral("00:00:50"),
                                  QStringLiteral("--end"), QStringLiteral("00:01:50"), QStringLiteral("--wav"),
                                  QStringLiteral("-o"), outDir, sources[0], sources[1]});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("MP3->WAV    [ 00:00:50 ] - [ 00:01:50 ]")));
    // 0.5 s to 1.5 s, near the start: exactly those samples of each whole decoding.
    for (int i : {0, 1}) {
        const Pcm whole = decodeWithTool(sources[i]);
        const Pcm p = readPcm(outDir + QLatin1Char('/') + GetBaseName(sources[i]) + QStringLiteral(".wav"));
        EXPECT_EQ(p.frames(), kRate) << sources[i].toStdString();
        EXPECT_TRUE(p.data == whole.data.mid(kRate / 2 * 4, kRate * 4)) << sources[i].toStdString();
    }
    // Existing outputs without --overwrite and no terminal: nothing overwritten, exit 1.
    run = runTarnwick({QStringLiteral("split"), QStringLiteral("--start"), QStringLiteral("00:00:00"), QStringLiteral("--end"),
                       QStringLiteral("00:01:00"), QStringLiteral("--wav"), QStringLiteral("-o"), outDir, sources[0]});
    EXPECT_EQ(run.exitCode, 1);

    const QString joined = path(QStringLiteral("joined.wav"));
    run = runTarnwick({QStringLiteral("join"), QStringLiteral("--wav"), QStringLiteral("-o"), joined, sources[0], sources[1], sources[2]});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(kFinishJoining));
    long summed = 0;
    for (const QString& s : sources) summed += decodeWhole(s).frames();
    EXPECT_EQ(readPcm(joined).frames(), summed);
    // The join's overwrite question without a terminal: No.
    run = runTarnwick({QStringLiteral("join"), QStringLiteral("--wav"), QStringLiteral("-o"), joined, sources[0]});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(readPcm(joined).frames(), summed);

    // A segment past the end of the file: the row fails naming the file and the reason, no
    // "ok", nothing written, exit 1 (a 44-byte WAV was written and reported "ok").
    const QString late = path(QStringLiteral("late"));
    run = runTarnwick({QStringLiteral("split"), QStringLiteral("--start"), QStringLiteral("00:10:00"), QStringLiteral("--end"),
                       QStringLiteral("00:12:00"), QStringLiteral("--wav"), QStringLiteral("-o"), late, sources[2]});
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("%1: the segment 00:10:00-00:12:00 starts after the end of the file (")
                                     .arg(sources[2])))
        << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("ok\n"))) << run.out.toStdString();
    EXPECT_TRUE(QDir(late).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // Usage errors, also for times that are not digits ("nan:00:00" was taken).
    for (const QString& time : {QStringLiteral("nan:00:00"), QStringLiteral("inf:00:00"), QStringLiteral("1e3:00:00"),
                                QStringLiteral("-1:00:00"), QStringLiteral("00:+1:00")})
        EXPECT_EQ(runTarnwick({QStringLiteral("split"), QStringLiteral("--start"), QStringLiteral("00:00:00"), QStringLiteral("--end"),
                               time, QStringLiteral("--wav"), QStringLiteral("-o"), late, sources[0]})
                      .exitCode,
                  2)
            << time.toStdString();
    for (const QStringList& bad : {QStringList{QStringLiteral("split"), sources[0]},
                                   QStringList{QStringLiteral("split"), QStringLiteral("--start"), QStringLiteral("12"),
                                               QStringLiteral("--end"), QStringLiteral("00:01:00"), sources[0]},
                                   QStringList{QStringLiteral("split"), QStringLiteral("--start"), QStringLiteral("00:02:00"),
                                               QStringLiteral("--end"), QStringLiteral("00:01:00"), sources[0]},
                                   QStringList{QStringLiteral("join"), sources[0]}})
        EXPECT_EQ(runTarnwick(bad).exitCode, 2) << bad.join(QLatin1Char(' ')).toStdString();
}

// An output folder that cannot be made stops the command before anything is written, with the
// folder and the reason.
TEST_F(JoinJobTest, CommandsStopOnAnOutputFolderThatCannotBeMade) {
    NEED_TOOL("lame");
    sources = {makeMp3(QStringLiteral("one.mp3"), steppedTone(1))};
    writeFile(path(QStringLiteral("plain")), "a file, not a folder");
    const QString blocked = path(QStringLiteral("plain/cuts"));
    const struct {
        const char* name;
        QStringList args;
    } cases[] = {
        {"split", {QStringLiteral("split"), QStringLiteral("--start"), QStringLiteral("00:00:00"), QStringLiteral("--end"),
                   QStringLiteral("00:00:50"), QStringLiteral("--wav"), QStringLiteral("-o"), blocked, sources[0]}},
        {"join", {QStringLiteral("join"), QStringLiteral("--wav"), QStringLiteral("-o"), blocked + QStringLiteral("/all.wav"),
                  sources[0]}},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runTarnwick(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_TRUE(run.err.contains(QStringLiteral("tarnwick %1: cannot create %2: Not a directory")
                                         .arg(QLatin1String(c.name), blocked)))
            << c.name << ": " << run.err.toStdString();
        EXPECT_EQ(readFile(path(QStringLiteral("plain"))), QByteArray("a file, not a folder")) << c.name;
        EXPECT_TRUE(leftovers(SafeOutput::temporarySuffix()).isEmpty()) << c.name;
    }
}

}  // namespace

namespace {

// Split and join to MP3 write nothing beside their output but the safe output's own
// temporary file: a user's files under the names of the old temporary WAV survive, and
// links planted there are not followed.
TEST_F(JoinJobTest, Mp3OutputsLeaveFilesAndLinksBesideThemAlone) {
    NEED_TOOL("lame");
    makeSources();
    const QString victim = path(QStringLiteral("victim.txt"));
    writeFile(victim, "precious");
    const QStringList planted = {QStringLiteral(".wa_"), QStringLiteral(".wa_.frames"), QStringLiteral(".wa_.stream")};
    // "own": the user's own file under the first name, links under the others; "links": links
    // under every name.
    for (const QString& kind : {QStringLiteral("own"), QStringLiteral("links")}) {
        const QString folder = path(kind);
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& base : {QStringLiteral("one"), QStringLiteral("song")}) {
            for (const QString& suffix : planted) {
                const QString name = folder + QLatin1Char('/') + base + suffix;
                if (kind == QLatin1String("own") && suffix == planted[0]) writeFile(name, "the user's own file");
                else ASSERT_TRUE(QFile::link(victim, name));
            }
        }
        RecordingHost h;
        const SplitRow row = MakeSplitRow(sources[0], folder, ConversionType::Mp3ToMp3, 1.0, 1.8);
        const SplitJobResult split = RunSplitJob(h, {row}, SplitOptions{});
        EXPECT_TRUE(split.allSucceeded()) << kind.toStdString() << ": " << split.rows[0].result.toStdString();
        const JoinJobResult join = RunJoinJob(h, rows(ConversionType::Mp3ToMp3), folder + QStringLiteral("/song.mp3"), JoinOptions{});
        EXPECT_TRUE(join.succeeded()) << kind.toStdString() << ": " << join.message.toStdString();

        EXPECT_EQ(readFile(victim), QByteArray("precious")) << kind.toStdString();
        for (const QString& base : {QStringLiteral("one"), QStringLiteral("song")}) {
            for (const QString& suffix : planted) {
                const QString name = folder + QLatin1Char('/') + base + suffix;
                const QFileInfo info(name);
                if (kind == QLatin1String("own") && suffix == planted[0]) {
                    EXPECT_EQ(readFile(name), QByteArray("the user's own file")) << name.toStdString();
                } else {
                    EXPECT_TRUE(info.isSymLink()) << name.toStdString();
                    EXPECT_EQ(info.symLinkTarget(), victim) << name.toStdString();
                }
            }
        }
        // The outputs and what was planted, nothing else.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2 + 2 * planted.size())
            << QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(QFile::exists(row.destination));
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/song.mp3")));
    }
}

}  // namespace
