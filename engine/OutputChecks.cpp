#include "OutputChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "mainbas.h"

namespace sonivex {
namespace {

// What a path names: the device and inode of an existing file, else its resolved spelling.
// Names that differ only in letter case name one file (an output takes the existing file's
// place rather than making a second spelling beside it).
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    QString spelling;

    bool operator==(const FileIdentity& o) const {
        if (exists && o.exists) return device == o.device && inode == o.inode;
        return spelling.compare(o.spelling, Qt::CaseInsensitive) == 0;
    }
};

FileIdentity identityOf(const QString& path) {
    FileIdentity id;
    struct stat st;
    const QString existing = ExistingNameIgnoringCase(path);
    if (::stat(QFile::encodeName(existing.isEmpty() ? path : existing).constData(), &st) == 0) {
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
    }
    // A missing file: its folder resolved (links, ".", "..") and its own name.
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    id.spelling = (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + QLatin1Char('/') + info.fileName();
    return id;
}

}  // namespace

QString CheckBatchOutputs(const QList<PlannedOutput>& rows, const QString& verb) {
    QList<FileIdentity> sources, destinations;
    for (const PlannedOutput& r : rows) {
        sources << identityOf(r.source);
        destinations << identityOf(r.destination);
    }
    const auto number = [&rows](qsizetype i) { return rows[i].row > 0 ? qsizetype(rows[i].row) : i + 1; };
    QStringList clashes;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        for (qsizetype j = 0; j < rows.size(); ++j) {
            if (rows[j].source.isEmpty() || !(destinations[i] == sources[j])) continue;
            if (i == j) clashes << QStringLiteral("row %1 writes %2, its own source").arg(number(i)).arg(rows[i].destination);
            else clashes << QStringLiteral("row %1 writes %2, the source of row %3").arg(number(i)).arg(rows[i].destination).arg(number(j));
        }
        for (qsizetype j = i + 1; j < rows.size(); ++j) {
            if (destinations[i] == destinations[j])
                clashes << QStringLiteral("rows %1 and %2 both write %3").arg(number(i)).arg(number(j)).arg(rows[i].destination);
        }
    }
    if (clashes.isEmpty()) return QString();
    return QStringLiteral("Nothing was %1: %2.").arg(verb, clashes.join(QStringLiteral("; ")));
}

bool SameFilePath(const QString& a, const QString& b) {
    if (a.compare(b, Qt::CaseInsensitive) == 0) return true;
    const QFileInfo fa(a), fb(b);
    if (!fa.exists() || !fb.exists()) return false;
    return fa.canonicalFilePath() == fb.canonicalFilePath();
}

QString MakeOutputFolder(const QString& folder) {
    if (folder.isEmpty() || QFileInfo(folder).isDir()) return QString();
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    // Each missing level in turn, so that the reason names the level that failed.
    for (qsizetype at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path.at(at) != '/') continue;
        const QByteArray level = path.left(at);
        if (::mkdir(level.constData(), 0777) != 0 && errno != EEXIST)
            return QStringLiteral("cannot create %1: %2").arg(QFile::decodeName(level), QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (!QFileInfo(folder).isDir()) return QStringLiteral("cannot create %1: not a folder").arg(folder);
    return QString();
}

}  // namespace sonivex
