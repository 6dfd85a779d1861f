// Looking a disc up on a CDDB server (HTTP or CDDBP, protocol level 6) with the stored server
// values. Every reply is capped in size and the whole lookup in time (MetadataFetch.h).
#pragma once
#include <QList>
#include <QString>
#include <functional>

#include "CdInformation.h"
#include "modAKRip32.h"

namespace sonivex {

// The server values of the settings store, with their defaults applied.
struct CddbServerSettings {
    QString address;  // "host", "http[s]://host[:port][/path]" or "cddbp://host[:port]"
    QString port;
    QString email;
};
inline const QString kDefaultCddbServer = QStringLiteral("gnudb.gnudb.org");
inline const QString kDefaultCddbPort = QStringLiteral("80");
inline const QString kDefaultCddbEmail = QStringLiteral("listener@sonivex.invalid");

CddbServerSettings LoadCddbServerSettings();
// Stores one box's value (blanks trimmed) under "FreeDB_Address", "FreeDB_Port" or
// "FreeDB_Email"; the key is created first when the probe value cannot be read.
void SaveCddbServerValue(const QString& valueName, const QString& text);

// "@" and "." present and no blank.
bool IsValidCddbEmail(const QString& email);

// "mm:ss" of a number of seconds (minutes may pass 59).
QString FormatCddbLength(int seconds);

struct CddbTrack {
    QString title;
    int seconds = 0;
};

// Why a lookup failed, in the kinds a user can act on.
enum class CddbFailure {
    None,
    HostNotFound,  // the server name does not resolve
    Refused,       // nothing listens at the server's port
    Timeout,       // the server did not answer in time
    NoMatch,       // the server knows no such disc
    BadReply,      // the server's answer is not a CDDB reply
    TooLarge,      // the server sent more than kMaxMetadataReplyBytes
    Insecure,      // https: the certificate failed verification or TLS could not be set up
    Other,
};

struct CddbResult {
    enum class Kind { Match, NoMatch, Error, Cancelled } kind = Kind::NoMatch;
    QString error;  // Error: what went wrong, in words
    CddbFailure failure = CddbFailure::None;
    CdDbRecord record;
    QList<CddbTrack> tracks;
    int discSeconds = 0;
    int matchCount = 0;  // matches the server reported (the first is read)
};

// How the connection is made from the settings: protocol, host, port, HTTP path.
struct CddbEndpoint {
    bool http = true;
    bool tls = false;  // https
    QString host;
    int port = 80;
    QString path = QStringLiteral("/~cddb/cddb.cgi");
};
// A plain host uses HTTP, except on the CDDBP ports 8880 and 888; a "cddbp://" or
// "http://" or "https://" prefix chooses the protocol. The port box applies unless the address
// names one; for https its HTTP default 80 does not, the port is then 443.
CddbEndpoint ResolveCddbEndpoint(const CddbServerSettings& settings);

inline const QString kCddbNoMatch = QStringLiteral("Could not find a match of this CD.");

// What a lookup receives at most, over all its replies.
inline constexpr qint64 kMaxMetadataReplyBytes = 1024 * 1024;

// The message for a failed lookup at `at`; `detail` gives OpenSSL's words for Insecure.
QString CddbFailureText(CddbFailure failure, const CddbEndpoint& at, const QString& detail = {});

// Looks the disc up. The lookup runs on a helper thread; `pump` (optional) runs every few
// milliseconds meanwhile so that the window stays responsive. Returns within about
// `timeoutSeconds` for the whole lookup, whatever the server sends (at most
// kMaxMetadataReplyBytes are read). A reply without track titles counts as no match.
// When `cancelled` (optional, asked between pumps) turns true the lookup is abandoned at
// once: the helper thread ends on its own and the result is Cancelled.
[[nodiscard]] CddbResult QueryCddb(const CddbServerSettings& settings, const CdToc& toc, int timeoutSeconds = 10,
                                   const std::function<void()>& pump = {}, const std::function<bool()>& cancelled = {});

}  // namespace sonivex
