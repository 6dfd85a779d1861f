// One row of a job list (convert, split or join) as typed values; the lists' cell texts are
// derived from these, and the jobs read nothing else.
#pragma once
#include <QString>

#include "OutputFormat.h"

namespace sonivex {

// What a row reads.
enum class SourceKind { Mp3, Wav, Flac };

// What a row reads and what it writes. The named pairs are the ones the lists make today.
struct ConversionType {
    SourceKind from = SourceKind::Mp3;
    OutputFormat to = OutputFormat::Wave;

    static const ConversionType Mp3ToWav, WavToMp3, Mp3ToMp3;
    friend constexpr bool operator==(const ConversionType&, const ConversionType&) = default;
};
inline constexpr ConversionType ConversionType::Mp3ToWav{SourceKind::Mp3, OutputFormat::Wave};
inline constexpr ConversionType ConversionType::WavToMp3{SourceKind::Wav, OutputFormat::Mp3};
inline constexpr ConversionType ConversionType::Mp3ToMp3{SourceKind::Mp3, OutputFormat::Mp3};

// "MP3->WAV", "WAV->MP3", "FLAC->WAV", ...: the source's and the output's extension.
QString conversionText(ConversionType type);

// The tags a row's output gets besides the default ones (a split row from a CUE sheet's
// track); empty texts and a zero track are not written.
struct RowTags {
    QString title, artist, album;
    int track = 0, trackTotal = 0;
    bool any() const { return !title.isEmpty() || !artist.isEmpty() || !album.isEmpty() || track > 0; }
    friend bool operator==(const RowTags&, const RowTags&) = default;
};

struct JobRow {
    QString source;       // SourcePath
    QString destination;  // DesPath (a join row has none: the join writes one output file)
    ConversionType type = ConversionType::Mp3ToWav;
    double startSeconds = 0.0;   // split rows: the segment
    double endSeconds = 0.0;
    double lengthSeconds = 0.0;  // join rows: the source's playing time
    RowTags tags;                // split rows: written after the defaults
};

}  // namespace sonivex
