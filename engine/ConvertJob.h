// The convert job: every row of the convert list becomes its destination file, MP3 rows
// decoded to WAV or re-encoded to MP3, WAV rows encoded to MP3, FLAC rows decoded into any
// output with their tags (new MP3s optionally with the default tags).
#pragma once
#include <QList>
#include <QString>
#include <functional>

#include "JobHost.h"
#include "JobOutcome.h"
#include "JobRow.h"
#include "RowJob.h"

namespace sonivex {

// A row of the convert list: source, destination and type.
using ConvertRow = JobRow;

// A convert row for `path` as the convert list makes it: an MP3 becomes `mp3Output` (WAV:
// decoded, MP3: re-encoded with the stored settings, FLAC), a WAV becomes `wavOutput` (MP3 or
// FLAC; MP3 when it names WAV), a FLAC becomes `wavOutput` (WAV, MP3 or FLAC); destination = AddBackslash(outputFolder) + base name + "." +
// the output's lower-case extension. False for other extensions.
[[nodiscard]] bool MakeConvertRow(const QString& path, const QString& outputFolder, OutputFormat mp3Output, ConvertRow& row,
                                  OutputFormat wavOutput = OutputFormat::Mp3);

struct ConvertOptions {
    bool overwrite = true;    // "Overwrite existing file"
    bool writeTags = false;   // "Write default tags to new MP3"
    // Split: MP3 segments decoded and encoded again rather than cut from the source's frames
    // (the "LosslessSplit" setting "False", or --reencode).
    bool reencode = false;
    // Join: MP3 sources' frames copied one after another under one information frame, not
    // decoded and encoded again (--lossless, the join tab's choice).
    bool lossless = false;
    // Copies the default tags into a new MP3 (may throw ProgramError); defaults to
    // WriteDefaultTags.
    std::function<void(const QString& mp3)> applyDefaultTags;
    // The tag step of a new MP3: "" or why its tags were not written.
    [[nodiscard]] QString tagNewMp3(const QString& mp3) const;
};

// What became of each row.
using ConvertRowOutcome = RowOutcome;

// A job over rows of the job lists (convert, split): a row writing an MP3 (WAV->MP3, MP3->MP3)
// takes the default tags when the options ask for them.
class JobRowsJob : public ListRowJob<JobRow, ConvertOptions> {
public:
    using ListRowJob::ListRowJob;
    [[nodiscard]] QString tag(int index, const QString& file) override;
};
using ConvertJobResult = RowJobResult;

// The finish line: "Finish Converting!", with the counts when not every row succeeded.
QString convertFinishText(const ConvertJobResult& result);
// The status line after a cancel, naming the partial file kept (if any).
QString convertStoppedText(const ConvertJobResult& result);

// The check made before a batch writes anything: "" when no row writes another row's source or
// another row's destination, else one message naming the rows.
[[nodiscard]] QString CheckConvertBatch(const QList<ConvertRow>& rows);

// The job loop. The host's cancel flag tells afterwards whether the window should close.
[[nodiscard]] ConvertJobResult RunConvertJob(JobHost& host, const QList<ConvertRow>& rows, const ConvertOptions& options);

// The job line before Start: "Total N files,ready for converting...".
QString convertReadyText(int rowCount);
inline const QString kFinishConverting = QStringLiteral("Finish Converting!");

// Makes the output folder and any missing parents before the job; "" or the failure text.
[[nodiscard]] QString PrepareOutputFolder(const QString& folder);

// The playing time of a row's source in seconds (0 when it cannot be read); the job window's
// time estimate weighs rows by it.
double SourceSeconds(const JobRow& row);

}  // namespace sonivex
