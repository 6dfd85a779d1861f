// The local CD database: one INI file per disc identity, read back through cInifile.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "CdInformation.h"

using namespace sonivex;

namespace {

// An unopenable file yields an empty array, so a missing file shows up as failed line assertions
// rather than an exception.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The braced list fills CdDbRecord's members in order and leaves titles empty. The loop then adds
// "Song 1" to "Song N", so tracks of 0 gives no titles.
CdDbRecord sampleRecord(int tracks) {
    CdDbRecord r{QStringLiteral("0e000903"), QStringLiteral("Artist"), QStringLiteral("Album"), QStringLiteral("Rock"),
                 QStringLiteral("1999"), QStringLiteral("00:11"), {}};
    for (int i = 1; i <= tracks; ++i) r.titles << QStringLiteral("Song %1").arg(i);
    return r;
}

}  // namespace

TEST(LocalCdDb, FileLayoutAndRoundTripOfTitlesWithEquals) {
    CdDbRecord r = sampleRecord(12);
    r.titles[1] = QStringLiteral("E=mc2 = energy");
    QString error;
    // The identity is written with blanks around it but its path is built without them, so the
    // writer trims it before naming the file.
    ASSERT_TRUE(WriteLocalCdDb(QStringLiteral(" 0e000903 "), r, &error)) << error.toStdString();
    const QString path = LocalCdDbPath(QStringLiteral("0e000903"));
    // Splitting on '\n' alone leaves each CRLF's '\r' on its line, which is why every expected
    // line ends in \r.
    const QList<QByteArray> lines = readAll(path).split('\n');
    // Title1 sits at index 9 after the eight header lines, so Title12 lands at 9 + 11 = 20. That
    // makes 21 the fewest lines the file can have.
    ASSERT_GE(lines.size(), 21);
    EXPECT_EQ(lines[0], QByteArray("[CDDB Info]\r"));
    EXPECT_EQ(lines[1], QByteArray("CDId=0e000903\r"));
    EXPECT_EQ(lines[6], QByteArray("CDLength=00:11\r"));
    // The separator line is a single space, the same form the hand-written files below use.
    EXPECT_EQ(lines[7], QByteArray(" \r"));
    EXPECT_EQ(lines[8], QByteArray("[CDDB Title]\r"));
    EXPECT_EQ(lines[20], QByteArray("Title12=Song 12\r"));  // the last line names track 12

    CdInformation info;
    ASSERT_TRUE(ReadLocalCdDb(QStringLiteral("0e000903"), info));
    EXPECT_EQ(info.artist, QStringLiteral("Artist"));
    EXPECT_EQ(info.album, QStringLiteral("Album"));
    EXPECT_EQ(info.genre, QStringLiteral("Rock"));
    EXPECT_EQ(info.year, QStringLiteral("1999"));
    ASSERT_EQ(info.titles.size(), 12);
    // title() counts from 1, so title(2) is the second entry and title(13) past the end is empty.
    // The '=' inside the value survives, so the reader splits a line only at its first '='.
    EXPECT_EQ(info.title(2), QStringLiteral("E=mc2 = energy"));
    EXPECT_EQ(info.title(13), QString());
}

// Fault: a line break inside a server text split the value and broke the file.
TEST(LocalCdDb, LineBreaksInValuesBecomeBlanks) {
    // "\r\n" counts as one blank, giving "Two Lines", while each lone '\n' or '\r' becomes its own
    // blank, giving "A B C".
    CdDbRecord r = sampleRecord(2);
    r.artist = QStringLiteral("Two\r\nLines");
    r.titles[0] = QStringLiteral("A\nB\rC");
    ASSERT_TRUE(WriteLocalCdDb(QStringLiteral("1a2b3c4d"), r, nullptr));
    CdInformation info;
    ASSERT_TRUE(ReadLocalCdDb(QStringLiteral("1a2b3c4d"), info));
    EXPECT_EQ(info.artist, QStringLiteral("Two Lines"));
    ASSERT_EQ(info.titles.size(), 2);
    EXPECT_EQ(info.title(1), QStringLiteral("A B C"));
    EXPECT_EQ(info.title(2), QStringLiteral("Song 2"));
}

// Fault: an empty identity wrote ".cdb", which every other disc without identity then read.
TEST(LocalCdDb, EmptyIdentityWritesAndReadsNothing) {
    // A blank identity is reported as success yet writes no file.
    ASSERT_TRUE(WriteLocalCdDb(QStringLiteral("  "), sampleRecord(3), nullptr));
    EXPECT_FALSE(QFile::exists(LocalCdDbFolder() + QStringLiteral("/.cdb")));
    QDir().mkpath(LocalCdDbFolder());
    QFile stray(LocalCdDbFolder() + QStringLiteral("/.cdb"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("[CDDB Info]\r\nCDArtist=Stray\r\n");
    stray.close();
    CdInformation info;
    // Even with a stray .cdb in the folder, an empty identity reads nothing and leaves info
    // untouched.
    EXPECT_FALSE(ReadLocalCdDb(QString(), info));
    EXPECT_TRUE(info.artist.isEmpty());
    stray.remove();
}

TEST(LocalCdDb, TitlesComeByNumberAndASecondWriteReplaces) {
    QDir().mkpath(LocalCdDbFolder());
    QFile f(LocalCdDbPath(QStringLiteral("00ff00ff")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Title2 comes before Title1 and "first" is padded; the reader places titles by number and
    // trims values.
    f.write("[CDDB Info]\r\nCDArtist=X\r\n \r\n[CDDB Title]\r\nTitle2=second\r\nTitle1=  first  \r\n");
    f.close();
    CdInformation info;
    ASSERT_TRUE(ReadLocalCdDb(QStringLiteral("00ff00ff"), info));
    EXPECT_EQ(info.titles, QStringList({QStringLiteral("first"), QStringLiteral("second")}));

    // The second write replaces the whole file instead of merging, so only "Song 1" remains.
    ASSERT_TRUE(WriteLocalCdDb(QStringLiteral("00ff00ff"), sampleRecord(1), nullptr));
    ASSERT_TRUE(ReadLocalCdDb(QStringLiteral("00ff00ff"), info));
    EXPECT_EQ(info.artist, QStringLiteral("Artist"));
    EXPECT_EQ(info.titles, QStringList({QStringLiteral("Song 1")}));
}

TEST(LocalCdDb, MissingFileChangesNothingAndPathsStayInTheFolder) {
    CdInformation info;
    info.artist = QStringLiteral("kept");
    // A failed read leaves the existing fields as they were.
    EXPECT_FALSE(ReadLocalCdDb(QStringLiteral("deadbeef"), info));
    EXPECT_EQ(info.artist, QStringLiteral("kept"));
    QString error;
    // An identity with path parts is refused with an error text, and nothing appears outside the
    // folder.
    EXPECT_FALSE(WriteLocalCdDb(QStringLiteral("../escape"), sampleRecord(1), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(LocalCdDbFolder() + QStringLiteral("/../escape.cdb")));
}

namespace {

// Truncate makes each test's bytes replace any file left by an earlier run. The ASSERT returns
// from this helper only, not from the calling test.
void writeRaw(const QString& identity, const QByteArray& bytes) {
    QDir().mkpath(LocalCdDbFolder());
    QFile f(LocalCdDbPath(identity));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

}  // namespace

// Fault: titles were taken in line order, so a missing Title2 moved every later title up.
TEST(LocalCdDb, TitlesGoByTheirNumber) {
    // Traced: Title3 and Title1 are taken, the bare line is skipped, and the second Title1 is
    // ignored since "One" stays. Title0, Title+4 and Title100 are dropped. The result is One, an
    // empty slot, Three, so the gap at 2 is kept.
    writeRaw(QStringLiteral("2b2b2b2b"),
             "[CDDB Info]\r\nCDArtist=A\r\n[CDDB Title]\r\nTitle3=Three\r\nTitle1=One\r\nnonsense\r\nTitle1=Again\r\n"
             "Title0=Zero\r\nTitle+4=Plus\r\nTitle100=Far\r\n");
    CdInformation info;
    ASSERT_TRUE(ReadLocalCdDb(QStringLiteral("2b2b2b2b"), info));
    EXPECT_EQ(info.titles, QStringList({QStringLiteral("One"), QString(), QStringLiteral("Three")}));
}

// Fault: every key re-read the whole file, so a file of many lines without "=" took minutes
// (1 MB: over ten minutes). It is read once now.
TEST(LocalCdDb, AFileOfManyBareLinesIsReadOnce) {
    QByteArray hostile = "[CDDB Info]\r\nCDArtist=Artist\r\n[CDDB Title]\r\n";
    // Bare lines "x0", "x1", … are added until the file passes 1 MiB; the Title1 after them must
    // still be found.
    for (int i = 0; hostile.size() < 1024 * 1024; ++i) hostile += "x" + QByteArray::number(i) + "\r\n";
    hostile += "Title1=Last\r\n";
    writeRaw(QStringLiteral("3c3c3c3c"), hostile);
    CdInformation info;
    ASSERT_TRUE(ReadLocalCdDb(QStringLiteral("3c3c3c3c"), info));
    EXPECT_EQ(info.artist, QStringLiteral("Artist"));
    EXPECT_EQ(info.titles, QStringList({QStringLiteral("Last")}));
}

// Fault: escape sequences from a server were stored as they came.
TEST(LocalCdDb, ControlCharactersAreNeverStored) {
    // ESC, BEL and the C1 character U+009B are dropped, while the printable rest is kept, so
    // "Band\x1b]0;title\x07" reads back as "Band]0;title".
    CdDbRecord r = sampleRecord(2);
    r.artist = QStringLiteral("Band\x1b]0;title\x07");
    r.titles[1] = QStringLiteral("\x1b[2JClear\u009b");
    ASSERT_TRUE(WriteLocalCdDb(QStringLiteral("4d4d4d4d"), r, nullptr));
    const QByteArray bytes = readAll(LocalCdDbPath(QStringLiteral("4d4d4d4d")));
    EXPECT_FALSE(bytes.contains('\x1b'));
    EXPECT_FALSE(bytes.contains('\x07'));
    CdInformation info;
    ASSERT_TRUE(ReadLocalCdDb(QStringLiteral("4d4d4d4d"), info));
    EXPECT_EQ(info.artist, QStringLiteral("Band]0;title"));
    EXPECT_EQ(info.title(2), QStringLiteral("[2JClear"));
}
