// The split job: each row of the split list has its segment (start to end time) written as
// a WAV ("MP3->WAV") or decoded and encoded again as a new MP3 ("MP3->MP3").
#pragma once
#include <QList>
#include <QString>

#include "ConvertJob.h"

namespace sonivex {

using SplitRow = JobRow;
using SplitOptions = ConvertOptions;
using SplitJobResult = ConvertJobResult;

// The split row for `path` with the segment [start, end] written into `folder`.
SplitRow MakeSplitRow(const QString& path, const QString& folder, ConversionType type, double startSeconds,
                      double endSeconds);

// The job line of a row: type + "    [ " + start + " ] - [ " + end + " ]".
QString splitJobLine(const SplitRow& row);
// "Total N files,ready for cutting...".
QString splitReadyText(int rowCount);
inline const QString kFinishSplitting = QStringLiteral("Finish Splitting!");
QString splitFinishText(const SplitJobResult& result);
// The message when a row's source and destination are one file; the job stops before any row.
QString splitSameFileText(const QString& source);

// The job loop. Rows whose outputs clash with each other or with a source stop the job before
// anything is written. Outputs go into a temporary file beside the destination and replace it
// only when the row succeeds. The host's cancel flag tells afterwards whether the window closes.
[[nodiscard]] SplitJobResult RunSplitJob(JobHost& host, const QList<SplitRow>& rows, const SplitOptions& options);

}  // namespace sonivex
