/*
 * Turns an M3U list into paths of existing MP3 files. ReadM3u reads the list under a size limit
 * and splits it into lines. It passes each line through M3uLineToPath, resolving it against the
 * list's own cleaned folder. It keeps only paths that name an existing file, and reports web
 * addresses and missing files to `skipped`.
 */
#include "M3uImport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "RegularFile.h"

#include "PlaylistStore.h"
#include "mainbas.h"

namespace sonivex {

bool IsM3uUrl(const QString& line) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+://"));
    return scheme.match(line.trimmed()).hasMatch();
}

QString M3uLineToPath(const QString& rawLine, const QString& listFolder) {
    if (rawLine.startsWith(QLatin1Char('#')) || IsM3uUrl(rawLine)) return QString();
    QString line = rawLine;
    line.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString path;
    // A drive-letter path is an ASCII letter followed by ":". It is kept as written and not
    // cleaned, e.g. "C:/Music/a.mp3".
    const bool driveLetter = line.size() >= 2 && line.at(0).isLetter() && line.at(0).unicode() < 128 &&
                             line.at(1) == QLatin1Char(':');
    if (driveLetter) {
        path = line;
    } else if (line.startsWith(QLatin1Char('/'))) {
        path = QDir::cleanPath(line);
    } else {
        path = QDir::cleanPath(AddBackslash(listFolder) + line);
    }
    if (GetExtension(path).trimmed() != QLatin1String("MP3")) return QString();
    return path;
}

bool ReadM3u(const QString& m3uPath, QStringList& entries, const std::function<void()>& afterLine, QString* error,
             QStringList* skipped) {
    entries.clear();
    if (skipped) skipped->clear();
    const std::optional<QByteArray> data = readRegularFile(m3uPath, kMaxListFileSize, error);
    if (!data) return false;
    const QStringList lines = SplitLines(QString::fromUtf8(*data));
    const QString folder = QDir::cleanPath(QFileInfo(m3uPath).absolutePath());
    for (const QString& line : lines) {
        const QString path = M3uLineToPath(line, folder);
        // The URL test is repeated because M3uLineToPath returns "" for comments and addresses
        // alike. A line starting with "#" is never reported as skipped, even when it looks like an
        // address.
        const bool url = IsM3uUrl(line) && !line.startsWith(QLatin1Char('#'));
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            entries << path;
        } else if (skipped && (url || !path.isEmpty())) {
            *skipped << line.trimmed();
        }
        // This runs for every line, including comments and blank lines, not only for entries.
        if (afterLine) afterLine();
    }
    return true;
}

}  // namespace sonivex
