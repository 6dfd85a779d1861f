// AccurateRip: the v1 and v2 checksums of a ripped track, the disc's identity in the
// database, the lookup of the disc's entry over HTTP and its parse. The checksums run over the
// track's stereo samples as 32-bit words (left in the low half) with their 1-based index as
// the multiplier; the first track leaves out its first five blocks but one sample, the last
// track its last five blocks.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

#include "modAKRip32.h"

namespace sonivex {

class AccurateRipSum {
public:
    // `frames`: the track's stereo samples; first and last: its place on the disc.
    AccurateRipSum(int64_t frames, bool firstTrack, bool lastTrack);
    // Adds the next samples (whole stereo frames, little-endian 16-bit).
    void add(const uint8_t* pcm, size_t bytes);
    uint32_t v1() const { return v1_; }
    uint32_t v2() const { return v2_; }

private:
    int64_t from_, to_;  // 1-based indexes that count
    int64_t index_ = 0;
    uint32_t v1_ = 0, v2_ = 0;
};

struct AccurateRipId {
    uint32_t id1 = 0, id2 = 0, cddb = 0;
    int tracks = 0;
    // "dBAR-003-00001234-00005678-0e000903.bin" under its three folders.
    QString path() const;
    // "003-00001234-00005678-0e000903".
    QString text() const;
};
AccurateRipId AccurateRipIdOf(const CdToc& toc);

// One pressing's entry of the disc's database file: per track the confidence and checksum.
struct AccurateRipEntry {
    QList<int> confidence;
    QList<uint32_t> crc;
};
// The entries of a database file; empty when it holds none for `id` (or is damaged).
QList<AccurateRipEntry> ParseAccurateRipFile(const QByteArray& file, const AccurateRipId& id);

struct AccurateRipLookup {
    QList<AccurateRipEntry> entries;
    bool found = false;  // the database has the disc
    QString error;       // "" when the server answered (a disc it lacks is no error)
};
inline const QString kDefaultAccurateRipServer = QStringLiteral("http://www.accuraterip.com/accuraterip");
// The stored "AccurateRip_Address", or the default.
QString StoredAccurateRipServer();
// Fetches the disc's database file from `server` ("http[s]://host[:port]/folder"), capped in size
// and time; `pump` runs meanwhile.
[[nodiscard]] AccurateRipLookup LookupAccurateRip(const QString& server, const CdToc& toc, int timeoutSeconds = 20,
                                                  const std::function<void()>& pump = {});

// "matches N submissions", "no match" or "not in database" for track `position` (1-based).
QString AccurateRipResult(const QList<AccurateRipEntry>& entries, bool found, int position, uint32_t v1, uint32_t v2);

}  // namespace sonivex
