// The join job: the sources of the join list, in list order, decoded back to back into the
// output WAV ("MP3->WAV") or straight into the encoder of the output MP3 ("MP3->MP3"), as the
// one row of the row loop (RunRowJob).
#pragma once
#include <QList>
#include <QString>
#include <functional>

#include "ConvertJob.h"
#include "JobHost.h"
#include "JobRow.h"

namespace sonivex {

// "Overwrite existing file", "Write default tags to new MP3" and the tagger, as the other jobs.
using JoinOptions = ConvertOptions;

struct JoinJobResult {
    enum class End {
        SameFile,        // a source is the output file: nothing written
        FormatMismatch,  // the sources differ in sample rate or channels: nothing written
        Declined,        // the output exists and the overwrite question was answered No
        Failed,          // the decoder, a source or the encoding failed
        Cancelled,       // a stop was confirmed
        Finished,
    } end = End::Failed;
    QString message;          // the status line's text at the end
    QString keptPartialFile;  // after a cancel: the file left with what was done so far
    bool succeeded() const { return end == End::Finished; }
};

// "Total N files, ready to combine...".
QString joinReadyText(int rowCount);
inline const QString kFinishJoining = QStringLiteral("Finish Joining!");
QString joinSameFileText(const QString& source);

// The first source whose first frame header gives another sample rate or channel count than
// the first source's, as the message that stops the join; "" when they all agree. Sources
// without a readable header are left to the decoding, which reports them.
[[nodiscard]] QString CheckJoinFormats(const QList<JobRow>& rows);

// The job. The join type is that of row 1. The output is written into a temporary file
// beside `output` and replaces it only at the end; after a stop the part done so far is kept.
// After the job the host's cancel flag is set only after a confirmed stop (the window then
// closes).
[[nodiscard]] JoinJobResult RunJoinJob(JobHost& host, const QList<JobRow>& rows, const QString& output, const JoinOptions& options);

}  // namespace sonivex
