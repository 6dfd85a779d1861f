/*
 * Keeps each playlist as a UTF-8 text file in the playlist subfolder of the program folder. It
 * maps names to paths, lists and checks names, and reads, writes, creates, deletes and renames the
 * files. Reading goes through a size-limited regular-file read and then SplitLines. Writing builds
 * the whole content first and hands it to a QSaveFile. Each name-based function derives its path
 * with PlaylistPath.
 */
#include "PlaylistStore.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "AppIdentity.h"
#include "RegularFile.h"
#include "mainbas.h"

namespace sonivex {

QString PlaylistFolder() { return programFolder() + QStringLiteral("/playlist"); }

void EnsurePlaylistFolder() { QDir().mkpath(PlaylistFolder()); }

QString PlaylistPath(const QString& name) { return PlaylistFolder() + QLatin1Char('/') + name + kPlaylistExtension; }

QStringList PlaylistNames() {
    QDir dir(PlaylistFolder());
    // Hidden files are listed too, so a playlist whose name starts with a dot still appears.
    const QStringList files =
        dir.entryList({QStringLiteral("*") + kPlaylistExtension}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    QStringList names;
    for (const QString& f : files) names << f.left(f.size() - kPlaylistExtension.size());
    return names;
}

QString PlaylistNameProblem(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("Please input a new playlist name!");
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)) || name == QLatin1String(".") ||
        name == QLatin1String("..")) {
        return QStringLiteral("A playlist name can not contain \"/\" and can not be \".\" or \"..\"!");
    }
    return QString();
}

QStringList SplitLines(const QString& input) {
    QString text = input;
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    QStringList lines;
    QString current;
    bool open = false;  // a line has begun and not yet ended
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // A CR directly followed by LF counts as one line end, so "a\r\nb" gives "a", "b" and
            // no empty line between them.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
            lines << current;
            current.clear();
            open = false;
        } else {
            // Characters past the limit are dropped up to the line's end; they are not carried
            // into a new line.
            if (current.size() < kMaxListLineLength) current += c;
            open = true;
        }
    }
    // Example: "a\n\nb" gives "a", "", "b", while "a\n" gives only "a".
    if (open) lines << current;
    return lines;
}

bool ReadPlaylistFile(const QString& path, QStringList& lines, QString* error) {
    // Cleared first, so a failed read leaves an empty list.
    lines.clear();
    const std::optional<QByteArray> data = readRegularFile(path, kMaxListFileSize, error);
    if (!data) return false;
    lines = SplitLines(QString::fromUtf8(*data));
    return true;
}

bool ReadPlaylist(const QString& name, QStringList& lines) { return ReadPlaylistFile(PlaylistPath(name), lines); }

QString WritePlaylistFile(const QString& path, const QStringList& entries) {
    QByteArray data;
    for (const QString& e : entries) {
        data += e.toUtf8();
        // The last entry gets its CR LF too, and SplitLines reads that back without adding an
        // empty line.
        data += "\r\n";
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return f.errorString();
    if (f.write(data) != data.size()) {
        const QString error = f.errorString();
        // cancelWriting makes the save file discard the partial content instead of committing it.
        f.cancelWriting();
        return error;
    }
    if (!f.commit()) return f.errorString();
    return QString();
}

QString WritePlaylist(const QString& name, const QStringList& entries) {
    return WritePlaylistFile(PlaylistPath(name), entries);
}

QString CreatePlaylist(const QString& name) {
    // The folder is made first, because the save file cannot be opened in a missing folder.
    EnsurePlaylistFolder();
    return WritePlaylistFile(PlaylistPath(name), {});
}

void DeletePlaylist(const QString& name) { QFile::remove(PlaylistPath(name)); }

bool RenamePlaylist(const QString& from, const QString& to) {
    const QString target = PlaylistPath(to);
    if (QFile::exists(target)) return false;
    return QFile::rename(PlaylistPath(from), target);
}

}  // namespace sonivex
