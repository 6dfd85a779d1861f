// What the bus is told about one file of the manager: its track id and the metadata map of
// the media-player interface (xesam and mpris keys).
#pragma once
#include <QDBusObjectPath>
#include <QString>
#include <QVariantMap>

namespace sonivex {

class cMP3Info;

// The track id of playlist row `row` (from 0); a fixed "no track" path for -1.
QDBusObjectPath MprisTrackId(int row);
extern const char* const kMprisNoTrack;

class MprisCoverFile;

// The metadata of `path` at playlist row `row`: track id, length (microseconds), title (the
// file name when the tag has none), artists, album, the file's URL and, when its tag holds a
// front cover, the URL of that picture written to `cover`. `lengthMs` overrides the length
// read from the file when above 0. Empty for row -1.
QVariantMap MprisMetadata(cMP3Info& reader, MprisCoverFile& cover, const QString& path, int row, qint64 lengthMs);

}  // namespace sonivex
