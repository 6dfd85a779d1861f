#include "Renamer.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cMP3Info.h"
#include "mainbas.h"

namespace sonivex {

const QStringList& RenamePatterns() {
    static const QStringList patterns = {
        QStringLiteral("<Title>"),
        QStringLiteral("<Artist>-<Title>"),
        QStringLiteral("<Album>-<Title>"),
        QStringLiteral("<Artist>-<Album>-<Title>"),
        QStringLiteral("<No.>-<Artist>-<Title>"),
        QStringLiteral("<No.>-<Artist>-<Album>-<Title>"),
    };
    return patterns;
}

QString RenameRowNumber(int rowNumber) {
    return rowNumber < 10 ? QStringLiteral("0") + QString::number(rowNumber) : QString::number(rowNumber);
}

QString FileNamePart(const QString& tagText) {
    QString part = tagText;
    part.remove(QChar(0));
    for (QChar& c : part) {
        if (c == QLatin1Char('/') || c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char('_');
    }
    return part.trimmed();
}

QString SafeNamePart(const QString& text) {
    QString part = FileNamePart(text);
    while (part.startsWith(QLatin1Char('.'))) part.remove(0, 1);
    return part.trimmed();
}

QString FitBaseName(QString name) {
    while (name.toUtf8().size() > kMaxBaseNameBytes) {
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    return name.trimmed();
}

QString RenamedBaseName(const cMP3Info& tagged, int pattern, int rowNumber) {
    const QString t = FileNamePart(tagged.title());
    const QString a = FileNamePart(tagged.Artist());
    const QString l = FileNamePart(tagged.Album());
    QStringList fields;
    switch (pattern) {
    case 0: fields = {t}; break;
    case 2: fields = {l, t}; break;
    case 3: fields = {a, l, t}; break;
    case 4: fields = {a, t}; break;
    case 5: fields = {a, l, t}; break;
    case 1:
    default: fields = {a, t}; break;
    }
    // A missing field is left out with its separator; without any tag text there is no name.
    fields.removeAll(QString());
    if (fields.isEmpty()) return QString();
    if (pattern == 4 || pattern == 5) fields.prepend(RenameRowNumber(rowNumber));
    QString base = fields.join(QLatin1Char('-'));
    // Never a hidden file: a title such as "." or ".." must not give "..mp3".
    while (base.startsWith(QLatin1Char('.'))) base.remove(0, 1);
    return base.trimmed();
}

namespace {

// Why the file at `path` cannot be renamed at all, or "".
QString fileProblem(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return QStringLiteral("no such file");
    if (!info.isFile() || info.isSymLink()) return QStringLiteral("not a regular file");
    return QString();
}

}  // namespace

QList<RenameRow> BuildRenamePreview(cMP3Info& reader, const QStringList& paths, int pattern) {
    QList<RenameRow> rows;
    rows.reserve(paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths.at(i);
        RenameRow row;
        row.sourceName = GetFileName(path);
        row.sourcePath = path;
        row.newName = row.sourceName;
        row.problem = fileProblem(path);
        if (row.problem.isEmpty()) {
            reader.setFileName(path);
            reader.ReadMP3Header();
            reader.ReadTag();
            // A file without a frame header keeps its name.
            if (reader.ValidHeader()) {
                const QString base = RenamedBaseName(reader, pattern, static_cast<int>(i) + 1);
                row.newName = base.isEmpty() ? QString() : base + QStringLiteral(".mp3");
                if (base.isEmpty()) row.problem = QStringLiteral("no tag text to make a name of");
            }
        }
        // Same folder as the file, whether the path is absolute, relative or bare.
        row.newPath = path.left(path.lastIndexOf(QLatin1Char('/')) + 1) + row.newName;
        rows.append(row);
    }
    return rows;
}

QString CheckRenameRows(const QList<RenameRow>& rows) {
    for (const RenameRow& row : rows) {
        if (row.newName.isEmpty() || GetBaseName(row.newPath).trimmed().isEmpty()) {
            return QStringLiteral("one of the output renamed mp3 file is empty!(") + row.sourcePath +
                   QLatin1Char(')');
        }
        if (!row.problem.isEmpty()) return row.sourcePath + QStringLiteral(": ") + row.problem;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        for (qsizetype j = i + 1; j < rows.size(); ++j) {
            if (rows.at(i).newPath.compare(rows.at(j).newPath, Qt::CaseInsensitive) == 0) {
                return QStringLiteral(
                           "there are two output renamed mp3 files have the same name,you must change one "
                           "mp3's tag name!(") +
                       rows.at(i).sourcePath + QLatin1Char(')');
            }
        }
    }
    return QString();
}

namespace {

QString errorText(int error, const QString& detail) {
    return QStringLiteral("Error#") + QString::number(error) + QLatin1Char(',') +
           QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral(": ") + detail;
}

bool sameFile(const QByteArray& a, const QByteArray& b) {
    struct stat sa {}, sb {};
    if (::lstat(a.constData(), &sa) != 0 || ::lstat(b.constData(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

QString RenameWithoutReplacing(const QString& from, const QString& to) {
    if (from == to) return QString();
    const QByteArray src = QFile::encodeName(from), dst = QFile::encodeName(to);
    const QString detail = from + QStringLiteral(" -> ") + to;
    struct stat st {};
    if (::lstat(src.constData(), &st) != 0) return errorText(errno, detail);
    if (!S_ISREG(st.st_mode)) return errorText(EINVAL, detail);

    // Another name of the very same file (a folder that ignores letter case): a plain rename.
    if (sameFile(src, dst)) {
        return std::rename(src.constData(), dst.constData()) == 0 ? QString() : errorText(errno, detail);
    }
    // A name that differs from another file's only in letter case is that file's name.
    if (const QString taken = ExistingNameIgnoringCase(to); !taken.isEmpty() && !sameFile(src, QFile::encodeName(taken)))
        return errorText(EEXIST, detail);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0) {
        return QString();
    }
    const int error = errno;
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP) return errorText(error, detail);
    // File systems without an atomic no-replace rename: a hard link fails on an existing name.
    if (::link(src.constData(), dst.constData()) != 0) return errorText(errno, detail);
    if (::unlink(src.constData()) != 0) {
        const int unlinkError = errno;
        ::unlink(dst.constData());
        return errorText(unlinkError, detail);
    }
    return QString();
}

RenameRunResult RunRenames(const QList<RenameRow>& rows, const std::function<void(int)>& renamedRow) {
    RenameRunResult result;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).unchanged()) {
            ++result.unchanged;
            continue;
        }
        const QString error = RenameWithoutReplacing(rows.at(i).sourcePath, rows.at(i).newPath);
        if (!error.isEmpty()) {
            result.failedRow = static_cast<int>(i);
            result.error = error;
            return result;
        }
        ++result.renamed;
        if (renamedRow) renamedRow(static_cast<int>(i));
    }
    return result;
}

RenameRunResult RenameListFiles(const QList<RenameRow>& rows, RenameList& list) {
    RenameRunResult result = RunRenames(rows, [&](int i) { list.setPath(i, rows.at(i).newPath); });
    if (result.ok() || result.renamed > 0) result.saveError = list.save();
    return result;
}

QString RenamedMessage(int count) {
    return QStringLiteral("Renamed ") + QString::number(count) + QStringLiteral(" mp3 files successfully!");
}

QString RenameRunMessage(const RenameRunResult& result, int rowCount) {
    if (rowCount == 0) return kNothingToRename;
    if (!result.ok()) {
        return result.error + QLatin1Char('\n') +
               QStringLiteral("%1 of %2 files renamed; the rest keep their names.").arg(result.renamed).arg(rowCount);
    }
    if (result.unchanged == 0) return RenamedMessage(result.renamed);
    const QString kept = (result.unchanged == 1 ? QStringLiteral("1 file keeps its name")
                                                : QStringLiteral("%1 files keep their names").arg(result.unchanged)) +
                         QStringLiteral(" (already so named, or not an MP3 file).");
    if (result.renamed == 0) return QStringLiteral("No file was renamed: ") + kept;
    return RenamedMessage(result.renamed) + QLatin1Char(' ') + kept;
}

}  // namespace sonivex
