/*
 * Builds what the manager tab shows of one file through a cMP3Info reader shared by the callers.
 * Each builder points the reader at its path and reads it, so the reader is left holding the last
 * file read. A row is stamped with the file's size and modification time, which
 * FileChangedSinceRead later compares against a fresh stamp.
 */
#include "ManagerRows.h"

#include <QDateTime>
#include <QFileInfo>
#include <cmath>

#include "TagSettings.h"
#include "cMP3Info.h"
#include "mainbas.h"

namespace sonivex {

QString ArtistTitle(const cMP3Info& info, bool dropNul) {
    QString text = info.Artist().trimmed() + QStringLiteral(" - ") + info.title().trimmed();
    if (dropNul) text.remove(QChar(0));
    return text;
}

namespace {
// A missing file gets -1 for both values. A row of a file that is still missing therefore compares
// unchanged, and it differs once the file appears.
void stampRow(ManagerRow& row) {
    const QFileInfo file(row.path);
    row.size = file.exists() ? file.size() : -1;
    row.modified = file.exists() ? file.lastModified().toMSecsSinceEpoch() : -1;
}
}  // namespace

bool FileChangedSinceRead(const ManagerRow& row) {
    // A pending row is read anyway, so it is never reported as changed.
    if (row.pending) return false;
    ManagerRow now;
    now.path = row.path;
    stampRow(now);
    return now.size != row.size || now.modified != row.modified;
}

ManagerRow BuildManagerRow(cMP3Info& info, const QString& path) {
    ManagerRow row;
    row.path = path;
    row.fileName = GetFileName(path);
    // Stamped before reading: a change during the read shows as a change afterwards.
    stampRow(row);
    info.setFileName(path);
    info.ReadMP3Header();
    info.ReadTagFields();  // a row shows no cover
    if (info.ValidHeader()) {
        row.valid = true;
        // Rounded to the nearest second, e.g. 212.6 s becomes 213, and the time cell is formatted
        // from that rounded value.
        row.seconds = static_cast<int>(std::lround(info.totaltime()));
        row.artistTitle = ArtistTitle(info, true);
        row.time = FormatTimeMs(row.seconds);
    } else {
        row.artistTitle = kNotValidMp3Row;
    }
    return row;
}

ManagerRow PendingManagerRow(const QString& path) {
    ManagerRow row;
    row.path = path;
    row.fileName = GetFileName(path);
    row.pending = true;
    return row;
}

ManagerInfo BuildManagerInfo(cMP3Info& info, const QString& path) {
    ManagerInfo m;
    info.setFileName(path);
    info.ReadMP3Header();
    info.ReadTag();
    m.fileName = GetFileName(path);
    // The size is 0 when the path is not a regular file.
    m.fileSize = FormatKilobytes(QFileInfo(path).isFile() ? QFileInfo(path).size() : 0);
    if (!info.ValidHeader()) {
        m.comment = kInvalidMp3Panel;
        return m;
    }
    m.valid = true;
    const QString gap(10, QLatin1Char(' '));
    // The panel truncates instead of rounding, e.g. 212.9 s shows "212 seconds" while the row
    // shows 213. Stream fields are separated by ten spaces.
    m.totalTime = QString::number(static_cast<long long>(info.totaltime())) + QStringLiteral(" seconds");
    m.streamLine = info.id() + gap + info.Layer() + gap + info.BitrateText() +
                   gap + QString::number(info.Frequency()) + QStringLiteral("Hz") + gap + info.Mode();
    m.title = info.title();
    m.year = info.Year();
    m.genre = info.Genre();
    m.artist = info.Artist();
    m.album = info.Album();
    m.comment = info.Comment();
    m.cover = info.id3v2().cover.data;
    m.gain = PlaybackGainText(info.id3v2().userTexts, StoredReplayGainMode());
    return m;
}

}  // namespace sonivex
