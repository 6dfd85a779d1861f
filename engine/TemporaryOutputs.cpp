/*
 * Keeps a process-wide list of output files in progress, so a fault path can delete them without
 * running the destructors that normally would.
 */
#include "TemporaryOutputs.h"

#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace sonivex {
namespace {

QStringList& registry() {
    static QStringList paths;
    return paths;
}

}  // namespace

void registerTemporaryOutput(const QString& path) {
    // Each path is listed once, so a single unregister removes it.
    if (!registry().contains(path)) registry().append(path);
}

void unregisterTemporaryOutput(const QString& path) { registry().removeAll(path); }

void removeTemporaryOutputs() {
    for (const QString& path : std::as_const(registry())) {
        const QByteArray name = QFile::encodeName(path);
        struct stat st;
        // lstat, not stat: a symbolic link at the path is neither followed nor removed; only
        // regular files are unlinked.
        if (::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(name.constData());
    }
    registry().clear();
}

}  // namespace sonivex
