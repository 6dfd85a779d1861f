// One row of a job list (convert, split or join) as typed values; the lists' cell texts are
// derived from these, and the jobs read nothing else.
#pragma once
#include <QString>

namespace sonivex {

enum class ConversionType { Mp3ToWav, WavToMp3, Mp3ToMp3 };

// "MP3->WAV", "WAV->MP3" or "MP3->MP3".
QString conversionText(ConversionType type);

struct JobRow {
    QString source;       // SourcePath
    QString destination;  // DesPath (a join row has none: the join writes one output file)
    ConversionType type = ConversionType::Mp3ToWav;
    double startSeconds = 0.0;   // split rows: the segment
    double endSeconds = 0.0;
    double lengthSeconds = 0.0;  // join rows: the source's playing time
};

}  // namespace sonivex
