// What the program knows about the disc in the CD tab's drive: the artist, album, genre and
// year fields with the loaded flag, and the shared 1-based list of track titles. A CDDB
// query and the local CD database fill them; the CD tab shows them; the rip job tags from them.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

#include "modAKRip32.h"
#include "ControlText.h"

namespace sonivex {

struct CdInformation {
    QString artist, album, genre, year;
    bool loaded = false;  // the disc's local database file was read or a query just succeeded
    QStringList titles;   // titles[i - 1] is the title of track i

    // The title of track `p` (1-based), "" when none is stored for it.
    QString title(int p) const { return p >= 1 && p <= titles.size() ? titles[p - 1] : QString(); }
    void clear() { *this = CdInformation{}; }
};

// The program-wide record.
CdInformation& cdInformation();

// The disc's CDDB id, from the track starts and the lead-out (blocks from the disc start).
uint32_t CddbDiscId(const CdToc& toc);
// The id as the disc identity: eight lower-case hexadecimal digits.
QString DiscIdentity(const CdToc& toc);

// A CDDB match as the local database keeps it.
struct CdDbRecord {
    QString discId, artist, album, genre, year, lengthText;
    QStringList titles;
};

// programFolder() + "/localdb".
QString LocalCdDbFolder();
// The file of a disc identity (blanks trimmed): LocalCdDbFolder() + "/" + identity + ".cdb".
QString LocalCdDbPath(const QString& identity);

// Writes the disc's file (replacing an earlier one; folder created when missing). Each value
// is kept on its line: line breaks become blanks. An empty identity names no disc: nothing
// is written and the result is true. On failure `error` names the file and the reason.
[[nodiscard]] bool WriteLocalCdDb(const QString& identity, const CdDbRecord& record, QString* error);

// Reads the disc's file into `info` (artist, album, genre, year, the titles by the number of
// their "TitleN" key; the loaded flag is not touched). The file is read once. False, with
// `info` unchanged, when there is no such file.
[[nodiscard]] bool ReadLocalCdDb(const QString& identity, CdInformation& info);


}  // namespace sonivex
