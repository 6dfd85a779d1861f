// Checks made before a job writes anything: the rows' destinations against each other and
// against the sources, and the output folder the job writes into.
#pragma once
#include <QList>
#include <QString>

namespace sonivex {

// One row as the checks see it: what it reads and what it writes.
struct PlannedOutput {
    QString source;  // "" when the row reads no file (a CD track)
    QString destination;
    int row = 0;  // the row's number as the user sees it (1-based); 0: its place in the list
};

// "" when no destination is the source of a row or the destination of another row; otherwise
// one message naming every clash by row number (PlannedOutput::row), e.g.
// "Nothing was converted: row 1 writes /m/SONG.WAV, the source of row 2." (or "row 1 writes
// /m/SONG.MP3, its own source"). Paths are compared
// as the files they name (links and "." and ".." resolved, the same file by two names).
[[nodiscard]] QString CheckBatchOutputs(const QList<PlannedOutput>& rows, const QString& verb = QStringLiteral("converted"));

// True when `a` and `b` name the same file: equal ignoring letter case (the lists' rule), or
// the same existing file reached through another spelling (a link, "./", "..").
bool SameFilePath(const QString& a, const QString& b);

// Makes `folder` and any missing parents; "" or "cannot create FOLDER: REASON".
[[nodiscard]] QString MakeOutputFolder(const QString& folder);

}  // namespace sonivex
