#include "AppIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace sonivex {

void applyAppIdentity() {
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Sonivex"));
}

QString programFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.local/share/Velmora/Sonivex");
    QDir().mkpath(dir);
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
    return dir;
}

QString defaultMusicFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/Music");
    return dir;
}

QString installedDataFolder() {
    const QString appDir = QCoreApplication::applicationDirPath();
    return QDir::cleanPath(appDir + QStringLiteral("/../share/sonivex"));
}

}  // namespace sonivex
