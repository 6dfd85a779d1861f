// MP3 segments without re-encoding: the frames of a segment copied as they are, with the
// frames before it that the first one's bit reservoir and the filters' memory need, under a
// new information frame whose delay and padding make a gapless decoder give exactly the
// samples [start, end) of the source's gapless decoding.
#pragma once
#include <QString>

#include "JobHost.h"

namespace sonivex {

struct CutOutcome {
    enum class Kind { Done, NotPossible, Failed };
    Kind kind = Kind::Done;
    QString text;  // why (NotPossible: the caller re-encodes instead; Failed: the row's error)
};

// Writes the segment of `source` from `startSeconds` to `endSeconds` into `output` (the row's
// temporary file). A cancel confirmed during the copy leaves `output` empty.
[[nodiscard]] CutOutcome CutMp3Losslessly(JobHost& host, const JobPosition& at, const QString& source,
                                          const QString& output, double startSeconds, double endSeconds);

}  // namespace sonivex
