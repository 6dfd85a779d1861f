#include "CddbQuery.h"

#include <QCoreApplication>
#include <QThread>
#include <QUrl>

#include <cddb/cddb.h>

#include <QElapsedTimer>

#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>

#include "Registry.h"

namespace sonivex {

namespace {

QString storedOr(const char* name, const QString& fallback) {
    const QString v = Registry::ReadText(kSettingsKey, QLatin1String(name));
    return v == kMissing ? fallback : v;
}

void dropCddbMessage(cddb_log_level_t, const char*) {}

// Owners of libcddb's objects.
struct ConnectionDeleter {
    void operator()(cddb_conn_t* c) const { cddb_destroy(c); }
};
struct DiscDeleter {
    void operator()(cddb_disc_t* d) const { cddb_disc_destroy(d); }
};
using Connection = std::unique_ptr<cddb_conn_t, ConnectionDeleter>;
using Disc = std::unique_ptr<cddb_disc_t, DiscDeleter>;

QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// Fills the failure of `result` from the connection's error, right after the failing call
// (errno still holds the system's reason).
void fail(CddbResult& result, cddb_conn_t* c, const CddbEndpoint& at, const QElapsedTimer& clock, int timeoutSeconds) {
    const int systemError = errno;
    const bool timedOut = systemError == ETIMEDOUT || systemError == EAGAIN || systemError == EWOULDBLOCK ||
                          clock.elapsed() >= qint64(timeoutSeconds) * 1000 - 100;
    result.failure = ClassifyCddbError(int(cddb_errno(c)), timedOut);
    result.kind = result.failure == CddbFailure::NoMatch ? CddbResult::Kind::NoMatch : CddbResult::Kind::Error;
    result.error = CddbFailureText(result.failure, at);
    if (result.failure == CddbFailure::Other) result.error += QStringLiteral(" (%1)").arg(text(cddb_error_str(cddb_errno(c))));
}

CddbResult runQuery(const CddbEndpoint& at, const QString& email, const CdToc& toc, int timeoutSeconds) {
    CddbResult result;
    Connection conn(cddb_new());
    if (!conn) {
        result.kind = CddbResult::Kind::Error;
        result.failure = CddbFailure::Other;
        result.error = QStringLiteral("The CDDB lookup could not start: out of memory.");
        return result;
    }
    cddb_cache_disable(conn.get());
    const QByteArray host = at.host.toUtf8(), path = at.path.toUtf8(), mail = email.toUtf8();
    cddb_set_server_name(conn.get(), host.constData());
    cddb_set_server_port(conn.get(), at.port);
    cddb_set_timeout(conn.get(), unsigned(timeoutSeconds));
    // The client name travels as one word of the greeting.
    cddb_set_client(conn.get(), "Sonivex", "1.0");
    cddb_set_email_address(conn.get(), mail.constData());
    cddb_set_charset(conn.get(), "UTF-8");
    if (at.http) {
        cddb_http_enable(conn.get());
        cddb_set_http_path_query(conn.get(), path.constData());
    } else {
        cddb_http_disable(conn.get());
    }

    Disc disc(cddb_disc_new());
    for (int32_t start : toc.starts) {
        cddb_track_t* t = cddb_track_new();
        cddb_track_set_frame_offset(t, start + 150);
        cddb_disc_add_track(disc.get(), t);
    }
    cddb_disc_set_length(disc.get(), unsigned((toc.leadOut + 150) / 75));

    QElapsedTimer clock;
    clock.start();
    errno = 0;
    const int matches = cddb_query(conn.get(), disc.get());
    if (matches < 0) {
        fail(result, conn.get(), at, clock, timeoutSeconds);
        return result;
    }
    result.matchCount = matches;
    if (matches == 0) return result;
    clock.restart();
    errno = 0;
    if (!cddb_read(conn.get(), disc.get())) {
        fail(result, conn.get(), at, clock, timeoutSeconds);
        return result;
    }
    // A reply libcddb could not parse still reads as success: only titles prove a match.
    const int count = cddb_disc_get_track_count(disc.get());
    bool anyTitle = false;
    for (int i = 0; i < count; ++i) {
        cddb_track_t* t = cddb_disc_get_track(disc.get(), i);
        CddbTrack track{text(cddb_track_get_title(t)), cddb_track_get_length(t)};
        anyTitle = anyTitle || !track.title.isEmpty();
        result.tracks << track;
    }
    const QString title = text(cddb_disc_get_title(disc.get()));
    if (!anyTitle) {
        result.tracks.clear();
        return result;
    }
    result.kind = CddbResult::Kind::Match;
    result.discSeconds = int(cddb_disc_get_length(disc.get()));
    CdDbRecord& r = result.record;
    r.discId = QStringLiteral("%1").arg(cddb_disc_get_discid(disc.get()), 8, 16, QLatin1Char('0'));
    r.artist = text(cddb_disc_get_artist(disc.get()));
    r.album = title;
    r.genre = text(cddb_disc_get_genre(disc.get()));
    if (r.genre.isEmpty()) r.genre = text(cddb_disc_get_category_str(disc.get()));
    const unsigned year = cddb_disc_get_year(disc.get());
    r.year = year ? QString::number(year) : QString();
    r.lengthText = FormatCddbLength(result.discSeconds);
    for (const CddbTrack& t : result.tracks) r.titles << t.title;
    return result;
}

}  // namespace

CddbFailure ClassifyCddbError(int cddbError, bool timedOut) {
    switch (cddbError) {
    case CDDB_ERR_UNKNOWN_HOST_NAME: return CddbFailure::HostNotFound;
    case CDDB_ERR_CONNECT: return timedOut ? CddbFailure::Timeout : CddbFailure::Refused;
    case CDDB_ERR_DISC_NOT_FOUND: return CddbFailure::NoMatch;
    case CDDB_ERR_SERVER_ERROR:
    case CDDB_ERR_UNEXPECTED_EOF:
    case CDDB_ERR_INVALID_RESPONSE:
    case CDDB_ERR_LINE_SIZE:
    case CDDB_ERR_DATA_MISSING:
    case CDDB_ERR_NOT_CONNECTED: return timedOut ? CddbFailure::Timeout : CddbFailure::BadReply;
    default: return timedOut ? CddbFailure::Timeout : CddbFailure::Other;
    }
}

QString CddbFailureText(CddbFailure failure, const CddbEndpoint& at) {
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
    case CddbFailure::Other: break;
    }
    return QStringLiteral("The CDDB lookup at %1 failed.").arg(at.host);
}

CddbServerSettings LoadCddbServerSettings() {
    return {storedOr("FreeDB_Address", kDefaultCddbServer), storedOr("FreeDB_Port", kDefaultCddbPort),
            storedOr("FreeDB_Email", kDefaultCddbEmail)};
}

void SaveCddbServerValue(const QString& valueName, const QString& text) {
    const QString probe =
        valueName == QLatin1String("FreeDB_Email") ? QStringLiteral("FreeDB_Email") : QStringLiteral("FreeDB_Address");
    Registry::WriteSetting(probe, valueName, text.trimmed());
}

bool IsValidCddbEmail(const QString& email) {
    return email.contains(QLatin1Char('@')) && email.contains(QLatin1Char('.')) && !email.contains(QLatin1Char(' '));
}

QString FormatCddbLength(int seconds) {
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
        e.http = url.scheme().compare(QLatin1String("cddbp"), Qt::CaseInsensitive) != 0;
        e.host = url.host();
        e.port = url.port(ok && boxPort > 0 ? boxPort : (e.http ? 80 : 8880));
        if (e.http && !url.path().isEmpty() && url.path() != QLatin1String("/")) e.path = url.path();
    } else {
        e.host = address;
        e.port = ok && boxPort > 0 ? boxPort : 80;
        e.http = e.port != 8880 && e.port != 888;
    }
    return e;
}

CddbResult QueryCddb(const CddbServerSettings& settings, const CdToc& toc, int timeoutSeconds,
                     const std::function<void()>& pump, const std::function<bool()>& cancelled) {
    static const bool quiet = [] {
        cddb_log_set_handler(dropCddbMessage);
        return true;
    }();
    (void)quiet;
    const CddbEndpoint at = ResolveCddbEndpoint(settings);
    const QString email = settings.email.trimmed();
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
    std::thread worker([=] {
        *result = runQuery(at, email, toc, timeoutSeconds);
        done->store(true);
    });
    while (!done->load()) {
        if (pump) pump();
        if (cancelled && cancelled()) {
            worker.detach();
            CddbResult r;
            r.kind = CddbResult::Kind::Cancelled;
            return r;
        }
        QThread::msleep(10);
    }
    worker.join();
    return *result;
}

}  // namespace sonivex
