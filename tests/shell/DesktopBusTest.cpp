// The program on the session bus: without a bus it starts and serves later starts as ever;
// with one, playerctl finds it, plays its playlist, and Quit over the bus ends it.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include "AudioFixtures.h"
#include "Mp3Fixtures.h"
#include "ProgramRun.h"
#include "PulseServer.h"
#include "SessionBus.h"
#include "SingleInstance.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// Starts the built program with `env` and `args` and forwards its error output to the test's own.
// `waitForStarted` only waits for the process to launch, so callers must then poll for the window
// to be ready.
void startWindow(QProcess& p, const QProcessEnvironment& env, const QStringList& args) {
    p.setProgram(QStringLiteral(SONIVEX_BUILD_DIR "/bin/tarnwick"));
    p.setArguments(args);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tieToParent(p);
    p.start();
    p.waitForStarted();
}

class DesktopBus : public ::testing::Test {
protected:
    // Skips the test when the audio tools are missing. Otherwise it starts a private audio server
    // and fails the test with the server's reason if that start fails.
    void SetUp() override {
        // With an audio server the window starts without the modal "no mixer" notice.
        if (!PulseServer::available()) {
            SONIVEX_SKIP_WITHOUT_ORACLE("pulseaudio, parec or pactl is not installed");
        }
        QString why;
        ASSERT_TRUE(server_.start(&why)) << why.toStdString();
    }
    PulseServer server_;
    TempFolder dir_;
};

}  // namespace

TEST_F(DesktopBus, WithoutASessionBusTheWindowStartsAndServesLaterStarts) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the session bus at a path in the test folder that nothing creates, so the program
    // finds no bus to join.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + dir_.path(QStringLiteral("no-bus")));
    QProcess window;
    startWindow(window, env, {});
    // The single-instance socket is the sign that the window is serving. The second start below
    // expects it to be there.
    ASSERT_TRUE(waitFor([] { return QFileInfo::exists(SingleInstance::socketPath()); })) << "the window never came up";
    // The later start must end with status 0 and leave the first window running.
    const ProgramRun second = runTarnwick({}, 30000);
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(window.state(), QProcess::Running);
    window.kill();
    window.waitForFinished();
}

TEST_F(DesktopBus, PlayerctlFindsTheWindowPlaysAndQuitEndsIt) {
    if (!SessionBus::available() || !haveProgram("playerctl") || !haveProgram("lame")) {
        SONIVEX_SKIP_WITHOUT_ORACLE("dbus-daemon, dbus-send, playerctl or lame is not installed");
    }
    SessionBus bus;
    QString why;
    ASSERT_TRUE(bus.start(&why)) << why.toStdString();
    const QString song = dir_.path(QStringLiteral("song.mp3"));
    ASSERT_TRUE(makeMp3(song, 6.0, QStringLiteral("Bus Song"), QStringLiteral("Bus Band")));
    QProcess window;
    startWindow(window, bus.clientEnvironment(), {song});
    // Adds `-p tarnwick` so that each playerctl call talks only to this program's player, and
    // trims the output so it compares equal to bare words.
    auto ctl = [&](const QStringList& args) {
        return bus.run(QStringLiteral("playerctl"), QStringList{QStringLiteral("-p"), QStringLiteral("tarnwick")} + args)
            .trimmed();
    };
    // The player shows up on the bus some time after the process starts, so this polls for up to
    // 30 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.run(QStringLiteral("playerctl"), {QStringLiteral("-l")}).contains(QStringLiteral("tarnwick")); },
                                30000));
    EXPECT_EQ(ctl({QStringLiteral("status")}), QStringLiteral("Stopped"));
    ctl({QStringLiteral("play")});
    // Playback changes state asynchronously, so the status is polled rather than read once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ctl({QStringLiteral("status")}) == QStringLiteral("Playing"); }, 10000));
    EXPECT_EQ(ctl({QStringLiteral("metadata"), QStringLiteral("xesam:title")}), QStringLiteral("Bus Song"));
    ctl({QStringLiteral("pause")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return ctl({QStringLiteral("status")}) == QStringLiteral("Paused"); }, 10000));

    // Starts at -1 so the check below fails if the bus run never sets the exit code.
    int rc = -1;
    bus.run(QStringLiteral("dbus-send"),
            {QStringLiteral("--print-reply"), QStringLiteral("--dest=org.mpris.MediaPlayer2.tarnwick"),
             QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.mpris.MediaPlayer2.Quit")},
            &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.state() == QProcess::NotRunning; }, 15000));
    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.exitCode(), 0);
    // Kills a window that ignored Quit so it cannot outlive the test.
    if (window.state() != QProcess::NotRunning) {
        window.kill();
        window.waitForFinished();
    }
}
