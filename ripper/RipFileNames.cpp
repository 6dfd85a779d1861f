#include "RipFileNames.h"

#include "Renamer.h"

namespace sonivex {

namespace {

// Room for the extension and the temporary-file suffix within a 255-byte file name.
constexpr int kMaxBaseBytes = 200;

QString trackName(int position) { return QStringLiteral("track%1").arg(position, 2, 10, QLatin1Char('0')); }

// A name part from outside input: no "/" or control characters, no leading dots (a hidden
// file, or "." and ".." that name folders).
QString cleanPart(const QString& text) {
    QString part = FileNamePart(text);
    while (part.startsWith(QLatin1Char('.'))) part.remove(0, 1);
    return part.trimmed();
}

// Cuts `name` to kMaxBaseBytes of UTF-8 without splitting a character.
QString fitLength(QString name) {
    while (name.toUtf8().size() > kMaxBaseBytes) {
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    return name.trimmed();
}

}  // namespace

const QStringList& RipNamingChoices() {
    static const QStringList choices{QStringLiteral("trackNN"), QStringLiteral("NN Title"),
                                     QStringLiteral("Artist - Album - NN - Title")};
    return choices;
}

RipNaming RipNamingFromText(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 0 || n >= RipNamingChoices().size()) return RipNaming::TrackNumber;
    return RipNaming(n);
}

QString RipNamingText(RipNaming naming) { return QString::number(int(naming)); }

QString RipAlbumName(const CdInformation& info) {
    QStringList parts;
    if (info.loaded) {
        for (const QString& text : {info.artist, info.album}) {
            const QString part = cleanPart(text);
            if (!part.isEmpty()) parts << part;
        }
    }
    return parts.isEmpty() ? QStringLiteral("disc") : fitLength(parts.join(QStringLiteral(" - ")));
}

QString RipBaseName(RipNaming naming, const CdInformation& info, int position) {
    if (naming == RipNaming::TrackNumber || !info.loaded) return trackName(position);
    const QString title = cleanPart(info.title(position));
    if (title.isEmpty()) return trackName(position);
    const QString number = QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0'));
    if (naming == RipNaming::NumberTitle) return fitLength(number + QLatin1Char(' ') + title);
    QStringList parts;
    for (const QString& text : {info.artist, info.album}) {
        const QString part = cleanPart(text);
        if (!part.isEmpty()) parts << part;
    }
    parts << number << title;
    return fitLength(parts.join(QStringLiteral(" - ")));
}

}  // namespace sonivex
