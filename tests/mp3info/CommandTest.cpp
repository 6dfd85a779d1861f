// `tarnwick info` and `tarnwick tag`, run as the real program in the isolated home.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <sys/stat.h>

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

TEST(TagCommand, UntaggedFileGetsATag) {
    TempFolder dir;
    const QString file = dir.path("t.mp3");
    const QByteArray audio = silentFrame();
    writeAll(file, audio);
    const ProgramRun r = tarnwick({QStringLiteral("tag"), QStringLiteral("--artist"),
                            QString::fromUtf8("Motörhead 日本"), QStringLiteral("--genre"),
                            QStringLiteral("rock"), file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Genre names are matched in any letter case ("rock" was stored as 255).
    EXPECT_EQ(readAll(file), audio + id3v1Record("", "Mot\xF6rhead ?" "?", "", "", "", 17));
}

// A read-only file is written, and read-only again afterwards (it was left writable).
TEST(TagCommand, WritesAReadOnlyFileAndKeepsItsPermissions) {
    TempFolder dir;
    const QString file = dir.path("ro.mp3");
    writeAll(file, silentFrame());
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0440), 0);
    const ProgramRun r = tarnwick({QStringLiteral("tag"), QStringLiteral("--title"), QStringLiteral("T"), file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0440u);
    EXPECT_EQ(readAll(file).right(128), id3v1Record("T", "", "", "", "", 255));
}

// --genre takes names in any letter case and numbers 0-255; anything else is a usage error
// (it erased the genre and exited 0).
TEST(TagCommand, GenreNamesAndNumbers) {
    TempFolder dir;
    const QString file = dir.path("g.mp3");
    const struct {
        const char* given;
        int exitCode;
        int stored;  // the genre byte afterwards
    } cases[] = {{"jazz", 0, 8}, {"JAZZ", 0, 8}, {"Jazz", 0, 8}, {"8", 0, 8}, {"0", 0, 0}, {"255", 0, 255},
                 {"200", 0, 200}, {"999", 2, 17}, {"-1", 2, 17}, {"Jaz", 2, 17}, {"", 2, 17}};
    for (const auto& c : cases) {
        writeAll(file, silentFrame() + id3v1Record("T", "", "", "", "", 17));
        const ProgramRun r = tarnwick({QStringLiteral("tag"), QStringLiteral("--genre"), QString::fromLatin1(c.given), file});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.given;
        EXPECT_EQ(quint8(readAll(file).back()), c.stored) << c.given;
    }
}

// Only what the user changed changes: an ID3v1.1 track number and a genre outside the name
// list survive a title change (they were wiped and reset to 255).
TEST(TagCommand, FieldsNotGivenStayByteForByte) {
    TempFolder dir;
    const QString file = dir.path("keep.mp3");
    QByteArray record = id3v1Record("Old", "Band", "Disc", "1999", "Short note", 200);
    record[125] = 0;
    record[126] = 7;  // track 7
    writeAll(file, silentFrame() + record);
    const ProgramRun r = tarnwick({QStringLiteral("tag"), QStringLiteral("--title"), QStringLiteral("New"), file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QByteArray expected = record;
    expected.replace(3, 30, QByteArray("New").leftJustified(30, ' '));
    EXPECT_EQ(readAll(file).right(128), expected);
}

// Control characters (a newline) went into the tag raw; they become blanks, and info shows
// any already in a file escaped.
TEST(TagCommand, ControlCharactersBecomeBlanks) {
    TempFolder dir;
    const QString file = dir.path("ctl.mp3");
    writeAll(file, silentFrame());
    const ProgramRun r = tarnwick({QStringLiteral("tag"), QStringLiteral("--title"), QStringLiteral("a\nb\tc"), file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(file).right(128).mid(3, 5), QByteArray("a b c"));

    writeAll(file, silentFrame() + id3v1Record("x\ny", "", "", "", "", 1));
    const ProgramRun info = tarnwick({QStringLiteral("info"), file});
    EXPECT_TRUE(info.out.contains(QStringLiteral("Title: x\\x0ay\n"))) << info.out.toStdString();
}

// A file without an MPEG audio frame (text, JPEG, WAV) is not tagged unless forced: the tag
// was appended to anything and the command said ok.
TEST(TagCommand, RefusesFilesWithoutAudioFramesUnlessForced) {
    TempFolder dir;
    const QString text = dir.path("notes.mp3"), jpeg = dir.path("pic.mp3");
    writeAll(text, QByteArray("just a text file\n"));
    writeAll(jpeg, jpegLikeData(3000));
    for (const QString& file : {text, jpeg}) {
        const QByteArray before = readAll(file);
        const ProgramRun r = tarnwick({QStringLiteral("tag"), QStringLiteral("--title"), QStringLiteral("T"), file});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("no MPEG audio frame found"))) << r.err.toStdString();
        EXPECT_EQ(readAll(file), before);
    }
    const ProgramRun forced = tarnwick({QStringLiteral("tag"), QStringLiteral("--force"), QStringLiteral("--title"),
                                       QStringLiteral("T"), text});
    EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_EQ(readAll(text).size(), 17 + 128);
}

// A path is a name, not a pattern: "song?.mp3" with song1.mp3 present created a junk file
// named "song?.mp3" and exited 0.
TEST(TagCommand, PathsAreTakenLiterally) {
    TempFolder dir;
    const QString real = dir.path("song1.mp3"), pattern = dir.path("song?.mp3");
    writeAll(real, silentFrame());
    const ProgramRun r = tarnwick({QStringLiteral("tag"), QStringLiteral("--title"), QStringLiteral("X"), pattern});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("no such file")));
    EXPECT_FALSE(QFile::exists(pattern));
    EXPECT_EQ(readAll(real), silentFrame());
}

// Special files as arguments: refused at once with the reason, never read or written.
TEST(Commands, SpecialFilesEndAtOnce) {
    TempFolder dir;
    const QString fifo = dir.path("x.mp3"), zero = dir.path("zero.mp3");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    for (const QString& file : {fifo, zero}) {
        const ProgramRun info = runTarnwick({QStringLiteral("info"), file}, 5000);
        EXPECT_EQ(info.exitCode, 1) << file.toStdString();
        EXPECT_TRUE(info.err.contains(QStringLiteral("not a regular file"))) << info.err.toStdString();
        const ProgramRun tag = runTarnwick({QStringLiteral("tag"), QStringLiteral("--title"), QStringLiteral("T"), file}, 5000);
        EXPECT_EQ(tag.exitCode, 1) << file.toStdString();
    }
}

// Sync-like bytes without a real frame made info exit 0 with "Layer 1, 0kbps, 0Hz".
TEST(InfoCommand, NoFrameIsAnError) {
    TempFolder dir;
    const QString ff = dir.path("ff.mp3"), jpeg = dir.path("jpeg.mp3"), noise = dir.path("noise.mp3");
    writeAll(ff, QByteArray(5000, '\xFF'));
    writeAll(jpeg, jpegLikeData(5000));
    QByteArray random(5000, '\0');
    quint32 x = 12345;
    for (char& b : random) b = char((x = x * 1103515245u + 12345u) >> 24);
    writeAll(noise, random);
    for (const QString& file : {ff, jpeg}) {
        const ProgramRun r = tarnwick({QStringLiteral("info"), file});
        EXPECT_EQ(r.exitCode, 1) << file.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("no MPEG audio frame found"))) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("0Hz")));
    }
    // Random bytes may hold a plausible header by chance; they must not show a zero rate.
    EXPECT_FALSE(tarnwick({QStringLiteral("info"), noise}).out.contains(QStringLiteral(" 0Hz")));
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

    // A missing file and a device were "Renamed 1 mp3 files successfully!" with exit 0.
    for (const QString& nothing : {dir.path("nonexist.mp3"), QStringLiteral("/dev/null")}) {
        r = tarnwick({QStringLiteral("rename"), QStringLiteral("--pattern"), QStringLiteral("0"), nothing});
        EXPECT_EQ(r.exitCode, 1) << nothing.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("successfully"))) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(nothing + QStringLiteral(": "))) << r.err.toStdString();
    }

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
