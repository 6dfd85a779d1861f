// One program per session: a second start hands its files to the running window and ends.
// A second window once opened on top of the first, and each overwrote the other's playlists.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "Mp3Fixtures.h"
#include "PlaylistStore.h"
#include "ProgramRun.h"
#include "PulseServer.h"
#include "SingleInstance.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

QStringList playlistLines(const QString& name) {
    QStringList lines;
    ReadPlaylist(name, lines);
    return lines;
}

void startWindow(QProcess& p, const QStringList& args = {}) {
    p.setProgram(QStringLiteral(SONIVEX_BUILD_DIR "/bin/tarnwick"));
    p.setArguments(args);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tieToParent(p);
    p.start();
    p.waitForStarted();
}

}  // namespace

TEST(SingleInstance, HandOverMessages) {
    const QStringList paths = {QStringLiteral("/music/a b.mp3"), QString::fromUtf8("/m\xc3\xbcsic/\xc3\x85.mp3")};
    EXPECT_EQ(ParseHandOver(HandOverMessage(paths)), paths);
    EXPECT_EQ(ParseHandOver(HandOverMessage({})), QStringList{});
    const QByteArray bad[] = {
        "",                                        // nothing
        "tarnwick-open 1\n/a.mp3\n",               // no end line
        "tarnwick-open 2\n/a.mp3\n\n",             // another format
        "tarnwick-open 1\nrelative.mp3\n\n",       // not absolute
        QByteArray("tarnwick-open 1\n/a\0b\n\n", 22),  // a NUL
        "tarnwick-open 1\n" + QByteArray(kMaxHandOverBytes, '/') + "\n\n",  // too large
    };
    for (const QByteArray& message : bad) EXPECT_FALSE(ParseHandOver(message)) << message.left(40).toStdString();
}

TEST(SingleInstance, ASecondStartHandsItsFilesToTheRunningWindow) {
    // With an audio server the windows start without the modal "no mixer" notice.
    if (!PulseServer::available()) {
        SONIVEX_SKIP_WITHOUT_ORACLE("pulseaudio, parec or pactl is not installed");
    }
    PulseServer server;
    QString why;
    ASSERT_TRUE(server.start(&why)) << why.toStdString();
    TempFolder dir;
    const QString a = dir.path(QStringLiteral("a.mp3")), b = dir.path(QStringLiteral("b.mp3"));
    writeAll(a, "x");
    writeAll(b, "y");
    QProcess first;
    startWindow(first, {a});
    ASSERT_TRUE(waitFor([] { return QFileInfo::exists(SingleInstance::socketPath()); }))
        << "the first window never served its socket";
    ASSERT_TRUE(waitFor([&] { return playlistLines(QStringLiteral("Opened files")) == QStringList{a}; }));

    const ProgramRun second = runTarnwick({b}, 30000);
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(waitFor([&] { return playlistLines(QStringLiteral("Opened files")) == QStringList({a, b}); }))
        << playlistLines(QStringLiteral("Opened files")).join(QLatin1Char(' ')).toStdString();

    // A window that died leaves its socket behind; the next start serves it again.
    first.kill();
    first.waitForFinished();
    QProcess third;
    startWindow(third);
    // A start with no files only brings the window to the front; it is answered once the
    // third window serves the socket.
    EXPECT_TRUE(waitFor([] { return SingleInstance::handOver({}); })) << "the third start did not serve the socket";
    EXPECT_EQ(third.state(), QProcess::Running);
    third.kill();
    third.waitForFinished();
}
