// The convert step of a FLAC source: its samples decoded into the writer of the row's output
// format (WAV at the source's depth, MP3 through LAME, FLAC again), with the job's bars and
// cancel, then the source's tags carried into the output.
#pragma once
#include <QString>

#include "FlacSource.h"
#include "JobHost.h"
#include "OutputFormat.h"

namespace sonivex {

// Why a FLAC stream of `info` cannot become `format` in words ("" when it can): the MP3
// encoder takes one or two channels at 8000 to 48000 Hz, the WAV writer 8, 16, 24 or 32-bit
// samples, the FLAC writer 4 to 24-bit samples.
[[nodiscard]] QString FlacOutputRefusal(const QString& source, const FlacStreamInfo& info, OutputFormat format);

// Decodes `source` into `output` as `format`; "" or the failure text naming the file (a
// failed row leaves no output). A confirmed stop keeps what was written.
[[nodiscard]] QString DecodeFlacTo(JobHost& host, const JobPosition& at, const QString& source, OutputFormat format,
                                   const QString& output);

}  // namespace sonivex
