#include "JoinJob.h"

#include <QFileInfo>

#include "ConvertJob.h"
#include "DecodeStep.h"
#include "EncodeStep.h"
#include "OutputChecks.h"
#include "SafeOutput.h"
#include "cMP3Info.h"
#include "clsFileIo.h"
#include "mainbas.h"

namespace sonivex {

namespace {

int nearest(double x) { return int(RoundHalfEven(x)); }

struct StreamFormat {
    int rate = 0;
    int channels = 0;
    QString text() const {
        return QStringLiteral("%1 Hz %2").arg(rate).arg(channels == 1 ? QStringLiteral("mono") : QStringLiteral("stereo"));
    }
};

bool readFormat(cMP3Info& info, const QString& path, StreamFormat& format) {
    info.setFileName(path);
    info.ReadMP3Header();
    // A header found by chance in a file that is not audio (the decoder measures no bit rate
    // there) says nothing about the file: the decoding reports that file.
    if (!info.ValidHeader() || info.Frequency() <= 0 || info.Bitrate() <= 0) return false;
    format.rate = info.Frequency();
    format.channels = info.Mode() == QLatin1String("Mono") ? 1 : 2;
    return true;
}

// The decoder's WAV is whole when it reads back with the PCM its header declares.
bool wavComplete(const QString& path) {
    const WavFormat w = ReadWavFormat(path);
    return w.error.isEmpty() && w.dataLength == w.declaredLength;
}

}  // namespace

QString joinReadyText(int rowCount) { return QStringLiteral("Total %1 files, ready to combine...").arg(rowCount); }

QString joinSameFileText(const QString& source) {
    return QStringLiteral("source file and destination output file could not be the same:") + source;
}

QString CheckJoinFormats(const QList<JobRow>& rows) {
    cMP3Info info;
    StreamFormat first;
    QString firstSource;
    for (const JobRow& row : rows) {
        StreamFormat f;
        if (!readFormat(info, row.source, f)) continue;
        if (firstSource.isEmpty()) {
            first = f;
            firstSource = row.source;
        } else if (f.rate != first.rate || f.channels != first.channels) {
            return QStringLiteral("Cannot join: %1 is %2, but %3 is %4. All sources must have the same sample rate and channels.")
                .arg(row.source, f.text(), firstSource, first.text());
        }
    }
    return QString();
}

JoinJobResult RunJoinJob(JobHost& host, const QList<JobRow>& rows, const QString& out, const JoinOptions& options) {
    JoinJobResult outcome;
    auto endWith = [&](JoinJobResult::End end, const QString& message, JobStatus kind) {
        outcome.end = end;
        outcome.message = message;
        host.setStatus(message, kind);
        return outcome;
    };

    host.setStatus(QString(), JobStatus::Working);
    const int n = int(rows.size());
    if (n == 0) return endWith(JoinJobResult::End::Failed, QStringLiteral("Nothing to join."), JobStatus::Failed);

    for (const JobRow& row : rows) {
        if (SameFilePath(row.source, out)) {
            host.ask(PromptRequest{joinSameFileText(row.source), PromptIcon::Information, PromptButtons::Ok, jobTitle()});
            return endWith(JoinJobResult::End::SameFile, QString(), JobStatus::Working);
        }
    }
    // Decoding on after a change of rate or channels would make the rest play at the wrong
    // speed: the WAV header takes the first source's format.
    if (const QString mismatch = CheckJoinFormats(rows); !mismatch.isEmpty())
        return endWith(JoinJobResult::End::FormatMismatch, mismatch, JobStatus::Failed);

    bool mayReplace = options.overwrite;
    if (decideOverwrite(host, out, options.overwrite, mayReplace, PromptButtons::YesNo) != OverwriteDecision::Write)
        return endWith(JoinJobResult::End::Declined, QString(), JobStatus::Working);

    const ConversionType type = rows.first().type;
    const QString typeText = conversionText(type);
    const bool toMp3 = type == ConversionType::Mp3ToMp3;

    // The output is written into a temporary file beside `out`, which replaces it only at the
    // end; a failed join removes it and leaves the old output as it was.
    SafeOutput output(out);
    QString created;
    if (!output.create(&created)) return endWith(JoinJobResult::End::Failed, created, JobStatus::Failed);
    const QString wav = toMp3 ? TemporaryWavPath(out) : output.temporaryPath();
    RemoveOnExit removeTemp(toMp3 ? wav : QString());

    QString result;
    bool failed = false;
    {
        JoinDecoder decoder;  // one decoder and one WAV output across all sources
        result = decoder.open(wav);
        if (!result.isEmpty()) return endWith(JoinJobResult::End::Failed, result, JobStatus::Failed);
        host.setFileProgress(0);
        host.setDestination(out);
        for (int i = 1; i <= n; ++i) {
            const JobRow& row = rows[i - 1];
            host.rowStarted(i, n);
            host.setJobLine(typeText);
            host.setSource(row.source);
            result = guardedStep([&] { return decoder.AppendSourceToWav(host, JobPosition{i, n}, row.source, typeText); });
            host.rowFinished(i, JobHost::RowEnd::Done, result);
            if (!result.isEmpty()) {
                host.setStatus(result, JobStatus::Working);
                failed = true;
                break;
            }
            if (host.cancelRequested()) break;
            host.setTotalProgress(nearest(double(i) / n * (toMp3 ? 50.0 : 100.0)));
        }
    }  // the WAV is closed and its header written here
    if (!failed && !wavComplete(wav)) {
        result = QStringLiteral("cannot write %1: the file is incomplete (disk full?)").arg(toMp3 ? wav : out);
        failed = true;
    }

    if (!failed && toMp3 && !host.cancelRequested()) {
        host.setFileProgress(0);
        host.setTotalProgress(50);
        result = guardedStep([&] { return EncodeWavToMp3(host, JobPosition{n, n}, EncodeKind::Join, wav, output.temporaryPath()); });
        host.setStatus(result, JobStatus::Working);
        failed = !result.isEmpty();
    }

    const bool cancelled = host.cancelRequested();
    // A failed join leaves the old output as it was. After a stop the part done so far is
    // kept: the partial WAV, or the MP3 encoded so far (none when the stop came while decoding).
    const bool wrote = !failed && (!cancelled || QFileInfo(output.temporaryPath()).size() > 0);
    if (wrote) {
        const QString moved = cancelled ? output.keepPartial() : output.commit(mayReplace);
        if (!moved.isEmpty()) {
            result = moved;
            failed = true;
        } else if (cancelled) {
            outcome.keptPartialFile = output.placed();
        }
    }
    // The output in place (finished, or the part kept after a stop) gets its tags; a failed
    // tag step fails the join, as it fails a row of the other jobs.
    if (wrote && !failed && toMp3) {
        const QString tagged = options.tagNewMp3(output.placed());
        if (!cancelled && !tagged.isEmpty()) {
            result = tagged;
            failed = true;
        }
    }
    if (failed) return endWith(JoinJobResult::End::Failed, result, JobStatus::Failed);
    if (cancelled) return endWith(JoinJobResult::End::Cancelled, jobStoppedText(outcome.keptPartialFile), JobStatus::Cancelled);
    endWith(JoinJobResult::End::Finished, kFinishJoining, JobStatus::Finished);
    host.finished(true);
    return outcome;
}

}  // namespace sonivex
