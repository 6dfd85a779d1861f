// The network exchanges of the metadata lookups (CDDB, MusicBrainz, AccurateRip): a TCP
// connection, optionally encrypted with TLS, with a byte cap and a total deadline over
// everything it receives, read in blocks, so that a server that never answers, trickles or
// floods ends the lookup in time. Runs on the lookup's helper thread; `cancelled` is asked
// between blocks and while the TLS handshake waits.
#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "UniqueFd.h"

namespace sonivex {

struct FetchLimits {
    qint64 maxBytes = 1024 * 1024;  // everything received on the connection
    int totalMs = 20000;            // from connecting to the last byte
};

enum class FetchFailure {
    None,
    HostNotFound,  // the name does not resolve
    Refused,       // nothing listens at the port
    Timeout,       // the total time ran out
    TooLarge,      // the server sent more than the cap
    Closed,        // the server closed the connection before the reply was whole
    Cancelled,
    Untrusted,  // TLS: the server's certificate failed verification (chain or host name)
    Insecure,   // TLS: the encrypted connection could not be set up or broke down
};

// The reason given to a user for an Untrusted or Insecure failure, with OpenSSL's words
// (`detail`): "the server's certificate could not be verified: <reason>". "" for the others.
QString SecureFailureText(FetchFailure failure, const QString& detail);

// A connection under one cap and one deadline.
class BoundedConnection {
public:
    BoundedConnection(FetchLimits limits, std::function<bool()> cancelled = {});
    ~BoundedConnection();
    BoundedConnection(const BoundedConnection&) = delete;
    BoundedConnection& operator=(const BoundedConnection&) = delete;

    [[nodiscard]] FetchFailure connect(const QString& host, int port);
    // Turns the connection into a TLS one (1.2 at least) within the same deadline: the
    // server's certificate must chain to the system's CA store (SSL_CERT_FILE and
    // SSL_CERT_DIR are honoured) and name `host`; the name goes out as SNI. Everything sent
    // and received afterwards is encrypted. On Untrusted or Insecure, failureDetail() says why.
    [[nodiscard]] FetchFailure startTls(const QString& host);
    [[nodiscard]] FetchFailure send(const QByteArray& bytes);
    // Receives into `buffer` (appending) until `whole(buffer)` holds or, with `untilClose`,
    // until the server closes the connection.
    [[nodiscard]] FetchFailure receive(QByteArray& buffer, const std::function<bool(const QByteArray&)>& whole,
                                       bool untilClose = false);

    // OpenSSL's words for the last Untrusted or Insecure failure.
    QString failureDetail() const { return detail_; }

private:
    struct Tls;
    enum class Io { Done, WantRead, WantWrite, Closed, Failed };
    int remainingMs() const;
    // Waits up to one poll slice for `events`; Cancelled or Timeout when it is time to stop.
    FetchFailure wait(short events);
    Io readSome(char* into, int size, int& got);
    Io writeSome(const char* from, int size, int& put);
    // How an SSL_read or SSL_write that returned `n` ended; `count` takes the bytes moved.
    Io tlsOutcome(int n, int& count);
    FetchFailure tlsFailure(int sslError);
    int lastSslError_ = 0;
    FetchLimits limits_;
    std::function<bool()> cancelled_;
    qint64 deadline_ = 0;  // monotonic milliseconds
    qint64 received_ = 0;
    UniqueFd fd_;
    std::unique_ptr<Tls> tls_;
    QString detail_;
};

// Where an HTTP request goes: "http://" or "https://", host, port (80 and 443 by default).
struct FetchEndpoint {
    bool tls = false;
    QString host;
    int port = 80;
    QString path;  // the URL's path, "" for none
};
// The endpoint of an http:// or https:// address with a host; nothing for any other text.
std::optional<FetchEndpoint> ParseFetchUrl(const QString& address);

struct HttpReply {
    FetchFailure failure = FetchFailure::None;
    QString detail;  // OpenSSL's words for an Untrusted or Insecure failure
    int status = 0;  // 0 when the reply was no HTTP reply
    QByteArray body;
};

// The status and body of a whole HTTP reply as received (head, blank line, body); status 0
// and no body when `raw` is no HTTP reply.
HttpReply ParseHttpReply(const QByteArray& raw);

// GET `target` from `at` over HTTP/1.0 (inside TLS for https) with the extra header lines
// given. Redirects are not followed: a 3xx status is returned as it is.
[[nodiscard]] HttpReply HttpGet(const FetchEndpoint& at, const QByteArray& target,
                                const QList<QPair<QByteArray, QByteArray>>& headers, FetchLimits limits,
                                const std::function<bool()>& cancelled = {});

// Monotonic milliseconds.
qint64 MonotonicMs();

}  // namespace sonivex
