// A private PulseAudio daemon with one null sink ("testsink") for tests that play sound:
// its own runtime folder and socket, started by the test and stopped by its PID. While it
// runs, PULSE_SERVER in this process points at it; a recorder captures the sink's monitor.
// Header-only so that any test folder can use it without a library of its own.
#pragma once
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdlib>
#include <memory>
#include <signal.h>
#include <sys/prctl.h>

#include "TestEnvironment.h"

#ifndef SONIVEX_SKIP_WITHOUT_ORACLE
// Skips for want of a tool, or fails when SONIVEX_REQUIRE_ORACLES=1 (CI).
#define SONIVEX_SKIP_WITHOUT_ORACLE(reason)                                                  \
    switch (0)                                                                             \
    case 0:                                                                                \
    default:                                                                               \
        if (!(std::getenv("SONIVEX_REQUIRE_ORACLES") &&                                    \
              std::string(std::getenv("SONIVEX_REQUIRE_ORACLES")) == "1"))                 \
            GTEST_SKIP() << reason;                                                        \
        else                                                                               \
            FAIL() << "SONIVEX_REQUIRE_ORACLES=1 but " << reason
#endif

namespace sonivex::test {

// A helper process dies with the test process, also when that one crashes or is killed.
inline void tieToParent(QProcess& p) {
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Keeps PulseAudio clients in this process (and its children) from starting a daemon of
// their own, and points them at `server` (empty: at a socket that does not exist).
inline void pointPulseClientsAt(const QString& folder, const QString& server) {
    const QString conf = folder + QStringLiteral("/client.conf");
    QFile f(conf);
    if (f.open(QIODevice::WriteOnly)) f.write("autospawn = no\nenable-shm = no\n");
    qputenv("PULSE_CLIENTCONFIG", QFile::encodeName(conf));
    qputenv("PULSE_SERVER", server.isEmpty() ? QByteArray("unix:") + QFile::encodeName(folder) + "/no-such-socket"
                                             : server.toLocal8Bit());
}

class PulseServer {
public:
    PulseServer() = default;
    ~PulseServer() { stop(); }
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    static bool available() { return haveProgram("pulseaudio") && haveProgram("parec") && haveProgram("pactl"); }

    // Starts the daemon and waits until it answers; false (with `error`) when it does not.
    bool start(QString* error = nullptr) {
        if (!dir_.isValid()) return fail(error, QStringLiteral("no temporary folder"));
        const QString runtime = dir_.path() + QStringLiteral("/run");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        socket_ = dir_.path() + QStringLiteral("/native");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("HOME"), dir_.path());
        env.remove(QStringLiteral("PULSE_SERVER"));
        daemon_ = std::make_unique<QProcess>();
        daemon_->setProcessEnvironment(env);
        tieToParent(*daemon_);
        daemon_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon_->setStandardOutputFile(QProcess::nullDevice());
        daemon_->start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
                        QStringLiteral("--log-level=error"),
                        QStringLiteral("--load=module-null-sink sink_name=testsink"),
                        QStringLiteral("--load=module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket_)});
        if (!daemon_->waitForStarted(5000)) return fail(error, QStringLiteral("pulseaudio did not start"));
        pointPulseClientsAt(dir_.path(), server());
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000) {
            if (daemon_->state() != QProcess::Running) return fail(error, QStringLiteral("pulseaudio exited"));
            QProcess info;
            info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
            if (info.waitForFinished(3000) && info.exitCode() == 0) return startPacer(error);
            QThread::msleep(50);
        }
        return fail(error, QStringLiteral("pulseaudio did not answer"));
    }

    // Stops the daemon by its PID (as a power cut for the clients when `kill`).
    void stop(bool kill = false) {
        if (pacer_) {
            pacer_->kill();
            pacer_->waitForFinished(3000);
            pacer_.reset();
        }
        if (!daemon_) return;
        if (daemon_->state() != QProcess::NotRunning) {
            if (kill) daemon_->kill();
            else daemon_->terminate();
            if (!daemon_->waitForFinished(5000)) {
                daemon_->kill();
                daemon_->waitForFinished(5000);
            }
        }
        daemon_.reset();
    }

    QString server() const { return QStringLiteral("unix:") + socket_; }
    QString folder() const { return dir_.path(); }

private:
    // A null sink with nobody listening renders in blocks of seconds, so a player's stream
    // drains in bursts. A reader of its monitor asking for a short latency paces it like a
    // sound card.
    bool startPacer(QString* error) {
        pacer_ = std::make_unique<QProcess>();
        pacer_->setStandardOutputFile(QProcess::nullDevice());
        tieToParent(*pacer_);
        pacer_->start(QStringLiteral("parec"), {QStringLiteral("-d"), QStringLiteral("testsink.monitor"),
                                                QStringLiteral("--latency-msec=10"), QStringLiteral("--raw")});
        if (!pacer_->waitForStarted(5000)) return fail(error, QStringLiteral("parec did not start"));
        // Pacing once the server lists parec's stream.
        const bool connected = QTest::qWaitFor([] {
            QProcess list;
            list.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
            return list.waitForFinished(3000) && !list.readAllStandardOutput().trimmed().isEmpty();
        }, 5000);
        return connected || fail(error, QStringLiteral("parec did not connect"));
    }
    static bool fail(QString* error, const QString& why) {
        if (error) *error = why;
        return false;
    }
    QTemporaryDir dir_;
    QString socket_;
    std::unique_ptr<QProcess> daemon_;
    std::unique_ptr<QProcess> pacer_;
};

// Captures the null sink's monitor as raw signed 16-bit PCM while it runs.
class MonitorRecorder {
public:
    ~MonitorRecorder() { stop(); }
    // Starts parec and waits until data flows.
    bool start(int rate, int channels) {
        channels_ = channels;
        rec_ = std::make_unique<QProcess>();
        tieToParent(*rec_);
        rec_->start(QStringLiteral("parec"),
                    {QStringLiteral("-d"), QStringLiteral("testsink.monitor"), QStringLiteral("--format=s16le"),
                     QStringLiteral("--rate=%1").arg(rate), QStringLiteral("--channels=%1").arg(channels),
                     QStringLiteral("--raw"), QStringLiteral("--latency-msec=20")});
        if (!rec_->waitForStarted(5000)) return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            rec_->waitForReadyRead(100);
            data_ += rec_->readAllStandardOutput();
            if (!data_.isEmpty()) return true;
        }
        return false;
    }
    // Stops the capture; returns everything recorded.
    QByteArray stop() {
        if (rec_) {
            data_ += rec_->readAllStandardOutput();
            rec_->terminate();
            rec_->waitForFinished(3000);
            data_ += rec_->readAllStandardOutput();
            rec_.reset();
        }
        return data_;
    }
    // Reads what arrived so far (keeps the pipe from filling).
    void collect() {
        if (rec_) data_ += rec_->readAllStandardOutput();
    }
    const QByteArray& data() const { return data_; }

private:
    std::unique_ptr<QProcess> rec_;
    QByteArray data_;
    int channels_ = 2;
};

}  // namespace sonivex::test
