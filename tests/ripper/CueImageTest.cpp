// CUE images: the sheet's FILE lines name the audio files (relative to the sheet), only
// regular files are opened, and every failure names the sheet, the file and the reason.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "CueImage.h"
#include "RipperTestSupport.h"
#include "ScriptedPrompt.h"
#include "modAKRip32.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readBlocks(const CueImage& image, int32_t start, int count) {
    QByteArray b(count * kBlock, '\0');
    const QString error = image.read(start, count, reinterpret_cast<uint8_t*>(b.data()));
    EXPECT_EQ(error, QString());
    return b;
}

}  // namespace

// Fault: the image layer opened "<sheet name>.bin" whatever the sheet said.
TEST(CueImage, TheFileTheSheetNamesIsReadNotOneNamedLikeTheSheet) {
    QTemporaryDir dir;
    write(dir.filePath(QStringLiteral("Album (Disc 1).bin")), trackAudio(1, 30) + trackAudio(2, 20));
    write(dir.filePath(QStringLiteral("Album.bin")), QByteArray(50 * kBlock, 'x'));
    const QString cue = dir.filePath(QStringLiteral("Album.cue"));
    write(cue, "FILE \"Album (Disc 1).bin\" BINARY\n  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
               "  TRACK 02 AUDIO\n    INDEX 00 00:00:20\n    INDEX 01 00:00:30\n");
    QString error;
    const auto image = CueImage::open(cue, &error);
    ASSERT_TRUE(image) << error.toStdString();
    EXPECT_EQ(image->trackStarts(), QList<int32_t>({0, 30}));
    EXPECT_EQ(image->leadOut(), 50);
    EXPECT_EQ(image->sheet().tracks[0].title, QStringLiteral("One"));
    EXPECT_EQ(readBlocks(*image, 30, 20), trackAudio(2, 20));
}

// Several FILE lines: disc addresses run through the files in the sheet's order.
TEST(CueImage, SeveralFilesFollowEachOther) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("audio")));
    write(dir.filePath(QStringLiteral("audio/one.bin")), trackAudio(1, 12));
    write(dir.filePath(QStringLiteral("audio/two.bin")), trackAudio(2, 7));
    const QString cue = dir.filePath(QStringLiteral("disc.cue"));
    write(cue, "FILE \"audio/one.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
               "FILE \"audio/two.bin\" BINARY\n TRACK 02 AUDIO\n  INDEX 01 00:00:00\n");
    QString error;
    const auto image = CueImage::open(cue, &error);
    ASSERT_TRUE(image) << error.toStdString();
    EXPECT_EQ(image->trackStarts(), QList<int32_t>({0, 12}));
    EXPECT_EQ(image->leadOut(), 19);
    // One read across the boundary of the two files.
    EXPECT_EQ(readBlocks(*image, 10, 4), trackAudio(1, 12).mid(10 * kBlock) + trackAudio(2, 2));
    QByteArray past(kBlock, '\0');
    EXPECT_EQ(image->read(19, 1, reinterpret_cast<uint8_t*>(past.data())), QStringLiteral("disc.cue: block 19 lies outside the image"));
}

// Fault: a FIFO named like the sheet hung the drive list and the rip; files the sheet names
// are checked like any outside input, and each refusal says which file and why.
TEST(CueImage, RefusedSheetsAndFilesSayWhich) {
    QTemporaryDir dir;
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.bin"))).constData(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(dir.filePath(QStringLiteral("zero.bin"))).constData()), 0);
    const struct {
        const char* sheet;
        const char* reason;
    } cases[] = {
        {"FILE \"x.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n", "disc.cue: the file \"x.bin\" it names does not exist"},
        {"FILE \"fifo.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n",
         "disc.cue: the file \"fifo.bin\" it names cannot be read: not a regular file"},
        {"FILE \"zero.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n",
         "disc.cue: the file \"zero.bin\" it names cannot be read: not a regular file"},
        {"this is no sheet\n", "disc.cue: not a valid CUE sheet"},
        {"TRACK 01 AUDIO\n  INDEX 01 00:00:00\n", "disc.cue: track 1 has no FILE line before it"},
        {"FILE \"x.bin\" BINARY\n TRACK 01 MODE1/2048\n  INDEX 01 00:00:00\n",
         "disc.cue: track 1 is a data track of short blocks; only 2352-byte blocks can be read"},
    };
    const QString cue = dir.filePath(QStringLiteral("disc.cue"));
    for (const auto& c : cases) {
        write(cue, c.sheet);
        QString error;
        EXPECT_FALSE(CueImage::open(cue, &error)) << c.sheet;
        EXPECT_EQ(error, QString::fromUtf8(c.reason)) << c.sheet;
    }
    // The sheet itself must be a regular file too.
    const QString fifoCue = dir.filePath(QStringLiteral("fifo.cue"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoCue).constData(), 0600), 0);
    QString error;
    EXPECT_FALSE(CueImage::open(fifoCue, &error));
    EXPECT_EQ(error, QStringLiteral("cannot read %1: not a regular file").arg(fifoCue));
}

// The drive layer passes the reasons on: the open fails in words, with no jargon of old.
TEST(CueImage, OpeningTheDriveSaysWhyItFailed) {
    QTemporaryDir dir;
    const QString cue = dir.filePath(QStringLiteral("disc.cue"));
    write(cue, "FILE \"Disc 1.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n");
    ScriptedPrompt prompt;
    EXPECT_FALSE(OpenCdDrivePath(cue));
    EXPECT_EQ(CdErrorText(), QStringLiteral("disc.cue: the file \"Disc 1.bin\" it names does not exist"));
    EXPECT_EQ(prompt.texts(), QStringList({QStringLiteral("The CD could not be opened. disc.cue: the file \"Disc 1.bin\" it "
                                                          "names does not exist")}));
}

// Sheets from outside: odd bytes and odd numbers are refused or read, never trusted.
TEST(CueImage, ParserTakesHostileTextCalmly) {
    QString error;
    EXPECT_FALSE(ParseCueSheet(QByteArray("FILE \"a\0b\" BINARY\n", 19), &error));
    EXPECT_EQ(error, QStringLiteral("not a CUE sheet (it holds binary data)"));
    EXPECT_FALSE(ParseCueSheet(QByteArray(), &error));
    const auto sheet = ParseCueSheet("PERFORMER \"\x1b]0;owned\x07" "Band\"\nTITLE \"Album\"\nFILE \"a.bin\" BINARY\n TRACK 01 AUDIO\n"
                                     "  TITLE \"S\xe9" "ance\"\n  INDEX 01 00:00:00\n",
                                     &error);
    ASSERT_TRUE(sheet) << error.toStdString();
    EXPECT_EQ(sheet->title, QStringLiteral("Album"));
    EXPECT_EQ(sheet->performer, QStringLiteral("]0;ownedBand"));  // no escape sequence survives
    EXPECT_EQ(sheet->tracks[0].title, QStringLiteral("S\u00e9ance"));  // Latin-1 when not UTF-8
}
