/*
 * Lets a later start of the program pass its files to one already running, over a local socket. A
 * later start calls handOver, which connects, sends HandOverMessage's text and waits for an "ok"
 * line; the running one calls listen, which takes the socket under a lock file, and takeConnection
 * then reads each peer's message, checks it with ParseHandOver, answers "ok" and passes the paths
 * to the callback.
 */
#include "SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

namespace sonivex {
namespace {

// Both ends compare this exact text, so sender and receiver must use the same line.
const QByteArray kFirstLine = QByteArrayLiteral("tarnwick-open 1\n");
constexpr int kAnswerMs = 5000;  // how long either side waits for the other

}  // namespace

QByteArray HandOverMessage(const QStringList& absolutePaths) {
    QByteArray message = kFirstLine;
    for (const QString& path : absolutePaths) message += path.toUtf8() + '\n';
    // The extra newline ends the message: for {"/a"} it is the first line, then "/a\n", then "\n".
    return message + '\n';
}

std::optional<QStringList> ParseHandOver(const QByteArray& message) {
    if (message.size() > kMaxHandOverBytes || !message.startsWith(kFirstLine) || !message.endsWith("\n\n") ||
        message.contains('\0')) {
        return std::nullopt;
    }
    QStringList paths;
    // Drops the first line and the final newline; for "/a" the body is "/a\n", which splits into
    // "/a" and an empty line, and a message with no paths gives an empty list.
    const QByteArray body = message.mid(kFirstLine.size(), message.size() - kFirstLine.size() - 1);
    for (const QByteArray& line : body.split('\n')) {
        if (line.isEmpty()) continue;  // the split leaves one after the last path
        const QString path = QString::fromUtf8(line);
        // One relative path makes the whole message invalid, not just that line.
        if (!path.startsWith(QLatin1Char('/'))) return std::nullopt;
        paths << path;
    }
    return paths;
}

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();  // removes the socket file
}

QString SingleInstance::socketPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder the socket goes in the temp folder.
    if (folder.isEmpty()) folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("tarnwick.socket"));
}

bool SingleInstance::handOver(const QStringList& paths) {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    // No server reached within kAnswerMs means no running window: this start goes on to become
    // one.
    if (!socket.waitForConnected(kAnswerMs)) return false;
    QStringList absolute;
    for (const QString& p : paths) absolute << QFileInfo(p).absoluteFilePath();
    socket.write(HandOverMessage(absolute));
    if (!socket.waitForBytesWritten(kAnswerMs)) return false;
    // The running window answers "ok" once it took the files.
    QElapsedTimer waited;
    waited.start();
    QByteArray answer;
    // Stops at a newline, after kAnswerMs in all, on a silent wait, or past 64 bytes, so a peer
    // that keeps sending cannot hold this start.
    while (!answer.contains('\n') && waited.elapsed() < kAnswerMs && socket.waitForReadyRead(kAnswerMs)) {
        answer += socket.read(64);
        if (answer.size() > 64) break;
    }
    return answer.startsWith("ok\n");
}

bool SingleInstance::listen(std::function<void(const QStringList&)> received) {
    received_ = std::move(received);
    const QString path = socketPath();
    // Two starts at the same moment: only one of them takes the socket.
    QLockFile lock(path + QStringLiteral(".lock"));
    // The lock lasts only until listen returns; it keeps two starts from probing and replacing the
    // socket at the same time.
    if (!lock.tryLock(kAnswerMs)) return false;
    // A socket file left by a program that died answers nobody: replace it.
    QLocalSocket probe;
    probe.connectToServer(path);
    // A server answering within 200 ms means another window runs, which the lock file alone does
    // not tell.
    if (probe.waitForConnected(200)) return false;  // another window runs after all
    QLocalServer::removeServer(path);
    server_ = new QLocalServer(this);
    // UserAccessOption restricts the socket to the same user.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        delete server_;
        server_ = nullptr;
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::takeConnection);
    return true;
}

void SingleInstance::takeConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        // Each connection has its own buffer, freed when that socket disconnects.
        auto* buffer = new QByteArray;
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        // A peer that sends nothing, or too much, is dropped.
        connect(deadline, &QTimer::timeout, socket, &QLocalSocket::abort);
        connect(socket, &QLocalSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->read(kMaxHandOverBytes + 1 - buffer->size());
            if (buffer->size() > kMaxHandOverBytes) {
                socket->abort();
                return;
            }
            // A partial message waits for more data while the deadline still runs.
            if (!buffer->endsWith("\n\n")) return;
            const std::optional<QStringList> paths = ParseHandOver(*buffer);
            if (!paths) {
                socket->abort();
                return;
            }
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            // The answer is flushed before the callback runs, so the later start is not kept
            // waiting while the files are added.
            if (received_) received_(*paths);
        });
        // The deadline aborts the socket kAnswerMs after it was taken, whether or not any data
        // came.
        deadline->start(kAnswerMs);
    }
}

}  // namespace sonivex
