#include "CarriedTags.h"

#include "cMP3Info.h"

namespace sonivex {

namespace {

const QString kTrackGain = QStringLiteral("REPLAYGAIN_TRACK_GAIN");
const QString kTrackPeak = QStringLiteral("REPLAYGAIN_TRACK_PEAK");
const QString kAlbumGain = QStringLiteral("REPLAYGAIN_ALBUM_GAIN");
const QString kAlbumPeak = QStringLiteral("REPLAYGAIN_ALBUM_PEAK");

bool isReplayGainName(const QString& upper) {
    return upper == kTrackGain || upper == kTrackPeak || upper == kAlbumGain || upper == kAlbumPeak;
}

}  // namespace

CarriedTags TagsOfVorbisComments(const VorbisComments& comments) {
    CarriedTags t;
    const auto firstOf = [](QString& field, const QString& value) {
        if (field.isEmpty()) field = value.trimmed();
    };
    for (const auto& [name, value] : comments) {
        const QString upper = name.toUpper();
        if (upper == QLatin1String("TITLE")) firstOf(t.title, value);
        else if (upper == QLatin1String("ARTIST")) firstOf(t.artist, value);
        else if (upper == QLatin1String("ALBUM")) firstOf(t.album, value);
        else if (upper == QLatin1String("DATE")) firstOf(t.date, value);
        else if (upper == QLatin1String("GENRE")) firstOf(t.genre, value);
        else if (upper == QLatin1String("TRACKNUMBER")) {
            const QStringList parts = value.split(QLatin1Char('/'));
            if (t.track == 0) t.track = std::max(0, parts.value(0).trimmed().toInt());
            if (t.trackTotal == 0 && parts.size() > 1) t.trackTotal = std::max(0, parts.value(1).trimmed().toInt());
        } else if (upper == QLatin1String("TRACKTOTAL") || upper == QLatin1String("TOTALTRACKS")) {
            if (t.trackTotal == 0) t.trackTotal = std::max(0, value.trimmed().toInt());
        } else if (isReplayGainName(upper) && !t.replayGain.contains(upper)) {
            t.replayGain.insert(upper, value.trimmed());
        }
    }
    return t;
}

CarriedTags TagsOfMp3(const QString& path) {
    cMP3Info mp3;
    mp3.setFileName(path);
    mp3.ReadTag();
    CarriedTags t;
    if (!mp3.AnyTagPresent()) return t;
    t.title = mp3.title();
    t.artist = mp3.Artist();
    t.album = mp3.Album();
    t.date = mp3.Year();
    t.genre = mp3.Genre();
    t.track = mp3.track();
    t.trackTotal = mp3.trackTotal();
    const QMap<QString, QString>& userTexts = mp3.id3v2().userTexts;
    for (auto it = userTexts.cbegin(); it != userTexts.cend(); ++it) {
        const QString upper = it.key().toUpper();
        if (isReplayGainName(upper) && !it.value().isEmpty()) t.replayGain.insert(upper, it.value());
    }
    return t;
}

VorbisComments VorbisCommentsOf(const CarriedTags& t) {
    VorbisComments out{{QStringLiteral("TITLE"), t.title},
                       {QStringLiteral("ARTIST"), t.artist},
                       {QStringLiteral("ALBUM"), t.album},
                       {QStringLiteral("DATE"), t.date},
                       {QStringLiteral("GENRE"), t.genre},
                       {QStringLiteral("TRACKNUMBER"), t.track > 0 ? QString::number(t.track) : QString()},
                       {QStringLiteral("TRACKTOTAL"), t.trackTotal > 0 ? QString::number(t.trackTotal) : QString()}};
    for (auto it = t.replayGain.cbegin(); it != t.replayGain.cend(); ++it) out << qMakePair(it.key(), it.value());
    return out;
}

QString WriteCarriedTags(const QString& file, OutputFormat format, const CarriedTags& tags) {
    if (tags.empty() || format == OutputFormat::Wave) return QString();
    if (format == OutputFormat::Flac) return WriteFlacComments(file, VorbisCommentsOf(tags));
    cMP3Info mp3;
    mp3.setFileName(file);
    mp3.ReadTag();
    if (!tags.title.isEmpty()) mp3.setTitle(tags.title);
    if (!tags.artist.isEmpty()) mp3.setArtist(tags.artist);
    if (!tags.album.isEmpty()) mp3.setAlbum(tags.album);
    if (!tags.date.isEmpty()) mp3.setYear(tags.date);
    if (!tags.genre.isEmpty()) mp3.setGenre(tags.genre);
    if (tags.track > 0) mp3.setTrack(std::min(tags.track, 255), tags.trackTotal);
    for (auto it = tags.replayGain.cbegin(); it != tags.replayGain.cend(); ++it) mp3.setUserText(it.key(), it.value());
    if (mp3.WriteTags(file, Id3v2Write::Always)) return QString();
    return QStringLiteral("cannot write the tags of %1: %2").arg(file, mp3.WriteError());
}

}  // namespace sonivex
