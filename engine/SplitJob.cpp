#include "SplitJob.h"

#include <QFile>

#include "DecodeStep.h"
#include "DefaultTags.h"
#include "EncodeStep.h"
#include "OutputChecks.h"
#include "SafeOutput.h"
#include "cMP3Info.h"
#include "clsFileIo.h"
#include "mainbas.h"

namespace sonivex {

namespace {

int nearest(double x) { return int(RoundHalfEven(x)); }

}  // namespace

SplitRow MakeSplitRow(const QString& path, const QString& folder, ConversionType type, double startSeconds,
                      double endSeconds) {
    SplitRow row;
    row.source = path;
    row.type = type;
    row.destination = AddBackslash(folder) + GetBaseName(path) +
                      (type == ConversionType::Mp3ToWav ? QStringLiteral(".WAV") : QStringLiteral(".MP3"));
    row.startSeconds = startSeconds;
    row.endSeconds = endSeconds;
    return row;
}

QString splitJobLine(const SplitRow& row) {
    return conversionText(row.type) + QStringLiteral("    [ ") + FormatTimeMsc(row.startSeconds) + QStringLiteral(" ] - [ ") +
           FormatTimeMsc(row.endSeconds) + QStringLiteral(" ]");
}

QString splitReadyText(int rowCount) { return QStringLiteral("Total %1 files,ready for cutting...").arg(rowCount); }

QString splitFinishText(const SplitJobResult& r) {
    return r.finishText(kFinishSplitting, QStringLiteral("split"));
}

QString splitSameFileText(const QString& source) {
    return QStringLiteral("Source file and destination output file could not be the same:") + source;
}

SplitJobResult RunSplitJob(JobHost& host, const QList<SplitRow>& rows, const SplitOptions& options) {
    SplitJobResult outcome;
    outcome.rows.resize(rows.size());

    std::function<void(const QString&)> tagger = options.applyDefaultTags;
    cMP3Info tagReader;
    if (!tagger) tagger = [&tagReader](const QString& mp3) { ApplyDefaultTags(tagReader, mp3); };

    host.setStatus(QString(), JobStatus::Working);
    const int n = int(rows.size());
    for (int i = 1; i <= n; ++i) {
        const SplitRow& row = rows[i - 1];
        ConvertRowOutcome& done = outcome.rows[i - 1];
        host.rowStarted(i, n);
        host.setFileProgress(0);

        if (SameFilePath(row.source, row.destination)) {
            host.ask(PromptRequest{splitSameFileText(row.source), PromptIcon::Information, PromptButtons::Ok, jobTitle()});
            host.setCancelRequested(true);
            break;
        }
        host.setJobLine(splitJobLine(row));
        host.setSource(row.source);
        host.setDestination(row.destination);

        bool mayReplace = options.overwrite;
        if (FileExists(row.destination) && !options.overwrite) {
            const PromptAnswer a = askOverwrite(host, row.destination);
            if (a == PromptAnswer::Cancel) {
                host.setCancelRequested(true);
                break;
            }
            if (a == PromptAnswer::No) {
                done.state = ConvertRowOutcome::State::Skipped;
                host.rowFinished(i, JobHost::RowEnd::Skipped, kSkippedExisting);
                host.setTotalProgress(nearest(double(i) / n * 100.0));
                continue;
            }
            mayReplace = true;
        }

        // The row writes into a temporary file beside the destination, which replaces the
        // destination only when the row succeeded (or keeps what was done when stopped).
        const JobPosition at{i, n};
        const float s = float(row.startSeconds), e = float(row.endSeconds);
        const auto step = [&](const QString& output) {
            if (row.type == ConversionType::Mp3ToWav)
                return guardedStep([&] { return DecodeSegmentToWav(host, at, row.source, output, s, e, false); });
            const QString temp = TemporaryWavPath(row.destination);
            RemoveOnExit removeTemp(temp);
            QString result = guardedStep([&] { return DecodeSegmentToWav(host, at, row.source, temp, s, e, true); });
            if (!result.isEmpty() || host.cancelRequested()) return result;
            result = guardedStep([&] { return EncodeWavToMp3(host, at, EncodeKind::Split, temp, output); });
            if (result.isEmpty() && options.writeTags) guardedStep([&] {
                tagger(output);
                return QString();
            });
            return result;
        };
        const SafeOutputResult written =
            WriteThroughSafeOutput(row.destination, mayReplace, step, [&] { return host.cancelRequested(); });
        const QString& result = written.result;
        if (written.keptPartial) outcome.keptPartialFile = row.destination;

        done.state = ConvertRowOutcome::State::Done;
        done.result = result;
        host.setStatus(result, JobStatus::Working);
        host.rowFinished(i, JobHost::RowEnd::Done, result);
        if (host.cancelRequested()) break;
        host.setTotalProgress(nearest(double(i) / n * 100.0));
    }

    outcome.cancelled = host.cancelRequested();
    if (outcome.cancelled) {
        host.setStatus(convertStoppedText(outcome), JobStatus::Cancelled);
    } else {
        host.setStatus(splitFinishText(outcome), outcome.allSucceeded() ? JobStatus::Finished : JobStatus::Failed);
        host.finished(outcome.allSucceeded());
    }
    return outcome;
}

}  // namespace sonivex
