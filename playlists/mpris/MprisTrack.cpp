/*
 * Builds what the media-player bus is told about one playlist row: a track id path and the
 * xesam/mpris metadata map. The tag is read through BuildManagerInfo into the shared reader, whose
 * length and embedded cover are then read. The cover goes to the cover file, which returns the art
 * URL.
 */
#include "MprisTrack.h"

#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <cmath>

#include "ManagerRows.h"
#include "MprisCover.h"
#include "cMP3Info.h"

namespace sonivex {

const char* const kMprisNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

QDBusObjectPath MprisTrackId(int row) {
    // Any negative row, not just -1, maps to the fixed no-track path.
    if (row < 0) return QDBusObjectPath(QString::fromLatin1(kMprisNoTrack));
    return QDBusObjectPath(QStringLiteral("/org/tarnwick/track/%1").arg(row));
}

QVariantMap MprisMetadata(cMP3Info& reader, MprisCoverFile& cover, const QString& path, int row, qint64 lengthMs) {
    // A row without a track, or an empty path, gets an empty map and no file is read.
    if (row < 0 || path.isEmpty()) return {};
    const ManagerInfo info = BuildManagerInfo(reader, path);
    QVariantMap m;
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(MprisTrackId(row)));
    // BuildManagerInfo left the reader on this file.
    if (lengthMs <= 0 && info.valid) lengthMs = std::llround(reader.totaltime() * 1000.0);
    // MPRIS wants microseconds: 215000 ms becomes 215000000.
    if (lengthMs > 0) m.insert(QStringLiteral("mpris:length"), QVariant::fromValue<qlonglong>(lengthMs * 1000));
    const QString title = info.title.trimmed();
    m.insert(QStringLiteral("xesam:title"), title.isEmpty() ? QFileInfo(path).fileName() : title);
    if (!info.artist.trimmed().isEmpty())
        m.insert(QStringLiteral("xesam:artist"), QStringList{info.artist.trimmed()});
    if (!info.album.trimmed().isEmpty()) m.insert(QStringLiteral("xesam:album"), info.album.trimmed());
    m.insert(QStringLiteral("xesam:url"), QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    const Id3v2Picture& picture = reader.id3v2().cover;
    const bool front = info.valid && picture.type == Id3v2Picture::kFrontCover;
    // Anything but a front cover from a valid tag passes an empty picture; mpris:artUrl is left
    // out when the URL comes back empty.
    const QString art = cover.urlFor(front ? picture : Id3v2Picture());
    if (!art.isEmpty()) m.insert(QStringLiteral("mpris:artUrl"), art);
    return m;
}

}  // namespace sonivex
