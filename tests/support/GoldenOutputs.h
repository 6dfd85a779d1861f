// Golden outputs of the program's commands: runs tarnwick with a fresh home of its own (so the
// encoding settings are the defaults whatever other tests stored) and compares the SHA-256 of
// every output with the hash recorded in the test.
#pragma once
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>

#include "Files.h"
#include "ProgramRun.h"

namespace sonivex::test {

// The SHA-256 of the whole file in hex; "missing" when it cannot be read.
inline QString sha256Of(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("missing");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) return QStringLiteral("unreadable");
    return QString::fromLatin1(hash.result().toHex());
}

// Runs tarnwick with HOME and the XDG folders under `home` (made when missing).
inline ProgramRun runTarnwickAtHome(const QStringList& args, const QString& home) {
    QDir().mkpath(home + QStringLiteral("/run"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    QProcess p;
    p.setProgram(QStringLiteral(SONIVEX_BUILD_DIR "/bin/tarnwick"));
    p.setArguments(args);
    p.setProcessEnvironment(env);
    p.start();
    p.closeWriteChannel();
    return finishRun(p);
}

// One command run and the outputs it must write, each with its recorded hash.
struct GoldenRun {
    const char* name;
    QStringList args;
    QList<std::pair<QString, const char*>> outputs;  // path, SHA-256
};

// Runs `run` and checks its exit and every output's hash; the message names the file and
// the hash found, so that a deliberate change of output can be recorded anew.
inline void expectGolden(const GoldenRun& run, const QString& home) {
    SCOPED_TRACE(run.name);
    const ProgramRun r = runTarnwickAtHome(run.args, home);
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    for (const auto& [path, hash] : run.outputs)
        EXPECT_EQ(sha256Of(path).toStdString(), std::string(hash)) << path.toStdString();
}

}  // namespace sonivex::test
