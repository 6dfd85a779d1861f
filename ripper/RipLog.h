// The rip log (NAME.log) and CUE sheet (NAME.cue) written beside the tracks: the drive, its
// read offset and the read mode, the disc's ids, and per track its range, peak level, test and
// copy CRC32, AccurateRip checksums and result, and its errors; the CUE sheet lists the output
// files with titles and performers, so that the album can be written back or split later.
#pragma once
#include <QList>
#include <QString>

#include "CdInformation.h"
#include "SecureRead.h"
#include "modAKRip32.h"

namespace sonivex {

struct RipLogTrack {
    int position = 0;
    TrackReadCheck check;
    QString error;        // "" when the track was written
    QString accurateRip;  // "matches N submissions", "no match", "not in database"
    QString file;         // the output file's name (without folder)
};

struct RipLog {
    QString drive;
    int offset = 0;
    CdReadMode mode = CdReadMode::Secure;
    CdToc toc;
    CdInformation info;
    QString musicBrainzId;  // "" when unknown
    QList<RipLogTrack> tracks;
};

QString RipLogText(const RipLog& log);
QString RipCueText(const RipLog& log);
// Writes "<folder>/<name>.log" and ".cue" (replacing older ones): "" or why not, naming the file.
[[nodiscard]] QString WriteRipLog(const RipLog& log, const QString& folder, const QString& name);

}  // namespace sonivex
