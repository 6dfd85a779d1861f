// The network exchanges of the metadata lookups (CDDB, MusicBrainz, AccurateRip): a TCP
// connection with a byte cap and a total deadline over everything it receives, read in
// blocks, so that a server that never answers, trickles or floods ends the lookup in time.
// Runs on the lookup's helper thread; `cancelled` is asked between blocks.
#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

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
};

// A connection under one cap and one deadline.
class BoundedConnection {
public:
    BoundedConnection(FetchLimits limits, std::function<bool()> cancelled = {});
    [[nodiscard]] FetchFailure connect(const QString& host, int port);
    [[nodiscard]] FetchFailure send(const QByteArray& bytes);
    // Receives into `buffer` (appending) until `whole(buffer)` holds or, with `untilClose`,
    // until the server closes the connection.
    [[nodiscard]] FetchFailure receive(QByteArray& buffer, const std::function<bool(const QByteArray&)>& whole,
                                       bool untilClose = false);

private:
    int remainingMs() const;
    FetchLimits limits_;
    std::function<bool()> cancelled_;
    qint64 deadline_ = 0;  // monotonic milliseconds
    qint64 received_ = 0;
    UniqueFd fd_;
};

struct HttpReply {
    FetchFailure failure = FetchFailure::None;
    int status = 0;  // 0 when the reply was no HTTP reply
    QByteArray body;
};

// GET http://host:port/target over HTTP/1.0 with the extra header lines given.
[[nodiscard]] HttpReply HttpGet(const QString& host, int port, const QByteArray& target,
                                const QList<QPair<QByteArray, QByteArray>>& headers, FetchLimits limits,
                                const std::function<bool()>& cancelled = {});

// Monotonic milliseconds.
qint64 MonotonicMs();

}  // namespace sonivex
