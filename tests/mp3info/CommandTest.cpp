// `tarnwick info` and `tarnwick tag`, run as the real program in the isolated home.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "DefaultTags.h"
#include "Mp3Fixtures.h"
#include "ProgramRun.h"
#include "cMP3Info.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

ProgramRun tarnwick(const QStringList& args) { return runTarnwick(args); }

// The bit rate the probe reports for `file` in this build (0 without the decoder library).
int probedBitrate(const QString& file) {
    cMP3Info info;
    info.setFileName(file);
    info.ReadMP3Header();
    return info.Bitrate();
}

TEST(InfoCommand, PrintsTheInformationTextAndTheTag) {
    TempFolder dir;
    const QString good = dir.path("good.mp3"), bad = dir.path("bad.mp3");
    const QByteArray data = silentFrame() + id3v1Record("Song", "Band", "Disc", "1999", "Fine", 17);
    writeAll(good, data);
    writeAll(bad, QByteArray("not an mp3") + id3v1Record("Only", "Tag", "", "", "", 255));

    const ProgramRun r = tarnwick({QStringLiteral("info"), good, bad});
    ASSERT_EQ(r.exitCode, 1) << r.err.toStdString();  // one file had no header
    const QString expected =
        QStringLiteral("good.mp3,  %1 bytes,  0 seconds  \n").arg(data.size()) +
        QStringLiteral("MPEG 1.0,  Layer 3,  %1kbps,  44100Hz,  Joint stereo\n").arg(probedBitrate(good)) +
        QStringLiteral("Copyrighted:False, Original:True,  Emphasis:None\n"
                       "Protected:False,  Private:False\n"
                       "Title: Song\nArtist: Band\nAlbum: Disc\nYear: 1999\nGenre: Rock\nComment: Fine\n"
                       "\n"
                       "Invalid MP3 file!\n"
                       "Title: Only\nArtist: Tag\nAlbum: \nYear: \nGenre: \nComment: \n");
    EXPECT_EQ(r.out, expected);
}

TEST(InfoCommand, ExitStatus) {
    TempFolder dir;
    const QString a = dir.path("a.mp3"), b = dir.path("b.mp3");
    writeAll(a, silentFrame());
    writeAll(b, bytes({0xFF, 0xF3, 0x54, 0xC0}));
    EXPECT_EQ(tarnwick({QStringLiteral("info"), a, b}).exitCode, 0);

    const ProgramRun missing = tarnwick({QStringLiteral("info"), dir.path("none.mp3")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.out.startsWith(QStringLiteral("Invalid MP3 file!\n")));
    EXPECT_TRUE(missing.err.contains(QStringLiteral("none.mp3")));

    EXPECT_EQ(tarnwick({QStringLiteral("info")}).exitCode, 2);
}

TEST(TagCommand, GivenFieldsReplaceOthersStay) {
    TempFolder dir;
    const QString file = dir.path("t.mp3");
    const QByteArray audio = silentFrame() + silentFrame();
    writeAll(file, audio + id3v1Record("Old title", "Old artist", "Old album", "1990", "Old", 17));

    const ProgramRun r = tarnwick({QStringLiteral("tag"), QStringLiteral("--title"), QStringLiteral("  New "),
                            QStringLiteral("--year=20041"), QStringLiteral("--genre"),
                            QStringLiteral("Synth Pop"), file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray after = readAll(file);
    ASSERT_EQ(after.size(), audio.size() + 128);
    EXPECT_EQ(after.left(audio.size()), audio);
    EXPECT_EQ(after.mid(audio.size()),
              id3v1Record("New", "Old artist", "Old album", "2004", "Old", 147));
}

TEST(TagCommand, UntaggedFileGetsATagWithUnknownGenreAs255) {
    TempFolder dir;
    const QString file = dir.path("t.mp3");
    const QByteArray audio = silentFrame();
    writeAll(file, audio);
    const ProgramRun r = tarnwick({QStringLiteral("tag"), QStringLiteral("--artist"),
                            QString::fromUtf8("Motörhead 日本"), QStringLiteral("--genre"),
                            QStringLiteral("rock"), file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(file), audio + id3v1Record("", "Mot\xF6rhead ?" "?", "", "", "", 255));
}

TEST(TagCommand, ClearsReadOnlyFirst) {
    TempFolder dir;
    const QString file = dir.path("ro.mp3");
    writeAll(file, silentFrame());
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup);
    const ProgramRun r = tarnwick({QStringLiteral("tag"), QStringLiteral("--title"), QStringLiteral("T"), file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::permissions(file) & QFile::WriteOwner);
    EXPECT_TRUE(QFile::permissions(file) & QFile::ReadGroup);
    EXPECT_EQ(readAll(file).right(128), id3v1Record("T", "", "", "", "", 255));
}

TEST(TagCommand, MissingFileIsReportedAndNotCreated) {
    TempFolder dir;
    const QString missing = dir.path("missing.mp3"), good = dir.path("good.mp3");
    writeAll(good, silentFrame());
    const ProgramRun r = tarnwick({QStringLiteral("tag"), QStringLiteral("--title"), QStringLiteral("T"),
                            missing, good});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Update mp3 tag information error!")));
    EXPECT_TRUE(r.err.contains(missing));
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(readAll(good).size(), silentFrame().size() + 128);  // the other file is written
}

TEST(TagCommand, FromDefaults) {
    TempFolder dir;
    const QString file = dir.path("t.mp3");
    const QByteArray audio = silentFrame();
    writeAll(file, audio + id3v1Record("Old", "", "", "", "", 1));

    // No default-tag file in the data folder: nothing is written.
    QFile::remove(DefaultTagFilePath());
    ProgramRun r = tarnwick({QStringLiteral("tag"), QStringLiteral("--from-defaults"), file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Update mp3 tag information error!")));
    EXPECT_EQ(readAll(file), audio + id3v1Record("Old", "", "", "", "", 1));

    const QByteArray record = id3v1Record("Def", "Ault", "", "2000", "", 200, "TAG", '\0');
    writeAll(DefaultTagFilePath(), silentFrame() + record);
    r = tarnwick({QStringLiteral("tag"), QStringLiteral("--from-defaults"), file});
    QFile::remove(DefaultTagFilePath());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(file), audio + record);
}

TEST(TagCommand, UsageErrors) {
    TempFolder dir;
    const QString file = dir.path("t.mp3");
    writeAll(file, silentFrame());
    const QList<QStringList> bad = {
        {QStringLiteral("tag")},
        {QStringLiteral("tag"), QStringLiteral("--colour"), QStringLiteral("red"), file},
        {QStringLiteral("tag"), file, QStringLiteral("--title")},
        {QStringLiteral("tag"), QStringLiteral("--from-defaults"), QStringLiteral("--title=T"), file},
    };
    for (const QStringList& args : bad) {
        EXPECT_EQ(tarnwick(args).exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(readAll(file), silentFrame());
}

// `tarnwick defaults` sets fields of the default tag in the file the settings dialog reads,
// installing the shipped default-tag file first so that the values count.
TEST(DefaultsCommand, SetsAndPrintsTheDefaultTag) {
    QFile::remove(DefaultTagFilePath());
    ProgramRun r = tarnwick({QStringLiteral("defaults"), QStringLiteral("--artist"), QStringLiteral("  Band "),
                             QStringLiteral("--genre=rOCK"), QStringLiteral("--year"), QStringLiteral("1999")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    bool found = false;
    DefaultTagValues v = ReadDefaultTags(DefaultTagFilePath(), &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(v.artist, "Band");
    EXPECT_EQ(v.genre, "Rock");
    EXPECT_EQ(v.year, "1999");

    // Fields not given keep their values.
    r = tarnwick({QStringLiteral("defaults"), QStringLiteral("--title"), QStringLiteral("Song")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    v = ReadDefaultTags(DefaultTagFilePath());
    EXPECT_EQ(v.title, "Song");
    EXPECT_EQ(v.artist, "Band");

    r = tarnwick({QStringLiteral("defaults")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Title: Song\nArtist: Band\nAlbum: \nYear: 1999\nGenre: Rock\nComment: \n");

    // An empty genre clears it; an unknown one is refused and changes nothing.
    const QByteArray before = readAll(DefaultTagFilePath());
    for (const QStringList& args : QList<QStringList>{{QStringLiteral("defaults"), QStringLiteral("--genre"), QStringLiteral("Polka Metal")},
                                                     {QStringLiteral("defaults"), QStringLiteral("--colour"), QStringLiteral("red")},
                                                     {QStringLiteral("defaults"), QStringLiteral("--title")}}) {
        EXPECT_EQ(tarnwick(args).exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(readAll(DefaultTagFilePath()), before);
    ASSERT_EQ(tarnwick({QStringLiteral("defaults"), QStringLiteral("--genre"), QString()}).exitCode, 0);
    EXPECT_EQ(ReadDefaultTags(DefaultTagFilePath()).genre, QString());
    EXPECT_EQ(static_cast<quint8>(readAll(DefaultTagFilePath()).back()), 255);
    QFile::remove(DefaultTagFilePath());
}

TEST(RenameCommand, PreviewChecksAndRenames) {
    TempFolder dir;
    const QString a = dir.path("a.mp3"), b = dir.path("b.mp3");
    writeAll(a, silentFrame() + id3v1Record("One", "Band", "", "", "", 1));
    writeAll(b, silentFrame() + id3v1Record("Two/Three", "Band", "", "", "", 1));

    ProgramRun r = tarnwick({QStringLiteral("rename"), QStringLiteral("--pattern"), QStringLiteral("4"),
                             QStringLiteral("--dry-run"), a, b});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, a + " -> 01-Band-One.mp3\n" + b + " -> 02-Band-Two_Three.mp3\n");
    EXPECT_TRUE(QFile::exists(a) && QFile::exists(b));

    // Pattern 0 with the same title twice is refused; nothing is renamed.
    const QString c = dir.path("c.mp3");
    writeAll(c, silentFrame() + id3v1Record("one", "Other", "", "", "", 1));
    r = tarnwick({QStringLiteral("rename"), QStringLiteral("--pattern=0"), a, c});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("there are two output renamed mp3 files have the same name")));
    EXPECT_TRUE(QFile::exists(a) && QFile::exists(c));

    r = tarnwick({QStringLiteral("rename"), QStringLiteral("--pattern"), QStringLiteral("1"), a, b});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("Renamed 2 mp3 files successfully!\n")));
    EXPECT_TRUE(QFile::exists(dir.path("Band-One.mp3")));
    EXPECT_TRUE(QFile::exists(dir.path("Band-Two_Three.mp3")));
    EXPECT_FALSE(QFile::exists(a) || QFile::exists(b));

    // A name taken by a file outside the list: that row fails and the file stays.
    writeAll(dir.path("Other-one.mp3"), "taken");
    r = tarnwick({QStringLiteral("rename"), QStringLiteral("--pattern"), QStringLiteral("1"), c});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("Error#17,"))) << r.err.toStdString();
    EXPECT_EQ(readAll(dir.path("Other-one.mp3")), "taken");
    EXPECT_TRUE(QFile::exists(c));

    const QList<QStringList> bad = {
        {QStringLiteral("rename"), a},
        {QStringLiteral("rename"), QStringLiteral("--pattern"), QStringLiteral("6"), c},
        {QStringLiteral("rename"), QStringLiteral("--pattern"), QStringLiteral("x"), c},
        {QStringLiteral("rename"), QStringLiteral("--pattern"), QStringLiteral("1")},
        {QStringLiteral("rename"), QStringLiteral("--pattern"), QStringLiteral("1"), QStringLiteral("--fast"), c},
    };
    for (const QStringList& args : bad) {
        EXPECT_EQ(tarnwick(args).exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(Commands, HelpListsEveryCommand) {
    const ProgramRun r = tarnwick({QStringLiteral("--help")});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* c : {"convert", "defaults", "info", "rename", "tag"}) {
        EXPECT_TRUE(r.out.contains(QStringLiteral("tarnwick ") + QLatin1String(c) + QLatin1Char(' '))) << c;
    }
}

}  // namespace
