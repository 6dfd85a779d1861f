// An album file split by its CUE sheet: one segment per track, from its INDEX 01 to the next
// track's (the last to the end of the file), tagged with the track's title and performer (else
// the disc's), the disc's title as the album and the track number N/M.
#pragma once
#include <QString>

#include "CueSheet.h"
#include "SplitPresets.h"

namespace sonivex {

struct CueSplitPlan {
    QString audio;  // the file split
    SourceLength length;
    QList<PresetSegment> segments;
};

// Reads the sheet `sheetPath` (a regular file) and plans the split of the one file it names,
// found relative to the sheet, or of `audioPath` when that is not empty. "" or why not, naming
// the sheet or the file ("album.cue: the file \"a.mp3\" it names does not exist").
[[nodiscard]] QString PlanCueSplit(const QString& sheetPath, const QString& audioPath, CueSplitPlan& plan);

// The segments of `sheet`'s tracks in a file of `length`; "" or why the sheet does not fit
// the file (a track starting at or after the end, two tracks starting together, more than
// one file).
[[nodiscard]] QString CueSegments(const CueSheet& sheet, const SourceLength& length, QList<PresetSegment>& segments);

}  // namespace sonivex
