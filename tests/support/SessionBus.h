// A private D-Bus session bus for tests: `dbus-daemon --session` on a socket in a temporary
// folder, started by the test and stopped by its PID. Connections of this process reach it
// through connect(); child processes (dbus-send, playerctl, the program) through
// clientEnvironment(). The user's own session bus is never touched.
// Header-only so that any test folder can use it without a library of its own.
#pragma once
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "PulseServer.h"
#include "TestEnvironment.h"

namespace sonivex::test {

class SessionBus {
public:
    SessionBus() = default;
    ~SessionBus() { stop(); }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    static bool available() { return haveProgram("dbus-daemon") && haveProgram("dbus-send"); }

    // Starts the daemon and reads the address it listens on; false (with `error`) on failure.
    bool start(QString* error = nullptr) {
        if (!dir_.isValid()) return fail(error, QStringLiteral("no temporary folder"));
        daemon_ = std::make_unique<QProcess>();
        tieToParent(*daemon_);
        daemon_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon_->start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                        QStringLiteral("--print-address=1"),
                        QStringLiteral("--address=unix:path=%1/bus").arg(dir_.path())});
        if (!daemon_->waitForStarted(5000)) return fail(error, QStringLiteral("dbus-daemon did not start"));
        QElapsedTimer t;
        t.start();
        while (!daemon_->canReadLine() && t.elapsed() < 10000) daemon_->waitForReadyRead(100);
        address_ = QString::fromLocal8Bit(daemon_->readLine()).trimmed();
        if (address_.isEmpty()) return fail(error, QStringLiteral("dbus-daemon printed no address"));
        return true;
    }

    void stop() {
        for (const QString& name : connections_) QDBusConnection::disconnectFromBus(name);
        connections_.clear();
        if (!daemon_) return;
        daemon_->terminate();
        if (!daemon_->waitForFinished(5000)) {
            daemon_->kill();
            daemon_->waitForFinished(5000);
        }
        daemon_.reset();
    }

    QString address() const { return address_; }

    // A connection of this process to the bus, under a name of its own.
    QDBusConnection connect(const QString& name) {
        const QString unique = QStringLiteral("%1-%2").arg(name).arg(quintptr(this));
        connections_ << unique;
        return QDBusConnection::connectToBus(address_, unique);
    }

    // The environment of a child process that is to use this bus as its session bus.
    QProcessEnvironment clientEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        return env;
    }

    // Runs a client (dbus-send, playerctl, ...) on the bus while this process's events go on,
    // so that a service of this process can answer it. Its standard output; `exitCode` gets
    // its status (-1 when it did not end within 20 s).
    QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) const {
        QProcess p;
        p.setProcessEnvironment(clientEnvironment());
        tieToParent(p);
        p.start(program, args);
        const bool ended = p.waitForStarted(5000) &&
                           QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000);
        if (!ended) {
            p.kill();
            p.waitForFinished(3000);
        }
        if (exitCode) *exitCode = ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

private:
    static bool fail(QString* error, const QString& why) {
        if (error) *error = why;
        return false;
    }

    QTemporaryDir dir_;
    std::unique_ptr<QProcess> daemon_;
    QString address_;
    QStringList connections_;
};

}  // namespace sonivex::test
