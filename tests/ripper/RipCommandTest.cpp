// tarnwick rip as a child process over a CD image.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "CdInformation.h"
#include "EngineTestSupport.h"
#include "ProgramRun.h"
#include "Registry.h"
#include "RipCommand.h"
#include "RipperTestSupport.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

struct ImageEnv {
    explicit ImageEnv(const QString& images) { qputenv("SONIVEX_CD_IMAGES", images.toLocal8Bit()); }
    ~ImageEnv() { qunsetenv("SONIVEX_CD_IMAGES"); }
};

QString identityOfTestDisc() {
    CdToc toc;
    toc.starts = {0, 225, 252};
    toc.leadOut = 713;
    return DiscIdentity(toc);
}

}  // namespace

TEST(RipCommand, RipsTheChosenTracksOfAnImageToWav) {
    QTemporaryDir dir;
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc);
    const QString out = dir.path() + QStringLiteral("/out");
    const ProgramRun r = runTarnwick({QStringLiteral("rip"), QStringLiteral("--device"), image, QStringLiteral("--tracks"),
                                      QStringLiteral("2-3"), QStringLiteral("--wav"), QStringLiteral("-o"), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/track01.wav")));
    EXPECT_EQ(readFile(out + QStringLiteral("/track02.wav")), makeWavHeader(27 * kBlock) + trackAudio(2, 27));
    EXPECT_EQ(readFile(out + QStringLiteral("/track03.wav")), makeWavHeader(461 * kBlock) + trackAudio(3, 461));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Finish Tracks Ripping!")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("CD Track 2")));

    // Without --overwrite and without a terminal, existing files are kept.
    const ProgramRun again = runTarnwick({QStringLiteral("rip"), QStringLiteral("--device"), image, QStringLiteral("--tracks"),
                                          QStringLiteral("2"), QStringLiteral("--wav"), QStringLiteral("-o"), out});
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
    writeFile(out + QStringLiteral("/track03.wav"), "old three");
    const ProgramRun r = runTarnwick({QStringLiteral("rip"), QStringLiteral("--device"), image, QStringLiteral("--wav"),
                                      QStringLiteral("-o"), out});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Finish Tracks Ripping! 1 ripped, 1 failed, 1 skipped\n"))) << r.out.toStdString();
    EXPECT_EQ(readFile(out + QStringLiteral("/track01.wav")), makeWavHeader(225 * kBlock) + trackAudio(1, 225));
    EXPECT_EQ(readFile(out + QStringLiteral("/track03.wav")), QByteArray("old three"));
}

// An output folder that cannot be made (its parent is a file) stops the rip before any track.
TEST(RipCommand, AnOutputFolderThatCannotBeMadeStopsWithTheReason) {
    QTemporaryDir dir;
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc);
    ASSERT_TRUE(writeFile(dir.path() + QStringLiteral("/plain"), "file"));
    const QString out = dir.path() + QStringLiteral("/plain/out");
    const ProgramRun r = runTarnwick({QStringLiteral("rip"), QStringLiteral("--device"), image, QStringLiteral("--tracks"),
                                      QStringLiteral("2"), QStringLiteral("--wav"), QStringLiteral("-o"), out});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("tarnwick rip: cannot create %1: Not a directory").arg(out))) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("CD Track 2")));
    EXPECT_EQ(readFile(dir.path() + QStringLiteral("/plain")), QByteArray("file"));
}

TEST(RipCommand, ListShowsDrivesTracksAndStoredInformation) {
    QTemporaryDir dir;
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc);
    CdDbRecord record{identityOfTestDisc(), QStringLiteral("Stored Artist"), QStringLiteral("Stored Album"), QString(),
                      QString(), QString(), {QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")}};
    ASSERT_TRUE(WriteLocalCdDb(identityOfTestDisc(), record, nullptr));
    ImageEnv env(image);
    const ProgramRun r = runTarnwick({QStringLiteral("rip"), QStringLiteral("--list")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(image));
    EXPECT_TRUE(r.out.contains(QStringLiteral("3 tracks")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Stored Artist")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Track 02  start 225  length 00:00  Second")));
    QFile::remove(LocalCdDbPath(identityOfTestDisc()));
}

TEST(RipCommand, CddbLooksTheDiscUpStoresItAndTagsTheMp3) {
    QTemporaryDir dir;
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc);
    const QString out = dir.path() + QStringLiteral("/out");
    QFile::remove(LocalCdDbPath(identityOfTestDisc()));
    CddbTestServer server(CddbTestServer::Mode::Match, true);
    Registry::CreateKey(kSettingsKey);
    Registry::WriteText(kSettingsKey, QStringLiteral("FreeDB_Address"), QStringLiteral("127.0.0.1"));
    Registry::WriteText(kSettingsKey, QStringLiteral("FreeDB_Port"), QString::number(server.port()));
    Registry::WriteText(kSettingsKey, QStringLiteral("FreeDB_Email"), QStringLiteral("tester@example.org"));
    const ProgramRun r = runTarnwick({QStringLiteral("rip"), QStringLiteral("--device"), image, QStringLiteral("--tracks"),
                                      QStringLiteral("2"), QStringLiteral("--cddb"), QStringLiteral("-o"), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    CdInformation stored;
    ASSERT_TRUE(ReadLocalCdDb(identityOfTestDisc(), stored));
    EXPECT_EQ(stored.title(2), QStringLiteral("A=B Interlude"));
    const QByteArray mp3 = readFile(out + QStringLiteral("/track02.mp3"));
    ASSERT_GT(mp3.size(), 128);
    EXPECT_TRUE(mp3.right(128).startsWith("TAG"));
    EXPECT_TRUE(mp3.right(128).contains("A=B Interlude"));
    QFile::remove(LocalCdDbPath(identityOfTestDisc()));
}

TEST(RipCommand, UsageErrorsAndMissingDrives) {
    QTemporaryDir dir;
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc);
    EXPECT_EQ(runTarnwick({QStringLiteral("rip"), QStringLiteral("--bogus")}).exitCode, 2);
    EXPECT_EQ(runTarnwick({QStringLiteral("rip"), QStringLiteral("--device"), image, QStringLiteral("--tracks"), QStringLiteral("4")}).exitCode, 2);
    const ProgramRun missing = runTarnwick({QStringLiteral("rip"), QStringLiteral("--device"), dir.path() + QStringLiteral("/none.cue")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("none.cue")));
}

TEST(RipCommand, TrackLists) {
    QList<int> p;
    ASSERT_TRUE(ParseTrackList(QStringLiteral("3,1-2,2"), 5, &p));
    EXPECT_EQ(p, QList<int>({1, 2, 3}));
    for (const char* bad : {"", "0", "6", "2-1", "a", "1-2-3", "1,,x"}) EXPECT_FALSE(ParseTrackList(QLatin1String(bad), 5, &p)) << bad;
}
