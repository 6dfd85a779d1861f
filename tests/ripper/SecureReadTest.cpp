// Read modes over a reader that injects errors: secure mode compares two reads of every
// stretch, corrects what a re-read settles and reports what no two reads agree on.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>

#include "EngineTestSupport.h"
#include "RipJob.h"
#include "RipperTestSupport.h"
#include "SafeOutput.h"
#include "SecureRead.h"
#include "modAKRip32.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// Passes reads on to the drive's reader and spoils the samples of frames [first, last] (disc
// frames): on the first read of each block only, or on every read (each time differently).
class SpoilingReader final : public CdBlockReader {
public:
    SpoilingReader(CdBlockReader& inner, int64_t first, int64_t last, bool always)
        : inner_(inner), first_(first), last_(last), always_(always) {}
    QString read(int32_t start, int count, uint8_t* buffer) override {
        if (QString e = inner_.read(start, count, buffer); !e.isEmpty()) return e;
        ++calls_;
        for (int b = 0; b < count; ++b) {
            const int32_t block = start + b;
            if (!always_ && reads_[block]++ > 0) continue;
            for (int f = 0; f < 588; ++f) {
                const int64_t frame = int64_t(block) * 588 + f;
                if (frame < first_ || frame > last_) continue;
                auto* s = reinterpret_cast<int16_t*>(buffer + (size_t(b) * 588 + size_t(f)) * 4);
                s[0] = int16_t(s[0] ^ (0x1111 + calls_));
            }
        }
        return {};
    }

private:
    CdBlockReader& inner_;
    int64_t first_, last_;
    bool always_;
    std::map<int32_t, int> reads_;
    int calls_ = 0;
};

class SecureReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        out = dir.path() + QStringLiteral("/out");
        QDir().mkpath(out);
        image = makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc);
        ASSERT_TRUE(OpenCdDrivePath(image));
    }
    void TearDown() override { CloseCdDrive(); }
    void spoil(int64_t first, int64_t last, bool always) {
        WrapCdReader([=](CdBlockReader& inner) { return std::make_unique<SpoilingReader>(inner, first, last, always); });
    }
    RipJobResult rip(int track, CdReadMode mode, QStringList* verdicts) {
        RipOptions o;
        o.outputFolder = out;
        o.format = OutputFormat::Wave;
        o.mode = mode;
        o.onTrackRead = [verdicts](int, const TrackReadCheck& check, const QString&) { *verdicts << check.verdict(); };
        RecordingHost host;
        return RunRipJob(host, {track}, o);
    }
    QByteArray ripped(int track) const { return readFile(RipOutputName(out, track, OutputFormat::Wave)).mid(44); }
    QTemporaryDir dir;
    QString out, image;
};

}  // namespace

TEST_F(SecureReadTest, CleanReadsAreAccurateInEveryMode) {
    for (CdReadMode mode : {CdReadMode::Burst, CdReadMode::Secure}) {
        QStringList verdicts;
        ASSERT_TRUE(rip(2, mode, &verdicts).allSucceeded());
        EXPECT_EQ(verdicts, QStringList({QStringLiteral("accurate")}));
        EXPECT_EQ(ripped(2), trackAudio(2, 27));
    }
}

// Wrong samples on the first read of some blocks: burst mode takes them, secure mode reads
// again, keeps the samples two reads agree on and says "corrected".
TEST_F(SecureReadTest, FirstReadErrorsAreCorrectedInSecureMode) {
    const int64_t trackStart = 225 * 588;
    spoil(trackStart + 100, trackStart + 700, false);
    QStringList verdicts;
    ASSERT_TRUE(rip(2, CdReadMode::Secure, &verdicts).allSucceeded());
    EXPECT_EQ(verdicts, QStringList({QStringLiteral("corrected")}));
    EXPECT_EQ(ripped(2), trackAudio(2, 27));

    CloseCdDrive();
    ASSERT_TRUE(OpenCdDrivePath(image));
    spoil(trackStart + 100, trackStart + 700, false);
    QStringList burst;
    ASSERT_TRUE(rip(2, CdReadMode::Burst, &burst).allSucceeded());
    EXPECT_EQ(burst, QStringList({QStringLiteral("accurate")}));  // burst mode cannot know
    EXPECT_NE(ripped(2), trackAudio(2, 27));
}

// A stretch that reads differently every time: the track is kept, suspicious with the number
// of positions no two reads agreed on, and counts as failed (exit status 1 on the command line).
TEST_F(SecureReadTest, AStretchThatNeverReadsTheSameIsSuspicious) {
    const int64_t trackStart = 252 * 588;
    spoil(trackStart + 5000, trackStart + 5999, true);
    QStringList verdicts;
    TrackReadCheck seen;
    RipOptions o;
    o.outputFolder = out;
    o.format = OutputFormat::Wave;
    o.onTrackRead = [&](int, const TrackReadCheck& check, const QString&) {
        verdicts << check.verdict();
        seen = check;
    };
    RecordingHost host;
    const RipJobResult r = RunRipJob(host, {3}, o);
    EXPECT_FALSE(r.allSucceeded());
    EXPECT_EQ(verdicts, QStringList({QStringLiteral("suspicious (1000 positions)")}));
    EXPECT_EQ(seen.stretches, (QList<QPair<int64_t, int64_t>>{{5000, 5999}}));
    EXPECT_EQ(r.rows[0].result, QStringLiteral("CD Track 3 is suspicious (1000 positions): kept, but it may hold read errors"));
    // The audio is kept: right outside the stretch.
    const QByteArray kept = ripped(3);
    ASSERT_EQ(kept.size(), trackAudio(3, 461).size());
    EXPECT_EQ(kept.left(5000 * 4), trackAudio(3, 461).left(5000 * 4));
    EXPECT_EQ(kept.mid(6000 * 4), trackAudio(3, 461).mid(6000 * 4));
}

// Ripped again over an older file of the same name, a suspicious track never replaces it (the
// older rip may be the good one): it is kept beside it, and the row, the log and the CUE sheet
// name the file it went to.
TEST_F(SecureReadTest, ASuspiciousTrackGoesBesideAnOlderFileAndTheLogNamesIt) {
    const int64_t trackStart = 252 * 588;
    spoil(trackStart + 5000, trackStart + 5999, true);
    const QString older = RipOutputName(out, 3, OutputFormat::Wave);
    ASSERT_TRUE(writeFile(older, "an older rip"));
    RipOptions o;
    o.outputFolder = out;
    o.format = OutputFormat::Wave;
    o.overwrite = true;
    o.writeLog = true;
    QStringList placed;
    o.onTrackPlaced = [&](int, const QString& file) { placed << file; };
    RecordingHost host;
    const RipJobResult r = RunRipJob(host, {3}, o);
    EXPECT_FALSE(r.allSucceeded());
    const QString beside = out + QStringLiteral("/track03.partial.wav");
    EXPECT_EQ(r.rows[0].result, QStringLiteral("CD Track 3 is suspicious (1000 positions): kept, but it may hold read "
                                               "errors; kept as %1 beside the existing file, which stays")
                                    .arg(beside));
    EXPECT_EQ(readFile(older), QByteArray("an older rip"));
    EXPECT_EQ(placed, QStringList{beside});
    EXPECT_EQ(readFile(beside).mid(44).left(5000 * 4), trackAudio(3, 461).left(5000 * 4));
    QStringList logs = QDir(out).entryList({QStringLiteral("*.log")});
    ASSERT_EQ(logs.size(), 1);
    const QString log = QString::fromUtf8(readFile(out + QLatin1Char('/') + logs[0]));
    EXPECT_TRUE(log.contains(QStringLiteral("File:          track03.partial.wav"))) << log.toStdString();
    const QString cue = QString::fromUtf8(readFile(out + QLatin1Char('/') + QFileInfo(logs[0]).completeBaseName() + QStringLiteral(".cue")));
    EXPECT_TRUE(cue.contains(QStringLiteral("FILE \"track03.partial.wav\" WAVE"))) << cue.toStdString();
}

TEST(SecureRead, Crc32AndModeNames) {
    const QByteArray text("123456789");
    EXPECT_EQ(Crc32(0, reinterpret_cast<const uint8_t*>(text.constData()), size_t(text.size())), 0xCBF43926u);
    EXPECT_EQ(CdReadModeNamed(QStringLiteral("SECURE")), CdReadMode::Secure);
    EXPECT_EQ(CdReadModeNamed(QStringLiteral("burst")), CdReadMode::Burst);
    EXPECT_FALSE(CdReadModeNamed(QStringLiteral("fast")));
    EXPECT_EQ(StoredCdReadMode(), CdReadMode::Secure);
}

// A drive read offset moves every read by that many samples; beyond the disc's ends is silence.
TEST_F(SecureReadTest, ReadOffsetShiftsTheSamples) {
    for (int offset : {30, -30, 700}) {
        RipOptions o;
        o.outputFolder = out;
        o.format = OutputFormat::Wave;
        o.driveOffset = offset;
        RecordingHost host;
        ASSERT_TRUE(RunRipJob(host, {1, 3}, o).allSucceeded()) << offset;
        const QByteArray disc = trackAudio(1, 225) + trackAudio(2, 27) + trackAudio(3, 461);
        const auto expected = [&](int64_t from, int64_t bytes) {
            QByteArray e;
            for (int64_t at = from; at < from + bytes; at += 4)
                e += at >= 0 && at < disc.size() ? disc.mid(at, 4) : QByteArray(4, '\0');
            return e;
        };
        EXPECT_EQ(ripped(1), expected(int64_t(offset) * 4, 225 * kBlock)) << offset;
        EXPECT_EQ(ripped(3), expected(252 * kBlock + int64_t(offset) * 4, 461 * kBlock)) << offset;
    }
}
