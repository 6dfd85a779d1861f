// The names of ripped files from the CD information, and the track number in their tags.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "EngineTestSupport.h"
#include "RipFileNames.h"
#include "RipJob.h"
#include "RipperTestSupport.h"
#include "cMP3Info.h"
#include "modAKRip32.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

CdInformation discInfo(const QString& artist, const QString& album, const QStringList& titles) {
    return CdInformation{artist, album, QStringLiteral("Rock"), QStringLiteral("1999"), true, titles};
}

// Returns -1 when the file has no tag, so "no tag" differs from a track number of 0.
int tagTrack(const QString& mp3) {
    cMP3Info tag;
    tag.setFileName(mp3);
    tag.ReadTag();
    return tag.TagPresent() ? tag.track() : -1;
}

}  // namespace

// Fault: every ripped file was named trackNN; titles are outside input and must stay one
// visible file name inside the output folder.
TEST(RipNaming, BaseNamesFromTheCdInformation) {
    // Each title hits one naming rule: path separators, an empty title, a leading dot, control
    // characters, and "..". The album's slash becomes "_" in every name that uses it.
    const CdInformation info = discInfo(QStringLiteral("The Band"), QStringLiteral("Live/Loud"),
                                        {QStringLiteral("Intro"), QStringLiteral("../../etc/passwd"), QString(),
                                         QStringLiteral(".hidden"), QStringLiteral("A\tB\nC"), QStringLiteral("..")});
    CdInformation unloaded = info;
    unloaded.loaded = false;
    const struct {
        RipNaming naming;
        const CdInformation* info;
        int position;
        const char* name;
    } cases[] = {
        {RipNaming::TrackNumber, &info, 1, "track01"},
        {RipNaming::NumberTitle, &info, 1, "01 Intro"},
        {RipNaming::ArtistAlbumNumberTitle, &info, 1, "The Band - Live_Loud - 01 - Intro"},
        {RipNaming::NumberTitle, &info, 2, "02 _.._etc_passwd"},
        {RipNaming::NumberTitle, &info, 3, "track03"},   // empty title
        {RipNaming::NumberTitle, &info, 4, "04 hidden"},
        {RipNaming::ArtistAlbumNumberTitle, &info, 5, "The Band - Live_Loud - 05 - A_B_C"},
        {RipNaming::ArtistAlbumNumberTitle, &info, 6, "track06"},  // ".." is no name
        {RipNaming::NumberTitle, &info, 12, "track12"},  // no title stored
        {RipNaming::NumberTitle, &unloaded, 1, "track01"},
    };
    // Besides each exact name, every result must stay a single visible file name: no "/" and no
    // leading dot.
    for (const auto& c : cases) {
        const QString name = RipBaseName(c.naming, *c.info, c.position);
        EXPECT_EQ(name, QLatin1String(c.name)) << c.position;
        EXPECT_FALSE(name.contains(QLatin1Char('/')));
        EXPECT_FALSE(name.startsWith(QLatin1Char('.')));
    }
    // An artist of ".." and an empty album are left out, so only "01 - Song" remains.
    const CdInformation dotted = discInfo(QStringLiteral(".."), QString(), {QStringLiteral("Song")});
    EXPECT_EQ(RipBaseName(RipNaming::ArtistAlbumNumberTitle, dotted, 1), QStringLiteral("01 - Song"));
    // 300 "é" take 600 bytes in UTF-8. The name must be cut to at most 200 bytes.
    const CdInformation longTitle = discInfo(QStringLiteral("A"), QStringLiteral("B"), {QString(300, QChar(0x00E9))});
    EXPECT_LE(RipBaseName(RipNaming::NumberTitle, longTitle, 1).toUtf8().size(), 200);
    // "2" selects the artist-album form. An unknown number or empty text falls back to trackNN.
    EXPECT_EQ(RipNamingFromText(QStringLiteral("2")), RipNaming::ArtistAlbumNumberTitle);
    EXPECT_EQ(RipNamingFromText(QStringLiteral("7")), RipNaming::TrackNumber);
    EXPECT_EQ(RipNamingFromText(QString()), RipNaming::TrackNumber);
}

// A two-track image of 60 and 30 blocks, with loaded CD information titling both tracks. The drive
// is closed after each test.
class RipNamingJob : public ::testing::Test {
protected:
    void SetUp() override {
        clearEncodingSettings();
        image = makeCdImage(dir.path(), QStringLiteral("disc"), {60, 30});
        ASSERT_TRUE(OpenCdDrivePath(image));
        o.outputFolder = dir.path() + QStringLiteral("/out");
        QDir().mkpath(o.outputFolder);
        o.cdInfo = discInfo(QStringLiteral("Artist"), QStringLiteral("Album"), {QStringLiteral("First"), QStringLiteral("Second")});
    }
    void TearDown() override { CloseCdDrive(); }
    QTemporaryDir dir;
    QString image;
    RipOptions o;
};

TEST_F(RipNamingJob, TheJobWritesUnderTheChosenNames) {
    o.format = OutputFormat::Wave;
    o.naming = RipNaming::NumberTitle;
    RecordingHost host;
    ASSERT_TRUE(RunRipJob(host, {1, 2}, o).allSucceeded());
    EXPECT_EQ(QDir(o.outputFolder).entryList(QDir::Files, QDir::Name),
              QStringList({QStringLiteral("01 First.wav"), QStringLiteral("02 Second.wav")}));
    // This overload takes the name from the options' naming and CD information, not from the track
    // number alone.
    EXPECT_EQ(RipOutputName(o, 2), o.outputFolder + QStringLiteral("/02 Second.wav"));
}

// Fault: ripped MP3s carried no track number in their tag.
TEST_F(RipNamingJob, Mp3TagsCarryTheTrackNumber) {
    o.format = OutputFormat::Mp3;
    RecordingHost host;
    ASSERT_TRUE(RunRipJob(host, {1, 2}, o).allSucceeded());
    // The tag built from the CD information carries each track's disc position.
    EXPECT_EQ(tagTrack(RipOutputName(o, 1)), 1);
    EXPECT_EQ(tagTrack(RipOutputName(o, 2)), 2);

    // The default tags get the number too, and keep their comment's first 28 bytes.
    o.tags = RipTags::DefaultTags;
    // This default tag step writes its own tag with a 30-character comment. The job then adds the
    // track number, which cuts the comment to 28 bytes.
    o.applyDefaultTags = [](const QString& mp3) {
        cMP3Info tag;
        tag.setTagPresent(true);
        tag.setTitle(QStringLiteral("Default"));
        tag.setComment(QStringLiteral("123456789012345678901234567890"));
        tag.WriteTag(mp3);
    };
    RecordingHost again;
    ASSERT_TRUE(RunRipJob(again, {2}, o).allSucceeded());
    cMP3Info tag;
    tag.setFileName(RipOutputName(o, 2));
    tag.ReadTag();
    EXPECT_EQ(tag.title(), QStringLiteral("Default"));
    EXPECT_EQ(tag.track(), 2);
    EXPECT_EQ(tag.Comment(), QStringLiteral("1234567890123456789012345678"));
}

// In the ID3v1.1 layout, byte 125 of the 128-byte record is zero and byte 126 holds the track. A
// number over 255 cannot fit, and reads back as 0.
TEST(RipNaming, TrackByteOfTheTagRecord) {
    cMP3Info tag;
    tag.setTagPresent(true);
    EXPECT_EQ(tag.track(), 0);
    tag.setTrack(7);
    EXPECT_EQ(tag.track(), 7);
    EXPECT_EQ(uint8_t(tag.tagRecord().at(125)), 0);
    EXPECT_EQ(uint8_t(tag.tagRecord().at(126)), 7);
    // A comment shorter than 28 bytes leaves bytes 125 and 126 untouched.
    tag.setComment(QStringLiteral("short"));
    EXPECT_EQ(tag.track(), 7);  // a short comment keeps the number
    tag.setTrack(0);
    EXPECT_EQ(tag.track(), 0);
    tag.setTrack(300);
    EXPECT_EQ(tag.track(), 0);
}
