#include "StartupFiles.h"

#include <QDir>
#include <QFile>

#include "AppIdentity.h"

namespace sonivex {

QString installedDefaultTagFile() { return installedDataFolder() + QStringLiteral("/zqdata.dat"); }

bool prepareDataFolder() {
    const QString folder = programFolder();
    if (!QDir(folder).exists()) return false;
    const QString target = folder + QStringLiteral("/zqdata.dat");
    if (!QFile::exists(target) && QFile::exists(installedDefaultTagFile())) {
        if (QFile::copy(installedDefaultTagFile(), target)) {
            // The shipped copy may be read-only; the user's copy is theirs to change.
            QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner | QFile::ReadOwner);
        }
    }
    return true;
}

}  // namespace sonivex
