#include "JoinJob.h"

#include <memory>

#include "ConvertJob.h"
#include "DecodeStep.h"
#include "LosslessJoin.h"
#include "OutputChecks.h"
#include "PcmSink.h"
#include "RowJob.h"
#include "cMP3Info.h"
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

// The join as a job of one row, its output: the step decodes the sources one after another
// into one WAV ("MP3->WAV") or straight into the encoder ("MP3->MP3"), showing each source as
// a row. The type is that of the first source's row.
class JoinRows final : public ListRowJob<JobRow, JoinOptions> {
public:
    JoinRows(JobHost& host, const QList<JobRow>& rows, const JoinOptions& options, QString output)
        : ListRowJob(host, rows, options, {QStringLiteral("joined"), kFinishJoining, QStringLiteral("joined")}),
          output_(std::move(output)), type_(rows.first().type) {}

    int rowCount() const override { return 1; }
    RowPlan plan(int) const override { return {conversionText(type_), rows_.first().source, QString(), output_}; }
    // The join's own checks (same file, formats) ran before.
    QString refusal() const override { return QString(); }
    PromptButtons overwriteButtons() const override { return PromptButtons::YesNo; }
    bool showsSourceRows() const override { return true; }
    bool finishesOnFailure() const override { return false; }
    // The finish words, or why the join failed ("" when the output was kept).
    QString finishText(const JobOutcome& outcome) const override {
        return outcome.everyRowSucceeded() ? kFinishJoining : outcome.rows.first().result;
    }
    QString tag(int, const QString& file) override {
        return type_ == ConversionType::Mp3ToMp3 ? options_.tagNewMp3(file) : QString();
    }

    RowStepResult step(int, const JobPosition&, const QString& output) override {
        if (type_ == ConversionType::Mp3ToMp3 && options_.lossless) {
            QStringList sources;
            for (const JobRow& row : rows_) sources << row.source;
            host_.setJobLine(conversionText(type_));
            return {guardedStep([&] { return JoinMp3Losslessly(host_, sources, output); })};
        }
        const std::unique_ptr<PcmSink> sink = MakePcmSink(type_.to, output);
        JoinDecoder decoder(*sink);
        if (QString error = decoder.open(); !error.isEmpty()) return {error};
        const int n = int(rows_.size());
        for (int i = 1; i <= n; ++i) {
            const QString& source = rows_[i - 1].source;
            host_.rowStarted(i, n);
            host_.setJobLine(conversionText(type_));
            host_.setSource(source);
            const QString result = guardedStep([&] { return decoder.append(host_, JobPosition{i, n}, source); });
            host_.rowFinished(i, JobHost::RowEnd::Done, result);
            if (!result.isEmpty()) return {result};
            if (host_.cancelRequested()) break;
            host_.setTotalProgress(nearest(double(i) / n * 100.0));
        }
        return {decoder.finish()};
    }

private:
    QString output_;
    ConversionType type_;
};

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
    if (rows.isEmpty()) return endWith(JoinJobResult::End::Failed, QStringLiteral("Nothing to join."), JobStatus::Failed);
    for (const JobRow& row : rows) {
        if (SameFilePath(row.source, out)) {
            host.ask(PromptRequest{joinSameFileText(row.source), PromptIcon::Information, PromptButtons::Ok, jobTitle()});
            return endWith(JoinJobResult::End::SameFile, QString(), JobStatus::Working);
        }
    }
    // Decoding on after a change of rate or channels would make the rest play at the wrong
    // speed: the output takes the first source's format.
    if (const QString mismatch = CheckJoinFormats(rows); !mismatch.isEmpty())
        return endWith(JoinJobResult::End::FormatMismatch, mismatch, JobStatus::Failed);
    // Frames are copied only between streams of one version, layer, rate and channel count.
    if (options.lossless && rows.first().type == ConversionType::Mp3ToMp3) {
        QStringList sources;
        for (const JobRow& row : rows) sources << row.source;
        if (const QString why = CheckLosslessJoin(sources); !why.isEmpty())
            return endWith(JoinJobResult::End::FormatMismatch, why + QStringLiteral(" Join them re-encoded instead."),
                           JobStatus::Failed);
    }

    JoinRows job(host, rows, options, out);
    const RowJobResult done = RunRowJob(host, job, options.overwrite);
    const RowOutcome& row = done.rows.first();
    outcome.keptPartialFile = done.keptPartialFile;
    if (done.cancelled) outcome.end = JoinJobResult::End::Cancelled;
    else if (row.state == RowOutcome::State::Skipped) outcome.end = JoinJobResult::End::Declined;
    else if (done.allSucceeded()) outcome.end = JoinJobResult::End::Finished;
    else outcome.end = JoinJobResult::End::Failed;
    outcome.message = done.cancelled ? job.stoppedText(done.keptPartialFile) : job.finishText(done);
    return outcome;
}

}  // namespace sonivex
