#include <QFile>
#include <cstdio>
#include <optional>

#include "DefaultTags.h"
#include "Mp3Commands.h"
#include "cMP3Info.h"
#include "mainbas.h"

namespace sonivex {
namespace {

void printError(const QString& line) {
    std::fputs(line.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

int usage(const QString& problem) {
    printError(QStringLiteral("tarnwick tag: ") + problem);
    printError(QStringLiteral(
        "usage: tarnwick tag [--title T] [--artist A] [--album L] [--year Y] [--comment C] "
        "[--genre G] [--from-defaults] FILE..."));
    return 2;
}

struct TagEdits {
    std::optional<QString> title, artist, album, year, comment, genre;
};

// Clears the read-only state (owner write permission); returns the permissions before.
QFile::Permissions makeWritable(const QString& file) {
    const QFile::Permissions before = QFile::permissions(file);
    if (!(before & QFile::WriteOwner)) QFile::setPermissions(file, before | QFile::WriteOwner);
    return before;
}

// The tag editor's save: given fields replace the file's values, the others keep them.
bool writeEdits(cMP3Info& info, const QString& file, const TagEdits& edits) {
    info.setFileName(file);
    info.ReadTag();
    const auto pick = [](const std::optional<QString>& given, const QString& current) {
        return (given ? *given : current).trimmed();
    };
    const QString title = pick(edits.title, info.title());
    const QString artist = pick(edits.artist, info.Artist());
    const QString album = pick(edits.album, info.Album());
    const QString year = pick(edits.year, info.Year());
    const QString comment = pick(edits.comment, info.Comment());
    const QString genre = edits.genre ? *edits.genre : info.Genre();
    info.setTitle(title);
    info.setArtist(artist);
    info.setAlbum(album);
    info.setYear(year);
    info.setComment(comment);
    info.setGenre(genre);
    return info.WriteTag(file);
}

}  // namespace

int runTagCommand(const QStringList& args) {
    TagEdits edits;
    bool fromDefaults = false;
    QStringList files;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (optionsEnded || !a.startsWith(QStringLiteral("--"))) {
            files.append(a);
            continue;
        }
        if (a == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        if (a == QStringLiteral("--from-defaults")) {
            fromDefaults = true;
            continue;
        }
        QString name = a, value;
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            name = a.left(eq);
            value = a.mid(eq + 1);
        }
        std::optional<QString>* slot = nullptr;
        if (name == QStringLiteral("--title")) slot = &edits.title;
        else if (name == QStringLiteral("--artist")) slot = &edits.artist;
        else if (name == QStringLiteral("--album")) slot = &edits.album;
        else if (name == QStringLiteral("--year")) slot = &edits.year;
        else if (name == QStringLiteral("--comment")) slot = &edits.comment;
        else if (name == QStringLiteral("--genre")) slot = &edits.genre;
        else return usage(QStringLiteral("unknown option ") + a);
        if (eq < 0) {
            if (i + 1 >= args.size()) return usage(QStringLiteral("missing value for ") + a);
            value = args.at(++i);
        }
        *slot = value;
    }
    if (files.isEmpty()) return usage(QStringLiteral("no file given"));
    const bool anyField = edits.title || edits.artist || edits.album || edits.year ||
                          edits.comment || edits.genre;
    if (fromDefaults && anyField) {
        return usage(QStringLiteral("--from-defaults takes no tag fields"));
    }

    int status = 0;
    cMP3Info info;
    for (const QString& file : files) {
        bool ok = false;
        QString reason;
        if (!FileExists(file)) {
            reason = QStringLiteral("no such file");
        } else {
            const QFile::Permissions before = makeWritable(file);
            if (fromDefaults) {
                switch (CopyDefaultTags(info, file)) {
                case DefaultTagCopy::Written: ok = true; break;
                case DefaultTagCopy::NoDefaults: reason = QStringLiteral("no default tags"); break;
                case DefaultTagCopy::NoTarget: reason = QStringLiteral("no such file"); break;
                case DefaultTagCopy::WriteFailed: break;
                }
            } else {
                ok = writeEdits(info, file, edits);
            }
            // A file that could not be written keeps its read-only state too.
            if (!ok) QFile::setPermissions(file, before);
        }
        if (!ok) {
            status = 1;
            printError(QStringLiteral("Update mp3 tag information error! ") + file +
                       (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')')));
        }
    }
    return status;
}

}  // namespace sonivex
