/*
 * Turns the stored naming choice and the CD information into file base names, falling back to
 * "trackNN" whenever names are missing.
 */
#include "RipFileNames.h"

#include "Renamer.h"

namespace sonivex {

namespace {

// At least two digits: 3 gives "track03", 123 gives "track123".
QString trackName(int position) { return QStringLiteral("track%1").arg(position, 2, 10, QLatin1Char('0')); }

}  // namespace

const QStringList& RipNamingChoices() {
    static const QStringList choices{QStringLiteral("trackNN"), QStringLiteral("NN Title"),
                                     QStringLiteral("Artist - Album - NN - Title")};
    return choices;
}

RipNaming RipNamingFromText(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // The number indexes the choices: " 2 " gives ArtistAlbumNumberTitle, while "3", "-1" or "x"
    // give TrackNumber.
    if (!ok || n < 0 || n >= RipNamingChoices().size()) return RipNaming::TrackNumber;
    return RipNaming(n);
}

QString RipNamingText(RipNaming naming) { return QString::number(int(naming)); }

QString RipAlbumName(const CdInformation& info) {
    QStringList parts;
    if (info.loaded) {
        for (const QString& text : {info.artist, info.album}) {
            const QString part = SafeNamePart(text);
            if (!part.isEmpty()) parts << part;
        }
    }
    // Artist and album count only when non-empty after SafeNamePart; with neither, or no loaded
    // information, the name is "disc".
    return parts.isEmpty() ? QStringLiteral("disc") : FitBaseName(parts.join(QStringLiteral(" - ")));
}

QString RipBaseName(RipNaming naming, const CdInformation& info, int position) {
    if (naming == RipNaming::TrackNumber || !info.loaded) return trackName(position);
    const QString title = SafeNamePart(info.title(position));
    if (title.isEmpty()) return trackName(position);
    const QString number = QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0'));
    if (naming == RipNaming::NumberTitle) return FitBaseName(number + QLatin1Char(' ') + title);
    QStringList parts;
    // Empty artist or album parts are left out, so with no artist the name is "Album - 03 -
    // Title".
    for (const QString& text : {info.artist, info.album}) {
        const QString part = SafeNamePart(text);
        if (!part.isEmpty()) parts << part;
    }
    parts << number << title;
    return FitBaseName(parts.join(QStringLiteral(" - ")));
}

}  // namespace sonivex
