/*
 * Looks a disc up on a CDDB server. QueryCddb() resolves the endpoint from the settings, runs
 * runQuery() on a worker thread and pumps events and checks cancellation until it is done.
 * runQuery() sends "cddb query" built from the table of contents, then "cddb read" for the first
 * match, and turns the parsed entry into a CddbResult. CddbSession makes one HTTP GET per command
 * or keeps one CDDBP connection, greeted with hello and proto 6 before the first command; every
 * request draws on one byte budget and one deadline. Transport failures are mapped to CddbFailure
 * kinds, which CddbFailureText() turns into messages.
 */
#include "CddbQuery.h"

#include <QCoreApplication>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <memory>
#include <thread>

#include "CddbReply.h"
#include "MetadataFetch.h"
#include "Registry.h"

namespace sonivex {

namespace {

// A value that cannot be read comes back as kMissing, and the default is used then.
QString storedOr(const char* name, const QString& fallback) {
    const QString v = Registry::ReadText(kSettingsKey, QLatin1String(name));
    return v == kMissing ? fallback : v;
}

// A closed connection counts as a bad reply, a cancel as Other, and both TLS failures as Insecure.
CddbFailure failureOf(FetchFailure f) {
    switch (f) {
    case FetchFailure::None: return CddbFailure::None;
    case FetchFailure::HostNotFound: return CddbFailure::HostNotFound;
    case FetchFailure::Refused: return CddbFailure::Refused;
    case FetchFailure::Timeout: return CddbFailure::Timeout;
    case FetchFailure::TooLarge: return CddbFailure::TooLarge;
    case FetchFailure::Closed: return CddbFailure::BadReply;
    case FetchFailure::Cancelled: return CddbFailure::Other;
    case FetchFailure::Untrusted:
    case FetchFailure::Insecure: return CddbFailure::Insecure;
    }
    return CddbFailure::Other;
}

// Only NoMatch gives the NoMatch kind; every other failure is an Error.
CddbResult failed(CddbFailure failure, const CddbEndpoint& at, const QString& detail = {}) {
    CddbResult r;
    r.failure = failure;
    r.kind = failure == CddbFailure::NoMatch ? CddbResult::Kind::NoMatch : CddbResult::Kind::Error;
    r.error = CddbFailureText(failure, at, detail);
    return r;
}

// Offsets get the 150-frame lead-in added and the disc length is given in seconds: a lead-out of
// 224850 gives (224850 + 150) / 75 = 3000.
QByteArray queryCommand(const CdToc& toc) {
    QByteArray c = "cddb query " + DiscIdentity(toc).toLatin1() + ' ' + QByteArray::number(toc.trackCount());
    for (int32_t start : toc.starts) c += ' ' + QByteArray::number(start + 150);
    return c + ' ' + QByteArray::number((toc.leadOut + 150) / 75);
}

// One exchange of commands and replies with the server, over HTTP (a request per command)
// or CDDBP (one session), under one byte cap and one deadline.
class CddbSession {
public:
    CddbSession(const CddbEndpoint& at, const QString& email, FetchLimits limits)
        : at_(at), limits_(limits), connection_(limits) {
        const qsizetype a = email.indexOf(QLatin1Char('@'));
        const QString user = a > 0 ? email.left(a) : QStringLiteral("user");
        const QString host = a > 0 ? email.mid(a + 1) : QStringLiteral("localhost");
        // Percent-encoding keeps the user and host from adding fields to the space-separated
        // hello.
        hello_ = QUrl::toPercentEncoding(user) + ' ' + QUrl::toPercentEncoding(host) + " Sonivex 1.0";
        started_ = MonotonicMs();
    }
    // Why the last exchange failed at the TLS level, in words; "" otherwise.
    const QString& secureDetail() const { return detail_; }
    // The reply to `command`, or a failure.
    FetchFailure ask(const QByteArray& command, QByteArray* reply) {
        return at_.http ? askHttp(command, reply) : askCddbp(command, reply);
    }
    ~CddbSession() {
        // Only a CDDBP connection that was opened gets the quit; its result is ignored.
        if (open_) (void)connection_.send("quit\r\n");
    }
    CddbSession(const CddbSession&) = delete;
    CddbSession& operator=(const CddbSession&) = delete;

private:
    FetchLimits left() const {
        // What is left of the budget: with a total of 10000 ms and 4000 ms gone, 6000 ms remain;
        // the time never goes below 0.
        return {limits_.maxBytes - spent_, int(std::max<qint64>(0, limits_.totalMs - (MonotonicMs() - started_)))};
    }
    FetchFailure askHttp(const QByteArray& command, QByteArray* reply) {
        // Spaces in the command and hello become '+' in the query string.
        QByteArray target = at_.path.toUtf8() + "?cmd=" + QByteArray(command).replace(' ', '+') + "&hello=" +
                            QByteArray(hello_).replace(' ', '+') + "&proto=6";
        const HttpReply r = HttpGet(FetchEndpoint{at_.tls, at_.host, at_.port, at_.path}, target, {}, left());
        // The body counts against the budget even when the request then fails.
        spent_ += r.body.size();
        detail_ = SecureFailureText(r.failure, r.detail);
        if (r.failure != FetchFailure::None) return r.failure;
        // A status other than 200 is reported as Closed, which becomes BadReply.
        if (r.status != 200) return FetchFailure::Closed;
        *reply = r.body;
        return FetchFailure::None;
    }
    FetchFailure askCddbp(const QByteArray& command, QByteArray* reply) {
        if (!open_) {
            if (const FetchFailure f = connection_.connect(at_.host, at_.port); f != FetchFailure::None) return f;
            // Set right after connecting, so the destructor sends quit even when the greeting or
            // hello fails.
            open_ = true;
            QByteArray greeting;
            if (const FetchFailure f = receiveReply(greeting); f != FetchFailure::None) return f;
            QByteArray answer;
            // The hello and proto answers are not inspected; only a transport failure stops the
            // session.
            for (const QByteArray& c : {"cddb hello " + hello_, QByteArray("proto 6")}) {
                if (const FetchFailure f = exchange(c, answer); f != FetchFailure::None) return f;
            }
        }
        return exchange(command, *reply);
    }
    FetchFailure exchange(const QByteArray& command, QByteArray& reply) {
        reply.clear();
        if (const FetchFailure f = connection_.send(command + "\r\n"); f != FetchFailure::None) return f;
        return receiveReply(reply);
    }
    // CddbReplyWhole decides when the received bytes form a complete reply.
    FetchFailure receiveReply(QByteArray& reply) { return connection_.receive(reply, CddbReplyWhole); }

    CddbEndpoint at_;
    FetchLimits limits_;
    BoundedConnection connection_;
    QByteArray hello_;
    QString detail_;
    qint64 started_ = 0;
    qint64 spent_ = 0;
    bool open_ = false;
};

CddbResult runQuery(const CddbEndpoint& at, const QString& email, const CdToc& toc, int timeoutSeconds) {
    CddbSession session(at, email, FetchLimits{kMaxMetadataReplyBytes, timeoutSeconds * 1000});
    QByteArray reply;
    if (const FetchFailure f = session.ask(queryCommand(toc), &reply); f != FetchFailure::None)
        return failed(failureOf(f), at, session.secureDetail());
    const CddbQueryReply query = ParseCddbQueryReply(reply);
    // Code 0 means the reply could not be parsed as a CDDB reply.
    if (query.code == 0) return failed(CddbFailure::BadReply, at);
    // Code 202 or an empty match list returns the default result: kind NoMatch with no error text.
    if (query.code == 202 || query.matches.isEmpty()) {
        CddbResult none;
        return none;
    }
    const CddbMatch& first = query.matches.first();
    // Only the first match is read, though matchCount reports all of them.
    if (const FetchFailure f = session.ask("cddb read " + first.category.toUtf8() + ' ' + first.discId.toUtf8(), &reply);
        f != FetchFailure::None)
        return failed(failureOf(f), at, session.secureDetail());
    if (CddbReplyCode(reply) == 0) return failed(CddbFailure::BadReply, at);
    const std::optional<CddbEntry> entry = ParseCddbEntry(reply);
    CddbResult result;
    result.matchCount = int(query.matches.size());
    // An entry that does not parse leaves the kind NoMatch, with matchCount still set.
    if (!entry) return result;
    result.kind = CddbResult::Kind::Match;
    result.discSeconds = entry->discSeconds;
    // A title without a length gets 0 seconds from value().
    for (int i = 0; i < entry->titles.size(); ++i) result.tracks << CddbTrack{entry->titles[i], entry->trackSeconds.value(i)};
    CdDbRecord& r = result.record;
    // The disc ID and genre fall back to the first match's when the entry lacks them.
    r.discId = entry->discId.isEmpty() ? first.discId : entry->discId;
    r.artist = entry->artist;
    r.album = entry->album;
    r.genre = entry->genre.isEmpty() ? first.category : entry->genre;
    r.year = entry->year;
    r.lengthText = FormatCddbLength(result.discSeconds);
    r.titles = entry->titles;
    return result;
}

}  // namespace

QString CddbFailureText(CddbFailure failure, const CddbEndpoint& at, const QString& detail) {
    switch (failure) {
    case CddbFailure::None: return {};
    case CddbFailure::HostNotFound:
        return QStringLiteral("The CDDB server %1 could not be found. Check the server name in the settings and your network.")
            .arg(at.host);
    case CddbFailure::Refused:
        return QStringLiteral("The CDDB server %1 refused the connection on port %2. Check the server name and port in the settings.")
            .arg(at.host)
            .arg(at.port);
    case CddbFailure::Timeout:
        return QStringLiteral("The CDDB server %1 did not answer in time. Try again later or choose another server in the settings.")
            .arg(at.host);
    case CddbFailure::NoMatch: return kCddbNoMatch;
    case CddbFailure::BadReply:
        return QStringLiteral("The CDDB server %1 sent an answer that is not a CD database reply. Check the server address, "
                              "port and protocol (HTTP or CDDBP) in the settings.")
            .arg(at.host);
    case CddbFailure::TooLarge:
        return QStringLiteral("The CDDB server %1 sent more than %2 KB; the lookup was stopped. Check the server address "
                              "in the settings.")
            .arg(at.host)
            .arg(kMaxMetadataReplyBytes / 1024);
    case CddbFailure::Insecure:
        return QStringLiteral("The lookup at the CDDB server %1 was stopped: %2. Check the server address in the settings.")
            .arg(at.host, detail.isEmpty() ? QStringLiteral("no secure connection could be made") : detail);
    case CddbFailure::Other: break;
    }
    return QStringLiteral("The CDDB lookup at %1 failed.").arg(at.host);
}

CddbServerSettings LoadCddbServerSettings() {
    return {storedOr("FreeDB_Address", kDefaultCddbServer), storedOr("FreeDB_Port", kDefaultCddbPort),
            storedOr("FreeDB_Email", kDefaultCddbEmail)};
}

void SaveCddbServerValue(const QString& valueName, const QString& text) {
    // Anything but the e-mail value is written with "FreeDB_Address" as the probe value.
    const QString probe =
        valueName == QLatin1String("FreeDB_Email") ? QStringLiteral("FreeDB_Email") : QStringLiteral("FreeDB_Address");
    Registry::WriteSetting(probe, valueName, text.trimmed());
}

bool IsValidCddbEmail(const QString& email) {
    return email.contains(QLatin1Char('@')) && email.contains(QLatin1Char('.')) && !email.contains(QLatin1Char(' '));
}

QString FormatCddbLength(int seconds) {
    // Negative seconds count as 0; 3725 gives "62:05".
    if (seconds < 0) seconds = 0;
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

CddbEndpoint ResolveCddbEndpoint(const CddbServerSettings& s) {
    CddbEndpoint e;
    bool ok = false;
    const int boxPort = s.port.trimmed().toInt(&ok);
    QString address = s.address.trimmed();
    const bool scheme = address.contains(QLatin1String("://"));
    if (scheme) {
        const QUrl url(address);
        // Any scheme but cddbp means HTTP; TLS only for https.
        e.http = url.scheme().compare(QLatin1String("cddbp"), Qt::CaseInsensitive) != 0;
        e.tls = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        const bool boxApplies = ok && boxPort > 0 && !(e.tls && boxPort == 80);
        e.port = url.port(boxApplies ? boxPort : !e.http ? 8880 : e.tls ? 443 : 80);
        e.host = url.host();
        // The default CGI path stays unless the URL names one other than "/".
        if (e.http && !url.path().isEmpty() && url.path() != QLatin1String("/")) e.path = url.path();
    } else {
        e.host = address;
        e.port = ok && boxPort > 0 ? boxPort : 80;
        // A plain host uses CDDBP only on port 8880 or 888.
        e.http = e.port != 8880 && e.port != 888;
    }
    return e;
}

CddbResult QueryCddb(const CddbServerSettings& settings, const CdToc& toc, int timeoutSeconds,
                     const std::function<void()>& pump, const std::function<bool()>& cancelled) {
    const CddbEndpoint at = ResolveCddbEndpoint(settings);
    const QString email = settings.email.trimmed();
    // Without a host the lookup fails at once and no thread is started.
    if (at.host.isEmpty()) {
        CddbResult r;
        r.kind = CddbResult::Kind::Error;
        r.failure = CddbFailure::Other;
        r.error = QStringLiteral("No CDDB server address is set. Enter one in the settings.");
        return r;
    }
    // The helper thread shares only what it owns a part of, so an abandoned lookup can run
    // out its timeout after this function returned.
    auto result = std::make_shared<CddbResult>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The lambda copies the shared pointers and the endpoint, e-mail and table of contents, so a
    // detached worker uses nothing that ends when this function returns.
    std::thread worker([=] {
        *result = runQuery(at, email, toc, timeoutSeconds);
        done->store(true);
    });
    while (!done->load()) {
        if (pump) pump();
        if (cancelled && cancelled()) {
            // The worker runs out its own deadline; its result goes to shared storage that nothing
            // reads anymore.
            worker.detach();
            CddbResult r;
            r.kind = CddbResult::Kind::Cancelled;
            return r;
        }
        QThread::msleep(10);
    }
    // done is set as the worker's last step, so the join returns almost at once.
    worker.join();
    return *result;
}

}  // namespace sonivex
