#include "SafeOutput.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "TemporaryOutputs.h"
#include "UniqueFd.h"
#include "mainbas.h"

namespace sonivex {
namespace {

QString systemReason(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

QString folderOf(const QString& path) {
    const QString folder = GetFolder(path);
    if (!path.contains(QLatin1Char('/'))) return QStringLiteral(".");
    return folder.isEmpty() ? QStringLiteral("/") : folder;
}

// rename() that fails with EEXIST instead of replacing an existing name.
int renameNoReplace(const char* from, const char* to) {
#ifdef SYS_renameat2
    const long rc = ::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    if (rc == 0) return 0;
    if (errno != ENOSYS && errno != EINVAL) return -1;
#endif
    // File systems without the flag: a hard link never replaces; then drop the old name.
    if (::link(from, to) != 0) return -1;
    ::unlink(from);
    return 0;
}

}  // namespace

QString SafeOutput::temporarySuffix() { return QStringLiteral(".tarnwick-part"); }

SafeOutput::SafeOutput(QString destination) : destination_(std::move(destination)) {}

SafeOutput::~SafeOutput() { discard(); }

bool SafeOutput::create(QString* error) {
    discard();
    QByteArray pattern = QFile::encodeName(folderOf(destination_) + QLatin1Char('/') + GetFileName(destination_) +
                                           QStringLiteral(".XXXXXX") + temporarySuffix());
    const int suffixLength = int(QFile::encodeName(temporarySuffix()).size());
    UniqueFd fd(::mkostemps(pattern.data(), suffixLength, O_CLOEXEC));
    if (!fd) {
        const int code = errno;
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(code == ENAMETOOLONG ? destination_ : folderOf(destination_),
                                                               systemReason(code));
        return false;
    }
    // mkostemps makes the file 0600; a finished output gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    (void)::fchmod(fd.get(), 0666 & ~mask);
    temporary_ = QFile::decodeName(pattern);
    pending_ = true;
    registerTemporaryOutput(temporary_);
    return true;
}

QString SafeOutput::commit(bool overwrite) {
    if (!pending_) return QStringLiteral("cannot write %1: the output was not made").arg(destination_);
    // A name that differs only in letter case is the existing file: it is the one replaced
    // (or the one that refuses the output), so no second spelling appears beside it.
    const QString existing = ExistingNameIgnoringCase(destination_);
    const QString target = existing.isEmpty() ? destination_ : existing;
    if (!overwrite && !existing.isEmpty()) {
        discard();
        return QStringLiteral("cannot write %1: the file exists").arg(existing);
    }
    const QByteArray to = QFile::encodeName(target);
    if (overwrite) {
        // Replacing is asked for, but never a folder or a device under the name.
        struct stat st;
        if (::lstat(to.constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
            discard();
            return QStringLiteral("cannot write %1: not a regular file").arg(target);
        }
    }
    const QByteArray from = QFile::encodeName(temporary_);
    const int rc = overwrite ? ::rename(from.constData(), to.constData()) : renameNoReplace(from.constData(), to.constData());
    if (rc != 0) {
        const int code = errno;
        discard();
        if (code == EEXIST) return QStringLiteral("cannot write %1: the file exists").arg(target);
        return QStringLiteral("cannot write %1: %2").arg(target, systemReason(code));
    }
    settle(target);
    return QString();
}

QString SafeOutput::partialName(const QString& destination, int n) {
    const QString name = GetFileName(destination);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const QString mark = n <= 1 ? QStringLiteral(".partial") : QStringLiteral(".partial-%1").arg(n);
    return destination.left(destination.size() - name.size()) + base + mark + extension;
}

QString SafeOutput::keepPartial() {
    if (!pending_) return QStringLiteral("cannot write %1: the output was not made").arg(destination_);
    const QByteArray from = QFile::encodeName(temporary_);
    // The destination name when nothing has it, else the first free partial name; a name
    // taken meanwhile (EEXIST) moves on to the next.
    constexpr int kMostNames = 1000;
    for (int n = 0; n <= kMostNames; ++n) {
        const QString name = n == 0 ? destination_ : partialName(destination_, n);
        if (!ExistingNameIgnoringCase(name).isEmpty()) continue;
        if (renameNoReplace(from.constData(), QFile::encodeName(name).constData()) == 0) {
            settle(name);
            return QString();
        }
        if (errno == EEXIST) continue;
        const int code = errno;
        discard();
        return QStringLiteral("cannot write %1: %2").arg(name, systemReason(code));
    }
    discard();
    return QStringLiteral("cannot write %1: no free name for the partial file").arg(partialName(destination_, 1));
}

void SafeOutput::settle(const QString& name) {
    unregisterTemporaryOutput(temporary_);
    pending_ = false;
    placed_ = name;
}

void SafeOutput::discard() {
    if (!pending_) return;
    const QByteArray name = QFile::encodeName(temporary_);
    struct stat st;
    if (::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(name.constData());
    unregisterTemporaryOutput(temporary_);
    pending_ = false;
}

SafeOutputResult WriteThroughSafeOutput(const QString& destination, bool overwrite,
                                        const std::function<RowStepResult(const QString&)>& step,
                                        const std::function<bool()>& cancelled) {
    SafeOutputResult r;
    SafeOutput out(destination);
    if (!out.create(&r.result)) return r;
    const RowStepResult stepped = step(out.temporaryPath());
    r.result = stepped.error;
    if (cancelled && cancelled()) {
        struct stat st;
        const QByteArray temporary = QFile::encodeName(out.temporaryPath());
        if (::stat(temporary.constData(), &st) != 0 || st.st_size == 0) {
            r.result = kStopped;  // nothing to keep; the old destination stays
            return r;
        }
        const QString kept = out.keepPartial();
        r.keptPartial = kept.isEmpty();
        r.result = r.keptPartial ? kStoppedPartialKept : kept;
        r.file = out.placed();
        return r;
    }
    if (r.result.isEmpty()) {
        r.result = out.commit(overwrite);
    } else if (stepped.partialUsable) {
        // Audio worth keeping from a row that failed is kept as a stop keeps it: never over an
        // existing file, beside it under a free name. The row's result stays its failure and
        // tells where the audio went when that is not the destination.
        const QString kept = out.keepPartial();
        r.keptPartial = kept.isEmpty();
        if (!r.keptPartial)
            r.result += QStringLiteral("; the audio was not kept: ") + kept;
        else if (out.placed() != destination)
            r.result += QStringLiteral("; kept as %1 beside the existing file, which stays").arg(out.placed());
    }
    r.file = out.placed();
    return r;
}

}  // namespace sonivex
