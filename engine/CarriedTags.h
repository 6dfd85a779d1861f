// The tags a conversion carries from its source into its output: title, artist, album, date,
// genre, track N/M and the ReplayGain values, read from a FLAC file's Vorbis comments or an
// MP3 file's ID3v2 tag, and written into a FLAC output as Vorbis comments or an MP3 output as
// its ID3v2 tag. A WAV output has no tags.
#pragma once
#include <QMap>
#include <QString>

#include "FlacFile.h"
#include "OutputFormat.h"

namespace sonivex {

struct CarriedTags {
    QString title, artist, album, date, genre;
    int track = 0, trackTotal = 0;
    QMap<QString, QString> replayGain;  // "REPLAYGAIN_TRACK_GAIN" -> "-3.21 dB", ...
    bool empty() const {
        return title.isEmpty() && artist.isEmpty() && album.isEmpty() && date.isEmpty() && genre.isEmpty() && track == 0 &&
               replayGain.isEmpty();
    }
};

// From Vorbis comments (names in any letter case; TRACKNUMBER "N" or "N/M", TRACKTOTAL or
// TOTALTRACKS for M).
CarriedTags TagsOfVorbisComments(const VorbisComments& comments);
// From the tags of the MP3 file `path` (ID3v2, else ID3v1; the ReplayGain values from the
// ID3v2 user texts).
CarriedTags TagsOfMp3(const QString& path);
// As Vorbis comments (the ReplayGain names upper case).
VorbisComments VorbisCommentsOf(const CarriedTags& tags);

// Writes `tags` into `file`, an output of `format`; "" (also for nothing to write or a WAV
// output) or why not.
[[nodiscard]] QString WriteCarriedTags(const QString& file, OutputFormat format, const CarriedTags& tags);

}  // namespace sonivex
