// MusicBrainz: the disc id (libdiscid, from the table of contents), the lookup of the disc's
// releases on the web service (a User-Agent naming the program, at most one request a second,
// capped in size and time), and the parse of its JSON reply into names for the tracks.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "modAKRip32.h"

namespace sonivex {

// The disc's MusicBrainz id; "" when libdiscid refuses the table of contents.
QString MusicBrainzDiscId(const CdToc& toc);

struct MusicBrainzRelease {
    QString id, artist, album, year, country;
    QStringList titles;  // of the medium that holds the disc
};

// The releases of a "discid" reply (JSON); texts lose their control characters. Only releases
// whose medium with `discId` has `trackCount` tracks are taken.
QList<MusicBrainzRelease> ParseMusicBrainzReply(const QByteArray& json, const QString& discId, int trackCount);

struct MusicBrainzLookup {
    QList<MusicBrainzRelease> releases;
    QString error;  // "" when the service answered (with or without releases)
};

inline const QString kDefaultMusicBrainzServer = QStringLiteral("https://musicbrainz.org");
// The stored "MusicBrainz_Address", or the default.
QString StoredMusicBrainzServer();

// Looks the disc up at `server` ("https://host[:port]" or "http://host[:port]"; any other
// address is refused in words). Waits so that requests are a second apart; `pump` runs meanwhile. When
// `cancelled` (asked between pumps) turns true the connection ends at once.
[[nodiscard]] MusicBrainzLookup LookupMusicBrainz(const QString& server, const CdToc& toc, int timeoutSeconds = 20,
                                                  const std::function<void()>& pump = {},
                                                  const std::function<bool()>& cancelled = {});

}  // namespace sonivex
