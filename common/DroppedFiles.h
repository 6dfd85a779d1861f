// Files handed to a list from outside the program (dropped on it, or named on the command
// line): which of them the list takes, and a message naming the ones it does not.
#pragma once
#include <QString>
#include <QStringList>

namespace sonivex {

struct SortedFiles {
    QStringList accepted;  // in the order given; a folder's files in name order
    QStringList refused;   // paths the list does not take
};

// Sorts `paths` for a list that takes files ending in one of `suffixes` (without the dot,
// any case). A folder stands for its own files with those suffixes (not its sub-folders);
// a folder without any is refused. Only regular files are taken: a missing path, a device,
// a FIFO or a file of another kind is refused.
SortedFiles SortFiles(const QStringList& paths, const QStringList& suffixes);

// One message naming the refused files (at most 10, then how many more), e.g.
// "These files were not added (only MP3 files are taken here):" followed by one name per line.
// "" when nothing was refused.
QString RefusedFilesMessage(const QStringList& refused, const QString& whatIsTaken);

// `heading`, then the names one per line (at most 10, then how many more).
QString NamesMessage(const QString& heading, const QStringList& names);

}  // namespace sonivex
