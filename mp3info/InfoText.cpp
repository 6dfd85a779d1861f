#include "InfoText.h"

#include "ReplayGain.h"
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
    if (info.ValidHeader() && info.AnyTagPresent()) {
        text += QStringLiteral("\n\nTitle: ") + info.title() + QStringLiteral("\nArtist: ") + info.Artist() +
                QStringLiteral("\nAlbum: ") + info.Album();
    }
    return text;
}

QStringList TagDetailLines(const cMP3Info& info) {
    QStringList lines;
    if (!cMP3Info::Id3v1EncodingIsLatin1() && info.TagPresent())
        lines << QStringLiteral("ID3v1 text encoding: ") + cMP3Info::Id3v1Encoding();
    if (!info.Id3v2Present()) return lines;
    const Id3v2Info& v2 = info.id3v2();
    lines << QStringLiteral("Tags: ID3v2.%1%2").arg(v2.majorVersion).arg(info.TagPresent() ? QStringLiteral(", ID3v1") : QString());
    if (!v2.cover.isNull())
        lines << QStringLiteral("Picture: %1, %2, %3 bytes")
                     .arg(PictureTypeName(v2.cover.type), v2.cover.mimeType)
                     .arg(v2.cover.data.size());
    const QString gain = LoudnessText(v2.userTexts);
    if (!gain.isEmpty()) lines << QStringLiteral("ReplayGain: ") + gain;
    return lines;
}

QString PictureTypeName(int type) {
    static const char* const names[] = {"other", "file icon", "other file icon", "front cover", "back cover",
                                        "leaflet page", "media", "lead artist", "artist", "conductor", "band",
                                        "composer", "lyricist", "recording location", "during recording",
                                        "during performance", "screen capture", "bright coloured fish",
                                        "illustration", "band logo", "publisher logo"};
    return type >= 0 && type < int(std::size(names)) ? QString::fromLatin1(names[type]) : QStringLiteral("type %1").arg(type);
}

}  // namespace sonivex
