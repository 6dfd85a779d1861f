/*
 * Computes AccurateRip checksums of ripped tracks and looks a disc up in the AccurateRip database.
 * AccurateRipIdOf turns the table of contents into the id, and path() turns that id into the
 * database file's location under the server folder. LookupAccurateRip fetches that file on a
 * worker thread while the caller's pump runs, and ParseAccurateRipFile keeps the records whose
 * header equals the id. AccurateRipSum is fed one track's PCM in order, and AccurateRipResult
 * compares its v1 and v2 with the entries for that track's position.
 */
#include "AccurateRip.h"

#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

#include "CdInformation.h"
#include "CddbQuery.h"
#include "MetadataFetch.h"
#include "Registry.h"

namespace sonivex {

namespace {

// Five CD blocks of 588 stereo samples each, 2940 samples: what the first and last tracks leave
// out.
constexpr int64_t kSkipFrames = 5 * 588;

// Unsigned little-endian 32-bit read; ParseAccurateRipFile checks a whole record fits before
// calling it.
uint32_t le32(const QByteArray& b, qsizetype at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

}  // namespace

QString StoredAccurateRipServer() {
    const QString v = Registry::ReadText(kSettingsKey, QStringLiteral("AccurateRip_Address"));
    // Both the missing marker and a blank value fall back to the default server.
    return v == kMissing || v.trimmed().isEmpty() ? kDefaultAccurateRipServer : v.trimmed();
}

AccurateRipLookup LookupAccurateRip(const QString& server, const CdToc& toc, int timeoutSeconds, const std::function<void()>& pump) {
    AccurateRipLookup result;
    const std::optional<FetchEndpoint> at = ParseFetchUrl(server);
    // A bad address returns only an error, and nothing is sent.
    if (!at) {
        result.error = QStringLiteral("The AccurateRip address %1 is not an http:// or https:// address; the lookup was not made.").arg(server);
        return result;
    }
    const AccurateRipId id = AccurateRipIdOf(toc);
    QString folder = at->path;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    // A folder of "/accuraterip" becomes "/accuraterip/" followed by id.path().
    const QByteArray target = (folder + id.path()).toUtf8();
    auto reply = std::make_shared<HttpReply>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    const QString host = at->host;
    // The worker gets copies of the shared pointers and the endpoint. The loop below polls `done`
    // every 10 ms and runs `pump` meanwhile, so the caller's events keep flowing during the
    // request.
    std::thread worker([=, at = *at] {
        *reply = HttpGet(at, target, {{"User-Agent", "Sonivex/1.0"}}, FetchLimits{kMaxMetadataReplyBytes, timeoutSeconds * 1000});
        done->store(true);
    });
    while (!done->load()) {
        if (pump) pump();
        QThread::msleep(10);
    }
    // The worker has finished before `reply` is read, so the reply is never read while it is being
    // written.
    worker.join();
    if (reply->failure != FetchFailure::None) {
        const QString secure = SecureFailureText(reply->failure, reply->detail);
        result.error = reply->failure == FetchFailure::TooLarge
                           ? QStringLiteral("The AccurateRip server %1 sent more than %2 KB; the lookup was stopped.").arg(host).arg(kMaxMetadataReplyBytes / 1024)
                       : !secure.isEmpty() ? QStringLiteral("The lookup at the AccurateRip server %1 was stopped: %2.").arg(host, secure)
                                           : QStringLiteral("The AccurateRip server %1 did not answer in time or refused the connection.").arg(host);
        return result;
    }
    // A 404 leaves found false and error empty: the disc is simply absent.
    if (reply->status == 404) return result;  // not in the database
    if (reply->status == 0) {
        result.error = QStringLiteral("The AccurateRip server %1 sent no HTTP reply.").arg(host);
        return result;
    }
    if (reply->status != 200) {
        result.error = QStringLiteral("The AccurateRip server %1 answered with status %2.").arg(host).arg(reply->status);
        return result;
    }
    result.entries = ParseAccurateRipFile(reply->body, id);
    // A 200 reply with no record for this id also counts as not found.
    result.found = !result.entries.isEmpty();
    return result;
}

// For a last track of 10000 frames, indexes 1 to 7060 count; a first track starts counting at
// 2940.
AccurateRipSum::AccurateRipSum(int64_t frames, bool firstTrack, bool lastTrack)
    : from_(firstTrack ? kSkipFrames : 1), to_(lastTrack ? frames - kSkipFrames : frames) {}

void AccurateRipSum::add(const uint8_t* pcm, size_t bytes) {
    // index_ carries over between calls, so chunks of any size work as long as each is whole
    // frames; trailing bytes short of a frame are skipped.
    for (size_t i = 0; i + 4 <= bytes; i += 4) {
        ++index_;
        if (index_ < from_ || index_ > to_) continue;
        const uint32_t v = uint32_t(pcm[i]) | uint32_t(pcm[i + 1]) << 8 | uint32_t(pcm[i + 2]) << 16 | uint32_t(pcm[i + 3]) << 24;
        const uint64_t product = uint64_t(v) * uint64_t(index_);
        v1_ += uint32_t(product);
        // v1 keeps the low 32 bits of the product; v2 adds the high half as well. For v=0x80000000
        // at index 4, the product is 0x200000000, so v1 gains 0 and v2 gains 2.
        v2_ += uint32_t(product) + uint32_t(product >> 32);
    }
}

AccurateRipId AccurateRipIdOf(const CdToc& toc) {
    AccurateRipId id;
    id.tracks = toc.trackCount();
    // The loop runs trackCount+1 times, the last time with the lead-out. id2 weights each address
    // by its 1-based place, and an address of 0 counts as 1.
    for (int i = 0; i <= toc.trackCount(); ++i) {
        const uint32_t address = uint32_t(i < toc.trackCount() ? toc.starts[i] : toc.leadOut);
        id.id1 += address;
        id.id2 += std::max<uint32_t>(address, 1) * uint32_t(i + 1);
    }
    id.cddb = CddbDiscId(toc);
    return id;
}

QString AccurateRipId::text() const {
    return QStringLiteral("%1-%2-%3-%4")
        .arg(tracks, 3, 10, QLatin1Char('0'))
        .arg(id1, 8, 16, QLatin1Char('0'))
        .arg(id2, 8, 16, QLatin1Char('0'))
        .arg(cddb, 8, 16, QLatin1Char('0'));
}

QString AccurateRipId::path() const {
    // The three folders are id1's lowest three hex digits, lowest first: id1 0x00001234 gives
    // "4/3/2/".
    return QStringLiteral("%1/%2/%3/dBAR-%4.bin").arg(id1 & 0xF, 0, 16).arg(id1 >> 4 & 0xF, 0, 16).arg(id1 >> 8 & 0xF, 0, 16).arg(text());
}

QList<AccurateRipEntry> ParseAccurateRipFile(const QByteArray& file, const AccurateRipId& id) {
    QList<AccurateRipEntry> entries;
    qsizetype at = 0;
    // A record is a count byte, three little-endian ids (13 bytes), then count 9-byte track
    // entries. Only the first five bytes of each entry are read: confidence and checksum. A zero
    // count or a truncated record ends the parse and keeps the records read so far.
    while (at + 13 <= file.size()) {
        const int count = uint8_t(file[at]);
        const qsizetype size = 13 + qsizetype(count) * 9;
        if (count == 0 || at + size > file.size()) break;
        const bool ours = count == id.tracks && le32(file, at + 1) == id.id1 && le32(file, at + 5) == id.id2 &&
                          le32(file, at + 9) == id.cddb;
        if (ours) {
            AccurateRipEntry e;
            for (int t = 0; t < count; ++t) {
                e.confidence << uint8_t(file[at + 13 + t * 9]);
                e.crc << le32(file, at + 13 + t * 9 + 1);
            }
            entries << e;
        }
        at += size;
    }
    return entries;
}

QString AccurateRipResult(const QList<AccurateRipEntry>& entries, bool found, int position, uint32_t v1, uint32_t v2) {
    if (!found || entries.isEmpty()) return QStringLiteral("not in database");
    int submissions = 0;
    for (const AccurateRipEntry& e : entries) {
        // An entry with fewer tracks than `position` is skipped.
        if (position < 1 || position > e.crc.size()) continue;
        const uint32_t crc = e.crc[position - 1];
        // A stored 0 never matches. Either v1 or v2 may match, and the confidences of every
        // matching entry are added together.
        if (crc != 0 && (crc == v1 || crc == v2)) submissions += e.confidence[position - 1];
    }
    return submissions > 0 ? QStringLiteral("matches %1 submissions").arg(submissions) : QStringLiteral("no match");
}

}  // namespace sonivex
