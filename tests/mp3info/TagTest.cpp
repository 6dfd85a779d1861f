// The ID3v1 record: reading, field widths and padding, Latin-1, and writing in place or appended.
#include <gtest/gtest.h>

#include <QFile>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Mp3Fixtures.h"
#include "cMP3Info.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

QByteArray audio() { return silentFrame() + silentFrame(); }

cMP3Info readTagOf(const QString& file) {
    cMP3Info info;
    info.setFileName(file);
    info.ReadTag();
    return info;
}

TEST(TagRead, FieldsOfATag) {
    TempFolder dir;
    const QString file = dir.path("t.mp3");
    writeAll(file, audio() + id3v1Record("  Title  ", "Artist", "Album", "1999", "Comment", 17));
    const cMP3Info info = readTagOf(file);
    ASSERT_TRUE(info.TagPresent());
    EXPECT_EQ(info.title(), QStringLiteral("Title"));  // blanks before and after removed
    EXPECT_EQ(info.Artist(), QStringLiteral("Artist"));
    EXPECT_EQ(info.Album(), QStringLiteral("Album"));
    EXPECT_EQ(info.Year(), QStringLiteral("1999"));
    EXPECT_EQ(info.Comment(), QStringLiteral("Comment"));
    EXPECT_EQ(info.Genre(), QStringLiteral("Rock"));
    EXPECT_EQ(info.genreByte(), 17);
}

// Other taggers pad with NUL bytes: the text ends at the first NUL.
TEST(TagRead, NulPaddingEndsTheText) {
    TempFolder dir;
    const QString file = dir.path("t.mp3");
    writeAll(file, audio() + id3v1Record(" Word", "A", "", "", "Note", 255, "TAG", '\0'));
    const cMP3Info info = readTagOf(file);
    ASSERT_TRUE(info.TagPresent());
    EXPECT_EQ(info.title(), QStringLiteral("Word"));
    EXPECT_EQ(info.Artist(), QStringLiteral("A"));
    EXPECT_EQ(info.Album(), QString());
    EXPECT_EQ(info.Year(), QString());
    EXPECT_EQ(info.Comment(), QStringLiteral("Note"));
    EXPECT_EQ(info.Genre(), QString());
}

TEST(TagRead, BytesAreLatin1) {
    TempFolder dir;
    const QString file = dir.path("t.mp3");
    writeAll(file, audio() + id3v1Record("Caf\xE9", "\xC4\xD6\xDC", "", "", "", 0));
    const cMP3Info info = readTagOf(file);
    EXPECT_EQ(info.title(), QString::fromUtf8("Café"));
    EXPECT_EQ(info.Artist(), QString::fromUtf8("ÄÖÜ"));
}

TEST(TagRead, NoTagMeansEmptyFields) {
    TempFolder dir;
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"lowercase", audio() + id3v1Record("Title", "Artist", "", "", "", 17, "tag")},
        {"none", audio()},
        {"short", QByteArray("TAG") + QByteArray(100, 'x')},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        const QString file = dir.path(QLatin1String(c.name));
        writeAll(file, c.data);
        const cMP3Info info = readTagOf(file);
        EXPECT_FALSE(info.TagPresent()) << c.name;
        EXPECT_EQ(info.title(), QString()) << c.name;
        EXPECT_EQ(info.Genre(), QString()) << c.name;
    }
    const cMP3Info missing = readTagOf(dir.path("missing.mp3"));
    EXPECT_FALSE(missing.TagPresent());
}

TEST(TagRead, GenreBytes) {
    TempFolder dir;
    const struct {
        int byte;
        const char* name;
    } cases[] = {{0, "Blues"}, {17, "Rock"}, {147, "Synth Pop"}, {148, ""}, {255, ""}};
    for (const auto& c : cases) {
        const QString file = dir.path(QStringLiteral("g%1.mp3").arg(c.byte));
        writeAll(file, audio() + id3v1Record("", "", "", "", "", c.byte));
        EXPECT_EQ(readTagOf(file).Genre(), QLatin1String(c.name)) << c.byte;
    }
}

// Setters never change TagPresent, so a filled record reads back empty until a tag is read.
TEST(TagFields, SettersDoNotMakeATagPresent) {
    cMP3Info info;
    info.setTitle(QStringLiteral("Song"));
    info.setGenre(QStringLiteral("Rock"));
    EXPECT_FALSE(info.TagPresent());
    EXPECT_EQ(info.title(), QString());
    EXPECT_EQ(info.Genre(), QString());
    EXPECT_EQ(info.tagRecord().mid(3, 30), QByteArray("Song") + QByteArray(26, ' '));
    EXPECT_EQ(info.genreByte(), 17);
}

TEST(TagFields, StoredLeftAlignedBlankFilledAndCut) {
    const struct {
        const char* name;
        void (cMP3Info::*set)(const QString&);
        int offset;
        int width;
        QString text;
        QByteArray stored;
    } cases[] = {
        {"fiveLetterTitle", &cMP3Info::setTitle, 3, 30, QStringLiteral("Hello"),
         QByteArray("Hello") + QByteArray(25, ' ')},
        {"fortyCharTitle", &cMP3Info::setTitle, 3, 30, QString(40, QLatin1Char('x')),
         QByteArray(30, 'x')},
        {"fiveDigitYear", &cMP3Info::setYear, 93, 4, QStringLiteral("20041"), QByteArray("2004")},
        {"shortYear", &cMP3Info::setYear, 93, 4, QStringLiteral("99"), QByteArray("99  ")},
        {"artist", &cMP3Info::setArtist, 33, 30, QStringLiteral("A"), "A" + QByteArray(29, ' ')},
        {"album", &cMP3Info::setAlbum, 63, 30, QStringLiteral("B"), "B" + QByteArray(29, ' ')},
        {"comment", &cMP3Info::setComment, 97, 30, QString(31, QLatin1Char('c')),
         QByteArray(30, 'c')},
        // Latin-1 characters take one byte, others become one "?" each (a surrogate pair too).
        {"latin1", &cMP3Info::setTitle, 3, 30, QString::fromUtf8("Café"),
         QByteArray("Caf\xE9") + QByteArray(26, ' ')},
        {"outsideLatin1", &cMP3Info::setTitle, 3, 30, QString::fromUtf8("日本-\U0001F600!"),
         QByteArray("?" "?-?!") + QByteArray(25, ' ')},
        {"widthCountsBytes", &cMP3Info::setTitle, 3, 30, QString(35, QChar(0xE9)),
         QByteArray(30, '\xE9')},
        {"empty", &cMP3Info::setComment, 97, 30, QString(), QByteArray(30, ' ')},
    };
    for (const auto& c : cases) {
        cMP3Info info;
        (info.*c.set)(c.text);
        const QByteArray record = info.tagRecord();
        ASSERT_EQ(record.size(), 128) << c.name;
        EXPECT_EQ(record.mid(c.offset, c.width), c.stored) << c.name;
    }
}

TEST(TagFields, GenreNameToByte) {
    const struct {
        QString name;
        int byte;
    } cases[] = {{QStringLiteral("Rock"), 17},
                 {QStringLiteral("rock"), 255},
                 {QString(), 255},
                 {QStringLiteral("Synth Pop"), 147},
                 {QStringLiteral("Blues"), 0},
                 {QStringLiteral("Rock "), 255}};
    for (const auto& c : cases) {
        cMP3Info info;
        info.setGenre(c.name);
        EXPECT_EQ(info.genreByte(), c.byte) << c.name.toStdString();
    }
}

TEST(TagWrite, ReplacesATagInPlaceWithoutTouchingTheAudio) {
    TempFolder dir;
    const QString file = dir.path("t.mp3");
    const QByteArray before = audio();
    writeAll(file, before + QByteArray("TAG") + QByteArray(125, '\x01'));

    cMP3Info info;
    info.setTitle(QStringLiteral("New"));
    info.setYear(QStringLiteral("2024"));
    info.setGenre(QStringLiteral("Jazz"));
    ASSERT_TRUE(info.WriteTag(file));

    const QByteArray after = readAll(file);
    ASSERT_EQ(after.size(), before.size() + 128);
    EXPECT_EQ(after.left(before.size()), before);
    EXPECT_EQ(after.mid(before.size()), id3v1Record("New", "", "", "2024", "", 8));
}

TEST(TagWrite, AppendsWhenThereIsNoTag) {
    TempFolder dir;
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"untagged", audio()},
        {"lowercaseTag", audio() + id3v1Record("Old", "", "", "", "", 1, "tag")},
        {"shorterThanATag", QByteArray("TAG") + QByteArray(40, ' ')},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        const QString file = dir.path(QLatin1String(c.name));
        writeAll(file, c.data);
        cMP3Info info;
        info.setArtist(QStringLiteral("Someone"));
        ASSERT_TRUE(info.WriteTag(file)) << c.name;
        const QByteArray after = readAll(file);
        ASSERT_EQ(after.size(), c.data.size() + 128) << c.name;
        EXPECT_EQ(after.left(c.data.size()), c.data) << c.name;
        EXPECT_TRUE(after.right(128).startsWith("TAG")) << c.name;

        // The written tag reads back, and a second write replaces it.
        cMP3Info back = readTagOf(file);
        EXPECT_EQ(back.Artist(), QStringLiteral("Someone")) << c.name;
        back.setArtist(QStringLiteral("Other"));
        ASSERT_TRUE(back.WriteTag(file));
        EXPECT_EQ(readAll(file).size(), c.data.size() + 128) << c.name;
        EXPECT_EQ(readTagOf(file).Artist(), QStringLiteral("Other")) << c.name;
    }
}

// A record read from one file is written into another byte for byte (NULs, odd genre kept).
TEST(TagWrite, CopiesARecordAsRead) {
    TempFolder dir;
    const QString source = dir.path("src.mp3"), target = dir.path("dst.mp3");
    const QByteArray record = id3v1Record("Nul", "padded", "", "", "", 200, "TAG", '\0');
    writeAll(source, audio() + record);
    writeAll(target, audio());
    const cMP3Info info = readTagOf(source);
    cMP3Info copy = info;
    ASSERT_TRUE(copy.WriteTag(target));
    EXPECT_EQ(readAll(target).right(128), record);
}

TEST(TagWrite, CreatesAMissingFile) {
    TempFolder dir;
    const QString file = dir.path("new.dat");
    cMP3Info info;
    info.setComment(QStringLiteral("x"));
    ASSERT_TRUE(info.WriteTag(file));
    EXPECT_EQ(readAll(file).size(), 128);
}

TEST(TagWrite, FailsWithoutCreatingAFileInAMissingFolder) {
    TempFolder dir;
    const QString file = dir.path("no/such/folder/a.mp3");
    cMP3Info info;
    EXPECT_FALSE(info.WriteTag(file));
    EXPECT_FALSE(QFile::exists(file));
}

// Folders, pipes and devices are not MP3 files: nothing is read from or written to them
// (opening a pipe would block).
TEST(TagWrite, OnlyRegularFiles) {
    TempFolder dir;
    const QString fifo = dir.path("pipe.mp3");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {dir.root(), fifo, QStringLiteral("/dev/null")}) {
        cMP3Info info;
        info.setFileName(path);
        info.ReadMP3Header();
        info.ReadTag();
        EXPECT_FALSE(info.ValidHeader()) << path.toStdString();
        EXPECT_FALSE(info.TagPresent()) << path.toStdString();
        EXPECT_EQ(info.totaltime(), 0.0) << path.toStdString();
        EXPECT_FALSE(info.WriteTag(path)) << path.toStdString();
    }
}

TEST(TagWrite, ReadOnlyFileFailsAndStaysUnchanged) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    TempFolder dir;
    const QString file = dir.path("ro.mp3");
    const QByteArray data = audio() + id3v1Record("Keep", "", "", "", "", 1);
    writeAll(file, data);
    QFile::setPermissions(file, QFile::ReadOwner);
    cMP3Info info;
    info.setTitle(QStringLiteral("Change"));
    EXPECT_FALSE(info.WriteTag(file));
    EXPECT_EQ(readAll(file), data);
}

// A write that runs out of room (here: the process file-size limit) is undone.
TEST(TagWrite, FailedAppendLeavesTheFileAsItWas) {
    TempFolder dir;
    const QString file = dir.path("full.mp3");
    const QByteArray data = audio();
    writeAll(file, data);

    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = static_cast<rlim_t>(data.size() + 10);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

    cMP3Info info;
    info.setTitle(QStringLiteral("Too big"));
    const bool ok = info.WriteTag(file);

    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(readAll(file), data);
}

}  // namespace
