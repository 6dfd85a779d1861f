// tarnwick convert against careless use: concurrent runs, failing sources over existing files,
// rows that clash, signals, kill -9, odd output folders and special files. Each test names
// the data loss or hang it guards against.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/stat.h>

#include "AppIdentity.h"
#include "EngineTestSupport.h"
#include "ProgramRun.h"
#include "Registry.h"
#include "SafeOutput.h"
#include "TestEnvironment.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

QString tarnwickPath() { return QStringLiteral(SONIVEX_BUILD_DIR "/bin/tarnwick"); }

// Starts tarnwick without waiting; standard input closed, so nothing is asked.
std::unique_ptr<QProcess> start(const QStringList& args, const QString& workingFolder = QString()) {
    auto p = std::make_unique<QProcess>();
    p->setProgram(tarnwickPath());
    p->setArguments(args);
    if (!workingFolder.isEmpty()) p->setWorkingDirectory(workingFolder);
    p->start();
    p->waitForStarted();
    p->closeWriteChannel();
    return p;
}

QStringList temporaryLeftovers(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*") + SafeOutput::temporarySuffix()}, QDir::Files);
}

class ConvertSafety : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// Case 1: two runs writing one name at once both exited 0 and the WAV mixed both decodes.
// Now the name ends up holding one complete output; without --overwrite the later run fails.
TEST_F(ConvertSafety, ConcurrentRunsToOneNameNeverMix) {
    QDir().mkpath(path("a"));
    QDir().mkpath(path("b"));
    ASSERT_TRUE(makeWav(path("a/take.wav"), 3.0, 44100, 2));
    ASSERT_TRUE(makeWav(path("b/take.wav"), 3.0, 22050, 1));
    // The two possible complete results, made one at a time.
    for (const char* side : {"a", "b"}) {
        const ProgramRun r = runTarnwick({QStringLiteral("convert"), QStringLiteral("-o"), path(QStringLiteral("ref-") + side),
                                          path(QStringLiteral("%1/take.wav").arg(QLatin1String(side)))});
        ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
    }
    const QByteArray refA = readFile(path("ref-a/take.mp3")), refB = readFile(path("ref-b/take.mp3"));
    ASSERT_NE(refA, refB);
    for (const bool overwrite : {false, true}) {
        for (int round = 0; round < 3; ++round) {
            const QString out = path(QStringLiteral("out-%1-%2").arg(overwrite).arg(round));
            QStringList base = {QStringLiteral("convert"), QStringLiteral("-o"), out};
            if (overwrite) base << QStringLiteral("--overwrite");
            auto first = start(base + QStringList{path("a/take.wav")});
            auto second = start(base + QStringList{path("b/take.wav")});
            const ProgramRun r1 = finishRun(*first), r2 = finishRun(*second);
            const QByteArray result = readFile(out + QStringLiteral("/take.mp3"));
            EXPECT_TRUE(result == refA || result == refB) << "a mix of both runs, round " << round;
            if (overwrite) {
                EXPECT_EQ(r1.exitCode, 0);
                EXPECT_EQ(r2.exitCode, 0);
            } else {
                EXPECT_EQ((r1.exitCode == 0) + (r2.exitCode == 0), 1) << r1.out.toStdString() << r2.out.toStdString();
            }
            EXPECT_TRUE(temporaryLeftovers(out).isEmpty());
        }
    }
}

// Case 2: --overwrite deleted the old output before converting; a failing source then lost it.
TEST_F(ConvertSafety, AFailingRowKeepsTheOldDestination) {
    QDir().mkpath(path("out"));
    ASSERT_TRUE(writeFile(path("song.mp3"), QByteArray(4000, 'j')));  // no audio frame
    ASSERT_TRUE(writeFile(path("bad.wav"), riff({chunk("fmt ", fmtBody(3, 2, 44100, 32)), chunk("data", QByteArray(800, '\0'))})));
    ASSERT_TRUE(writeFile(path("out/song.wav"), "old wav"));
    ASSERT_TRUE(writeFile(path("out/bad.mp3"), "old mp3"));
    const ProgramRun r = runTarnwick({QStringLiteral("convert"), QStringLiteral("--overwrite"), QStringLiteral("-o"), path("out"),
                                      path("song.mp3"), path("bad.wav")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(readFile(path("out/song.wav")), QByteArray("old wav"));
    EXPECT_EQ(readFile(path("out/bad.mp3")), QByteArray("old mp3"));
    EXPECT_TRUE(temporaryLeftovers(path("out")).isEmpty());
}

// Case 3: "convert --overwrite -o . SONG.MP3 SONG.WAV": row 1 replaced row 2's source before
// row 2 read it, and the command said ok. Now nothing is written and the rows are named.
TEST_F(ConvertSafety, ARowWritingAnotherRowsSourceStopsTheJob) {
    ASSERT_TRUE(makeWav(path("SONG.WAV"), 1.0));
    ASSERT_TRUE(writeFile(path("SONG.MP3"), QByteArray(4000, 'j')));
    const QByteArray wavBefore = readFile(path("SONG.WAV"));
    const ProgramRun r = runTarnwick({QStringLiteral("convert"), QStringLiteral("--overwrite"), QStringLiteral("-o"), dir.path(),
                                      path("SONG.MP3"), path("SONG.WAV")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("row 1 writes %1, the source of row 2").arg(path("SONG.wav")))) << r.err.toStdString();
    EXPECT_EQ(readFile(path("SONG.WAV")), wavBefore);
    EXPECT_EQ(readFile(path("SONG.MP3")), QByteArray(4000, 'j'));
}

// Case 4: Ctrl-C printed "result: ok" and exited 0, leaving a truncated file; SIGTERM and
// SIGHUP left partial files. Each is a Cancel: exit 130, "stopped", never "ok".
TEST_F(ConvertSafety, SignalsStopTheJobHonestly) {
    ASSERT_TRUE(makeWav(path("long.wav"), 120.0));
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        const QString out = path(QStringLiteral("out-%1").arg(sig));
        auto p = start({QStringLiteral("convert"), QStringLiteral("-o"), out, path("long.wav")});
        // Wait until the encoder has begun writing.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QStringList writing = temporaryLeftovers(out);
            return !writing.isEmpty() && QFileInfo(out + QLatin1Char('/') + writing.first()).size() > 0;
        }, 20000)) << sig;
        ::kill(pid_t(p->processId()), sig);
        const ProgramRun r = finishRun(*p, 30000);
        EXPECT_EQ(r.exitCode, 130) << sig << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("stopped"))) << r.out.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("result:      ok")));
        EXPECT_TRUE(temporaryLeftovers(out).isEmpty());
    }
}

// A kill -9 at any moment leaves the old destination or a complete new one, never a
// truncated file under the destination name (a leftover temporary file may stay).
TEST_F(ConvertSafety, KillAtAnyMomentLeavesTheOldOrTheNewFile) {
    ASSERT_TRUE(makeWav(path("take.wav"), 20.0));
    QDir().mkpath(path("out"));
    const QString dest = path("out/take.mp3");
    for (const int delayMs : {0, 50, 150, 400, 900, 1800}) {
        ASSERT_TRUE(writeFile(dest, "old"));
        auto p = start({QStringLiteral("convert"), QStringLiteral("--overwrite"), QStringLiteral("-o"), path("out"), path("take.wav")});
        QThread::msleep(delayMs);
        p->kill();  // SIGKILL
        p->waitForFinished();
        const QByteArray after = readFile(dest);
        if (after != QByteArray("old")) {
            // Replaced: then by a whole MP3 of the whole WAV.
            EXPECT_GE(mp3Frames(after).size(), size_t(20 * 44100 / 1152)) << delayMs;
        }
        for (const QString& left : temporaryLeftovers(path("out"))) QFile::remove(path("out/") + left);
    }
}

// Case 8: an empty stored output folder wrote into "/", a relative one into the current
// folder. Both fall back to the music folder, and the user is told.
TEST_F(ConvertSafety, UnusableStoredOutputFolderFallsBackToTheMusicFolder) {
    ASSERT_TRUE(makeWav(path("take.wav"), 0.5));
    QDir().mkpath(path("cwd"));
    for (const QString& stored : {QString(), QStringLiteral("relative/out")}) {
        Registry::WriteSetting(QStringLiteral("DefaultOutputDirectory"), QStringLiteral("DefaultOutputDirectory"), stored);
        const QString expected = defaultMusicFolder() + QStringLiteral("/take.mp3");
        QFile::remove(expected);
        auto p = start({QStringLiteral("convert"), path("take.wav")}, path("cwd"));
        const ProgramRun r = finishRun(*p);
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(QFile::exists(expected)) << stored.toStdString();
        EXPECT_TRUE(r.err.contains(defaultMusicFolder())) << r.err.toStdString();
        EXPECT_TRUE(QDir(path("cwd")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
        QFile::remove(expected);
    }
}

// Case 11: nested -o folders were not made; a dangling symbolic link as the destination was
// written through without the overwrite question.
TEST_F(ConvertSafety, NestedOutputFoldersAndDanglingLinks) {
    ASSERT_TRUE(makeWav(path("take.wav"), 0.5));
    ProgramRun r = runTarnwick({QStringLiteral("convert"), QStringLiteral("-o"), path("x/y/z"), path("take.wav")});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(path("x/y/z/take.mp3")));

    QDir().mkpath(path("out"));
    ASSERT_TRUE(QFile::link(path("elsewhere.mp3"), path("out/take.mp3")));
    r = runTarnwick({QStringLiteral("convert"), QStringLiteral("-o"), path("out"), path("take.wav")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("skipped"))) << r.out.toStdString();
    EXPECT_FALSE(QFile::exists(path("elsewhere.mp3")));
    EXPECT_TRUE(QFileInfo(path("out/take.mp3")).isSymLink());
}

// Case 5: a FIFO or a link to an endless device as the source made convert block or spin.
TEST_F(ConvertSafety, SpecialFilesAsSourcesEndAtOnce) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("x.wav")).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("x.mp3")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("zero.wav")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/urandom"), path("noise.mp3")));
    for (const char* name : {"x.wav", "x.mp3", "zero.wav", "noise.mp3"}) {
        QElapsedTimer clock;
        clock.start();
        const ProgramRun r = runTarnwick({QStringLiteral("convert"), QStringLiteral("-o"), path("out"), path(QLatin1String(name))}, 10000);
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_TRUE(r.out.contains(QStringLiteral("not a regular file"))) << name << r.out.toStdString();
        EXPECT_LT(clock.elapsed(), 5000) << name;  // the program's start-up included
    }
}

}  // namespace
