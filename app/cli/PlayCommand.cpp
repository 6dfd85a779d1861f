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
#include "TagSettings.h"
#include "TerminalJobHost.h"

namespace sonivex {

using vireo::audioOutputAvailable;

namespace {

void line(const QString& text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }

enum class Outcome { Ended, Failed, Interrupted };

Outcome playOne(CVireoCtrl& player, const QString& path, bool showTime) {
    QEventLoop loop;
    Outcome outcome = Outcome::Failed;
    QString lastTime;
    auto finish = [&](Outcome o) {
        outcome = o;
        loop.quit();
    };
    const auto stateConnection = QObject::connect(&player, &CVireoCtrl::StateEvent, &loop, [&](const QString& s) {
        if (s == QLatin1String("EOF")) finish(Outcome::Ended);
        else if (s == QLatin1String("STOPPED")) finish(Outcome::Failed);
    });
    const auto timeConnection = QObject::connect(&player, &CVireoCtrl::TimerCode, &loop, [&](const QString& t) {
        if (!showTime) return;
        const int total = player.TimeLength();
        const QString length = CVireoCtrl::formatTimeCode(total / 3600, total / 60 % 60, total % 60, total);
        std::fprintf(stderr, "\r%s / %s  %s", t.toLocal8Bit().constData(), length.toLocal8Bit().constData(),
                     QFileInfo(path).fileName().toLocal8Bit().constData());
        std::fflush(stderr);
        lastTime = t;
    });
    QTimer interruptWatch;
    QObject::connect(&interruptWatch, &QTimer::timeout, &loop, [&] {
        if (g_interrupted) finish(Outcome::Interrupted);
    });
    interruptWatch.start(50);

    player.setGain(PlaybackGainOf(path));
    player.setFileName(path);
    player.MP3Open();
    player.MP3Play();
    loop.exec();
    QObject::disconnect(stateConnection);
    QObject::disconnect(timeConnection);
    player.MP3Stop();
    player.MP3Close();
    if (outcome != Outcome::Failed) {
        // Let the stop's own "STOPPED" arrive here, not in the next file's wait.
        QEventLoop settle;
        QObject::connect(&player, &CVireoCtrl::StateEvent, &settle, &QEventLoop::quit);
        QTimer::singleShot(1000, &settle, &QEventLoop::quit);
        if (player.State() != QLatin1String("STOPPED")) settle.exec();
    }
    if (showTime && !lastTime.isEmpty()) std::fprintf(stderr, "\n");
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
    const StopSignalScope stopSignals;
    const bool showTime = isatty(STDERR_FILENO);
    bool failed = false, stopped = false;
    {
        CVireoCtrl player;
        for (const QString& path : files) {
            if (const QString problem = vireo::PlaybackProblem(path); !problem.isEmpty()) {
                line(QStringLiteral("tarnwick play: %1: %2").arg(path, problem));
                failed = true;
                continue;
            }
            const Outcome o = playOne(player, path, showTime);
            if (o == Outcome::Interrupted) {
                stopped = true;
                break;
            }
            if (o == Outcome::Failed) {
                line(QStringLiteral("tarnwick play: %1: playback stopped: the file does not decode or the audio output "
                                    "went away")
                         .arg(path));
                failed = true;
            }
        }
    }
    return endJobCommand({stopped, {}, {}, !failed});
}

}  // namespace

const Command kPlayCommand = {
    "play", runPlayCommand, "Play MP3 files, in the order given, through the default audio output", "play FILE...", {},
    Operands::Files,
};

}  // namespace sonivex
