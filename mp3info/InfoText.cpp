#include "InfoText.h"

#include "mainbas.h"

namespace sonivex {
namespace {
QString yesNo(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }
}  // namespace

QString Mp3InformationText(cMP3Info& info) {
    if (!info.ValidHeader()) return QLatin1String(kInvalidMp3Text);
    const QString line1 = GetFileName(info.FileName()) + QStringLiteral(",  ") +
                          QString::number(info.FileLength()) + QStringLiteral(" bytes,  ") +
                          QString::number(static_cast<long long>(info.totaltime())) +
                          QStringLiteral(" seconds  ");
    const QString line2 = info.id() + QStringLiteral(",  ") + info.Layer() + QStringLiteral(",  ") +
                          info.BitrateText() + QStringLiteral(",  ") +
                          QString::number(info.Frequency()) + QStringLiteral("Hz,  ") + info.Mode();
    const QString line3 = QStringLiteral("Copyrighted:") + yesNo(info.Copyrighted()) +
                          QStringLiteral(", Original:") + yesNo(info.Original()) +
                          QStringLiteral(",  Emphasis:") + info.Emphasis();
    // The protection bit is set when no CRC follows the header: protected means a CRC.
    const QString line4 = QStringLiteral("Protected:") + yesNo(!info.ProtectionBitSet()) +
                          QStringLiteral(",  Private:") + yesNo(info.PrivateBitSet());
    return line1 + QStringLiteral("\r\n") + line2 + QStringLiteral("\r\n") + line3 +
           QStringLiteral("\r\n") + line4;
}

QString Mp3PreviewText(const QString& path) {
    cMP3Info info;
    info.setFileName(path);
    info.ReadMP3Header();
    info.ReadTag();
    QString text = Mp3InformationText(info);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (info.ValidHeader() && info.TagPresent()) {
        text += QStringLiteral("\n\nTitle: ") + info.title() + QStringLiteral("\nArtist: ") + info.Artist() +
                QStringLiteral("\nAlbum: ") + info.Album();
    }
    return text;
}

}  // namespace sonivex
