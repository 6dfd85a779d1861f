#include "CdInformation.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "AppIdentity.h"
#include "cInifile.h"

namespace sonivex {

CdInformation& cdInformation() {
    static CdInformation info;
    return info;
}

uint32_t CddbDiscId(const CdToc& toc) {
    // Blocks count from the disc start; the 2-second pre-gap adds 150 frames.
    auto digitSum = [](int32_t n) {
        int32_t s = 0;
        for (; n > 0; n /= 10) s += n % 10;
        return s;
    };
    uint32_t sum = 0;
    for (int32_t start : toc.starts) sum += uint32_t(digitSum((start + 150) / 75));
    const int32_t seconds = (toc.leadOut + 150) / 75 - (toc.starts.isEmpty() ? 0 : (toc.starts.first() + 150) / 75);
    return ((sum % 0xFF) << 24) | (uint32_t(seconds) << 8) | uint32_t(toc.trackCount());
}

QString DiscIdentity(const CdToc& toc) { return QStringLiteral("%1").arg(CddbDiscId(toc), 8, 16, QLatin1Char('0')); }

QString LocalCdDbFolder() { return programFolder() + QStringLiteral("/localdb"); }

QString LocalCdDbPath(const QString& identity) {
    return LocalCdDbFolder() + QLatin1Char('/') + identity.trimmed() + QStringLiteral(".cdb");
}

namespace {

constexpr int kMaxStoredValue = 254;
constexpr int kMaxCdTracks = 99;

// A value stays on its own line and holds no control characters: CR LF, CR, LF and tabs
// become blanks, other control characters go.
QString oneLine(QString value) {
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    return WithoutControls(value);
}

// An identity is a file name inside the database folder, never a path.
bool usableIdentity(const QString& id) {
    return !id.isEmpty() && !id.contains(QLatin1Char('/')) && id != QLatin1String(".") && id != QLatin1String("..");
}

}  // namespace

bool WriteLocalCdDb(const QString& identity, const CdDbRecord& r, QString* error) {
    const QString id = identity.trimmed();
    if (id.isEmpty()) return true;
    const QString path = LocalCdDbPath(id);
    if (!usableIdentity(id)) {
        if (error) *error = QStringLiteral("%1: not a disc identity").arg(id);
        return false;
    }
    QDir().mkpath(LocalCdDbFolder());
    QString text;
    const QString crlf = QStringLiteral("\r\n");
    text += QStringLiteral("[CDDB Info]") + crlf;
    text += QStringLiteral("CDId=") + oneLine(r.discId) + crlf;
    text += QStringLiteral("CDArtist=") + oneLine(r.artist) + crlf;
    text += QStringLiteral("CDAlbum=") + oneLine(r.album) + crlf;
    text += QStringLiteral("CDGenre=") + oneLine(r.genre) + crlf;
    text += QStringLiteral("CDYear=") + oneLine(r.year) + crlf;
    text += QStringLiteral("CDLength=") + oneLine(r.lengthText) + crlf;
    text += QStringLiteral(" ") + crlf;
    text += QStringLiteral("[CDDB Title]") + crlf;
    for (int i = 0; i < r.titles.size(); ++i)
        text += QStringLiteral("Title%1=").arg(i + 1) + oneLine(r.titles[i]) + crlf;
    // Written beside the old file and moved over it: a failed write keeps the old entry.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool ReadLocalCdDb(const QString& identity, CdInformation& info) {
    if (!usableIdentity(identity.trimmed())) return false;
    const QString path = LocalCdDbPath(identity);
    if (!QFileInfo(path).isFile()) return false;
    // The file is read once; hostile files of many lines cost one pass.
    const IniDocument doc = IniDocument::read(path);
    const QString infoSection = QStringLiteral("CDDB Info");
    auto value = [&](const char* key) { return WithoutControls(doc.value(infoSection, QLatin1String(key)).left(kMaxStoredValue)); };
    info.artist = value("CDArtist");
    info.album = value("CDAlbum");
    info.genre = value("CDGenre");
    info.year = value("CDYear");
    // Titles go by the number in "TitleN" (the first of equal numbers), not by line order: a
    // missing title leaves a gap instead of moving every later one.
    info.titles.clear();
    QList<bool> taken;
    for (const IniDocument::Entry& e : doc.entries(QStringLiteral("CDDB Title"))) {
        if (!e.key.startsWith(QLatin1String("Title"), Qt::CaseInsensitive)) continue;
        bool ok = false;
        const int n = e.key.mid(5).toInt(&ok);
        if (!ok || n < 1 || n > kMaxCdTracks || e.key.mid(5).startsWith(QLatin1Char('+'))) continue;
        while (info.titles.size() < n) {
            info.titles << QString();
            taken << false;
        }
        if (taken[n - 1]) continue;
        taken[n - 1] = true;
        info.titles[n - 1] = WithoutControls(e.value.left(kMaxStoredValue)).trimmed();
    }
    return true;
}

}  // namespace sonivex
