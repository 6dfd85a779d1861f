// The convert job: every row of the convert list becomes its destination file, MP3 rows
// decoded to WAV, WAV rows encoded to MP3 (optionally with the default tags).
#pragma once
#include <QList>
#include <QString>
#include <functional>

#include "JobHost.h"
#include "JobOutcome.h"
#include "JobRow.h"

namespace sonivex {

// A row of the convert list: source, destination and type.
using ConvertRow = JobRow;

// A convert row for `path` as the convert list makes it: type from the extension, destination
// = AddBackslash(outputFolder) + base name + ".WAV" or ".MP3". False for other extensions.
bool MakeConvertRow(const QString& path, const QString& outputFolder, ConvertRow& row);

struct ConvertOptions {
    bool overwrite = true;    // "Overwrite existing file"
    bool writeTags = false;   // "Write default tags to new MP3"
    // Copies the default tags into a new MP3; defaults to ApplyDefaultTags.
    std::function<void(const QString& mp3)> applyDefaultTags;
};

// What became of each row.
using ConvertRowOutcome = RowOutcome;

struct ConvertJobResult : JobOutcome {
    // Why the job did not start (rows whose destinations clash with sources or each other, or
    // an output folder that cannot be made); nothing was written.
    QString refusal;
    QString keptPartialFile;  // after a cancel: the destination left with what was done so far
    // The job started and every row was done with an empty result.
    bool allSucceeded() const { return refusal.isEmpty() && everyRowSucceeded(); }
};

// The finish line: "Finish Converting!", with the counts when not every row succeeded.
QString convertFinishText(const ConvertJobResult& result);
// The status line after a cancel, naming the partial file kept (if any).
QString convertStoppedText(const ConvertJobResult& result);

// The check made before a batch writes anything: "" when no row writes another row's source or
// another row's destination, else one message naming the rows.
QString CheckConvertBatch(const QList<ConvertRow>& rows);

// The job loop. The host's cancel flag tells afterwards whether the window should close.
ConvertJobResult RunConvertJob(JobHost& host, const QList<ConvertRow>& rows, const ConvertOptions& options);

// The job line before Start: "Total N files,ready for converting...".
QString convertReadyText(int rowCount);
inline const QString kFinishConverting = QStringLiteral("Finish Converting!");

// Makes the output folder and any missing parents before the job; "" or the failure text.
QString PrepareOutputFolder(const QString& folder);

// A job step in the jobs' ignore-and-go-on mode: a fault or error inside it becomes the
// row's result text instead of ending the job.
QString guardedStep(const std::function<QString()>& step);

// The playing time of a row's source in seconds (0 when it cannot be read); the job window's
// time estimate weighs rows by it.
double SourceSeconds(const JobRow& row);

}  // namespace sonivex
