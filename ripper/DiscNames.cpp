/*
 * Gathers a disc's names from several sources in a fixed order: a chosen MusicBrainz release, then
 * CD-Text, then the local CD database, then CDDB when it is switched on. The first source with
 * names wins, and its names come back with the problems met before it. Names from MusicBrainz or
 * CDDB are also written to the local database so that a later lookup finds them there.
 * DiscNameLookup calls the stage functions across threads, and FindDiscNames runs the same steps
 * in one call.
 */
#include "DiscNames.h"

#include "CddbQuery.h"
#include "Registry.h"

namespace sonivex {

namespace {

const QString kMusicBrainzKey = QStringLiteral("MusicBrainz_Lookup");
const QString kCddbKey = QStringLiteral("CDDB_Lookup");

// Any stored text other than "1" or "0", including none, gives the default.
bool storedSwitch(const QString& name, bool byDefault) {
    const QString v = Registry::ReadText(kSettingsKey, name);
    if (v == QLatin1String("1")) return true;
    if (v == QLatin1String("0")) return false;
    return byDefault;
}

void storeSwitch(const QString& name, bool on) { Registry::WriteSetting(name, name, on ? QStringLiteral("1") : QStringLiteral("0")); }

}  // namespace

QString NameSourceNote(NameSource source) {
    switch (source) {
    case NameSource::MusicBrainz: return QStringLiteral("Names from MusicBrainz");
    case NameSource::CdText: return QStringLiteral("Names from CD-Text");
    case NameSource::LocalDatabase: return QStringLiteral("Names from the local CD database");
    case NameSource::Cddb: return QStringLiteral("Names from CDDB");
    case NameSource::None: break;
    }
    return QStringLiteral("No names for this disc");
}

// MusicBrainz lookups are on by default and CDDB lookups are off.
bool StoredMusicBrainzLookup() { return storedSwitch(kMusicBrainzKey, true); }
void StoreMusicBrainzLookup(bool on) { storeSwitch(kMusicBrainzKey, on); }
bool StoredCddbLookup() { return storedSwitch(kCddbKey, false); }
void StoreCddbLookup(bool on) { storeSwitch(kCddbKey, on); }

MusicBrainzLookup LookUpMusicBrainzReleases(const CdToc& toc, int timeoutSeconds, const std::function<bool()>& cancelled) {
    return LookupMusicBrainz(StoredMusicBrainzServer(), toc, timeoutSeconds, {}, cancelled);
}

// A release counts as kept when its artist, album and every title equal the local record for this
// disc; the first such index wins, and -1 means no record or no match.
int KeptRelease(const QList<MusicBrainzRelease>& releases, const QString& identity) {
    CdInformation kept;
    if (!ReadLocalCdDb(identity, kept)) return -1;
    for (int i = 0; i < releases.size(); ++i) {
        const MusicBrainzRelease& r = releases[i];
        if (r.artist == kept.artist && r.album == kept.album && r.titles == kept.titles) return i;
    }
    return -1;
}

DiscNames NamesOfRelease(const MusicBrainzRelease& r, const CdToc& toc, const QString& identity) {
    DiscNames names;
    names.info = CdInformation{r.artist, r.album, QString(), r.year, true, r.titles};
    names.source = NameSource::MusicBrainz;
    // Disc length in seconds from the first track's start to the lead-out: with starts[0] = 150
    // and leadOut = 225150, this is (225150-150)/75 = 3000.
    const CdDbRecord record{identity, r.artist, r.album, QString(), r.year, FormatCddbLength((toc.leadOut - toc.starts.value(0)) / 75),
                            r.titles};
    QString error;
    // A failed write does not drop the names; it is only reported.
    if (!WriteLocalCdDb(identity, record, &error)) names.problems << error;
    return names;
}

DiscNames NamesAfterMusicBrainz(const CdDevice::CdText& cdText, const CdToc& toc, const QString& identity, bool cddb,
                                int timeoutSeconds, const std::function<bool()>& cancelled) {
    DiscNames names;
    // CD-Text on the disc comes before any stored or network names.
    if (cdText.found) {
        names.info = CdInformation{cdText.performer, cdText.album, QString(), QString(), true, cdText.titles};
        names.source = NameSource::CdText;
        return names;
    }
    // Set explicitly so that a record read from the database counts as loaded.
    if (ReadLocalCdDb(identity, names.info)) {
        names.info.loaded = true;
        names.source = NameSource::LocalDatabase;
        return names;
    }
    // With CDDB off, the default-built names come back.
    if (!cddb) return names;
    const CddbResult found = QueryCddb(LoadCddbServerSettings(), toc, timeoutSeconds, {}, cancelled);
    if (found.kind == CddbResult::Kind::Match) {
        QString error;
        if (!WriteLocalCdDb(identity, found.record, &error)) names.problems << error;
        names.info = CdInformation{found.record.artist, found.record.album, found.record.genre, found.record.year, true, found.record.titles};
        names.source = NameSource::Cddb;
    } else if (found.kind == CddbResult::Kind::NoMatch) {
        names.problems << kCddbNoMatch;
    } else if (found.kind == CddbResult::Kind::Error) {
        names.problems << found.error;
    }
    return names;
}

DiscNames FindDiscNames(const CdToc& toc, const CdDevice::CdText& cdText, bool musicBrainz, bool cddb, const ReleaseChooser& choose) {
    const QString identity = DiscIdentity(toc);
    QStringList problems;
    if (musicBrainz) {
        const MusicBrainzLookup found = LookUpMusicBrainzReleases(toc);
        if (!found.error.isEmpty()) problems << found.error;
        else if (found.releases.isEmpty()) problems << QStringLiteral("MusicBrainz knows no release of this disc.");
        // Unlike DiscNameLookup, this asks the chooser even for a single release and does not look
        // for a kept one.
        const int chosen = found.releases.isEmpty() ? -1 : choose(found.releases);
        if (chosen >= 0 && chosen < found.releases.size()) {
            DiscNames names = NamesOfRelease(found.releases[chosen], toc, identity);
            names.problems = problems + names.problems;
            return names;
        }
    }
    // Reached when MusicBrainz is off, found nothing or no release was chosen.
    DiscNames names = NamesAfterMusicBrainz(cdText, toc, identity, cddb);
    names.problems = problems + names.problems;
    return names;
}

}  // namespace sonivex
