/*
 * Keeps at most one cover image file for this process and hands out its file URL. urlFor()
 * rewrites the file only when the target path or the bytes differ from what was last written. It
 * writes through QSaveFile, so a reader only ever finds a complete image. An empty picture or a
 * failed write deletes the file and returns "", and the destructor deletes it as well.
 */
#include "MprisCover.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include "Id3v2Tag.h"

namespace sonivex {
namespace {

// The folder of the cover files, made private to the user; "" when it cannot be made.
QString coverFolder() {
    // The runtime folder is used only when the variable is set and the folder exists; otherwise
    // the generic cache location is used.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString base = !runtime.isEmpty() && QDir(runtime).exists()
                             ? runtime
                             : QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty()) return {};
    const QString folder = base + QStringLiteral("/tarnwick");
    if (!QDir().mkpath(folder)) return {};
    // The folder is restricted to its owner on every lookup.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

QString extensionOf(const Id3v2Picture& picture) {
    const QString mime = picture.mimeType.toLower();
    // The type comes from the MIME suffix or the data's leading bytes. Anything not PNG or GIF is
    // written as jpg.
    if (mime.endsWith(QLatin1String("png")) || picture.data.startsWith("\x89PNG")) return QStringLiteral("png");
    if (mime.endsWith(QLatin1String("gif")) || picture.data.startsWith("GIF8")) return QStringLiteral("gif");
    return QStringLiteral("jpg");
}

}  // namespace

MprisCoverFile::~MprisCoverFile() { remove(); }

void MprisCoverFile::remove() {
    if (!path_.isEmpty()) QFile::remove(path_);
    path_.clear();
    written_.clear();
}

QString MprisCoverFile::urlFor(const Id3v2Picture& picture) {
    if (picture.data.isEmpty()) {
        remove();
        return {};
    }
    const QString folder = coverFolder();
    if (folder.isEmpty()) {
        remove();
        return {};
    }
    // The process id in the name keeps two instances from sharing a file, as in cover-4321.png.
    const QString path = QStringLiteral("%1/cover-%2.%3")
                             .arg(folder)
                             .arg(QCoreApplication::applicationPid())
                             .arg(extensionOf(picture));
    // The same bytes at the same path are not written again.
    if (path != path_ || picture.data != written_) {
        // Written beside and renamed over the last cover: a reader never sees half a picture.
        QSaveFile file(path);
        // Without the fallback, a folder where the rename cannot be done makes commit() fail
        // instead of writing in place.
        file.setDirectWriteFallback(false);
        if (!file.open(QIODevice::WriteOnly) || file.write(picture.data) != picture.data.size() || !file.commit()) {
            remove();
            return {};
        }
        // When only the extension changes, the old file is removed after the new one has been
        // committed.
        if (path != path_ && !path_.isEmpty()) QFile::remove(path_);
        path_ = path;
        written_ = picture.data;
    }
    // FullyEncoded percent-encodes spaces and other special characters in the path.
    return QUrl::fromLocalFile(path_).toString(QUrl::FullyEncoded);
}

}  // namespace sonivex
