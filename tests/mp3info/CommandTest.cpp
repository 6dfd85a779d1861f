// `tarnwick info` and `tarnwick tag`, run as the real program in the isolated home.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "DefaultTags.h"
#include "Mp3Fixtures.h"
#include "cMP3Info.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

struct ProgramRun {
    int status = -1;
    QString out, err;
};

ProgramRun tarnwick(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(SONIVEX_BUILD_DIR "/bin/tarnwick"), args);
    ProgramRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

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
    ASSERT_EQ(r.status, 1) << r.err.toStdString();  // one file had no header
    const QString expected =
        QStringLiteral("good.mp3,  %1 bytes,  0 seconds  \n").arg(data.size()) +
        QStringLiteral("MPEG 1.0,  Layer 3,  %1kbps,  44100Hz,  Joint stereo\n").arg(probedBitrate(good)) +
        QStringLiteral("Copyrighted:False, Original:True,  Emphasis:None\n"
                       "Protected:True,  Private:False\n"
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
    EXPECT_EQ(tarnwick({QStringLiteral("info"), a, b}).status, 0);

    const ProgramRun missing = tarnwick({QStringLiteral("info"), dir.path("none.mp3")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.out.startsWith(QStringLiteral("Invalid MP3 file!\n")));
    EXPECT_TRUE(missing.err.contains(QStringLiteral("none.mp3")));

    EXPECT_EQ(tarnwick({QStringLiteral("info")}).status, 2);
}

TEST(TagCommand, GivenFieldsReplaceOthersStay) {
    TempFolder dir;
    const QString file = dir.path("t.mp3");
    const QByteArray audio = silentFrame() + silentFrame();
    writeAll(file, audio + id3v1Record("Old title", "Old artist", "Old album", "1990", "Old", 17));

    const ProgramRun r = tarnwick({QStringLiteral("tag"), QStringLiteral("--title"), QStringLiteral("  New "),
                            QStringLiteral("--year=20041"), QStringLiteral("--genre"),
                            QStringLiteral("Synth Pop"), file});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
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
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(file), audio + id3v1Record("", "Mot\xF6rhead ?" "?", "", "", "", 255));
}

TEST(TagCommand, ClearsReadOnlyFirst) {
    TempFolder dir;
    const QString file = dir.path("ro.mp3");
    writeAll(file, silentFrame());
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup);
    const ProgramRun r = tarnwick({QStringLiteral("tag"), QStringLiteral("--title"), QStringLiteral("T"), file});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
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
    EXPECT_EQ(r.status, 1);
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
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Update mp3 tag information error!")));
    EXPECT_EQ(readAll(file), audio + id3v1Record("Old", "", "", "", "", 1));

    const QByteArray record = id3v1Record("Def", "Ault", "", "2000", "", 200, "TAG", '\0');
    writeAll(DefaultTagFilePath(), silentFrame() + record);
    r = tarnwick({QStringLiteral("tag"), QStringLiteral("--from-defaults"), file});
    QFile::remove(DefaultTagFilePath());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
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
        EXPECT_EQ(tarnwick(args).status, 2) << args.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(readAll(file), silentFrame());
}

}  // namespace
