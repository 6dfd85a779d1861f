// Ctrl-C, SIGTERM and SIGHUP sent to a job command in the middle of its work: every command
// stops with exit status 130, keeps the part of the file it was writing (under the file's name,
// or beside a file that was there, which stays) and names that file in its last line.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include "EngineTestSupport.h"
#include "Mp3Fixtures.h"
#include "ProgramRun.h"
#include "PulseServer.h"
#include "RipperTestSupport.h"
#include "SafeOutput.h"

using namespace sonivex;
using namespace sonivex::test;

namespace {

// The inputs are long enough that a job is still at work well after its first bytes are out.
// Splits re-encode here: a lossless cut copies ten minutes of frames too quickly to be stopped
// (its stop is tested with the lossless cut's own tests).
constexpr int kSourceSeconds = 600;

struct Sources {
    QTemporaryDir dir;
    QString wav, wav2, mp3, image;
};

Sources* sources = nullptr;

// The temporary file being written for `destination`, if it has bytes yet.
bool writingInto(const QString& destination) {
    const QFileInfo final(destination);
    for (const QFileInfo& f : QDir(final.path()).entryInfoList({final.fileName() + QStringLiteral(".*") + SafeOutput::temporarySuffix()},
                                                               QDir::Files | QDir::Hidden))
        if (f.size() > 0) return true;
    return false;
}

int signalNumber(const char* name) {
    const QByteArray n(name);
    return n == "INT" ? SIGINT : n == "TERM" ? SIGTERM : SIGHUP;
}

class StopSignalTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sources = new Sources;
        ASSERT_TRUE(sources->dir.isValid());
        sources->wav = sources->dir.filePath(QStringLiteral("long.wav"));
        ASSERT_TRUE(makeWav(sources->wav, kSourceSeconds / 4));
        sources->wav2 = sources->dir.filePath(QStringLiteral("long2.wav"));
        ASSERT_TRUE(QFile::copy(sources->wav, sources->wav2));
        // Silent frames: quick to make, a real decode and encode to do.
        sources->mp3 = sources->dir.filePath(QStringLiteral("long.mp3"));
        writeAll(sources->mp3, silentFrame().repeated(kSourceSeconds * 44100 / 1152));
        sources->image = makeCdImage(sources->dir.path(), QStringLiteral("disc"), {kSourceSeconds / 4 * 75});
        ASSERT_FALSE(sources->image.isEmpty());
    }
    static void TearDownTestSuite() {
        delete sources;
        sources = nullptr;
    }
    QTemporaryDir out;
};

TEST_F(StopSignalTest, JobCommandsStopKeepThePartialFileAndExit130) {
    ASSERT_TRUE(out.isValid());
    const struct {
        const char* command;
        QStringList args;      // after the output option
        const char* written;   // the destination's name
    } jobs[] = {
        {"convert", {QStringLiteral("--jobs"), QStringLiteral("1"), sources->wav}, "long.mp3"},
        {"split", {QStringLiteral("--start"), QStringLiteral("00:00:00"), QStringLiteral("--end"), QStringLiteral("10:00:00"), QStringLiteral("--reencode"), sources->mp3},
         "long.mp3"},
        {"join", {sources->mp3}, "joined.mp3"},
        {"rip", {QStringLiteral("--device"), sources->image}, "track01.mp3"},
    };
    for (const auto& job : jobs) {
        for (const char* sig : {"INT", "TERM", "HUP"}) {
            SCOPED_TRACE(std::string(job.command) + " SIG" + sig);
            const QString folder = out.filePath(QStringLiteral("%1-%2").arg(QLatin1String(job.command), QLatin1String(sig)));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString destination = folder + QLatin1Char('/') + QLatin1String(job.written);
            const QString output = QLatin1String(job.command) == QLatin1String("join") ? destination : folder;
            auto p = startTarnwick(QStringList{QLatin1String(job.command), QStringLiteral("-o"), output} + job.args);
            ASSERT_TRUE(waitFor([&] { return writingInto(destination) || p->state() == QProcess::NotRunning; }));
            ASSERT_EQ(p->state(), QProcess::Running) << "ended before the signal";
            ::kill(pid_t(p->processId()), signalNumber(sig));
            const ProgramRun r = finishRun(*p, 60000);
            EXPECT_EQ(r.exitCode, 130) << r.out.toStdString() << r.err.toStdString();
            EXPECT_TRUE(r.out.endsWith(QStringLiteral("\nStopped. The partial file %1 was kept.\n").arg(destination)))
                << r.out.toStdString();
            EXPECT_GT(QFileInfo(destination).size(), 0);
            EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*") + SafeOutput::temporarySuffix()}, QDir::Files | QDir::Hidden).isEmpty());
        }
    }
}

// With --overwrite and a complete file at the destination, a stop left the partial file under
// the destination name and the complete file was gone. The old file stays; the partial file
// is kept beside it as NAME.partial.EXT and the last line names it. Convert runs both ways:
// one row at a time and on the worker processes.
TEST_F(StopSignalTest, AStopNeverReplacesAnExistingFile) {
    ASSERT_TRUE(out.isValid());
    const struct {
        const char* name;
        const char* command;
        QStringList args;     // after the output option
        const char* written;  // the destination's name
        const char* kept;     // the partial file's name
    } jobs[] = {
        {"convert", "convert", {QStringLiteral("--jobs"), QStringLiteral("1"), sources->wav}, "long.mp3", "long.partial.mp3"},
        {"convert-workers", "convert", {QStringLiteral("--jobs"), QStringLiteral("2"), sources->wav, sources->wav2}, "long.mp3",
         "long.partial.mp3"},
        {"split", "split",
         {QStringLiteral("--start"), QStringLiteral("00:00:00"), QStringLiteral("--end"), QStringLiteral("10:00:00"), QStringLiteral("--reencode"), sources->mp3},
         "long.mp3", "long.partial.mp3"},
        {"join", "join", {sources->mp3}, "joined.mp3", "joined.partial.mp3"},
        {"rip", "rip", {QStringLiteral("--device"), sources->image}, "track01.mp3", "track01.partial.mp3"},
    };
    const QByteArray old("a complete file made before");
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.name);
        const QString folder = out.filePath(QStringLiteral("old-%1").arg(QLatin1String(job.name)));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString destination = folder + QLatin1Char('/') + QLatin1String(job.written);
        const QString kept = folder + QLatin1Char('/') + QLatin1String(job.kept);
        writeAll(destination, old);
        const QString output = QLatin1String(job.command) == QLatin1String("join") ? destination : folder;
        auto p = startTarnwick(QStringList{QLatin1String(job.command), QStringLiteral("--overwrite"), QStringLiteral("-o"), output} + job.args);
        ASSERT_TRUE(waitFor([&] { return writingInto(destination) || p->state() == QProcess::NotRunning; }));
        ASSERT_EQ(p->state(), QProcess::Running) << "ended before the signal";
        ::kill(pid_t(p->processId()), SIGINT);
        const ProgramRun r = finishRun(*p, 60000);
        EXPECT_EQ(r.exitCode, 130) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.out.endsWith(QStringLiteral("\nStopped. The partial file %1 was kept.\n").arg(kept))) << r.out.toStdString();
        EXPECT_EQ(readAll(destination), old);
        EXPECT_GT(QFileInfo(kept).size(), 0);
        EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*") + SafeOutput::temporarySuffix()}, QDir::Files | QDir::Hidden).isEmpty());
    }
}

// Play has no file to keep: it stops at once with status 130 and says so.
TEST(PlayStopSignals, PlayStopsWithStatus130) {
    if (!PulseServer::available()) {
        SONIVEX_SKIP_WITHOUT_ORACLE("pulseaudio, parec or pactl is not installed");
    }
    PulseServer server;
    QString why;
    ASSERT_TRUE(server.start(&why)) << why.toStdString();
    QTemporaryDir dir;
    const QString mp3 = dir.filePath(QStringLiteral("silence.mp3"));
    writeAll(mp3, silentFrame().repeated(60 * 44100 / 1152));
    // The player's stream on the sound server.
    const auto playing = [] {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
        return pactl.waitForFinished(5000) && !pactl.readAllStandardOutput().trimmed().isEmpty();
    };
    for (const char* sig : {"INT", "TERM", "HUP"}) {
        SCOPED_TRACE(sig);
        auto p = startTarnwick({QStringLiteral("play"), mp3});
        ASSERT_TRUE(waitFor([&] { return playing() || p->state() == QProcess::NotRunning; }));
        ASSERT_EQ(p->state(), QProcess::Running) << p->readAllStandardError().toStdString();
        ::kill(pid_t(p->processId()), signalNumber(sig));
        const ProgramRun r = finishRun(*p, 10000);
        EXPECT_EQ(r.exitCode, 130) << r.err.toStdString();
        EXPECT_EQ(r.out, QStringLiteral("Stopped.\n"));
        ASSERT_TRUE(waitFor([&] { return !playing(); }));
    }
}

}  // namespace
