#include "PlayCommand.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

#include "AudioOutput.h"
#include "CVireoCtrl.h"
#include "PlaybackDecoder.h"
#include "Settings.h"
#include "TagSettings.h"
#include "TerminalJobHost.h"

namespace sonivex {

using vireo::audioOutputAvailable;

namespace {

void line(const QString& text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }

enum class Outcome { Ended, Failed, Interrupted };

// The files still to play, in order, and the time line on the terminal.
class PlayQueue {
public:
    PlayQueue(const QStringList& files, bool showTime) : files_(files), showTime_(showTime) {}

    // The next file that can be played ("" when none is left), with its place in `at`; each
    // file passed over is named with its reason.
    QString take(int* at) {
        while (next_ < files_.size()) {
            const QString path = files_.at(next_++);
            const QString problem = vireo::PlaybackProblem(path);
            if (problem.isEmpty()) {
                *at = next_ - 1;
                return path;
            }
            say(QStringLiteral("tarnwick play: %1: %2").arg(path, problem));
            failed_ = true;
        }
        *at = -1;
        return {};
    }
    // A file taken but never started is taken again next time.
    void giveBack(int at) {
        if (at >= 0 && at < next_) next_ = at;
    }
    void markFailed() { failed_ = true; }
    bool failed() const { return failed_; }

    // A message on a line of its own (after the time line, if one is shown).
    void say(const QString& text) {
        endTimeLine();
        line(text);
    }
    void showTime(const QString& time, int total, const QString& path) {
        if (!showTime_) return;
        const QString length = CVireoCtrl::formatTimeCode(total / 3600, total / 60 % 60, total % 60, total);
        std::fprintf(stderr, "\r%s / %s  %s", time.toLocal8Bit().constData(), length.toLocal8Bit().constData(),
                     QFileInfo(path).fileName().toLocal8Bit().constData());
        std::fflush(stderr);
        timeShown_ = true;
    }
    void endTimeLine() {
        if (timeShown_) std::fprintf(stderr, "\n");
        timeShown_ = false;
    }

private:
    const QStringList& files_;
    int next_ = 0;
    bool showTime_ = false;
    bool timeShown_ = false;
    bool failed_ = false;
};

// Plays `first` and, each without a gap after the one before, the files the queue gives,
// until the last ends, one fails or the user stops.
Outcome playRun(CVireoCtrl& player, PlayQueue& queue, const QString& first) {
    QEventLoop loop;
    Outcome outcome = Outcome::Failed;
    QString current = first;
    int queuedAt = -1;
    auto queueFollowing = [&] {
        const QString next = queue.take(&queuedAt);
        if (!next.isEmpty()) player.MP3Queue(next, PlaybackGainOf(next));
    };
    auto finish = [&](Outcome o) {
        outcome = o;
        loop.quit();
    };
    const auto stateConnection = QObject::connect(&player, &CVireoCtrl::StateEvent, &loop, [&](const QString& s) {
        if (s == QLatin1String("EOF")) finish(Outcome::Ended);
        else if (s == QLatin1String("STOPPED")) finish(Outcome::Failed);
    });
    const auto timeConnection = QObject::connect(&player, &CVireoCtrl::TimerCode, &loop, [&](const QString& t) {
        queue.showTime(t, player.TimeLength(), current);
    });
    const auto nextConnection = QObject::connect(&player, &CVireoCtrl::NextStarted, &loop, [&](const QString& name) {
        queue.endTimeLine();
        current = name;
        queueFollowing();
    });
    QTimer interruptWatch;
    QObject::connect(&interruptWatch, &QTimer::timeout, &loop, [&] {
        if (g_interrupted) finish(Outcome::Interrupted);
    });
    interruptWatch.start(50);

    player.setGain(PlaybackGainOf(first));
    player.setFileName(first);
    player.MP3Open();
    player.MP3Play();
    queueFollowing();
    loop.exec();
    QObject::disconnect(stateConnection);
    QObject::disconnect(timeConnection);
    QObject::disconnect(nextConnection);
    // A file queued but not reached (it did not open, or playing stopped) is tried again.
    queue.giveBack(queuedAt);
    player.MP3Stop();
    player.MP3Close();
    if (outcome != Outcome::Failed) {
        // Let the stop's own "STOPPED" arrive here, not in the next run's wait.
        QEventLoop settle;
        QObject::connect(&player, &CVireoCtrl::StateEvent, &settle, &QEventLoop::quit);
        QTimer::singleShot(1000, &settle, &QEventLoop::quit);
        if (player.State() != QLatin1String("STOPPED")) settle.exec();
    }
    queue.endTimeLine();
    if (outcome == Outcome::Failed) {
        queue.say(QStringLiteral("tarnwick play: %1: playback stopped: the file does not decode or the audio output "
                                 "went away")
                      .arg(current));
        queue.markFailed();
    }
    return outcome;
}

int runPlayCommand(const CommandLine& commandLine) {
    const QStringList files = commandLine.operands();
    // The sound system's own complaint about a missing server would be a second line.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const bool haveOutput = audioOutputAvailable();
    qInstallMessageHandler(previous);
    if (!haveOutput) {
        line(QStringLiteral("tarnwick play: no audio output device"));
        return 1;
    }
    loadDecodingValues();
    const StopSignalScope stopSignals;
    PlayQueue queue(files, isatty(STDERR_FILENO));
    bool stopped = false;
    {
        CVireoCtrl player;
        player.setGapless(programValues().gaplessDecoding);
        int at = -1;
        while (!stopped) {
            const QString path = queue.take(&at);
            if (path.isEmpty()) break;
            stopped = playRun(player, queue, path) == Outcome::Interrupted;
        }
    }
    return endJobCommand({stopped, {}, {}, !queue.failed()});
}

}  // namespace

const Command kPlayCommand = {
    "play", runPlayCommand, "Play MP3 files, in the order given, through the default audio output", "play FILE...", {},
    Operands::Files,
};

}  // namespace sonivex
