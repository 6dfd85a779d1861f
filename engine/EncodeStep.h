// WAV to MP3 through LAME with the stored encoding settings, chunk by chunk, with the job's
// bars and cancel.
#pragma once
#include <QString>

#include "JobHost.h"
#include "OutputFormat.h"

namespace sonivex {

// Which job runs the encode: it decides the bars, the stop question and whether an encoder
// error is also shown in a box.
enum class EncodeKind {
    Convert,  // a "WAV->MP3" row: file bar 0-100; errors shown in an "Error#" box too
    Split,    // second half of a "MP3->MP3" split: file bar 50-100
    Join,     // after all sources of a "MP3->MP3" join: total bar 50-100
};

// Encodes the 16-bit PCM WAV `wav` into `mp3` (which the job has already removed). Returns ""
// on success (also after a confirmed cancel: the MP3 then holds what was encoded so far),
// else the error text; a failed encode leaves no output file behind. The WAV is only read.
[[nodiscard]] QString EncodeWavToMp3(JobHost& host, const JobPosition& at, EncodeKind kind, const QString& wav, const QString& mp3);

// Writes the WAV `wav` as `format` into `output`: the one step per output format a WAV is
// turned into (MP3 through LAME as EncodeWavToMp3; a WAV output is refused). "" or the error text.
[[nodiscard]] QString EncodeWavTo(OutputFormat format, JobHost& host, const JobPosition& at, EncodeKind kind, const QString& wav,
                                  const QString& output);

}  // namespace sonivex
