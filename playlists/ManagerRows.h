// What the manager tab shows of one MP3 file: its list row and its information panel. Both
// read the file through the tab's one cMP3Info reader.
#pragma once
#include <QString>
#include <QStringList>

namespace sonivex {

class cMP3Info;

inline const QString kNotValidMp3Row = QStringLiteral("Not a valid MP3 file!");

// One manager list row: its four cells (file name, "artist - title" or the not-valid text,
// time "mm:ss" or empty when not valid, full path) and the values they show.
struct ManagerRow {
    QString fileName, artistTitle, time, path;
    bool valid = false;  // the file has a valid MPEG stream header
    int seconds = 0;     // playing time rounded to whole seconds; 0 when not valid
    bool pending = false;  // only the name is known yet, or the file is read again
    // The file's size and modification time (ms since the epoch) when it was read; -1 unknown.
    qint64 size = -1, modified = -1;
    quint64 serial = 0;  // the model's number of the read it waits for or answers
    QStringList cells() const { return {fileName, artistTitle, time, path}; }
};
ManagerRow BuildManagerRow(cMP3Info& info, const QString& path);
// The row of a file not read yet: its name and path.
ManagerRow PendingManagerRow(const QString& path);
// Whether the row's file differs in size or modification time from when it was read.
bool FileChangedSinceRead(const ManagerRow& row);

// "artist - title" from the reader's tag, trimmed; `dropNul` removes NUL characters.
QString ArtistTitle(const cMP3Info& info, bool dropNul);

// The values of the information panel.
struct ManagerInfo {
    bool valid = false;
    QString fileName, fileSize, totalTime, streamLine;
    QString title, year, genre, artist, album, comment;  // comment holds the invalid text too
    QByteArray cover;  // the front cover's image bytes; empty without one
    QString gain;      // "gain -3.21 dB", the ReplayGain the player applies; "" without values
};
ManagerInfo BuildManagerInfo(cMP3Info& info, const QString& path);

inline const QString kInvalidMp3Panel = QStringLiteral("Invalid MP3 file!");

}  // namespace sonivex
