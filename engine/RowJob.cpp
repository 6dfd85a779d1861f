#include "RowJob.h"

#include "CrashGuard.h"
#include "DefaultTags.h"
#include "OutputChecks.h"
#include "SafeOutput.h"
#include "cMP3Info.h"
#include "mainbas.h"

namespace sonivex {

namespace {

int nearest(double x) { return int(RoundHalfEven(x)); }

// The row's lines on the host as the row starts.
void showRow(JobHost& host, int row, int rowCount, const RowPlan& plan) {
    host.rowStarted(row, rowCount);
    host.setFileProgress(0);
    host.setJobLine(plan.jobLine);
    host.setSource(plan.source);
    host.setDestination(plan.destination);
}

// The batch check's refusal: shown, and the job ends before any row.
void refuse(JobHost& host, const QString& refusal) {
    host.ask(PromptRequest{refusal, PromptIcon::Critical, PromptButtons::Ok, jobTitle()});
    host.setStatus(refusal, JobStatus::Failed);
    host.finished(false);
}

}  // namespace

QString RowJob::refusal() const {
    QList<PlannedOutput> planned;
    for (int i = 0; i < rowCount(); ++i) {
        const RowPlan p = plan(i);
        planned.append({p.sourceFile, p.destination, i + 1});
    }
    return CheckBatchOutputs(planned, texts().doneVerb);
}

QString RowJob::tag(int, const QString&) { return QString(); }

QString RowJob::stoppedText(const QString& keptPartialFile) const { return jobStoppedText(keptPartialFile); }

QString RowJob::finishText(const JobOutcome& outcome) const { return outcome.finishText(texts().finish, texts().doneWord); }

QString jobStoppedText(const QString& keptPartialFile) {
    if (keptPartialFile.isEmpty()) return QStringLiteral("Stopped.");
    return QStringLiteral("Stopped. The partial file %1 was kept.").arg(keptPartialFile);
}

void informKeptPartial(bool cancelled, const QString& keptPartialFile, const QString& title) {
    if (cancelled && !keptPartialFile.isEmpty()) inform(jobStoppedText(keptPartialFile), PromptIcon::Information, title);
}

OverwriteDecision decideOverwrite(JobHost& host, const QString& destination, bool overwrite, bool& mayReplace,
                                  PromptButtons buttons) {
    mayReplace = overwrite;
    // A file whose name differs only in letter case is the destination too.
    const QString existing = ExistingNameIgnoringCase(destination);
    if (overwrite || existing.isEmpty()) return OverwriteDecision::Write;
    switch (askOverwrite(host, existing, buttons)) {
    case PromptAnswer::Yes: mayReplace = true; return OverwriteDecision::Write;
    case PromptAnswer::Cancel: host.setCancelRequested(true); return OverwriteDecision::Cancel;
    default: return OverwriteDecision::Skip;
    }
}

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

QString defaultTagStep(const std::function<void(const QString&)>& tagger, const QString& mp3) {
    return guardedStep([&] {
        if (tagger) tagger(mp3);
        else WriteDefaultTags(mp3);
        return QString();
    });
}

void WriteDefaultTags(const QString& mp3) {
    cMP3Info reader;
    // A damaged default-tag file is reported (the tags the user asked for were not written),
    // not passed over in silence. Without the file no defaults were ever saved.
    switch (CopyDefaultTags(reader, mp3, DefaultTagFilePath(), Id3v2Write::Always)) {
    case DefaultTagCopy::Written: return;
    case DefaultTagCopy::NoDefaults:
        if (!FileExists(DefaultTagFilePath())) return;
        throw ProgramError(0, QStringLiteral("Sonivex"),
                           QStringLiteral("default tags not written: %1 holds no default tag").arg(DefaultTagFilePath()));
    case DefaultTagCopy::NoTarget:
    case DefaultTagCopy::WriteFailed:
        throw ProgramError(0, QStringLiteral("Sonivex"),
                           QStringLiteral("default tags not written: cannot write %1: %2").arg(mp3, reader.WriteError()));
    }
}

RowJobResult RunRowJob(JobHost& host, RowJob& job, bool overwrite) {
    RowJobResult outcome;
    const int n = job.rowCount();
    outcome.rows.resize(n);
    host.setStatus(QString(), JobStatus::Working);

    // Before anything is written: no row may write another row's source or another row's
    // destination (one row would destroy what a later row reads or writes).
    outcome.refusal = job.refusal();
    if (!outcome.refusal.isEmpty()) {
        refuse(host, outcome.refusal);
        return outcome;
    }

    for (int i = 1; i <= n; ++i) {
        const RowPlan plan = job.plan(i - 1);
        RowOutcome& done = outcome.rows[i - 1];
        if (job.showsSourceRows()) {
            host.setFileProgress(0);
            host.setDestination(plan.destination);
        } else {
            showRow(host, i, n, plan);
        }

        bool mayReplace = overwrite;
        const OverwriteDecision decision = plan.writes ? decideOverwrite(host, plan.destination, overwrite, mayReplace,
                                                                         job.overwriteButtons())
                                                       : OverwriteDecision::Write;
        if (decision == OverwriteDecision::Cancel) break;
        if (decision == OverwriteDecision::Skip) {
            done.state = RowOutcome::State::Skipped;
            host.rowFinished(i, JobHost::RowEnd::Skipped, kSkippedExisting);
            host.setTotalProgress(nearest(double(i) / n * 100.0));
            continue;
        }

        // The row writes into a temporary file beside the destination, which replaces the
        // destination only when the row succeeded (or keeps what was done when stopped).
        const JobPosition at{i, n};
        const auto step = [&](const QString& output) { return job.step(i - 1, at, output); };
        const SafeOutputResult written =
            plan.writes ? WriteThroughSafeOutput(plan.destination, mayReplace, step, [&] { return host.cancelRequested(); })
                        : SafeOutputResult{step(QString()).error, false};
        QString result = written.result;
        // An output in place (finished, or the valid part kept after a stop) gets its tags; a
        // failed tag step fails a row that had succeeded.
        if (plan.writes && (result.isEmpty() || written.keptPartial)) {
            const QString tagged = guardedStep([&] { return job.tag(i - 1, written.file); });
            if (result.isEmpty()) result = tagged;
        }
        done.state = RowOutcome::State::Done;
        done.result = result;
        host.setStatus(result, JobStatus::Working);
        if (!job.showsSourceRows()) host.rowFinished(i, JobHost::RowEnd::Done, result);
        if (host.cancelRequested()) {
            if (written.keptPartial) outcome.keptPartialFile = written.file;
            break;
        }
        host.setTotalProgress(nearest(double(i) / n * 100.0));
    }

    outcome.cancelled = host.cancelRequested();
    if (outcome.cancelled) {
        host.setStatus(job.stoppedText(outcome.keptPartialFile), JobStatus::Cancelled);
    } else {
        const bool success = outcome.allSucceeded();
        host.setStatus(job.finishText(outcome), success ? JobStatus::Finished : JobStatus::Failed);
        if (success || job.finishesOnFailure()) host.finished(success);
    }
    return outcome;
}

}  // namespace sonivex
