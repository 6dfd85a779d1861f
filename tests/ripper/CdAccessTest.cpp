// CD access over images: the drive list, the table of contents in its byte layout, block
// reads, the error texts and the disc id.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "CdInformation.h"
#include "RipperTestSupport.h"
#include "ScriptedPrompt.h"
#include "modAKRip32.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// Sets the image list for one test's scope and removes it on destruction, so the list cannot leak
// into later tests.
struct ImageEnv {
    explicit ImageEnv(const QString& images) { qputenv("SONIVEX_CD_IMAGES", images.toLocal8Bit()); }
    ~ImageEnv() { qunsetenv("SONIVEX_CD_IMAGES"); }
};

// Reads four bytes from offset as a big-endian number, most significant byte first; for example
// the bytes 00 00 00 E1 give 225.
uint32_t be32(const QByteArray& b, int offset) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | uint8_t(b[offset + i]);
    return v;
}

}  // namespace

TEST(CdAccess, DriveListHoldsTheNamedImagesInOrderAndSkipsMissingOnes) {
    QTemporaryDir dir;
    const QString a = makeCdImage(dir.path(), QStringLiteral("a"), {30});
    const QString b = makeCdImage(dir.path(), QStringLiteral("b"), {40});
    // Three colon-separated paths, the middle one never created; only a and b are expected back,
    // in that order.
    ImageEnv env(a + QStringLiteral(":") + dir.path() + QStringLiteral("/missing.cue:") + b);
    QList<CdDrive> images;
    // Entries under /dev/ are left out so that any real drives on the machine do not change the
    // count.
    for (const CdDrive& d : ListCdDrives())
        if (!d.path.startsWith(QLatin1String("/dev/"))) images << d;
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[0].path, a);
    EXPECT_EQ(images[1].path, b);
    EXPECT_FALSE(images[0].identification.isEmpty());
}

TEST(CdAccess, TableOfContentsHasBigEndianStartsAndTheLeadOut) {
    QTemporaryDir dir;
    ASSERT_TRUE(OpenCdDrivePath(makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc)));
    const QByteArray& toc = TocBuffer();
    // A 4-byte header plus one 8-byte entry each for the three tracks and the lead-out: 4 + 8 × 4
    // = 36 bytes.
    ASSERT_EQ(toc.size(), 4 + 8 * 4);
    EXPECT_EQ(uint8_t(toc[2]), 1);  // first track
    EXPECT_EQ(uint8_t(toc[3]), 3);  // last track
    // Entries begin at 4, 12, 20 and 28, and each entry's start block sits 4 bytes into it.
    EXPECT_EQ(be32(toc, 4 + 4), 0u);
    EXPECT_EQ(be32(toc, 12 + 4), 225u);
    EXPECT_EQ(be32(toc, 20 + 4), 252u);
    EXPECT_EQ(be32(toc, 28 + 4), 713u);  // lead-out
    const int32_t expected[3][2] = {{0, 225}, {225, 252}, {252, 713}};
    for (int p = 1; p <= 3; ++p) {
        int32_t s = -1, e = -1;
        // The span of track p runs from its own start to the next entry's start; for example,
        // track 2 runs from 225 to 252.
        ASSERT_TRUE(TrackSpan(toc, p, &s, &e));
        EXPECT_EQ(s, expected[p - 1][0]) << p;
        EXPECT_EQ(e, expected[p - 1][1]) << p;  // the last track ends at the lead-out
    }
    int32_t s, e;
    // Track numbers outside 1 to 3 are refused.
    EXPECT_FALSE(TrackSpan(toc, 4, &s, &e));
    EXPECT_FALSE(TrackSpan(toc, 0, &s, &e));
    CloseCdDrive();
}

TEST(CdAccess, ReadsReturnTheImageBytesAndCheckTheBuffer) {
    QTemporaryDir dir;
    ASSERT_TRUE(OpenCdDrivePath(makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc)));
    std::vector<uint8_t> buffer(kCdChunkBytes);
    ReadRequest r;
    r.startBlock = 225;
    r.blockCount = 26;
    r.capacity = kCdChunkBytes;
    r.buffer = buffer.data();
    // Track 2 starts at block 225, so 26 blocks fill the kCdChunkBytes buffer from the start of
    // track 2's audio.
    ASSERT_EQ(ReadCDAudioLBA(r), 1);
    EXPECT_EQ(r.returned, uint32_t(kCdChunkBytes));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data()), kCdChunkBytes), trackAudio(2, 27).left(kCdChunkBytes));
    r.blockCount = 27;  // more than the buffer holds
    EXPECT_EQ(ReadCDAudioLBA(r), 0);
    EXPECT_EQ(GetAspiLibError(), kCdErrBufferTooSmall);
    CloseCdDrive();
    // Once the drive is closed, even a one-block read fails with the invalid-handle error.
    r.blockCount = 1;
    EXPECT_EQ(ReadCDAudioLBA(r), 0);
    EXPECT_EQ(GetAspiLibError(), kCdErrInvalidHandle);
}

TEST(CdAccess, OpenFailuresShowTheirReasonsInWords) {
    QTemporaryDir dir;
    ScriptedPrompt prompt;
    // Each failed open sets CdErrorText and also shows a prompt; the prompt texts are counted
    // below.
    EXPECT_FALSE(OpenCdDrivePath(dir.path() + QStringLiteral("/none.cue")));
    EXPECT_EQ(CdErrorText(), QStringLiteral("cannot read %1/none.cue: No such file or directory").arg(dir.path()));
    // A folder is not an image: only regular files are opened.
    EXPECT_FALSE(OpenCdDrivePath(dir.path()));
    EXPECT_EQ(CdErrorText(), QStringLiteral("cannot read %1: is a folder").arg(dir.path()));
    EXPECT_EQ(prompt.texts().size(), 2);
    for (const QString& t : prompt.texts()) EXPECT_TRUE(t.startsWith(QLatin1String("The CD could not be opened. "))) << t.toStdString();
    EXPECT_FALSE(CdDriveOpen());
}

TEST(CdAccess, DiscIdOfTheWorkedExamples) {
    CdToc three;
    three.starts = {0, 225, 413};
    three.leadOut = 713;
    EXPECT_EQ(DiscIdentity(three), QStringLiteral("0e000903"));
    CdToc twelve;
    for (int offset : {150, 18102, 33207, 50412, 67490, 84765, 100917, 118875, 135480, 153702, 170820, 186447})
        twelve.starts << offset - 150;
    twelve.leadOut = 204850 - 150;
    EXPECT_EQ(DiscIdentity(twelve), QStringLiteral("a40aa90c"));
}
