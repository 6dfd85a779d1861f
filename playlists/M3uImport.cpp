#include "M3uImport.h"

#include "RegularFile.h"

#include "PlaylistStore.h"
#include "mainbas.h"

namespace sonivex {

QString M3uLineToPath(const QString& rawLine, const QString& listFolder) {
    if (rawLine.startsWith(QLatin1Char('#'))) return QString();
    QString line = rawLine;
    line.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString path;
    const bool driveLetter = line.size() >= 2 && line.at(0).isLetter() && line.at(0).unicode() < 128 &&
                             line.at(1) == QLatin1Char(':');
    if (line.startsWith(QLatin1Char('/')) || driveLetter) {
        path = line;
    } else {
        path = AddBackslash(listFolder) + line;
    }
    if (GetExtension(path).trimmed() != QLatin1String("MP3")) return QString();
    return path;
}

bool ReadM3u(const QString& m3uPath, QStringList& entries, const std::function<void()>& afterLine, QString* error) {
    entries.clear();
    const std::optional<QByteArray> data = readRegularFile(m3uPath, kMaxListFileSize, error);
    if (!data) return false;
    const QStringList lines = SplitLines(QString::fromUtf8(*data));
    const QString folder = GetFolder(m3uPath);
    for (const QString& line : lines) {
        const QString path = M3uLineToPath(line, folder);
        if (!path.isEmpty()) entries << path;
        if (afterLine) afterLine();
    }
    return true;
}

}  // namespace sonivex
