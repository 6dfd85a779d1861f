// tarnwick rip --mode paranoia as a child process over CD images.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "EngineTestSupport.h"
#include "ProgramRun.h"
#include "RipperTestSupport.h"

using namespace sonivex;
using namespace sonivex::test;

// On the command line: --mode paranoia rips and logs; a track whose end the image lacks is kept,
// reported suspicious, and the exit status is 1.
TEST(ParanoiaReadCommand, ModeParanoiaRipsAndReportsASuspiciousTrack) {
    QTemporaryDir dir;
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), kTestDisc);
    const QString out = dir.path() + QStringLiteral("/out");
    // The first run uses the intact image and must exit 0 with track 2 reported accurate.
    const ProgramRun ok = runTarnwick({QStringLiteral("rip"), QStringLiteral("--device"), image, QStringLiteral("--tracks"), QStringLiteral("1-2"),
                                       QStringLiteral("--wav"), QStringLiteral("--mode"), QStringLiteral("paranoia"), QStringLiteral("-o"), out});
    ASSERT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_TRUE(ok.out.contains(QLatin1String("Track 02: accurate"))) << ok.out.toStdString();
    // mid(44) drops the WAV header, so only the sample bytes are compared.
    EXPECT_EQ(readFile(out + QStringLiteral("/track02.wav")).mid(44), trackAudio(2, 27));
    EXPECT_TRUE(QString::fromUtf8(readFile(out + QStringLiteral("/disc.log"))).contains(QStringLiteral("Read mode:    paranoia")));

    // Track 1 of this sheet lies in a file that ends 5 blocks before track 2 starts: those
    // blocks can never be read.
    QFile bin(dir.path() + QStringLiteral("/disc.bin"));
    ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
    const QByteArray all = bin.readAll();
    QFile a(dir.path() + QStringLiteral("/short.bin")), b(dir.path() + QStringLiteral("/rest.bin"));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly));
    // short.bin keeps the first 220 blocks and rest.bin starts at block 252. In the sheet, track 2
    // starts at 00:03:00, which is 3 × 75 = 225 blocks. Track 1 therefore spans 225 blocks, of
    // which only 220 exist.
    a.write(all.left(220 * kBlock));
    b.write(all.mid(252 * kBlock));
    a.close();
    b.close();
    const QString sheet = dir.path() + QStringLiteral("/short.cue");
    QFile c(sheet);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write("FILE \"short.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:03:00\n"
            "FILE \"rest.bin\" BINARY\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n");
    c.close();
    const QString out2 = dir.path() + QStringLiteral("/out2");
    // Only track 1 is ripped, the track whose last five blocks are missing.
    const ProgramRun bad = runTarnwick({QStringLiteral("rip"), QStringLiteral("--device"), sheet, QStringLiteral("--tracks"), QStringLiteral("1"),
                                        QStringLiteral("--wav"), QStringLiteral("--mode"), QStringLiteral("paranoia"), QStringLiteral("-o"), out2},
                                       120000);
    // Exit status 1 marks a rip that finished but kept a suspicious track.
    EXPECT_EQ(bad.exitCode, 1) << bad.out.toStdString() << bad.err.toStdString();
    EXPECT_TRUE((bad.out + bad.err).contains(QLatin1String("suspicious ("))) << bad.out.toStdString() << bad.err.toStdString();
    const QByteArray kept = readFile(out2 + QStringLiteral("/track01.wav")).mid(44);
    // The kept file still has the track's full 225 blocks even though 220 could be read. Only its
    // first 150 blocks are compared with the source audio.
    ASSERT_EQ(kept.size(), 225 * kBlock);
    EXPECT_EQ(kept.left(150 * kBlock), trackAudio(1, 225).left(150 * kBlock));
    const QString log = QString::fromUtf8(readFile(out2 + QStringLiteral("/disc.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("    suspicious samples "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("1 of 1 tracks had errors or suspicious positions."))) << log.toStdString();

    // An unknown mode is a usage error with exit status 2, and the message lists the three
    // accepted modes.
    const ProgramRun usage = runTarnwick({QStringLiteral("rip"), QStringLiteral("--device"), image, QStringLiteral("--mode"), QStringLiteral("careful")});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_TRUE(usage.err.contains(QLatin1String("burst, secure or paranoia"))) << usage.err.toStdString();
    // The help text must show the same three modes in its option syntax.
    const ProgramRun help = runTarnwick({QStringLiteral("rip"), QStringLiteral("--help")});
    EXPECT_TRUE((help.out + help.err).contains(QLatin1String("burst|secure|paranoia"))) << help.out.toStdString();
}
