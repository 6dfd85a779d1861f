// The names of a disc's tracks, from the first source that knows the disc: MusicBrainz (when
// the lookup is on), the disc's CD-Text, the local CD database, CDDB (when asked). The rip
// command and the CD tab go through these steps in this order; the network steps may run on
// a helper thread (they only read the settings given and the local CD database).
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "CdInformation.h"
#include "MusicBrainz.h"
#include "modAKRip32.h"

namespace sonivex {

enum class NameSource { None, MusicBrainz, CdText, LocalDatabase, Cddb };

// The short note the CD tab shows: "Names from MusicBrainz", "Names from CD-Text", ...
// ("No names for this disc" for None).
QString NameSourceNote(NameSource source);

struct DiscNames {
    CdInformation info;  // loaded when a source named the disc
    NameSource source = NameSource::None;
    QStringList problems;  // lookups that failed or found nothing, in words
};

// The stored "MusicBrainz lookup" setting (on when none is stored).
bool StoredMusicBrainzLookup();
void StoreMusicBrainzLookup(bool on);
// The stored "CDDB lookup" setting of the CD tab: look CDDB up when nothing else names the
// disc (off when none is stored).
bool StoredCddbLookup();
void StoreCddbLookup(bool on);

// The disc's releases on the stored MusicBrainz server, within `timeoutSeconds`.
[[nodiscard]] MusicBrainzLookup LookUpMusicBrainzReleases(const CdToc& toc, int timeoutSeconds = 20,
                                                          const std::function<bool()>& cancelled = {});
// The release among `releases` whose names the local CD database already keeps for the disc
// (chosen before), or -1.
int KeptRelease(const QList<MusicBrainzRelease>& releases, const QString& identity);
// The names of `release`, kept in the local CD database under `identity` (a failure to keep
// them is a problem, the names still hold).
[[nodiscard]] DiscNames NamesOfRelease(const MusicBrainzRelease& release, const CdToc& toc, const QString& identity);
// The steps after MusicBrainz: the CD-Text given, the local CD database, then CDDB when
// `cddb` (the match kept in the local CD database; within `timeoutSeconds`).
[[nodiscard]] DiscNames NamesAfterMusicBrainz(const CdDevice::CdText& cdText, const CdToc& toc, const QString& identity, bool cddb,
                                              int timeoutSeconds = 10, const std::function<bool()>& cancelled = {});

// Which release to take of several (0-based), or -1 for none (the next source follows).
using ReleaseChooser = std::function<int(const QList<MusicBrainzRelease>& releases)>;

// The whole chain on the calling thread (the rip command).
[[nodiscard]] DiscNames FindDiscNames(const CdToc& toc, const CdDevice::CdText& cdText, bool musicBrainz, bool cddb,
                                      const ReleaseChooser& choose);

}  // namespace sonivex
