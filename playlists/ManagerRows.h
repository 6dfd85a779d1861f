// What the manager tab shows of one MP3 file: its list row and its information panel. Both
// read the file through the tab's one cMP3Info reader.
#pragma once
#include <QString>
#include <QStringList>

namespace sonivex {

class cMP3Info;

inline const QString kNotValidMp3Row = QStringLiteral("Not a valid MP3 file!");

// The four cells of a manager list row: file name, "artist - title" (or the not-valid text),
// time "mm:ss" (empty when not valid), full path.
struct ManagerRow {
    QString fileName, artistTitle, time, path;
    QStringList cells() const { return {fileName, artistTitle, time, path}; }
};
ManagerRow BuildManagerRow(cMP3Info& info, const QString& path);

// "artist - title" from the reader's tag, trimmed; `dropNul` removes NUL characters.
QString ArtistTitle(const cMP3Info& info, bool dropNul);

// The values of the information panel.
struct ManagerInfo {
    bool valid = false;
    QString fileName, fileSize, totalTime, streamLine;
    QString title, year, genre, artist, album, comment;  // comment holds the invalid text too
};
ManagerInfo BuildManagerInfo(cMP3Info& info, const QString& path);

inline const QString kInvalidMp3Panel = QStringLiteral("Invalid MP3 file!");

}  // namespace sonivex
