// Frame-header search and decode: header bits to texts, the sync search and its edge cases.
#include <gtest/gtest.h>

#include "Mp3Fixtures.h"
#include "cMP3Info.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

struct HeaderCase {
    const char* name;
    QByteArray data;
    const char* id;
    const char* layer;
    bool protectionBitSet;
    const char* checksum;
    int frequency;
    bool padded;
    bool privateBit;
    const char* mode;
    int modeExt;
    bool copyrighted;
    bool original;
    const char* emphasis;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class HeaderBits : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderBits, DecodesEveryField) {
    const HeaderCase& c = GetParam();
    TempFolder dir;
    const QString file = dir.path("case.mp3");
    writeAll(file, c.data);

    cMP3Info info;
    info.setFileName(file);
    info.ReadMP3Header();
    ASSERT_TRUE(info.ValidHeader());
    EXPECT_EQ(info.id(), QLatin1String(c.id));
    EXPECT_EQ(info.Layer(), QLatin1String(c.layer));
    EXPECT_EQ(info.ProtectionBitSet(), c.protectionBitSet);
    EXPECT_EQ(info.ProtectionChecksum(), QLatin1String(c.checksum));
    EXPECT_EQ(info.Frequency(), c.frequency);
    EXPECT_EQ(info.Padded(), c.padded);
    EXPECT_EQ(info.PrivateBitSet(), c.privateBit);
    EXPECT_EQ(info.Mode(), QLatin1String(c.mode));
    EXPECT_EQ(info.ModeExt(), c.modeExt);
    EXPECT_EQ(info.Copyrighted(), c.copyrighted);
    EXPECT_EQ(info.Original(), c.original);
    EXPECT_EQ(info.Emphasis(), QLatin1String(c.emphasis));
}

const HeaderCase kHeaderCases[] = {
    // 0xFF 0x00 is no sync: the header is the second 0xFF.
    {"FF00ThenMpeg1Layer3", bytes({0xFF, 0x00, 0xFF, 0xFB, 0x90, 0x44}), "MPEG 1.0", "Layer 3",
     true, "", 44100, false, false, "Joint stereo", 0, false, true, "None"},
    // With CRC: the two bytes after the header, upper-case hex without leading zeros.
    {"Mpeg2Layer3CrcZeroAndF", bytes({0xFF, 0xF2, 0x56, 0xC0, 0x00, 0x0F}), "MPEG 2.0", "Layer 3",
     false, "0 F", 24000, true, false, "Mono", 0, false, false, "None"},
    {"CrcA3F", bytes({0xFF, 0xFA, 0x94, 0x00, 0x0A, 0x3F}), "MPEG 1.0", "Layer 3", false, "A 3F",
     48000, false, false, "Stereo", 0, false, false, "None"},
    // CRC bytes past the end of the file read as 0.
    {"CrcBytesMissing", bytes({0xFF, 0xF2, 0x55, 0xC0}), "MPEG 2.0", "Layer 3", false, "0 0",
     24000, false, true, "Mono", 0, false, false, "None"},
    {"Mpeg25", bytes({0xFF, 0xE3, 0x18, 0x80}), "MPEG 2.5", "Layer 3", true, "", 8000, false,
     false, "Dual channel", 0, false, false, "None"},
    {"Mpeg1Layer1At32k", bytes({0xFF, 0xFF, 0x18, 0x7D}), "MPEG 1.0", "Layer 1", true, "", 32000,
     false, false, "Joint stereo", 3, true, true, "50/15 ms"},
    {"Mpeg1Layer2", bytes({0xFF, 0xFD, 0x10, 0xB2}), "MPEG 1.0", "Layer 2", true, "", 44100,
     false, false, "Dual channel", 3, false, false, "Not defined"},
    // A leading ID3v2 tag holding a JPEG picture (0xFF 0xE0 inside) is skipped by its size.
    {"Id3v2WithJpegSkipped",
     id3v2Tag(QByteArray("APIC") + jpegLikeData(5000)) + bytes({0xFF, 0xF3, 0x54, 0xC0}),
     "MPEG 2.0", "Layer 3", true, "", 24000, false, false, "Mono", 0, false, false, "None"},
    {"Id3v2WithFooterSkipped",
     id3v2Tag(jpegLikeData(300), true) + bytes({0xFF, 0xFB, 0x94, 0x44}), "MPEG 1.0", "Layer 3",
     true, "", 48000, false, false, "Joint stereo", 0, false, true, "None"},
    // Two tags in a row, then padding zeros before the first frame.
    {"TwoId3v2TagsThenPadding",
     id3v2Tag(jpegLikeData(64)) + id3v2Tag(jpegLikeData(64)) + QByteArray(100, '\0') +
         bytes({0xFF, 0xFB, 0x90, 0x44}),
     "MPEG 1.0", "Layer 3", true, "", 44100, false, false, "Joint stereo", 0, false, true, "None"},
    // Bytes with fewer than three sync bits after 0xFF are passed over.
    {"PartialSyncSkipped", bytes({0xFF, 0x1F, 0xFF, 0xC0, 0xFF, 0xFB, 0x98, 0x64}), "MPEG 1.0",
     "Layer 3", true, "", 32000, false, false, "Joint stereo", 2, false, true, "None"},
};

INSTANTIATE_TEST_SUITE_P(Cases, HeaderBits, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct InvalidCase {
    const char* name;
    QByteArray data;
};

void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.name; }

class NoHeader : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(NoHeader, IsNotValid) {
    TempFolder dir;
    const QString file = dir.path("bad.mp3");
    writeAll(file, GetParam().data);
    cMP3Info info;
    info.setFileName(file);
    info.ReadMP3Header();
    EXPECT_FALSE(info.ValidHeader());
    EXPECT_EQ(info.Bitrate(), 0);
    EXPECT_EQ(info.FileLength(), GetParam().data.size());
}

const InvalidCase kInvalidCases[] = {
    {"Empty", QByteArray()},
    {"OneByte", bytes({0xFF})},
    {"LastByteFF", bytes({0x00, 0x00, 0xFF})},
    {"FF00Only", bytes({0xFF, 0x00, 0xFF, 0x00})},
    {"NoSyncBits", bytes({0xFF, 0x10, 0xFF, 0x7F, 0x01})},
    // The tag declares more bytes than the file holds, and the search after its header finds
    // no frame either.
    {"Id3v2LongerThanFile", id3v2Tag(QByteArray(400, '\x11')).left(200)},
    // Only a tag record: "TAG" and blanks hold no 0xFF byte.
    {"TagRecordOnly", QByteArray("TAG") + QByteArray(125, ' ')},
    // Sync bits followed by reserved or impossible values are no frame: a file of 0xFF bytes,
    // a JPEG or random data showed "MPEG 1.0, Layer 1, 0kbps, 0Hz" and passed for audio.
    {"LayerNotDefined", bytes({0xFF, 0xF9, 0x90, 0xCB})},
    {"ReservedSamplingIndex", bytes({0xFF, 0xFB, 0x9C, 0x00})},
    {"VersionNotDefined", bytes({0xFF, 0xEB, 0x94, 0x00})},
    {"FreeFormatBitRate", bytes({0xFF, 0xFB, 0x00, 0x00})},
    {"BadBitRateIndex", bytes({0xFF, 0xFB, 0xF0, 0x00})},
    {"HeaderAtLastButOneByte", bytes({0x12, 0x00, 0xFF, 0xFB})},
    {"AllFF", QByteArray(4000, '\xFF')},
    {"Jpeg", jpegLikeData(6000)},
};

INSTANTIATE_TEST_SUITE_P(Cases, NoHeader, ::testing::ValuesIn(kInvalidCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Header, MissingFileIsInvalidWithLengthZero) {
    TempFolder dir;
    cMP3Info info;
    info.setFileName(dir.path("none.mp3"));
    info.ReadMP3Header();
    EXPECT_FALSE(info.ValidHeader());
    EXPECT_EQ(info.FileLength(), 0);
    EXPECT_EQ(info.totaltime(), 0.0);
    EXPECT_EQ(info.TotalTimeInCode(), QStringLiteral("00:00"));
}

// A reused instance must not carry fields of the previous file.
TEST(Header, ReusedInstanceOverwritesEveryField) {
    TempFolder dir;
    const QString first = dir.path("a.mp3"), second = dir.path("b.mp3"), third = dir.path("c.mp3");
    writeAll(first, bytes({0xFF, 0xFC, 0x17, 0xFF, 0x12, 0x34}));  // CRC, copyrighted, private
    writeAll(second, bytes({0xFF, 0xFB, 0x90, 0x00}));
    writeAll(third, bytes({0x00, 0x01}));

    cMP3Info info;
    info.setFileName(first);
    info.ReadMP3Header();
    ASSERT_TRUE(info.ValidHeader());
    EXPECT_TRUE(info.Copyrighted());
    EXPECT_TRUE(info.PrivateBitSet());
    EXPECT_TRUE(info.Padded());
    EXPECT_EQ(info.ProtectionChecksum(), QStringLiteral("12 34"));
    EXPECT_EQ(info.Layer(), QStringLiteral("Layer 2"));

    info.setFileName(second);
    info.ReadMP3Header();
    ASSERT_TRUE(info.ValidHeader());
    EXPECT_FALSE(info.Copyrighted());
    EXPECT_FALSE(info.Original());
    EXPECT_FALSE(info.PrivateBitSet());
    EXPECT_FALSE(info.Padded());
    EXPECT_TRUE(info.ProtectionChecksum().isEmpty());
    EXPECT_EQ(info.Layer(), QStringLiteral("Layer 3"));
    EXPECT_EQ(info.Mode(), QStringLiteral("Stereo"));

    info.setFileName(third);
    info.ReadMP3Header();
    EXPECT_FALSE(info.ValidHeader());
    EXPECT_TRUE(info.Layer().isEmpty());
}

// A leading tag whose size bytes are not sync-safe, or after which no frame follows: the
// search goes on right after the tag's 10-byte header (such files play elsewhere).
TEST(Header, UnusableId3v2SizeFallsBackToTheSearchAfterTheTagHeader) {
    TempFolder dir;
    QByteArray notSyncSafe = id3v2Tag(QByteArray(300, '\0'));
    notSyncSafe[8] = char(0x82);  // high bit set: not sync-safe
    QByteArray tooLong = id3v2Tag(QByteArray(300, '\0'));
    tooLong[7] = 0x7F;  // declares far more than the file holds
    for (const QByteArray& tag : {notSyncSafe, tooLong}) {
        const QString file = dir.path("tag.mp3");
        writeAll(file, tag + bytes({0xFF, 0xFB, 0x94, 0x44}) + QByteArray(300, '\0'));
        cMP3Info info;
        info.setFileName(file);
        info.ReadMP3Header();
        ASSERT_TRUE(info.ValidHeader());
        EXPECT_EQ(info.Frequency(), 48000);
    }
}

// The scan goes past the first read chunk and finds a sync split across two chunks.
TEST(Header, FindsSyncDeepInsideAndAcrossChunkBoundaries) {
    TempFolder dir;
    for (int lead : {65535, 65536, 65534, 200000}) {
        QByteArray data(lead, '\x11');
        data.append(bytes({0xFF, 0xFB, 0x94, 0xC0}));
        const QString file = dir.path(QStringLiteral("deep%1.mp3").arg(lead));
        writeAll(file, data);
        cMP3Info info;
        info.setFileName(file);
        info.ReadMP3Header();
        ASSERT_TRUE(info.ValidHeader()) << lead;
        EXPECT_EQ(info.Frequency(), 48000) << lead;
        EXPECT_EQ(info.Mode(), QStringLiteral("Mono")) << lead;
    }
}

TEST(Header, ClockText) {
    const struct {
        long long seconds;
        const char* text;
    } cases[] = {{0, "00:00"},       {59, "00:59"},       {75, "01:15"},
                 {3599, "59:59"},    {3600, "01:00:00"},  {3725, "01:02:05"},
                 {125 * 3600, "125:00:00"}};
    for (const auto& c : cases) EXPECT_EQ(cMP3Info::FormatClock(c.seconds), QLatin1String(c.text));
}

}  // namespace
