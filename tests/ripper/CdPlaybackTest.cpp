// Digital CD playback through the audio output, into a PulseAudio null sink of the test's own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include "CdMci.h"
#include "RipperTestSupport.h"
#include "TestEnvironment.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// A sound server with one null sink, for the length of one test.
class NullSinkServer {
public:
    NullSinkServer() {
        // Without the program the constructor returns early and ready stays false.
        if (!haveProgram("pulseaudio")) return;
        const QString runtime = dir_.path();
        server_.setProgram(QStringLiteral("pulseaudio"));
        // The server skips its default configuration, never exits when idle, and listens on a
        // socket in the temporary directory with anonymous access.
        server_.setArguments({QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
                              QStringLiteral("--load=module-null-sink sink_name=testsink"),
                              QStringLiteral("--load=module-native-protocol-unix socket=%1/native auth-anonymous=1").arg(runtime)});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        server_.setProcessEnvironment(env);
        server_.start();
        if (!server_.waitForStarted(5000)) return;
        // Polls up to 100 × 50 ms, five seconds, for the socket to appear.
        for (int i = 0; i < 100 && !QFile::exists(runtime + QStringLiteral("/native")); ++i) QThread::msleep(50);
        // The previous value is kept so the destructor can restore it, unsetting the variable when
        // it was absent.
        previous_ = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", QStringLiteral("unix:%1/native").arg(runtime).toLocal8Bit());
        // Ready only when the socket exists, even if the process started.
        ready_ = QFile::exists(runtime + QStringLiteral("/native"));
    }
    ~NullSinkServer() {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            // Terminate first; kill only if the server is still running after three seconds.
            if (!server_.waitForFinished(3000)) server_.kill();
            server_.waitForFinished(3000);
        }
        if (previous_.isNull()) qunsetenv("PULSE_SERVER");
        else qputenv("PULSE_SERVER", previous_);
    }
    bool ready() const { return ready_; }

private:
    QTemporaryDir dir_;
    QProcess server_;
    QByteArray previous_;
    bool ready_ = false;
};

// Runs a command expecting code 0 and returns its reply text.
QString reply(CdMciInterpreter& mci, const QString& command) {
    QString r;
    EXPECT_EQ(mci.execute(command, &r), 0) << command.toStdString();
    return r;
}

}  // namespace

TEST(CdPlayback, PlaysFromTheSeekTrackReportsPositionAndStopsAtTheEnd) {
    NullSinkServer sound;
    if (!sound.ready()) {
        // With SONIVEX_REQUIRE_ORACLES set to 1, a missing sound server fails the test instead of
        // skipping it.
        if (qEnvironmentVariableIntValue("SONIVEX_REQUIRE_ORACLES") == 1) FAIL() << "pulseaudio is needed for this test";
        GTEST_SKIP() << "pulseaudio is needed for this test";
    }
    QTemporaryDir dir;
    // Tracks of 75 and 150 blocks last one and two seconds.
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), {75, 75 * 2});
    CdMciInterpreter mci;
    ASSERT_EQ(mci.execute(QStringLiteral("open ") + image + QStringLiteral(" type cdaudio alias cd wait shareable"), nullptr), 0);
    ASSERT_EQ(mci.execute(QStringLiteral("seek cd to 2"), nullptr), 0);
    ASSERT_EQ(mci.execute(QStringLiteral("play cd"), nullptr), 0) << mci.errorText(kMciNoAudioOutput).toStdString();
    EXPECT_EQ(reply(mci, QStringLiteral("status cd mode")), QStringLiteral("playing"));
    EXPECT_TRUE(reply(mci, QStringLiteral("status cd position")).startsWith(QStringLiteral("02:00:")));
    // Track 2 lasts two seconds; the position moves on and playback ends by itself.
    QElapsedTimer clock;
    clock.start();
    bool moved = false;
    // The loop ends when the mode leaves playing or after eight seconds.
    while (clock.elapsed() < 8000 && reply(mci, QStringLiteral("status cd mode")) == QLatin1String("playing")) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Comparing the strings works because every field is two zero-padded digits.
        moved = moved || reply(mci, QStringLiteral("status cd position")) >= QStringLiteral("02:00:01:00");
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(reply(mci, QStringLiteral("status cd mode")), QStringLiteral("stopped"));
    // Two seconds of audio cannot end in under 1.5 seconds, so playback really ran in time.
    EXPECT_GE(clock.elapsed(), 1500);

    ASSERT_EQ(mci.execute(QStringLiteral("seek cd to 1"), nullptr), 0);
    // This play is stopped at once, and stop must return the mode to stopped.
    ASSERT_EQ(mci.execute(QStringLiteral("play cd"), nullptr), 0);
    EXPECT_EQ(mci.execute(QStringLiteral("stop cd"), nullptr), 0);
    EXPECT_EQ(reply(mci, QStringLiteral("status cd mode")), QStringLiteral("stopped"));
}

TEST(CdPlayback, WithoutASoundServerPlayFailsWithAText) {
    const QByteArray previous = qgetenv("PULSE_SERVER");
    // Pointing PULSE_SERVER at a missing socket leaves no sound server to reach.
    qputenv("PULSE_SERVER", "unix:/nonexistent/native");
    QTemporaryDir dir;
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), {75});
    CdMciInterpreter mci;
    ASSERT_EQ(mci.execute(QStringLiteral("open ") + image + QStringLiteral(" type cdaudio alias cd wait shareable"), nullptr), 0);
    // Play fails with the no-audio-output code and the mode stays stopped.
    EXPECT_EQ(mci.execute(QStringLiteral("play cd"), nullptr), int(kMciNoAudioOutput));
    EXPECT_EQ(reply(mci, QStringLiteral("status cd mode")), QStringLiteral("stopped"));
    if (previous.isNull()) qunsetenv("PULSE_SERVER");
    else qputenv("PULSE_SERVER", previous);
}
