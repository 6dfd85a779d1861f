// Runs build/bin/tarnwick as a child process of a test (the isolated home is inherited).
#pragma once
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

namespace sonivex::test {

struct ProgramRun {
    int exitCode = -1;  // -1: did not finish in time, -2: crashed
    QString out, err;
};

// Waits for a started process and collects its status and output.
inline ProgramRun finishRun(QProcess& p, int timeoutMs = 120000) {
    ProgramRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Standard input is closed at once, so the program never sees a terminal to ask on.
inline ProgramRun runTarnwick(const QStringList& args, int timeoutMs = 120000) {
    QProcess p;
    p.setProgram(QStringLiteral(SONIVEX_BUILD_DIR "/bin/tarnwick"));
    p.setArguments(args);
    p.start();
    p.closeWriteChannel();
    return finishRun(p, timeoutMs);
}

// Starts tarnwick without waiting; standard input closed, so nothing is asked.
inline std::unique_ptr<QProcess> startTarnwick(const QStringList& args) {
    auto p = std::make_unique<QProcess>();
    p->setProgram(QStringLiteral(SONIVEX_BUILD_DIR "/bin/tarnwick"));
    p->setArguments(args);
    p->start();
    p->waitForStarted();
    p->closeWriteChannel();
    return p;
}

// Waits up to 30 s for `condition`.
template <typename Condition>
bool waitFor(Condition condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 30000) return false;
        QThread::msleep(5);
    }
    return true;
}

}  // namespace sonivex::test
