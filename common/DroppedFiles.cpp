#include "DroppedFiles.h"

#include <QDir>
#include <QFileInfo>

namespace sonivex {
namespace {

bool hasSuffix(const QFileInfo& info, const QStringList& suffixes) {
    return suffixes.contains(info.suffix(), Qt::CaseInsensitive);
}

}  // namespace

SortedFiles SortFiles(const QStringList& paths, const QStringList& suffixes) {
    SortedFiles sorted;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            // Suffixes are matched in any case, so "*.MP3" files come along too.
            const QFileInfoList all =
                QDir(info.absoluteFilePath()).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
            int taken = 0;
            for (const QFileInfo& e : all) {
                if (e.isFile() && hasSuffix(e, suffixes)) {
                    sorted.accepted << e.absoluteFilePath();
                    ++taken;
                }
            }
            if (taken == 0) sorted.refused << path;
        } else if (info.isFile() && hasSuffix(info, suffixes)) {
            sorted.accepted << info.absoluteFilePath();
        } else {
            sorted.refused << path;
        }
    }
    return sorted;
}

QString NamesMessage(const QString& heading, const QStringList& names) {
    constexpr int kShown = 10;
    QString text = heading;
    for (int i = 0; i < names.size() && i < kShown; ++i) text += QLatin1Char('\n') + names[i];
    if (names.size() > kShown) text += QStringLiteral("\n... and %1 more").arg(names.size() - kShown);
    return text;
}

QString RefusedFilesMessage(const QStringList& refused, const QString& whatIsTaken) {
    if (refused.isEmpty()) return QString();
    return NamesMessage(QStringLiteral("These files were not added (%1):").arg(whatIsTaken), refused);
}

}  // namespace sonivex
