/*
 * Carries out the bounded network exchanges. BoundedConnection resolves and connects a
 * non-blocking socket, optionally puts TLS over it through a BIO of its own, then sends and
 * receives in loops that poll in short slices. Those loops ask the cancel callback and check the
 * single deadline set at construction throughout. Every step draws on that one deadline and one
 * received-byte count, so connect, startTls, send and receive are called in that order on one
 * object and together stay within FetchLimits. HttpGet strings these steps into one HTTP/1.0 GET
 * that reads until the server closes, and ParseHttpReply splits the raw bytes into a status and a
 * body.
 */
#include "MetadataFetch.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <QUrl>

#include <cerrno>
#include <climits>
#include <ctime>

namespace sonivex {

namespace {

// receive reads at most this many bytes per call; a block that pushes the running total past
// maxBytes is dropped and ends the receive with TooLarge.
constexpr int kBlockBytes = 16 * 1024;
// Even with a long deadline, every wait returns within one slice, so a cancellation is seen within
// about 50 ms of waiting.
constexpr int kPollSliceMs = 50;  // how often `cancelled` is asked while waiting

// Deleters that let unique_ptr release the address list and the OpenSSL objects with their own
// free functions.
struct AddrInfoDeleter {
    void operator()(addrinfo* a) const { freeaddrinfo(a); }
};

struct SslCtxDeleter {
    void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};
struct SslDeleter {
    void operator()(SSL* s) const { SSL_free(s); }
};
struct BioMethodDeleter {
    void operator()(BIO_METHOD* m) const { BIO_meth_free(m); }
};

// TLS records travel through a BIO of our own over the non-blocking socket: it sends with
// MSG_NOSIGNAL, so a server that goes away fails the write instead of raising SIGPIPE.
int fdOf(BIO* b) { return int(reinterpret_cast<intptr_t>(BIO_get_data(b))); }

// EINTR is treated like EAGAIN, so an interrupted send or recv goes through the same want-read or
// want-write path and is retried instead of ending the connection.
bool wouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

// Write callback of the socket BIO: it returns send's count, or -1 with the retry flag set when
// the socket would block, which OpenSSL reports as SSL_ERROR_WANT_WRITE. Flags are cleared first
// so one left from an earlier call is not reported again.
int bioWrite(BIO* b, const char* data, int size) {
    BIO_clear_retry_flags(b);
    const ssize_t n = ::send(fdOf(b), data, size_t(size), MSG_NOSIGNAL);
    if (n < 0 && wouldBlock()) BIO_set_retry_write(b);
    return int(n);
}

// A recv of 0 (the peer closed) passes through as 0 with no retry flag, so OpenSSL sees the end of
// the stream.
int bioRead(BIO* b, char* data, int size) {
    BIO_clear_retry_flags(b);
    const ssize_t n = ::recv(fdOf(b), data, size_t(size), 0);
    if (n < 0 && wouldBlock()) BIO_set_retry_read(b);
    return int(n);
}

// Only a flush is answered with success, since nothing is buffered here; every other control
// request gets 0.
long bioCtrl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

// The method is built once, on first use, and kept for the program's life; a function-local static
// is initialised once even when several lookup threads arrive together.
const BIO_METHOD* socketBioMethod() {
    static const std::unique_ptr<BIO_METHOD, BioMethodDeleter> method = [] {
        std::unique_ptr<BIO_METHOD, BioMethodDeleter> m(BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "sonivex socket"));
        if (m) {
            BIO_meth_set_write(m.get(), bioWrite);
            BIO_meth_set_read(m.get(), bioRead);
            BIO_meth_set_ctrl(m.get(), bioCtrl);
        }
        return m;
    }();
    return method.get();
}

// OpenSSL's words for the newest error on this thread's queue; "" when there is none.
QString openSslReason() {
    // Peeks rather than pops, so the queue is left as it is; callers clear it with ERR_clear_error
    // before each OpenSSL step so an older error is not reported.
    const unsigned long e = ERR_peek_last_error();
    if (e == 0) return {};
    // Prefers the short reason text and falls back to the full formatted error line when OpenSSL
    // has no reason string for the code.
    if (const char* reason = ERR_reason_error_string(e)) return QString::fromUtf8(reason);
    char text[256];
    ERR_error_string_n(e, text, sizeof text);
    return QString::fromUtf8(text);
}

// Tries both address families; the buffer is sized for the larger, IPv6, address. startTls uses
// the answer to verify the host as an IP entry or as a DNS name.
bool isIpAddress(const QByteArray& host) {
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.constData(), address) == 1 || inet_pton(AF_INET6, host.constData(), address) == 1;
}

}  // namespace

// Members are destroyed in reverse order, so the session is freed before its context; the BIO
// belongs to the session after SSL_set_bio and goes with it.
struct BoundedConnection::Tls {
    std::unique_ptr<SSL_CTX, SslCtxDeleter> context;
    std::unique_ptr<SSL, SslDeleter> ssl;
};

// An empty detail becomes "no reason given"; any failure other than Untrusted or Insecure gives an
// empty string.
QString SecureFailureText(FetchFailure failure, const QString& detail) {
    const QString reason = detail.isEmpty() ? QStringLiteral("no reason given") : detail;
    switch (failure) {
    case FetchFailure::Untrusted: return QStringLiteral("the server's certificate could not be verified: ") + reason;
    case FetchFailure::Insecure: return QStringLiteral("no secure connection could be made: ") + reason;
    default: return {};
    }
}

// CLOCK_MONOTONIC does not jump when the wall clock is set, so deadlines hold; e.g. 5 s and
// 250000000 ns give 5250 ms.
qint64 MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The deadline is fixed here, so resolving, connecting, the handshake and all reading and writing
// share the one totalMs budget.
BoundedConnection::BoundedConnection(FetchLimits limits, std::function<bool()> cancelled)
    : limits_(limits), cancelled_(std::move(cancelled)), deadline_(MonotonicMs() + limits.totalMs) {}

BoundedConnection::~BoundedConnection() = default;

// Clamped at 0, so a deadline already passed reads as 0 rather than a negative count.
int BoundedConnection::remainingMs() const { return int(std::max<qint64>(0, deadline_ - MonotonicMs())); }

// Tries each resolved address in turn. The first to connect wins; a refusal or failure moves on to
// the next, while cancellation or the deadline ends the whole attempt. Refused is returned when no
// address got as far as an answer.
FetchFailure BoundedConnection::connect(const QString& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray name = host.toUtf8(), service = QByteArray::number(port);
    // A resolution error and an empty list both count as HostNotFound.
    if (getaddrinfo(name.constData(), service.constData(), &hints, &found) != 0 || !found) return FetchFailure::HostNotFound;
    std::unique_ptr<addrinfo, AddrInfoDeleter> list(found);
    FetchFailure failure = FetchFailure::Refused;
    for (addrinfo* a = found; a; a = a->ai_next) {
        UniqueFd fd(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        // An address whose family gets no socket is skipped.
        if (!fd) continue;
        // A non-blocking connect can still complete at once, e.g. to a local address.
        if (::connect(fd.get(), a->ai_addr, a->ai_addrlen) == 0) {
            fd_ = std::move(fd);
            return FetchFailure::None;
        }
        // Only EINPROGRESS means the attempt is under way; any other error moves on to the next
        // address.
        if (errno != EINPROGRESS) continue;
        for (;;) {
            if (cancelled_ && cancelled_()) return FetchFailure::Cancelled;
            const int left = remainingMs();
            // Time spent on a slow first address is gone for the next one, and running out stops
            // the loop over addresses altogether.
            if (left <= 0) return FetchFailure::Timeout;
            pollfd p{fd.get(), POLLOUT, 0};
            const int ready = ::poll(&p, 1, std::min(left, kPollSliceMs));
            if (ready < 0 && errno != EINTR) break;
            // A slice that ends with nothing ready, or an EINTR, loops back to ask about
            // cancellation and the deadline again.
            if (ready <= 0) continue;
            // Writability only says the attempt ended; SO_ERROR tells whether it succeeded.
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length);
            if (error == 0) {
                fd_ = std::move(fd);
                return FetchFailure::None;
            }
            // Records why this address failed and breaks out to try the next one.
            failure = error == ETIMEDOUT ? FetchFailure::Timeout : FetchFailure::Refused;
            break;
        }
    }
    return failure;
}

// A poll error other than EINTR counts as Closed; a slice that ends with nothing ready returns
// None and the caller simply retries its operation.
FetchFailure BoundedConnection::wait(short events) {
    if (cancelled_ && cancelled_()) return FetchFailure::Cancelled;
    const int left = remainingMs();
    if (left <= 0) return FetchFailure::Timeout;
    pollfd p{fd_.get(), events, 0};
    if (::poll(&p, 1, std::min(left, kPollSliceMs)) < 0 && errno != EINTR) return FetchFailure::Closed;
    return FetchFailure::None;
}

FetchFailure BoundedConnection::startTls(const QString& host) {
    detail_.clear();
    auto tls = std::make_unique<Tls>();
    // Cleared so openSslReason reports only what the setup steps below leave behind.
    ERR_clear_error();
    tls->context.reset(SSL_CTX_new(TLS_client_method()));
    SSL_CTX* context = tls->context.get();
    // Verification is always on, against the system's CA store.
    if (!context || !SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) || !SSL_CTX_set_default_verify_paths(context)) {
        detail_ = openSslReason();
        return FetchFailure::Insecure;
    }
    // With no callback, a failed verification fails the handshake; tlsFailure reads the
    // verification result back afterwards.
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    // HTTP/1.0 replies end when the server closes, often without a TLS close notice.
    SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
    // Partial writes let SSL_write report a part sent, which send's loop advances by, as it does
    // for plain sockets.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE);
    tls->ssl.reset(SSL_new(context));
    SSL* ssl = tls->ssl.get();
    // A failed SSL_new skips making the BIO and lands in the same Insecure branch.
    BIO* bio = ssl ? BIO_new(socketBioMethod()) : nullptr;
    if (!bio) {
        detail_ = openSslReason();
        return FetchFailure::Insecure;
    }
    // The descriptor travels in the BIO's data pointer and is read back by fdOf; the method has no
    // destroy callback, so fd_ alone keeps the socket.
    BIO_set_data(bio, reinterpret_cast<void*>(intptr_t(fd_.get())));
    BIO_set_init(bio, 1);
    // One BIO serves both reading and writing.
    SSL_set_bio(ssl, bio, bio);
    const QByteArray name = host.toUtf8();
    // Rejects wildcard matches that cover only part of a label.
    SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // An address is checked against the certificate's IP entries and sends no SNI.
    const bool named = isIpAddress(name) ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), name.constData()) == 1
                                         : SSL_set1_host(ssl, name.constData()) == 1 &&
                                               SSL_set_tlsext_host_name(ssl, name.constData()) == 1;
    if (!named) {
        detail_ = QStringLiteral("the server name %1 cannot be checked against a certificate").arg(host);
        return FetchFailure::Insecure;
    }
    // tls_ is set only once the session is fully configured, so a setup failure above leaves the
    // connection plain and tlsFailure finds no session.
    tls_ = std::move(tls);
    // Drives the non-blocking handshake: each WANT_READ or WANT_WRITE waits one slice for that
    // direction and tries again, and any other error is classified by tlsFailure.
    for (;;) {
        ERR_clear_error();
        const int rc = SSL_connect(ssl);
        if (rc == 1) return FetchFailure::None;
        const int error = SSL_get_error(ssl, rc);
        FetchFailure waited = FetchFailure::None;
        if (error == SSL_ERROR_WANT_READ) waited = wait(POLLIN);
        else if (error == SSL_ERROR_WANT_WRITE) waited = wait(POLLOUT);
        else return tlsFailure(error);
        if (waited != FetchFailure::None) return waited;
    }
}

// The verification result is checked first, so a certificate problem reads as Untrusted with
// X509's words even when the handshake reported a broader error; anything else is Insecure.
FetchFailure BoundedConnection::tlsFailure(int sslError) {
    SSL* ssl = tls_ ? tls_->ssl.get() : nullptr;
    if (ssl) {
        const long verified = SSL_get_verify_result(ssl);
        if (verified != X509_V_OK) {
            detail_ = QString::fromUtf8(X509_verify_cert_error_string(verified));
            return FetchFailure::Untrusted;
        }
    }
    detail_ = openSslReason();
    // A syscall or zero-return error with an empty queue means the peer went away mid-handshake.
    if (detail_.isEmpty())
        detail_ = sslError == SSL_ERROR_SYSCALL || sslError == SSL_ERROR_ZERO_RETURN
                      ? QStringLiteral("the server closed the connection during the handshake")
                      : QStringLiteral("TLS error %1").arg(sslError);
    return FetchFailure::Insecure;
}

// Without TLS, recv is used directly; an orderly close (0) and hard errors both map to Closed.
BoundedConnection::Io BoundedConnection::readSome(char* into, int size, int& got) {
    got = 0;
    if (!tls_) {
        const ssize_t n = ::recv(fd_.get(), into, size_t(size), 0);
        if (n > 0) got = int(n);
        return n > 0 ? Io::Done : n < 0 && wouldBlock() ? Io::WantRead : Io::Closed;
    }
    // Cleared so SSL_get_error in tlsOutcome judges this call alone.
    ERR_clear_error();
    return tlsOutcome(SSL_read(tls_->ssl.get(), into, size), got);
}

// MSG_NOSIGNAL keeps a vanished server from raising SIGPIPE on plain connections as well.
BoundedConnection::Io BoundedConnection::writeSome(const char* from, int size, int& put) {
    put = 0;
    if (!tls_) {
        const ssize_t n = ::send(fd_.get(), from, size_t(size), MSG_NOSIGNAL);
        if (n > 0) put = int(n);
        return n > 0 ? Io::Done : n < 0 && wouldBlock() ? Io::WantWrite : Io::Closed;
    }
    ERR_clear_error();
    return tlsOutcome(SSL_write(tls_->ssl.get(), from, size), put);
}

// Stores the SSL error code so send and receive can hand it to tlsFailure on Failed; callers wait
// on whichever direction OpenSSL asks for, which need not match the operation.
BoundedConnection::Io BoundedConnection::tlsOutcome(int n, int& count) {
    if (n > 0) {
        count = n;
        return Io::Done;
    }
    switch (lastSslError_ = SSL_get_error(tls_->ssl.get(), n)) {
    case SSL_ERROR_WANT_READ: return Io::WantRead;
    case SSL_ERROR_WANT_WRITE: return Io::WantWrite;
    case SSL_ERROR_SSL: return Io::Failed;
    default: return Io::Closed;  // a close notice, the end of the stream or a reset, as in plain TCP
    }
}

// Loops until every byte is put, passing at most INT_MAX per call because the write calls take
// int; cancellation and the deadline are checked before each attempt.
FetchFailure BoundedConnection::send(const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        if (cancelled_ && cancelled_()) return FetchFailure::Cancelled;
        if (remainingMs() <= 0) return FetchFailure::Timeout;
        int put = 0;
        FetchFailure waited = FetchFailure::None;
        switch (writeSome(bytes.constData() + done, int(std::min<qint64>(bytes.size() - done, INT_MAX)), put)) {
        case Io::Done: done += put; break;
        case Io::WantWrite: waited = wait(POLLOUT); break;
        case Io::WantRead: waited = wait(POLLIN); break;
        case Io::Closed: return FetchFailure::Closed;
        case Io::Failed: return tlsFailure(lastSslError_);
        }
        if (waited != FetchFailure::None) return waited;
    }
    return FetchFailure::None;
}

// Each block is counted against maxBytes before it is appended, so buffer never grows past the
// cap; the count covers every receive on this connection.
FetchFailure BoundedConnection::receive(QByteArray& buffer, const std::function<bool(const QByteArray&)>& whole,
                                        bool untilClose) {
    char block[kBlockBytes];
    for (;;) {
        // whole is checked before each read, so bytes already in buffer can finish the reply
        // without a read; it is not consulted when untilClose is set.
        if (!untilClose && whole && whole(buffer)) return FetchFailure::None;
        if (cancelled_ && cancelled_()) return FetchFailure::Cancelled;
        if (remainingMs() <= 0) return FetchFailure::Timeout;
        int got = 0;
        FetchFailure waited = FetchFailure::None;
        switch (readSome(block, int(sizeof block), got)) {
        case Io::Done:
            received_ += got;
            if (received_ > limits_.maxBytes) return FetchFailure::TooLarge;
            buffer.append(block, got);
            break;
        case Io::WantRead: waited = wait(POLLIN); break;
        case Io::WantWrite: waited = wait(POLLOUT); break;
        // A close is success when reading until close or when the buffer already holds a whole
        // reply; otherwise the reply was cut short.
        case Io::Closed: return untilClose || (whole && whole(buffer)) ? FetchFailure::None : FetchFailure::Closed;
        case Io::Failed: return tlsFailure(lastSslError_);
        }
        if (waited != FetchFailure::None) return waited;
    }
}

std::optional<FetchEndpoint> ParseFetchUrl(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    FetchEndpoint at;
    if (url.scheme() == QLatin1String("https")) at.tls = true;
    else if (url.scheme() != QLatin1String("http")) return std::nullopt;
    at.host = url.host();
    at.port = url.port(at.tls ? 443 : 80);
    at.path = url.path();
    return at;
}

// Needs both a leading "HTTP/" and the blank line ending the head; the status is the second
// space-separated field of the first line, e.g. "HTTP/1.1 404 Not Found" gives 404, and the body
// is everything after the blank line.
HttpReply ParseHttpReply(const QByteArray& raw) {
    HttpReply reply;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    const qsizetype lineEnd = raw.indexOf("\r\n");
    if (end < 0 || !raw.startsWith("HTTP/")) return reply;  // status 0: no HTTP reply
    const QList<QByteArray> statusLine = raw.left(lineEnd).split(' ');
    // A status line with no second field, or a non-numeric one, gives 0.
    reply.status = statusLine.size() >= 2 ? statusLine[1].toInt() : 0;
    reply.body = raw.mid(end + 4);
    return reply;
}

// The failed lambda copies the failure and the connection's detail into reply and says whether to
// stop, so each step is one line; TLS starts only for https endpoints.
HttpReply HttpGet(const FetchEndpoint& at, const QByteArray& target, const QList<QPair<QByteArray, QByteArray>>& headers,
                  FetchLimits limits, const std::function<bool()>& cancelled) {
    HttpReply reply;
    BoundedConnection c(limits, cancelled);
    auto failed = [&reply, &c](FetchFailure f) {
        reply.failure = f;
        reply.detail = c.failureDetail();
        return f != FetchFailure::None;
    };
    if (failed(c.connect(at.host, at.port))) return reply;
    if (at.tls && failed(c.startTls(at.host))) return reply;
    // HTTP/1.0 with "Connection: close" makes the server end the reply by closing, which is why
    // receive reads until close.
    QByteArray request = "GET " + target + " HTTP/1.0\r\nHost: " + at.host.toUtf8();
    // The Host line names the port only when it differs from the scheme's default, e.g. http on
    // 8080 sends "Host: name:8080".
    if (at.port != (at.tls ? 443 : 80)) request += ':' + QByteArray::number(at.port);
    request += "\r\nConnection: close\r\n";
    for (const auto& h : headers) request += h.first + ": " + h.second + "\r\n";
    request += "\r\n";
    if (failed(c.send(request))) return reply;
    QByteArray raw;
    if (failed(c.receive(raw, {}, true))) return reply;
    return ParseHttpReply(raw);
}

}  // namespace sonivex
