#include "ConvertJob.h"

#include <QDir>
#include <QFile>

#include "CrashGuard.h"
#include "DecodeStep.h"
#include "EncodeStep.h"
#include "OutputChecks.h"
#include "SafeOutput.h"
#include "clsFileIo.h"
#include "mainbas.h"

#include "DefaultTags.h"
#include "cMP3Info.h"

namespace sonivex {

QString conversionText(ConversionType type) {
    switch (type) {
    case ConversionType::Mp3ToWav: return QStringLiteral("MP3->WAV");
    case ConversionType::WavToMp3: return QStringLiteral("WAV->MP3");
    case ConversionType::Mp3ToMp3: return QStringLiteral("MP3->MP3");
    }
    return QString();
}

QString convertFinishText(const ConvertJobResult& r) {
    return r.finishText(kFinishConverting, QStringLiteral("converted"));
}

QString convertStoppedText(const ConvertJobResult& r) {
    if (r.keptPartialFile.isEmpty()) return QStringLiteral("Stopped.");
    return QStringLiteral("Stopped. The partial file %1 was kept.").arg(r.keptPartialFile);
}

bool MakeConvertRow(const QString& path, const QString& outputFolder, ConvertRow& row) {
    const QString ext = GetExtension(path);
    QString outExt;
    if (ext == QLatin1String("MP3")) {
        outExt = QStringLiteral("WAV");
        row.type = ConversionType::Mp3ToWav;
    } else if (ext == QLatin1String("WAV")) {
        outExt = QStringLiteral("MP3");
        row.type = ConversionType::WavToMp3;
    } else {
        return false;
    }
    row.source = path;
    row.startSeconds = row.endSeconds = row.lengthSeconds = 0.0;
    row.destination = AddBackslash(outputFolder) + GetBaseName(path) + QLatin1Char('.') + outExt;
    return true;
}

QString convertReadyText(int rowCount) {
    return QStringLiteral("Total %1 files,ready for converting...").arg(rowCount);
}

QString PrepareOutputFolder(const QString& folder) { return MakeOutputFolder(folder); }

namespace {

int nearest(double x) { return int(RoundHalfEven(x)); }

}  // namespace

QString guardedStep(const std::function<QString()>& step) {
    QString result;
    try {
        if (CrashGuardInstalled()) RunGuarded([&] { result = step(); });
        else result = step();
    } catch (const ProgramError& e) {
        result = e.description;
    } catch (const std::exception& e) {
        result = QString::fromLocal8Bit(e.what());
    }
    return result;
}

QString CheckConvertBatch(const QList<ConvertRow>& rows) {
    // MP3->MP3 rows write nothing; the others keep the numbers the list shows them under.
    QList<PlannedOutput> planned;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].type != ConversionType::Mp3ToMp3) planned.append({rows[i].source, rows[i].destination, int(i + 1)});
    return CheckBatchOutputs(planned);
}

ConvertJobResult RunConvertJob(JobHost& host, const QList<ConvertRow>& rows, const ConvertOptions& options) {
    ConvertJobResult outcome;
    outcome.rows.resize(rows.size());

    std::function<void(const QString&)> tagger = options.applyDefaultTags;
    cMP3Info tagReader;  // the window's reader for the default tags
    // A damaged default-tag file is reported on the row (the tags the user asked for were not
    // written), not passed over in silence. Without the file no defaults were ever saved.
    if (!tagger) tagger = [&tagReader](const QString& mp3) {
        switch (CopyDefaultTags(tagReader, mp3)) {
        case DefaultTagCopy::Written: return;
        case DefaultTagCopy::NoDefaults:
            if (!FileExists(DefaultTagFilePath())) return;
            throw ProgramError(0, QStringLiteral("Sonivex"),
                               QStringLiteral("default tags not written: %1 holds no default tag").arg(DefaultTagFilePath()));
        case DefaultTagCopy::NoTarget:
        case DefaultTagCopy::WriteFailed:
            throw ProgramError(0, QStringLiteral("Sonivex"),
                               QStringLiteral("default tags not written: cannot write %1: %2").arg(mp3, tagReader.WriteError()));
        }
    };

    host.setStatus(QString(), JobStatus::Working);
    const int n = int(rows.size());

    // Before anything is written: no row may write another row's source or another row's
    // destination (one row would destroy what a later row reads or writes).
    outcome.refusal = CheckConvertBatch(rows);
    if (!outcome.refusal.isEmpty()) {
        host.ask(PromptRequest{outcome.refusal, PromptIcon::Critical, PromptButtons::Ok, jobTitle()});
        host.setStatus(outcome.refusal, JobStatus::Failed);
        host.finished(false);
        return outcome;
    }

    for (int i = 1; i <= n; ++i) {
        const ConvertRow& row = rows[i - 1];
        ConvertRowOutcome& done = outcome.rows[i - 1];
        host.rowStarted(i, n);
        host.setFileProgress(0);
        host.setJobLine(conversionText(row.type));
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
        const bool mp3ToWav = row.type == ConversionType::Mp3ToWav;
        const bool wavToMp3 = row.type == ConversionType::WavToMp3;
        SafeOutputResult written;
        if (mp3ToWav || wavToMp3) written = WriteThroughSafeOutput(
            row.destination, mayReplace,
            [&](const QString& temporary) {
                return mp3ToWav ? guardedStep([&] { return DecodeToWav(host, at, row.source, temporary); })
                                : guardedStep([&] { return EncodeWavToMp3(host, at, EncodeKind::Convert, row.source, temporary); });
            },
            [&] { return host.cancelRequested(); });
        QString result = written.result;
        if (wavToMp3 && (result.isEmpty() || written.keptPartial) && options.writeTags && tagger) {
            const QString warning = guardedStep([&] {
                tagger(row.destination);
                return QString();
            });
            if (result.isEmpty()) result = warning;
        }
        done.state = ConvertRowOutcome::State::Done;
        done.result = result;
        host.setStatus(result, JobStatus::Working);
        host.rowFinished(i, JobHost::RowEnd::Done, result);
        if (host.cancelRequested()) {
            // Stopped inside the step: what was written so far stays, closed, under the
            // destination name.
            if (written.keptPartial) outcome.keptPartialFile = row.destination;
            break;
        }
        host.setTotalProgress(nearest(double(i) / n * 100.0));
    }

    outcome.cancelled = host.cancelRequested();
    if (outcome.cancelled) {
        host.setStatus(convertStoppedText(outcome), JobStatus::Cancelled);
    } else {
        host.setStatus(convertFinishText(outcome), outcome.allSucceeded() ? JobStatus::Finished : JobStatus::Failed);
        host.finished(outcome.allSucceeded());
    }
    return outcome;
}

double SourceSeconds(const JobRow& row) {
    if (row.lengthSeconds > 0.0) return row.lengthSeconds;
    if (row.type == ConversionType::WavToMp3) {
        const WavFormat f = ReadWavFormat(row.source);
        if (!f.error.isEmpty() || f.sampleRate == 0 || f.channels == 0) return 0.0;
        return double(f.dataLength) / (double(f.sampleRate) * f.channels * 2);
    }
    cMP3Info info;
    info.setFileName(row.source);
    info.ReadMP3Header();
    if (info.ValidHeader() && info.Bitrate() > 0) return double(info.FileLength()) * 8.0 / (info.Bitrate() * 1000.0);
    return 0.0;
}

}  // namespace sonivex
