#include "RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sonivex {
namespace {

QString readError(const QString& path, const QString& reason) {
    return QStringLiteral("cannot read %1: %2").arg(path, reason);
}

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

}  // namespace

UniqueFd openRegularFileDescriptor(const QString& path, QString* reason) {
    if (path.isEmpty()) {
        setError(reason, QStringLiteral("no file name"));
        return UniqueFd();
    }
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait forever.
    UniqueFd fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd) {
        setError(reason, QString::fromLocal8Bit(std::strerror(errno)));
        return UniqueFd();
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) {
        setError(reason, QString::fromLocal8Bit(std::strerror(errno)));
        return UniqueFd();
    }
    if (!S_ISREG(st.st_mode)) {
        setError(reason, S_ISDIR(st.st_mode) ? QStringLiteral("is a folder") : QStringLiteral("not a regular file"));
        return UniqueFd();
    }
    // Reads of a regular file never block; clear the flag so that nothing downstream sees it.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) (void)::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool openRegularFile(QFile& file, const QString& path, QString* error) {
    QString reason;
    UniqueFd fd = openRegularFileDescriptor(path, &reason);
    if (!fd) {
        setError(error, readError(path, reason));
        return false;
    }
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        setError(error, readError(path, file.errorString()));
        return false;
    }
    (void)fd.release();  // the file closes it now
    return true;
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, QString* error) {
    QFile file;
    if (!openRegularFile(file, path, error)) return std::nullopt;
    if (file.size() > maxBytes) {
        setError(error, readError(path, QStringLiteral("the file is larger than %1 MB").arg(maxBytes / (1024 * 1024))));
        return std::nullopt;
    }
    // The size may grow while reading: never take more than the limit (and never reserve the
    // whole limit for a small file).
    QByteArray data = file.read(std::min(maxBytes, file.size()) + 1);
    if (data.size() > maxBytes) {
        setError(error, readError(path, QStringLiteral("the file is larger than %1 MB").arg(maxBytes / (1024 * 1024))));
        return std::nullopt;
    }
    if (file.error() != QFileDevice::NoError) {
        setError(error, readError(path, file.errorString()));
        return std::nullopt;
    }
    return data;
}

bool PathEntryExists(const QString& path) {
    if (path.isEmpty()) return false;
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

}  // namespace sonivex
