// The paranoia read mode: libcdio-paranoia over our block reader, with readers that move
// their reads (jitter) or fail on a stretch of the disc.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <random>

#include "EngineTestSupport.h"
#include "ParanoiaRead.h"
#include "RipJob.h"
#include "RipperTestSupport.h"
#include "SecureRead.h"
#include "modAKRip32.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

constexpr int kFrame = 4;

// Passes reads on, but a read that does not start at one of `exact` lands `shift` samples off
// (a random amount up to `maxShift` either way, on every other read), as a drive finds the
// start of a track exactly and misses by a little when it continues elsewhere. Samples beyond
// the disc read as silence.
class JitteryReader final : public CdBlockReader {
public:
    JitteryReader(CdBlockReader& inner, int32_t discEnd, QList<int32_t> exact, int maxShift)
        : inner_(inner), discEnd_(discEnd), exact_(std::move(exact)), maxShift_(maxShift) {}
    QString read(int32_t start, int count, uint8_t* buffer) override {
        int shift = 0;
        if (!exact_.contains(start) && rng_() % 2 == 0) shift = int(rng_() % uint32_t(2 * maxShift_ + 1)) - maxShift_;
        if (shift != 0) ++shifted;
        // The blocks around the wanted ones, then the wanted samples `shift` samples later.
        const int32_t from = std::max<int32_t>(start - 1, 0), to = std::min<int32_t>(start + count + 1, discEnd_);
        std::vector<uint8_t> around(size_t(to - from) * kCdBlockBytes);
        if (QString e = inner_.read(from, to - from, around.data()); !e.isEmpty()) return e;
        const int64_t base = int64_t(from) * kCdBlockBytes;
        for (int64_t i = 0; i < int64_t(count) * kCdBlockBytes; i += kFrame) {
            const int64_t at = int64_t(start) * kCdBlockBytes + i + int64_t(shift) * kFrame - base;
            if (at >= 0 && at + kFrame <= int64_t(around.size())) std::memcpy(buffer + i, around.data() + at, kFrame);
            else std::memset(buffer + i, 0, kFrame);
        }
        return {};
    }
    int shifted = 0;

private:
    CdBlockReader& inner_;
    int32_t discEnd_;
    QList<int32_t> exact_;
    int maxShift_;
    std::mt19937 rng_{12345};
};

// Fails every read that touches blocks [first, last]; or, with `garbage`, answers them with
// different noise each time.
class BadStretchReader final : public CdBlockReader {
public:
    BadStretchReader(CdBlockReader& inner, int32_t first, int32_t last, bool garbage)
        : inner_(inner), first_(first), last_(last), garbage_(garbage) {}
    QString read(int32_t start, int count, uint8_t* buffer) override {
        ++reads;
        const bool touches = start <= last_ && start + count > first_;
        if (touches && !garbage_) return QStringLiteral("block %1 cannot be read").arg(std::max(start, first_));
        if (QString e = inner_.read(start, count, buffer); !e.isEmpty()) return e;
        for (int32_t b = std::max(start, first_); touches && b <= std::min(start + count - 1, last_); ++b)
            for (int i = 0; i < kCdBlockBytes; ++i) buffer[size_t(b - start) * kCdBlockBytes + size_t(i)] = uint8_t(rng_());
        return {};
    }
    int reads = 0;

private:
    CdBlockReader& inner_;
    int32_t first_, last_;
    bool garbage_;
    std::mt19937 rng_{99};
};

// Fails the first `times` reads that touch blocks [first, last], then reads them well.
class FlakyReader final : public CdBlockReader {
public:
    FlakyReader(CdBlockReader& inner, int32_t first, int32_t last, int times) : inner_(inner), first_(first), last_(last), left_(times) {}
    QString read(int32_t start, int count, uint8_t* buffer) override {
        if (start <= last_ && start + count > first_ && left_ > 0) {
            --left_;
            return QStringLiteral("block %1 cannot be read this time").arg(first_);
        }
        return inner_.read(start, count, buffer);
    }
    int left() const { return left_; }

private:
    CdBlockReader& inner_;
    int32_t first_, last_;
    int left_;
};

// A four-track disc, so that the tracks read here are not the disc's last (libcdio-paranoia
// has no audio after the disc's end to set a moved last read against).
const QList<int> kLongDisc{150, 300, 200, 40};

class ParanoiaReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        out = dir.path() + QStringLiteral("/out");
        QDir().mkpath(out);
    }
    void TearDown() override { CloseCdDrive(); }
    void openDisc(const QList<int>& blocks) {
        image = makeCdImage(dir.path(), QStringLiteral("disc"), blocks);
        ASSERT_TRUE(OpenCdDrivePath(image));
    }
    RipJobResult rip(const QList<int>& tracks, CdReadMode mode, QList<TrackReadCheck>* checks = nullptr, bool log = false) {
        RipOptions o;
        o.outputFolder = out;
        o.format = OutputFormat::Wave;
        o.mode = mode;
        o.writeLog = log;
        o.drive = image;
        o.onTrackRead = [checks](int, const TrackReadCheck& check, const QString&) {
            if (checks) *checks << check;
        };
        RecordingHost host;
        return RunRipJob(host, tracks, o);
    }
    QByteArray ripped(int track) const { return readFile(RipOutputName(out, track, OutputFormat::Wave)).mid(44); }
    QTemporaryDir dir;
    QString out, image;
};

QStringList verdicts(const QList<TrackReadCheck>& checks) {
    QStringList v;
    for (const TrackReadCheck& c : checks) v << c.verdict();
    return v;
}

}  // namespace

// A clean image reads in paranoia mode exactly as in burst mode, with the same checksums.
TEST_F(ParanoiaReadTest, ACleanImageReadsAsInBurstModeAndIsAccurate) {
    openDisc(kTestDisc);
    QList<TrackReadCheck> burst, paranoia;
    ASSERT_TRUE(rip({1, 2, 3}, CdReadMode::Burst, &burst).allSucceeded());
    QList<QByteArray> burstAudio;
    for (int t = 1; t <= 3; ++t) burstAudio << ripped(t);
    ASSERT_TRUE(rip({1, 2, 3}, CdReadMode::Paranoia, &paranoia, true).allSucceeded());
    EXPECT_EQ(verdicts(paranoia), QStringList({QStringLiteral("accurate"), QStringLiteral("accurate"), QStringLiteral("accurate")}));
    for (int t = 1; t <= 3; ++t) {
        EXPECT_EQ(ripped(t), burstAudio[t - 1]) << t;
        EXPECT_EQ(ripped(t), trackAudio(t, kTestDisc[t - 1])) << t;
        EXPECT_EQ(paranoia[t - 1].copyCrc, burst[t - 1].copyCrc) << t;
        EXPECT_EQ(paranoia[t - 1].accurateRipV1, burst[t - 1].accurateRipV1) << t;
        EXPECT_EQ(paranoia[t - 1].accurateRipV2, burst[t - 1].accurateRipV2) << t;
    }
    const QString log = QString::fromUtf8(readFile(out + QStringLiteral("/disc.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("Read mode:    paranoia"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Test CRC"))) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral(" overlaps verified, 0 fixes, 0 read errors, 0 stretches given up")), 3) << log.toStdString();
}

// Reads that land up to N samples off are set against their overlaps and the track comes out
// exact; the verdict says that something was corrected. Burst mode keeps the moved samples.
TEST_F(ParanoiaReadTest, JitterIsMended) {
    for (int maxShift : {1, 7, 40, 300}) {
        openDisc(kLongDisc);
        JitteryReader* jitter = nullptr;
        WrapCdReader([&](CdBlockReader& inner) {
            auto r = std::make_unique<JitteryReader>(inner, OpenToc().leadOut, OpenToc().starts, maxShift);
            jitter = r.get();
            return r;
        });
        QList<TrackReadCheck> checks;
        ASSERT_TRUE(rip({2, 3}, CdReadMode::Paranoia, &checks).allSucceeded()) << maxShift;
        EXPECT_GT(jitter->shifted, 10) << maxShift;
        EXPECT_EQ(verdicts(checks), QStringList({QStringLiteral("corrected"), QStringLiteral("corrected")})) << maxShift;
        EXPECT_TRUE(ripped(2) == trackAudio(2, 300)) << maxShift;
        EXPECT_TRUE(ripped(3) == trackAudio(3, 200)) << maxShift;

        ASSERT_TRUE(rip({2}, CdReadMode::Burst).allSucceeded());
        EXPECT_FALSE(ripped(2) == trackAudio(2, 300)) << maxShift;  // burst mode cannot know
        CloseCdDrive();
    }
}

// A stretch no read gets through (failing reads, or noise that differs every time): the track
// is kept, suspicious, and every sample outside the reported stretches is exact; the reported
// stretches cover the bad blocks. The reads end (bounded retries).
TEST_F(ParanoiaReadTest, AStretchThatCannotBeReadIsSuspiciousAndReported) {
    struct Case {
        int32_t first, last;  // disc blocks
        bool garbage;
    };
    for (const Case c : {Case{200, 202, false}, Case{160, 160, false}, Case{260, 261, true}}) {
        // A suspicious track never replaces an older file: a folder of its own per case.
        out = dir.path() + QStringLiteral("/out%1").arg(c.first);
        QDir().mkpath(out);
        openDisc(kLongDisc);
        BadStretchReader* bad = nullptr;
        WrapCdReader([&](CdBlockReader& inner) {
            auto r = std::make_unique<BadStretchReader>(inner, c.first, c.last, c.garbage);
            bad = r.get();
            return r;
        });
        QList<TrackReadCheck> checks;
        const auto began = std::chrono::steady_clock::now();
        const RipJobResult r = rip({2}, CdReadMode::Paranoia, &checks, true);
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        ASSERT_EQ(checks.size(), 1);
        const TrackReadCheck& check = checks[0];
        EXPECT_FALSE(r.allSucceeded()) << c.first;
        EXPECT_TRUE(check.verdict().startsWith(QStringLiteral("suspicious ("))) << check.verdict().toStdString();
        EXPECT_EQ(r.rows[0].result, QStringLiteral("CD Track 2 is %1: kept, but it may hold read errors").arg(check.verdict()));
        const int64_t badFirst = int64_t(c.first - 150) * 588, badLast = int64_t(c.last - 150 + 1) * 588 - 1;
        bool covered = false;
        for (const auto& [first, last] : check.stretches) covered = covered || (first <= badFirst && last >= badLast);
        EXPECT_TRUE(covered) << c.first;
        // Kept whole; exact outside the stretches.
        const QByteArray kept = ripped(2), truth = trackAudio(2, 300);
        ASSERT_EQ(kept.size(), truth.size());
        int64_t outside = 0;
        for (int64_t f = 0; f < truth.size() / kFrame; ++f) {
            bool in = false;
            for (const auto& [first, last] : check.stretches) in = in || (f >= first && f <= last);
            if (in) continue;
            ++outside;
            if (kept.mid(f * kFrame, kFrame) != truth.mid(f * kFrame, kFrame)) {
                ADD_FAILURE() << "sample " << f << " outside the suspicious stretches differs (" << c.first << ")";
                break;
            }
        }
        EXPECT_EQ(outside + check.suspicious, truth.size() / kFrame);
        EXPECT_LT(check.suspicious, 60 * 588) << "the stretch should stay near the bad blocks";
        EXPECT_LT(bad->reads, 20000) << c.first;
        EXPECT_LT(seconds, 120.0) << c.first;
        const QString log = QString::fromUtf8(readFile(out + QStringLiteral("/disc.log")));
        EXPECT_TRUE(log.contains(QStringLiteral("  Reads:         ") + check.verdict())) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("    suspicious samples %1 - ").arg(check.stretches.value(0).first))) << log.toStdString();
        CloseCdDrive();
    }
}

// Reads that fail a few times and then succeed: the track comes out exact, and "corrected".
TEST_F(ParanoiaReadTest, ReadErrorsThatARetryMendsAreCorrected) {
    for (int times : {1, 3}) {
        openDisc(kLongDisc);
        FlakyReader* flaky = nullptr;
        WrapCdReader([&](CdBlockReader& inner) {
            auto r = std::make_unique<FlakyReader>(inner, 300, 301, times);
            flaky = r.get();
            return r;
        });
        QList<TrackReadCheck> checks;
        ASSERT_TRUE(rip({2}, CdReadMode::Paranoia, &checks).allSucceeded()) << times;
        EXPECT_EQ(flaky->left(), 0);
        EXPECT_EQ(verdicts(checks), QStringList({QStringLiteral("corrected")})) << times;
        EXPECT_TRUE(ripped(2) == trackAudio(2, 300)) << times;
        EXPECT_GE(checks[0].paranoia.readErrors, times);
        EXPECT_EQ(checks[0].paranoia.skipped, 0);
        CloseCdDrive();
    }
}

// A drive that never answers, or never answers the same twice, still comes to an end: every
// sample of the track is suspicious.
TEST_F(ParanoiaReadTest, ADriveThatNeverReadsEnds) {
    for (bool garbage : {false, true}) {
        openDisc(kTestDisc);
        WrapCdReader([&](CdBlockReader& inner) { return std::make_unique<BadStretchReader>(inner, 0, 712, garbage); });
        QList<TrackReadCheck> checks;
        const RipJobResult r = rip({2}, CdReadMode::Paranoia, &checks);
        EXPECT_FALSE(r.allSucceeded());
        ASSERT_EQ(checks.size(), 1);
        EXPECT_EQ(checks[0].verdict(), QStringLiteral("suspicious (%1 positions)").arg(27 * 588)) << garbage;
        EXPECT_EQ(checks[0].stretches, (QList<QPair<int64_t, int64_t>>{{0, 27 * 588 - 1}})) << garbage;
        CloseCdDrive();
    }
}

// The drive's read offset moves paranoia reads as it moves the others.
TEST_F(ParanoiaReadTest, ReadOffsetApplies) {
    openDisc(kTestDisc);
    const QByteArray disc = trackAudio(1, 225) + trackAudio(2, 27) + trackAudio(3, 461);
    for (int offset : {30, -30, 700}) {
        RipOptions o;
        o.outputFolder = out;
        o.format = OutputFormat::Wave;
        o.mode = CdReadMode::Paranoia;
        o.driveOffset = offset;
        RecordingHost host;
        ASSERT_TRUE(RunRipJob(host, {1, 2}, o).allSucceeded()) << offset;
        const auto expected = [&](int64_t from, int64_t bytes) {
            QByteArray e;
            for (int64_t at = from; at < from + bytes; at += kFrame)
                e += at >= 0 && at < disc.size() ? disc.mid(at, kFrame) : QByteArray(kFrame, '\0');
            return e;
        };
        EXPECT_TRUE(ripped(1) == expected(int64_t(offset) * kFrame, 225 * kBlock)) << offset;
        EXPECT_TRUE(ripped(2) == expected(225 * kBlock + int64_t(offset) * kFrame, 27 * kBlock)) << offset;
    }
}

TEST(ParanoiaRead, ModeNameAndSetting) {
    EXPECT_EQ(CdReadModeName(CdReadMode::Paranoia), QStringLiteral("paranoia"));
    EXPECT_EQ(CdReadModeNamed(QStringLiteral("Paranoia")), CdReadMode::Paranoia);
    for (CdReadMode mode : {CdReadMode::Paranoia, CdReadMode::Burst, CdReadMode::Secure}) {
        StoreCdReadMode(mode);
        EXPECT_EQ(StoredCdReadMode(), mode);
    }
}
