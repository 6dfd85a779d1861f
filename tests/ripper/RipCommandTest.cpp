// tarnwick rip as a child process over a CD image.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "AccurateRip.h"
#include "CdInformation.h"
#include "CueSheet.h"
#include "MusicBrainz.h"
#include "SecureRead.h"
#include "EngineTestSupport.h"
#include "ProgramRun.h"
#include "Registry.h"
#include "RipCommand.h"
#include "RipperTestSupport.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// Sets SONIVEX_CD_IMAGES for as long as the object lives, so every child process started in that
// time inherits it; the destructor unsets the variable rather than restoring any value it had
// before.
struct ImageEnv {
    explicit ImageEnv(const QString& images) { qputenv("SONIVEX_CD_IMAGES", images.toLocal8Bit()); }
    ~ImageEnv() { qunsetenv("SONIVEX_CD_IMAGES"); }
};

// The disc identity of the test disc's table of contents. It names the disc's file in the local CD
// database and the "CDDB:" line of the log, so each test that stores a record removes it again by
// this identity.
QString identityOfTestDisc() { return DiscIdentity(testDiscToc()); }

}  // namespace

TEST(RipCommand, RipsTheChosenTracksOfAnImageToWav) {
    QTemporaryDir dir;
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc);
    const QString out = dir.path() + QStringLiteral("/out");
    // "2-3" is an inclusive range, so tracks 2 and 3 are ripped and track 1 is not.
    const ProgramRun r = runTarnwick({QStringLiteral("rip"), QStringLiteral("--device"), image, QStringLiteral("--tracks"),
                                      QStringLiteral("2-3"), QStringLiteral("--wav"), QStringLiteral("-o"), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/track01.wav")));
    // Each file is a WAV header sized for the track's bytes followed by the raw audio; track 2 is
    // 27 blocks, so 27 * kBlock bytes of data.
    EXPECT_EQ(readFile(out + QStringLiteral("/track02.wav")), makeWavHeader(27 * kBlock) + trackAudio(2, 27));
    EXPECT_EQ(readFile(out + QStringLiteral("/track03.wav")), makeWavHeader(461 * kBlock) + trackAudio(3, 461));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Finish Tracks Ripping!")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("CD Track 2")));

    // Without --overwrite and without a terminal, existing files are kept.
    const ProgramRun again = runTarnwick({QStringLiteral("rip"), QStringLiteral("--device"), image, QStringLiteral("--tracks"),
                                          QStringLiteral("2"), QStringLiteral("--wav"), QStringLiteral("-o"), out});
    // The second run finds track02.wav already present and, with neither --overwrite nor a
    // terminal to ask, skips it; a skipped track alone makes the exit code 1.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.out.contains(QStringLiteral("skipped")));
}

TEST(RipCommand, FinishLineCountsRippedFailedAndSkippedTracks) {
    QTemporaryDir dir;
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc);
    // Track 2 breaks off inside, track 3 lies beyond the image's end; track 3's file exists.
    ASSERT_TRUE(QFile::resize(dir.path() + QStringLiteral("/disc.bin"), qint64(240) * kBlock));
    const QString out = dir.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    // A track whose file already exists is skipped before it is read, so track 3 counts as skipped
    // rather than failed.
    writeFile(out + QStringLiteral("/track03.wav"), "old three");
    const ProgramRun r = runTarnwick({QStringLiteral("rip"), QStringLiteral("--device"), image, QStringLiteral("--wav"),
                                      QStringLiteral("-o"), out});
    // Any failed track gives exit code 1 even though one track was ripped; the finish line counts
    // each outcome separately.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Finish Tracks Ripping! 1 ripped, 1 failed, 1 skipped\n"))) << r.out.toStdString();
    EXPECT_EQ(readFile(out + QStringLiteral("/track01.wav")), makeWavHeader(225 * kBlock) + trackAudio(1, 225));
    EXPECT_EQ(readFile(out + QStringLiteral("/track03.wav")), QByteArray("old three"));
}

// An output folder that cannot be made (its parent is a file) stops the rip before any track.
TEST(RipCommand, AnOutputFolderThatCannotBeMadeStopsWithTheReason) {
    QTemporaryDir dir;
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc);
    // A plain file where a folder is needed makes "plain/out" impossible to create.
    ASSERT_TRUE(writeFile(dir.path() + QStringLiteral("/plain"), "file"));
    const QString out = dir.path() + QStringLiteral("/plain/out");
    const ProgramRun r = runTarnwick({QStringLiteral("rip"), QStringLiteral("--device"), image, QStringLiteral("--tracks"),
                                      QStringLiteral("2"), QStringLiteral("--wav"), QStringLiteral("-o"), out});
    EXPECT_EQ(r.exitCode, 1);
    // The reason from the system ("Not a directory") is passed on with the path, and no track is
    // started.
    EXPECT_TRUE(r.err.contains(QStringLiteral("tarnwick rip: cannot create %1: Not a directory").arg(out))) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("CD Track 2")));
    EXPECT_EQ(readFile(dir.path() + QStringLiteral("/plain")), QByteArray("file"));
}

TEST(RipCommand, ListShowsDrivesTracksAndStoredInformation) {
    QTemporaryDir dir;
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc);
    // The record carries the three track titles; the list is expected to show the second one
    // beside track 2.
    CdDbRecord record{identityOfTestDisc(), QStringLiteral("Stored Artist"), QStringLiteral("Stored Album"), QString(),
                      QString(), QString(), {QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")}};
    ASSERT_TRUE(WriteLocalCdDb(identityOfTestDisc(), record, nullptr));
    ImageEnv env(image);
    // No --device is given; the image is expected in the output because the ImageEnv variable is
    // in force for this child process.
    const ProgramRun r = runTarnwick({QStringLiteral("rip"), QStringLiteral("--list")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(image));
    EXPECT_TRUE(r.out.contains(QStringLiteral("3 tracks")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Stored Artist")));
    // Track 2 starts at block 225 and is 27 blocks long; at 75 blocks a second that is 0.36 s,
    // which shows as length 00:00.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Track 02  start 225  length 00:00  Second")));
    // The stored record is removed so that later tests see no local entry for this disc.
    QFile::remove(LocalCdDbPath(identityOfTestDisc()));
}

TEST(RipCommand, CddbLooksTheDiscUpStoresItAndTagsTheMp3) {
    QTemporaryDir dir;
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc);
    const QString out = dir.path() + QStringLiteral("/out");
    // With no local record the lookup has to go to the CDDB server set up below.
    QFile::remove(LocalCdDbPath(identityOfTestDisc()));
    CddbTestServer server(CddbTestServer::Mode::Match, true);
    Registry::CreateKey(kSettingsKey);
    // The address, port and e-mail settings point the CDDB lookup at the local test server.
    Registry::WriteText(kSettingsKey, QStringLiteral("FreeDB_Address"), QStringLiteral("127.0.0.1"));
    Registry::WriteText(kSettingsKey, QStringLiteral("FreeDB_Port"), QString::number(server.port()));
    Registry::WriteText(kSettingsKey, QStringLiteral("FreeDB_Email"), QStringLiteral("tester@example.org"));
    const ProgramRun r = runTarnwick({QStringLiteral("rip"), QStringLiteral("--device"), image, QStringLiteral("--tracks"),
                                      QStringLiteral("2"), QStringLiteral("--cddb"), QStringLiteral("-o"), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    CdInformation stored;
    // A successful lookup is written to the local CD database.
    ASSERT_TRUE(ReadLocalCdDb(identityOfTestDisc(), stored));
    EXPECT_EQ(stored.title(2), QStringLiteral("A=B Interlude"));
    const QByteArray mp3 = readFile(out + QStringLiteral("/track02.mp3"));
    // Without --wav the track is written as MP3; the last 128 bytes are an ID3v1 tag, which begins
    // with "TAG" and carries the title looked up.
    ASSERT_GT(mp3.size(), 128);
    EXPECT_TRUE(mp3.right(128).startsWith("TAG"));
    EXPECT_TRUE(mp3.right(128).contains("A=B Interlude"));
    QFile::remove(LocalCdDbPath(identityOfTestDisc()));
}

TEST(RipCommand, UsageErrorsAndMissingDrives) {
    QTemporaryDir dir;
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc);
    // Unknown options and a track number beyond the disc's three tracks are usage errors (exit
    // code 2); a sheet that does not exist is a run error (exit code 1) that names the file.
    EXPECT_EQ(runTarnwick({QStringLiteral("rip"), QStringLiteral("--bogus")}).exitCode, 2);
    EXPECT_EQ(runTarnwick({QStringLiteral("rip"), QStringLiteral("--device"), image, QStringLiteral("--tracks"), QStringLiteral("4")}).exitCode, 2);
    const ProgramRun missing = runTarnwick({QStringLiteral("rip"), QStringLiteral("--device"), dir.path() + QStringLiteral("/none.cue")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("none.cue")));
}

TEST(RipCommand, TrackLists) {
    QList<int> p;
    // With at most 5 tracks, "3,1-2,2" gives 1, 2, 3: ranges expand, duplicates merge and the
    // result is sorted.
    ASSERT_TRUE(ParseTrackList(QStringLiteral("3,1-2,2"), 5, &p));
    EXPECT_EQ(p, QList<int>({1, 2, 3}));
    // Refused in turn: an empty list, 0, a track above 5, a reversed range, a non-number, a range
    // with two dashes and an empty item.
    for (const char* bad : {"", "0", "6", "2-1", "a", "1-2-3", "1,,x"}) EXPECT_FALSE(ParseTrackList(QLatin1String(bad), 5, &p)) << bad;
}

// Fault: a FIFO named like the sheet ("disc.bin") hung `rip --list` for ever, and a sheet
// naming "Album (Disc 1).bin" was refused; the sheet's FILE line is what is opened.
TEST(RipCommand, TheSheetsFileIsOpenedAndAFifoBesideItIsLeftAlone) {
    QTemporaryDir dir;
    // The FIFO has the sheet's own base name, disc.bin, but the sheet names a different file;
    // opening the FIFO for reading would block with no writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.path() + QStringLiteral("/disc.bin")).constData(), 0600), 0);
    // The file the sheet does name holds 30 blocks of audio, and its name contains spaces and
    // parentheses.
    ASSERT_TRUE(writeFile(dir.path() + QStringLiteral("/Album (Disc 1).bin"), trackAudio(1, 30)));
    const QString cue = dir.path() + QStringLiteral("/disc.cue");
    ASSERT_TRUE(writeFile(cue, "FILE \"Album (Disc 1).bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"));
    const ProgramRun list = runTarnwick({QStringLiteral("rip"), QStringLiteral("--list"), QStringLiteral("--device"), cue}, 20000);
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    // The listing reads the named file and reports its one track without touching the FIFO.
    EXPECT_TRUE(list.out.contains(QLatin1String("1 tracks"))) << list.out.toStdString();
    // A sheet that names the FIFO is refused at once, in words.
    ASSERT_TRUE(writeFile(cue, "FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"));
    const ProgramRun fifo = runTarnwick({QStringLiteral("rip"), QStringLiteral("--device"), cue, QStringLiteral("--wav"),
                                         QStringLiteral("-o"), dir.path() + QStringLiteral("/out")},
                                        20000);
    EXPECT_EQ(fifo.exitCode, 1);
    EXPECT_EQ(fifo.err.trimmed(),
              QStringLiteral("tarnwick rip: disc.cue: the file \"disc.bin\" it names cannot be read: not a regular file"));
}

// Fault: escape sequences stored for a disc reached the terminal raw through `rip --list`.
TEST(RipCommand, ListShowsControlCharactersEscaped) {
    QTemporaryDir dir;
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc);
    // The folder may not exist yet in a fresh settings location, and writeFile needs it.
    QDir().mkpath(LocalCdDbFolder());
    // A file written by an older version, with the sequences stored raw.
    ASSERT_TRUE(writeFile(LocalCdDbPath(identityOfTestDisc()),
                          "[CDDB Info]\r\nCDArtist=Band\x1b]0;owned\x07\r\nCDAlbum=Album\r\n[CDDB Title]\r\nTitle1=\x1b[2JClear\r\n"));
    const ProgramRun list = runTarnwick({QStringLiteral("rip"), QStringLiteral("--list"), QStringLiteral("--device"), image});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    // No ESC or BEL reaches the output, while the printable characters around them stay, so "Band"
    // runs straight into "]0;owned".
    EXPECT_FALSE(list.out.contains(QChar(0x1b)));
    EXPECT_FALSE(list.out.contains(QChar(0x07)));
    EXPECT_TRUE(list.out.contains(QLatin1String("Artist: Band]0;owned"))) << list.out.toStdString();
    QFile::remove(LocalCdDbPath(identityOfTestDisc()));
}

// The tracks are named by the first source that knows the disc: MusicBrainz (when asked), the
// disc's CD-Text, the local CD database, CDDB (when asked).
TEST(RipCommand, NamesComeFromMusicBrainzThenCdTextThenTheLocalDatabaseThenCddb) {
    QTemporaryDir dir;
    // Each source below is switched on or off per case; the local record starts absent.
    QFile::remove(LocalCdDbPath(identityOfTestDisc()));
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc);
    const QByteArray plainSheet = readFile(image);
    // The CD-Text sheet adds an album performer and title, and a track title "CT One" before the
    // track whose INDEX 01 is at 00:00:00.
    const QByteArray cdTextSheet = "PERFORMER \"Text Band\"\nTITLE \"Text Album\"\n" +
                                   QByteArray(plainSheet).replace("INDEX 01 00:00:00", "TITLE \"CT One\"\n    INDEX 01 00:00:00");
    const CdToc toc = testDiscToc();
    HttpTestServer musicBrainz;
    const QString id = MusicBrainzDiscId(toc);
    // Two releases both list this disc identity; the first names track 1 "MB One", the second "MB
    // Uno", so --release chooses between them.
    musicBrainz.body = R"({"releases":[{"id":"a","title":"MB Album","artist-credit":[{"name":"MB Band"}],"media":[{"discs":[{"id":")" +
                       id.toStdString() + R"("}],"tracks":[{"title":"MB One"},{"title":"MB Two"},{"title":"MB Three"}]}]},
                       {"id":"b","title":"MB Other","media":[{"discs":[{"id":")" + id.toStdString() +
                       R"("}],"tracks":[{"title":"MB Uno"},{"title":"MB Dos"},{"title":"MB Tres"}]}]}]})";
    CddbTestServer cddb(CddbTestServer::Mode::Match, true);
    Registry::CreateKey(kSettingsKey);
    Registry::WriteText(kSettingsKey, QStringLiteral("MusicBrainz_Address"), musicBrainz.address());
    Registry::WriteText(kSettingsKey, QStringLiteral("FreeDB_Address"), QStringLiteral("127.0.0.1"));
    Registry::WriteText(kSettingsKey, QStringLiteral("FreeDB_Port"), QString::number(cddb.port()));
    // The local record names track 1 "DB One"; the cases write it or leave it out.
    const CdDbRecord local{identityOfTestDisc(), QStringLiteral("DB Band"), QStringLiteral("DB Album"), QString(), QString(),
                           QString(), {QStringLiteral("DB One"), QStringLiteral("DB Two"), QStringLiteral("DB Three")}};
    const struct {
        QByteArray sheet;
        bool localDb;
        QStringList extra;
        const char* title;
    } cases[] = {
        {cdTextSheet, true, {QStringLiteral("--musicbrainz"), QStringLiteral("--cddb")}, "MB One"},
        {cdTextSheet, true, {QStringLiteral("--musicbrainz"), QStringLiteral("--release"), QStringLiteral("2")}, "MB Uno"},
        {cdTextSheet, true, {QStringLiteral("--cddb")}, "CT One"},
        {plainSheet, true, {QStringLiteral("--cddb")}, "DB One"},
        {plainSheet, false, {QStringLiteral("--cddb")}, "Opening"},
    };
    // Each case rewrites the sheet in place and resets the local record, so earlier cases leave
    // nothing behind.
    for (const auto& c : cases) {
        ASSERT_TRUE(writeFile(image, c.sheet));
        QFile::remove(LocalCdDbPath(identityOfTestDisc()));
        if (c.localDb) {
            ASSERT_TRUE(WriteLocalCdDb(identityOfTestDisc(), local, nullptr));
        }
        const QString out = dir.path() + QStringLiteral("/out");
        // The same output folder is reused, so --overwrite is needed for track01.mp3 to be written
        // again each time.
        const ProgramRun r = runTarnwick(QStringList{QStringLiteral("rip"), QStringLiteral("--device"), image, QStringLiteral("--tracks"),
                                                     QStringLiteral("1"), QStringLiteral("--overwrite"), QStringLiteral("-o"), out} +
                                         c.extra);
        ASSERT_EQ(r.exitCode, 0) << c.title << r.err.toStdString();
        // The title is checked in the ID3v1 tag at the end of the MP3.
        const QByteArray tag = readFile(out + QStringLiteral("/track01.mp3")).right(128);
        EXPECT_TRUE(tag.startsWith("TAG")) << c.title;
        EXPECT_TRUE(tag.contains(c.title)) << c.title << " " << r.out.toStdString();
    }
    QFile::remove(LocalCdDbPath(identityOfTestDisc()));
}

// Beside the tracks: a log of the rip and a CUE sheet of the written files, named from the album.
TEST(RipCommand, WritesALogAndACueSheetBesideTheTracks) {
    QTemporaryDir dir;
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc);
    // The second title holds double quotes, which a CUE sheet cannot hold inside its own quoting.
    const CdDbRecord record{identityOfTestDisc(), QStringLiteral("The Band"), QStringLiteral("The Album"), QStringLiteral("Rock"),
                            QStringLiteral("2001"), QString(), {QStringLiteral("One"), QStringLiteral("Two \"quoted\""), QStringLiteral("Three")}};
    ASSERT_TRUE(WriteLocalCdDb(identityOfTestDisc(), record, nullptr));
    const QString out = dir.path() + QStringLiteral("/out");
    const ProgramRun r = runTarnwick({QStringLiteral("rip"), QStringLiteral("--device"), image, QStringLiteral("--wav"),
                                      QStringLiteral("--mode"), QStringLiteral("secure"), QStringLiteral("-o"), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("Track 02: accurate"))) << r.out.toStdString();
    // With an album known, the log is named "artist - album".
    const QString log = QString::fromUtf8(readFile(out + QStringLiteral("/The Band - The Album.log")));
    // The track 2 line gives mm:ss.ff times at 75 frames a second: block 225 is 00:03.00, and the
    // end 00:03.27 is block 252, just past the last block 251.
    for (const QString& line : {QStringLiteral("Drive:        ") + image, QStringLiteral("Read offset:  0 samples"),
                                QStringLiteral("Read mode:    secure"), QStringLiteral("  CDDB:        ") + identityOfTestDisc(),
                                QStringLiteral("  02  00:03.00 - 00:03.27  (blocks 225 - 251)"),
                                QStringLiteral("  Reads:         accurate"), QStringLiteral("All tracks were read without errors.")})
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.toStdString();
    // Test and copy CRC of track 2 are the CRC32 of its audio.
    const QByteArray audio = trackAudio(2, 27);
    // The expected CRC is the CRC32 of track 2's audio from a start value of 0, written as 8
    // upper-case hex digits with leading zeros.
    const QString crc = QStringLiteral("%1").arg(Crc32(0, reinterpret_cast<const uint8_t*>(audio.constData()), size_t(audio.size())), 8, 16,
                                                 QLatin1Char('0')).toUpper();
    EXPECT_TRUE(log.contains(QStringLiteral("Test CRC:      ") + crc)) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Copy CRC:      ") + crc)) << log.toStdString();

    QString error;
    // The written CUE sheet must parse back; the parser's reason is shown if it does not.
    const std::optional<CueSheet> sheet = ParseCueSheet(readFile(out + QStringLiteral("/The Band - The Album.cue")), &error);
    ASSERT_TRUE(sheet) << error.toStdString();
    EXPECT_EQ(sheet->title, QStringLiteral("The Album"));
    EXPECT_EQ(sheet->performer, QStringLiteral("The Band"));
    ASSERT_EQ(sheet->tracks.size(), 3);
    EXPECT_EQ(sheet->tracks[1].file, QStringLiteral("track02.wav"));
    // The double quotes of the title come back as single quotes.
    EXPECT_EQ(sheet->tracks[1].title, QStringLiteral("Two 'quoted'"));
    // A track with no performer of its own gets the album's performer.
    EXPECT_EQ(sheet->tracks[2].performer, QStringLiteral("The Band"));
    QFile::remove(LocalCdDbPath(identityOfTestDisc()));
}

// With --accuraterip every track is checked against the disc's database file: a match counts
// its submissions, a wrong checksum is no match, a disc the database lacks is no error.
TEST(RipCommand, AccurateRipResultsPerTrack) {
    QTemporaryDir dir;
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc);
    const AccurateRipId id = AccurateRipIdOf(testDiscToc());
    // The four bytes of v as they lie in memory, used for the integer fields of the database file.
    const auto le = [](uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    // Checksums of track 1 (225 blocks of 588 samples) and track 3 (461 blocks), each fed the
    // track's true audio.
    AccurateRipSum first(225 * 588, true, false), last(461 * 588, false, true);
    const QByteArray one = trackAudio(1, 225), three = trackAudio(3, 461);
    first.add(reinterpret_cast<const uint8_t*>(one.constData()), size_t(one.size()));
    last.add(reinterpret_cast<const uint8_t*>(three.constData()), size_t(three.size()));
    // A header of the track count (3) and the three disc identifiers, then one entry per track of
    // a submission count, a checksum and a zero field: track 1 has v1 with 5 submissions, track 2
    // a checksum that cannot match, track 3 v2 with 4.
    const QByteArray file = QByteArray(1, '\3') + le(id.id1) + le(id.id2) + le(id.cddb) + QByteArray(1, '\5') + le(first.v1()) + le(0) +
                            QByteArray(1, '\5') + le(0x12345678) + le(0) + QByteArray(1, '\4') + le(last.v2()) + le(0);
    HttpTestServer server;
    server.body = file.toStdString();
    Registry::CreateKey(kSettingsKey);
    // The database address carries a path prefix, which must appear in the request below.
    Registry::WriteText(kSettingsKey, QStringLiteral("AccurateRip_Address"), server.address() + QStringLiteral("/ar"));
    const QString out = dir.path() + QStringLiteral("/out");
    const QStringList args{QStringLiteral("rip"), QStringLiteral("--device"), image, QStringLiteral("--wav"),
                           QStringLiteral("--accuraterip"), QStringLiteral("--overwrite"), QStringLiteral("-o"), out};
    const ProgramRun r = runTarnwick(args);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A match reports the entry's submission count, whether it matched by the v1 or the v2
    // checksum.
    EXPECT_TRUE(r.out.contains(QLatin1String("Track 01: accurate, AccurateRip matches 5 submissions"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("Track 02: accurate, AccurateRip no match"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("Track 03: accurate, AccurateRip matches 4 submissions"))) << r.out.toStdString();
    // One request serves the whole disc, fetched from the prefix plus the identifier's path.
    ASSERT_EQ(server.requests().size(), 1) << server.requests().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(server.requests()[0].startsWith(QStringLiteral("GET /ar/") + id.path() + QStringLiteral(" HTTP/1.0")))
        << server.requests()[0].toStdString();
    EXPECT_TRUE(QString::fromUtf8(readFile(out + QStringLiteral("/disc.log"))).contains(QLatin1String("matches 5 submissions")));

    // When the server answers 404, every track reads "not in database" and the exit code is still
    // 0.
    server.status = 404;
    const ProgramRun unknown = runTarnwick(args);
    EXPECT_EQ(unknown.exitCode, 0) << unknown.err.toStdString();
    EXPECT_TRUE(unknown.out.contains(QLatin1String("Track 01: accurate, AccurateRip not in database"))) << unknown.out.toStdString();
}
