/*
 * Looks a disc up on the MusicBrainz web service. MusicBrainzDiscId turns the table of contents
 * into a disc id with libdiscid. LookupMusicBrainz builds the discid request for the given server
 * and runs HttpGet on a worker thread while the calling thread pumps and watches for cancellation.
 * ParseMusicBrainzReply keeps the releases whose medium carries that id with the expected number
 * of tracks. A program-wide mutex and timestamp keep requests at least a second apart across all
 * lookups, and failures come back as sentences in the lookup's error.
 */
#include "MusicBrainz.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <discid/discid.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "CdInformation.h"
#include "CddbQuery.h"
#include "MetadataFetch.h"
#include "Registry.h"
#include "Version.h"

namespace sonivex {

namespace {

// Lets unique_ptr free the libdiscid handle, including on the early returns.
struct DiscIdDeleter {
    void operator()(DiscId* d) const { discid_free(d); }
};

// Every text taken from the reply loses its control characters and surrounding spaces, and is cut
// at 4096 characters.
QString clean(const QJsonValue& v) { return WithoutControls(v.toString()).trimmed().left(4096); }

// Joins each credited name with its join phrase, e.g. "A" with " & " then "B" with "" gives "A &
// B"; the join phrase is cleaned only as part of the joined whole.
QString artistOf(const QJsonArray& credit) {
    QString name;
    for (const QJsonValue& c : credit) name += clean(c.toObject().value(QLatin1String("name"))) + c.toObject().value(QLatin1String("joinphrase")).toString();
    return WithoutControls(name).trimmed();
}

// One request a second, program-wide.
qint64 g_lastRequest = -1000000;
// Guards g_lastRequest and is held across the wait, so concurrent lookups queue and each takes its
// own second.
std::mutex g_paceMutex;

}  // namespace

QString MusicBrainzDiscId(const CdToc& toc) {
    // Track counts outside 1 to 99 give an empty id before libdiscid is asked.
    if (toc.trackCount() < 1 || toc.trackCount() > 99) return {};
    std::unique_ptr<DiscId, DiscIdDeleter> d(discid_new());
    int offsets[100] = {};
    // Index 0 holds the lead-out and index i holds track i's start, each shifted by 150 sectors
    // (the two-second lead-in), e.g. a first track at 0 goes in as 150.
    offsets[0] = toc.leadOut + 150;
    for (int i = 0; i < toc.trackCount(); ++i) offsets[i + 1] = toc.starts[i] + 150;
    // discid_put takes the first and last track numbers, e.g. firstTrack 1 with 12 tracks gives 1
    // to 12; a refusal gives an empty id.
    if (!discid_put(d.get(), toc.firstTrack, toc.firstTrack + toc.trackCount() - 1, offsets)) return {};
    return QString::fromLatin1(discid_get_id(d.get()));
}

QList<MusicBrainzRelease> ParseMusicBrainzReply(const QByteArray& json, const QString& discId, int trackCount) {
    QList<MusicBrainzRelease> releases;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject()) return releases;
    // Missing or mistyped keys read as empty arrays or strings, so they give no releases rather
    // than errors.
    for (const QJsonValue& rv : doc.object().value(QLatin1String("releases")).toArray()) {
        const QJsonObject r = rv.toObject();
        for (const QJsonValue& mv : r.value(QLatin1String("media")).toArray()) {
            const QJsonObject medium = mv.toObject();
            bool holds = false;
            for (const QJsonValue& dv : medium.value(QLatin1String("discs")).toArray())
                holds = holds || dv.toObject().value(QLatin1String("id")).toString() == discId;
            const QJsonArray tracks = medium.value(QLatin1String("tracks")).toArray();
            // Only the first medium of a release that matches is taken (the break below), so each
            // release appears at most once.
            if (!holds || tracks.size() != trackCount) continue;
            MusicBrainzRelease release;
            release.id = clean(r.value(QLatin1String("id")));
            release.album = clean(r.value(QLatin1String("title")));
            release.artist = artistOf(r.value(QLatin1String("artist-credit")).toArray());
            // A full year-month-day date keeps only its first four characters, the year.
            release.year = clean(r.value(QLatin1String("date"))).left(4);
            release.country = clean(r.value(QLatin1String("country")));
            for (const QJsonValue& tv : tracks) release.titles << clean(tv.toObject().value(QLatin1String("title")));
            releases << release;
            break;
        }
    }
    return releases;
}

QString StoredMusicBrainzServer() {
    // A missing or blank setting falls back to the default server; otherwise surrounding spaces
    // are dropped.
    const QString v = Registry::ReadText(kSettingsKey, QStringLiteral("MusicBrainz_Address"));
    return v == kMissing || v.trimmed().isEmpty() ? kDefaultMusicBrainzServer : v.trimmed();
}

MusicBrainzLookup LookupMusicBrainz(const QString& server, const CdToc& toc, int timeoutSeconds, const std::function<void()>& pump,
                                    const std::function<bool()>& cancelled) {
    MusicBrainzLookup result;
    const std::optional<FetchEndpoint> at = ParseFetchUrl(server);
    const QString id = MusicBrainzDiscId(toc);
    // The disc id is checked before the address, so an unusable table of contents is the error
    // reported first.
    if (id.isEmpty()) {
        result.error = QStringLiteral("No MusicBrainz disc id can be made from this disc's table of contents.");
        return result;
    }
    if (!at) {
        result.error = QStringLiteral("The MusicBrainz server %1 is not an http:// or https:// address; the lookup was not made.").arg(server);
        return result;
    }
    // A trailing slash on the server's path is dropped before the service path is appended, e.g.
    // "/mb/" gives "/mb/ws/2/discid/<id>?inc=…".
    const QByteArray target = (at->path.endsWith(QLatin1Char('/')) ? at->path.chopped(1) : at->path).toUtf8() +
                              "/ws/2/discid/" + id.toLatin1() + "?inc=artist-credits+recordings&fmt=json";
    const QByteArray agent = "Sonivex/1.0 ( " + kWebPage.toLatin1() + " )";
    // The reply and both flags are shared with the worker through shared pointers: done reports
    // the worker's end, and stop is what HttpGet's cancel callback reads.
    auto reply = std::make_shared<HttpReply>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    const QString host = at->host;
    std::thread worker([=, at = *at] {
        {
            // The service asks for one request a second at most.
            std::lock_guard<std::mutex> lock(g_paceMutex);
            // Sleeps off what is left of the second since the last request, e.g. one sent 300 ms
            // ago means a 700 ms sleep; the new stamp is taken before this request goes out.
            const qint64 wait = g_lastRequest + 1000 - MonotonicMs();
            if (wait > 0) QThread::msleep(ulong(wait));
            g_lastRequest = MonotonicMs();
        }
        *reply = HttpGet(at, target, {{"User-Agent", agent}, {"Accept", "application/json"}},
                         FetchLimits{kMaxMetadataReplyBytes, timeoutSeconds * 1000}, [stop] { return stop->load(); });
        done->store(true);
    });
    // The calling thread pumps every 10 ms until the worker is done; cancellation only sets stop,
    // which the worker sees at its next check.
    while (!done->load()) {
        if (pump) pump();
        if (cancelled && cancelled()) stop->store(true);
        QThread::msleep(10);
    }
    worker.join();
    // Each failure becomes a sentence naming the host; Closed and any other failure fall to the
    // default.
    switch (reply->failure) {
    case FetchFailure::None: break;
    case FetchFailure::HostNotFound: result.error = QStringLiteral("The MusicBrainz server %1 could not be found.").arg(host); return result;
    case FetchFailure::Refused: result.error = QStringLiteral("The MusicBrainz server %1 refused the connection.").arg(host); return result;
    case FetchFailure::Timeout: result.error = QStringLiteral("The MusicBrainz server %1 did not answer in time.").arg(host); return result;
    case FetchFailure::TooLarge:
        result.error = QStringLiteral("The MusicBrainz server %1 sent more than %2 KB; the lookup was stopped.").arg(host).arg(kMaxMetadataReplyBytes / 1024);
        return result;
    case FetchFailure::Cancelled: result.error = QStringLiteral("The MusicBrainz lookup was cancelled."); return result;
    case FetchFailure::Untrusted:
    case FetchFailure::Insecure:
        result.error = QStringLiteral("The lookup at the MusicBrainz server %1 was stopped: %2.").arg(host, SecureFailureText(reply->failure, reply->detail));
        return result;
    default: result.error = QStringLiteral("The MusicBrainz server %1 closed the connection early.").arg(host); return result;
    }
    // 404 means the service does not know the disc: no releases and no error.
    if (reply->status == 404) return result;  // the disc is unknown: no releases
    if (reply->status == 0) {
        result.error = QStringLiteral("The MusicBrainz server %1 sent no HTTP reply.").arg(host);
        return result;
    }
    if (reply->status != 200) {
        result.error = QStringLiteral("The MusicBrainz server %1 answered with status %2.").arg(host).arg(reply->status);
        return result;
    }
    result.releases = ParseMusicBrainzReply(reply->body, id, toc.trackCount());
    return result;
}

}  // namespace sonivex
