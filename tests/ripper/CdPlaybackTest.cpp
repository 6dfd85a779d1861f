// Digital CD playback through the audio output, into a PulseAudio null sink of the test's own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "CdMci.h"
#include "PulseServer.h"
#include "RipperTestSupport.h"
#include "TestEnvironment.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

QString reply(CdMciInterpreter& mci, const QString& command) {
    QString r;
    EXPECT_EQ(mci.execute(command, &r), 0) << command.toStdString();
    return r;
}

}  // namespace

TEST(CdPlayback, PlaysFromTheSeekTrackReportsPositionAndStopsAtTheEnd) {
    if (!PulseServer::available()) SONIVEX_SKIP_WITHOUT_ORACLE("pulseaudio, parec and pactl are needed for this test");
    PulseServer sound;
    QString error;
    ASSERT_TRUE(sound.start(&error)) << error.toStdString();
    QTemporaryDir dir;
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
    while (clock.elapsed() < 8000 && reply(mci, QStringLiteral("status cd mode")) == QLatin1String("playing")) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        moved = moved || reply(mci, QStringLiteral("status cd position")) >= QStringLiteral("02:00:01:00");
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(reply(mci, QStringLiteral("status cd mode")), QStringLiteral("stopped"));
    EXPECT_GE(clock.elapsed(), 1500);

    ASSERT_EQ(mci.execute(QStringLiteral("seek cd to 1"), nullptr), 0);
    ASSERT_EQ(mci.execute(QStringLiteral("play cd"), nullptr), 0);
    EXPECT_EQ(mci.execute(QStringLiteral("stop cd"), nullptr), 0);
    EXPECT_EQ(reply(mci, QStringLiteral("status cd mode")), QStringLiteral("stopped"));
}

TEST(CdPlayback, WithoutASoundServerPlayFailsWithAText) {
    const QByteArray previous = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/native");
    QTemporaryDir dir;
    const QString image = makeCdImage(dir.path(), QStringLiteral("disc"), {75});
    CdMciInterpreter mci;
    ASSERT_EQ(mci.execute(QStringLiteral("open ") + image + QStringLiteral(" type cdaudio alias cd wait shareable"), nullptr), 0);
    EXPECT_EQ(mci.execute(QStringLiteral("play cd"), nullptr), int(kMciNoAudioOutput));
    EXPECT_EQ(reply(mci, QStringLiteral("status cd mode")), QStringLiteral("stopped"));
    if (previous.isNull()) qunsetenv("PULSE_SERVER");
    else qputenv("PULSE_SERVER", previous);
}
