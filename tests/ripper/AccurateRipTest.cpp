// AccurateRip checksums of ripped tracks against a reference written here from the published
// description of the algorithm, on a disc of four tracks (first, middle and last track rules),
// the disc's database identity, and the parse of a database file.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "AccurateRip.h"
#include "CdInformation.h"
#include "EngineTestSupport.h"
#include "RipJob.h"
#include "RipperTestSupport.h"
#include "modAKRip32.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// The reference: pairs of 16-bit samples make a 32-bit value (right channel in the high half)
// multiplied by the pair's 1-based place in the track; v1 keeps the low 32 bits of each
// product, v2 adds the high 32 bits as well. The first track leaves out the pairs before
// place 5 × 588, the last track the last 5 × 588 pairs.
struct Reference {
    uint32_t v1 = 0, v2 = 0;
};
Reference reference(const QByteArray& pcm, bool first, bool last) {
    const auto* s = reinterpret_cast<const uint16_t*>(pcm.constData());
    const uint64_t pairs = uint64_t(pcm.size()) / 4;
    Reference r;
    for (uint64_t place = 1; place <= pairs; ++place) {
        if (first && place < 5 * 588) continue;
        if (last && place > pairs - 5 * 588) continue;
        const uint64_t value = uint64_t(s[2 * (place - 1)]) + (uint64_t(s[2 * (place - 1) + 1]) << 16);
        const uint64_t product = value * place;
        r.v1 = uint32_t(r.v1 + (product & 0xFFFFFFFFu));
        r.v2 = uint32_t(r.v2 + (product & 0xFFFFFFFFu) + (product >> 32));
    }
    return r;
}

}  // namespace

TEST(AccurateRip, ChecksumsOfEveryTrackEqualTheReference) {
    QTemporaryDir dir;
    const QList<int> blocks{40, 27, 13, 61};
    ASSERT_TRUE(OpenCdDrivePath(makeCdImage(dir.path(), QStringLiteral("disc"), blocks)));
    QList<TrackReadCheck> checks;
    RipOptions o;
    o.outputFolder = dir.path();
    o.format = OutputFormat::Wave;
    o.onTrackRead = [&](int, const TrackReadCheck& c, const QString&) { checks << c; };
    RecordingHost host;
    ASSERT_TRUE(RunRipJob(host, {1, 2, 3, 4}, o).allSucceeded());
    ASSERT_EQ(checks.size(), 4);
    for (int t = 1; t <= 4; ++t) {
        const Reference r = reference(trackAudio(t, blocks[t - 1]), t == 1, t == 4);
        EXPECT_EQ(checks[t - 1].accurateRipV1, r.v1) << t;
        EXPECT_EQ(checks[t - 1].accurateRipV2, r.v2) << t;
        EXPECT_NE(r.v1, r.v2) << t;
    }
    // The rules matter: the first track's sum without its skip differs.
    EXPECT_NE(checks[0].accurateRipV1, reference(trackAudio(1, 40), false, false).v1);
    EXPECT_NE(checks[3].accurateRipV1, reference(trackAudio(4, 61), false, false).v1);
    CloseCdDrive();
}

TEST(AccurateRip, DiscIdentityAndDatabaseFile) {
    const CdToc toc = testDiscToc();
    const AccurateRipId id = AccurateRipIdOf(toc);
    // id1: the sum of the track starts and the lead-out; id2: each (at least 1) times its place.
    EXPECT_EQ(id.id1, 0u + 225 + 252 + 713);
    EXPECT_EQ(id.id2, 1u * 1 + 225 * 2 + 252 * 3 + 713 * 4);
    EXPECT_EQ(id.cddb, CddbDiscId(toc));
    const QString cddb = QStringLiteral("%1").arg(id.cddb, 8, 16, QLatin1Char('0'));
    EXPECT_EQ(id.text(), QStringLiteral("003-000004a6-00000fdb-") + cddb);
    EXPECT_EQ(id.path(), QStringLiteral("6/a/4/dBAR-003-000004a6-00000fdb-") + cddb + QStringLiteral(".bin"));

    const auto le = [](uint32_t v) {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i) b[i] = char(v >> (8 * i));
        return b;
    };
    const auto entry = [&](uint32_t id1, QList<QPair<int, uint32_t>> tracks) {
        QByteArray e(1, char(tracks.size()));
        e += le(id1) + le(id.id2) + le(id.cddb);
        for (const auto& [confidence, crc] : tracks) e += QByteArray(1, char(confidence)) + le(crc) + le(0);
        return e;
    };
    const QByteArray file = entry(id.id1, {{5, 0x11111111}, {5, 0x22222222}, {5, 0x33333333}}) +
                            entry(id.id1, {{2, 0x11111111}, {3, 0x99999999}, {4, 0x44444444}}) +
                            entry(id.id1 + 1, {{9, 0x11111111}, {9, 0x22222222}, {9, 0x33333333}}) + QByteArray("\x03\x01", 2);
    const QList<AccurateRipEntry> entries = ParseAccurateRipFile(file, id);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(AccurateRipResult(entries, true, 1, 0x11111111, 0), QStringLiteral("matches 7 submissions"));
    EXPECT_EQ(AccurateRipResult(entries, true, 3, 0, 0x44444444), QStringLiteral("matches 4 submissions"));  // v2
    EXPECT_EQ(AccurateRipResult(entries, true, 2, 0x12345678, 0x87654321), QStringLiteral("no match"));
    EXPECT_EQ(AccurateRipResult({}, false, 1, 1, 2), QStringLiteral("not in database"));
}
