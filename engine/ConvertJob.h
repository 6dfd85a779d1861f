// The convert job: every row of the convert list becomes its destination file, MP3 rows
// decoded to WAV, WAV rows encoded to MP3 (optionally with the default tags).
#pragma once
#include <QList>
#include <QString>
#include <functional>

#include "JobHost.h"

namespace sonivex {

inline const QString kTypeMp3ToWav = QStringLiteral("MP3->WAV");
inline const QString kTypeWavToMp3 = QStringLiteral("WAV->MP3");
inline const QString kTypeMp3ToMp3 = QStringLiteral("MP3->MP3");

// One row of the convert list.
struct ConvertRow {
    QString source;       // SourcePath
    QString destination;  // DesPath
    QString type;         // "MP3->WAV" or "WAV->MP3"
};

// A convert row for `path` as the convert list makes it: type from the extension, destination
// = AddBackslash(outputFolder) + base name + ".WAV" or ".MP3". False for other extensions.
bool MakeConvertRow(const QString& path, const QString& outputFolder, ConvertRow& row);

struct ConvertOptions {
    bool overwrite = true;    // "Overwrite existing file"
    bool writeTags = false;   // "Write default tags to new MP3"
    // Copies the default tags into a new MP3; defaults to ApplyDefaultTags when the build has it.
    std::function<void(const QString& mp3)> applyDefaultTags;
};

// What became of each row.
struct ConvertRowOutcome {
    enum class State { NotReached, Skipped, Done } state = State::NotReached;
    QString result;  // the step's result text when Done ("" = success)
};

struct ConvertJobResult {
    QList<ConvertRowOutcome> rows;
    bool cancelled = false;
    // Why the job did not start (rows whose destinations clash with sources or each other);
    // nothing was written.
    QString refusal;
    // Every row done with an empty result.
    bool allSucceeded() const;
};

// The job loop. The host's cancel flag tells afterwards whether the window should close.
ConvertJobResult RunConvertJob(JobHost& host, const QList<ConvertRow>& rows, const ConvertOptions& options);

// The job line before Start: "Total N files,ready for converting...".
QString convertReadyText(int rowCount);
inline const QString kFinishConverting = QStringLiteral("Finish Converting!");

// Makes the output folder and any missing parents before the job; "" or the failure text.
QString PrepareOutputFolder(const QString& folder);

// Whether the default-tag step is built in (the MP3 information library is linked).
bool defaultTagsAvailable();

}  // namespace sonivex
