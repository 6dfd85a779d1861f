#include "MetadataFetch.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace sonivex {

namespace {

constexpr int kBlockBytes = 16 * 1024;
constexpr int kPollSliceMs = 50;  // how often `cancelled` is asked while waiting

struct AddrInfoDeleter {
    void operator()(addrinfo* a) const { freeaddrinfo(a); }
};

}  // namespace

qint64 MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

BoundedConnection::BoundedConnection(FetchLimits limits, std::function<bool()> cancelled)
    : limits_(limits), cancelled_(std::move(cancelled)), deadline_(MonotonicMs() + limits.totalMs) {}

int BoundedConnection::remainingMs() const { return int(std::max<qint64>(0, deadline_ - MonotonicMs())); }

FetchFailure BoundedConnection::connect(const QString& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray name = host.toUtf8(), service = QByteArray::number(port);
    if (getaddrinfo(name.constData(), service.constData(), &hints, &found) != 0 || !found) return FetchFailure::HostNotFound;
    std::unique_ptr<addrinfo, AddrInfoDeleter> list(found);
    FetchFailure failure = FetchFailure::Refused;
    for (addrinfo* a = found; a; a = a->ai_next) {
        UniqueFd fd(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (!fd) continue;
        if (::connect(fd.get(), a->ai_addr, a->ai_addrlen) == 0) {
            fd_ = std::move(fd);
            return FetchFailure::None;
        }
        if (errno != EINPROGRESS) continue;
        for (;;) {
            if (cancelled_ && cancelled_()) return FetchFailure::Cancelled;
            const int left = remainingMs();
            if (left <= 0) return FetchFailure::Timeout;
            pollfd p{fd.get(), POLLOUT, 0};
            const int ready = ::poll(&p, 1, std::min(left, kPollSliceMs));
            if (ready < 0 && errno != EINTR) break;
            if (ready <= 0) continue;
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length);
            if (error == 0) {
                fd_ = std::move(fd);
                return FetchFailure::None;
            }
            failure = error == ETIMEDOUT ? FetchFailure::Timeout : FetchFailure::Refused;
            break;
        }
    }
    return failure;
}

FetchFailure BoundedConnection::send(const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        if (cancelled_ && cancelled_()) return FetchFailure::Cancelled;
        const int left = remainingMs();
        if (left <= 0) return FetchFailure::Timeout;
        pollfd p{fd_.get(), POLLOUT, 0};
        if (::poll(&p, 1, std::min(left, kPollSliceMs)) <= 0) continue;
        const ssize_t n = ::send(fd_.get(), bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return FetchFailure::Closed;
        done += n;
    }
    return FetchFailure::None;
}

FetchFailure BoundedConnection::receive(QByteArray& buffer, const std::function<bool(const QByteArray&)>& whole,
                                        bool untilClose) {
    char block[kBlockBytes];
    for (;;) {
        if (!untilClose && whole && whole(buffer)) return FetchFailure::None;
        if (cancelled_ && cancelled_()) return FetchFailure::Cancelled;
        const int left = remainingMs();
        if (left <= 0) return FetchFailure::Timeout;
        pollfd p{fd_.get(), POLLIN, 0};
        const int ready = ::poll(&p, 1, std::min(left, kPollSliceMs));
        if (ready < 0 && errno != EINTR) return FetchFailure::Closed;
        if (ready <= 0) continue;
        const ssize_t n = ::recv(fd_.get(), block, sizeof block, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return untilClose || (whole && whole(buffer)) ? FetchFailure::None : FetchFailure::Closed;
        received_ += n;
        if (received_ > limits_.maxBytes) return FetchFailure::TooLarge;
        buffer.append(block, n);
    }
}

HttpReply HttpGet(const QString& host, int port, const QByteArray& target, const QList<QPair<QByteArray, QByteArray>>& headers,
                  FetchLimits limits, const std::function<bool()>& cancelled) {
    HttpReply reply;
    BoundedConnection c(limits, cancelled);
    if ((reply.failure = c.connect(host, port)) != FetchFailure::None) return reply;
    QByteArray request = "GET " + target + " HTTP/1.0\r\nHost: " + host.toUtf8();
    if (port != 80) request += ':' + QByteArray::number(port);
    request += "\r\nConnection: close\r\n";
    for (const auto& h : headers) request += h.first + ": " + h.second + "\r\n";
    request += "\r\n";
    if ((reply.failure = c.send(request)) != FetchFailure::None) return reply;
    QByteArray raw;
    if ((reply.failure = c.receive(raw, {}, true)) != FetchFailure::None) return reply;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    const qsizetype lineEnd = raw.indexOf("\r\n");
    if (end < 0 || !raw.startsWith("HTTP/")) return reply;  // status 0: no HTTP reply
    const QList<QByteArray> statusLine = raw.left(lineEnd).split(' ');
    reply.status = statusLine.size() >= 2 ? statusLine[1].toInt() : 0;
    reply.body = raw.mid(end + 4);
    return reply;
}

}  // namespace sonivex
