// "tarnwick play" as a user runs it: exit status and messages.
#include <gtest/gtest.h>

#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "PlayerFixtures.h"
#include "ProgramRun.h"
#include "PulseServer.h"

using namespace sonivex::test;

// Running "play" with no file, and with the unknown option "--loud" ahead of a file, must each be
// refused with exit status 2, which sets usage errors apart from the status 1 of a failed play.
TEST(PlayCommand, UsageErrorsExitTwo) {
    EXPECT_EQ(runTarnwick({QStringLiteral("play")}).exitCode, 2);
    EXPECT_EQ(runTarnwick({QStringLiteral("play"), QStringLiteral("--loud"), QStringLiteral("x.mp3")}).exitCode, 2);
}

TEST(PlayCommand, WithoutAudioOutputOneLineAndExitOneAtOnce) {
    QTemporaryDir dir;
    // Sound clients are pointed into an empty temporary directory, so no sound server can be
    // reached there.
    pointPulseClientsAt(dir.path(), QString());
    QElapsedTimer t;
    t.start();
    // The run is allowed twenty seconds, but the check below demands an answer within five: a
    // missing device must fail at once rather than wait out a connection timeout.
    const ProgramRun r = runTarnwick({QStringLiteral("play"), QStringLiteral("whatever.mp3")}, 20000);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(r.err, QStringLiteral("tarnwick play: no audio output device\n"));
}

TEST(PlayCommand, PlaysFilesInOrderAndNamesTheOneThatFails) {
    if (!PulseServer::available()) {
        SONIVEX_SKIP_WITHOUT_ORACLE("pulseaudio, parec or pactl is not installed");
    }
    if (!haveProgram("lame")) {
        SONIVEX_SKIP_WITHOUT_ORACLE("lame is not installed");
    }
    PulseServer server;
    QString why;
    ASSERT_TRUE(server.start(&why)) << why.toStdString();
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.mp3"));
    ASSERT_TRUE(makeLameMp3(good, 44100, 2, 0.6, {QStringLiteral("-b"), QStringLiteral("128")}));
    const QString missing = dir.filePath(QStringLiteral("missing.mp3"));

    // The same file is named twice. It succeeds with nothing written to standard error, because
    // the time code is only printed when standard error is a terminal.
    ProgramRun r = runTarnwick({QStringLiteral("play"), good, good}, 30000);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << "no time code when standard error is not a terminal: " << r.err.toStdString();

    // The missing file comes first, so the run ends with status 1 and one message that names that
    // path.
    r = runTarnwick({QStringLiteral("play"), missing, good}, 30000);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.trimmed(), QStringLiteral("tarnwick play: %1: no such file").arg(missing));

    // Ctrl-C stops at once and cleanly.
    const QString longer = dir.filePath(QStringLiteral("long.mp3"));
    ASSERT_TRUE(makeLameMp3(longer, 44100, 2, 20.0, {QStringLiteral("-b"), QStringLiteral("128")}));
    QProcess p;
    p.start(QStringLiteral(SONIVEX_BUILD_DIR "/bin/tarnwick"), {QStringLiteral("play"), longer});
    ASSERT_TRUE(p.waitForStarted());
    // SIGINT is sent after 1.5 s of a 20 s file. The player must leave within 1.5 s with a normal
    // exit and status 130, which is 128 plus the signal's number 2.
    QTest::qWait(1500);
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_LT(t.elapsed(), 1500);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 130);
}
