// The names of ripped files: "trackNN" or names made from the CD information. Titles, artist
// and album are outside input: a name made from them stays one file name inside the output
// folder, is never hidden and falls back to "trackNN" when the title is empty.
#pragma once
#include <QString>
#include <QStringList>

#include "CdInformation.h"

namespace sonivex {

enum class RipNaming {
    TrackNumber,             // "track03"
    NumberTitle,             // "03 Title"
    ArtistAlbumNumberTitle,  // "Artist - Album - 03 - Title"
};

// The choices in RipNaming order, as the CD tab's box shows them.
const QStringList& RipNamingChoices();
// The choice of a stored text ("0".."2"); TrackNumber for anything else.
RipNaming RipNamingFromText(const QString& text);
QString RipNamingText(RipNaming naming);

// The base name of the rip's log and CUE sheet: "Artist - Album", or "disc" without names.
QString RipAlbumName(const CdInformation& info);
// The base name (without extension) of the track at 1-based position `position`.
QString RipBaseName(RipNaming naming, const CdInformation& info, int position);

}  // namespace sonivex
