/*
 * Stages an output file in a hidden temporary file beside its destination and moves it into place
 * with one rename. The constructor reserves the file, the caller writes to path(), and commit()
 * renames it; the destructor removes the staged file unless commit succeeded. SameFilePath is the
 * clash test the split job uses to refuse a row that would write over its own source.
 */
#include "StagedOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "clsFileIo.h"
#include "mainbas.h"

namespace sonivex {

StagedOutput::StagedOutput(QString destination) : destination_(std::move(destination)) {
    const QString folder = GetFolder(destination_);
    // The name is ".<destination name>.XXXXXX.part" in the destination's own folder, where
    // QTemporaryFile replaces the X's with unique characters. An empty folder means the current
    // one.
    QTemporaryFile reserve(AddBackslash(folder.isEmpty() ? QStringLiteral(".") : folder) + QLatin1Char('.') +
                           GetFileName(destination_) + QStringLiteral(".XXXXXX.part"));
    // Auto-removal is off so the file outlives `reserve`; the destructor or a failed commit()
    // removes it instead.
    reserve.setAutoRemove(false);
    if (!reserve.open()) {
        error_ = QStringLiteral("cannot write in %1: %2").arg(folder, reserve.errorString());
        return;
    }
    staged_ = reserve.fileName();
}

StagedOutput::~StagedOutput() {
    if (!committed_ && !staged_.isEmpty()) RemovePartialFile(staged_);
}

QString StagedOutput::commit() {
    // No staged file means the constructor failed, and its error is returned again.
    if (staged_.isEmpty()) return error_;
    // rename(2) replaces the destination in one step; a folder or device there makes it fail.
    if (std::rename(QFile::encodeName(staged_).constData(), QFile::encodeName(destination_).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        // After a failed rename the staged file is removed and its path cleared, so the destructor
        // has nothing left to remove.
        RemovePartialFile(staged_);
        staged_.clear();
        return QStringLiteral("cannot write %1: %2").arg(destination_, reason);
    }
    // The temporary file was made private; the output gets the usual permissions.
    QFile::setPermissions(destination_, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    committed_ = true;
    return QString();
}

// Case-insensitive equal text counts as the same file first; canonical paths are compared only
// when both exist, so a destination not yet written matches only by spelling.
bool SameFilePath(const QString& a, const QString& b) {
    if (a.compare(b, Qt::CaseInsensitive) == 0) return true;
    const QFileInfo fa(a), fb(b);
    if (!fa.exists() || !fb.exists()) return false;
    return fa.canonicalFilePath() == fb.canonicalFilePath();
}

}  // namespace sonivex
