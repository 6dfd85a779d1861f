#include "ConvertWorkerPool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <memory>
#include <poll.h>
#include <vector>

#include "ConvertWorker.h"
#include "JobReport.h"
#include "TerminalJobHost.h"
#include "WorkerProtocol.h"

namespace sonivex {

namespace {

// Whether two rows must run in the order given: one's destination is the other's source or
// destination.
bool rowsConflict(const ConvertRow& a, const ConvertRow& b) {
    const QString as = QFileInfo(a.source).absoluteFilePath(), ad = QFileInfo(a.destination).absoluteFilePath();
    const QString bs = QFileInfo(b.source).absoluteFilePath(), bd = QFileInfo(b.destination).absoluteFilePath();
    return ad == bs || ad == bd || bd == as;
}

// A row's answer, kept until the rows before it are printed.
struct RowAnswer {
    bool finished = false;
    QByteArray lines;
    QString keptPartialFile;  // after a stop: the destination left with what was done
};

class WorkerPool {
public:
    WorkerPool(TerminalJobHost& host, const QList<ConvertRow>& rows, const QString& folder, const ConvertOptions& options,
               int jobs)
        : host_(host),
          rows_(rows), folder_(folder), options_(options), answers_(rows.size()), slots_(size_t(std::min<qsizetype>(jobs, rows.size()))) {
        outcome_.rows.resize(rows.size());
    }

    ConvertJobResult run() {
        for (;;) {
            if (g_interrupted && !stopping_) stop();
            handOutRows();
            printFinishedRows();
            if (!anyBusy() && (stopping_ || outcome_.cancelled || next_ >= count())) break;
            waitForAnswers();
        }
        if (g_interrupted) outcome_.cancelled = true;
        // Several rows may have been stopped at once: the first of them is named.
        for (const RowAnswer& answer : answers_)
            if (outcome_.keptPartialFile.isEmpty()) outcome_.keptPartialFile = answer.keptPartialFile;
        return outcome_;
    }

private:
    int count() const { return int(rows_.size()); }

    // Gives every idle worker the next row, unless that row must wait for an earlier one.
    void handOutRows() {
        for (std::unique_ptr<WorkerProcess>& slot : slots_) {
            if (slot && slot->row() >= 0) continue;
            if (stopping_ || outcome_.cancelled || next_ >= count() || mustWait(next_)) return;
            if (!slot) slot = std::make_unique<WorkerProcess>();
            if (slot->output() < 0) {
                if (const QString error = slot->start([this] { return RunConvertWorker(folder_, options_); }, openEnds());
                    !error.isEmpty()) {
                    fail(next_, QStringLiteral("the conversion of %1 could not start: %2").arg(rows_[next_].source, error), QByteArray());
                    ++next_;
                    slot.reset();
                    continue;
                }
            }
            const int row = next_++;
            if (!slot->give(row, count(), rows_[row])) workerEnded(slot);
        }
    }

    // The batch's ends of the pipes to its workers.
    std::vector<int> openEnds() const {
        std::vector<int> ends;
        for (const auto& slot : slots_) {
            if (!slot) continue;
            for (const int fd : {slot->input(), slot->output()})
                if (fd >= 0) ends.push_back(fd);
        }
        return ends;
    }

    bool mustWait(int row) const {
        for (int j = printed_; j < row; ++j)
            if (!answers_[j].finished && rowsConflict(rows_[j], rows_[row])) return true;
        return false;
    }

    bool anyBusy() const {
        for (const auto& slot : slots_)
            if (slot && slot->row() >= 0) return true;
        return false;
    }

    void waitForAnswers() {
        std::vector<pollfd> watched;
        std::vector<std::unique_ptr<WorkerProcess>*> owners;
        for (auto& slot : slots_) {
            if (!slot || slot->output() < 0) continue;
            watched.push_back(pollfd{slot->output(), POLLIN, 0});
            owners.push_back(&slot);
        }
        // A short timeout, so that a stop request arriving just before the wait is seen soon.
        if (::poll(watched.data(), nfds_t(watched.size()), 100) <= 0) return;
        for (size_t i = 0; i < watched.size(); ++i) {
            if (!watched[i].revents) continue;
            std::unique_ptr<WorkerProcess>& slot = *owners[i];
            if (!slot->readAvailable()) {
                workerEnded(slot);
            } else if (!takeAnswer(*slot)) {
                slot->signal(SIGKILL);
                workerEnded(slot, QStringLiteral("the worker process sent a malformed answer"));
            }
        }
    }

    // Takes the worker's answer to its row once all of it has arrived; false when the worker
    // sent something else.
    bool takeAnswer(WorkerProcess& worker) {
        const int row = worker.row();
        WorkerAnswer taken;
        switch (TakeAnswer(worker.received(), taken)) {
        case WorkerMessage::Incomplete: return true;
        case WorkerMessage::Malformed: return false;
        case WorkerMessage::Taken: break;
        }
        if (row < 0) return false;  // an answer nobody asked for
        RowAnswer& answer = answers_[row];
        answer.lines = taken.lines;
        answer.keptPartialFile = taken.keptPartialFile;
        answer.finished = true;
        ConvertRowOutcome& outcome = outcome_.rows[row];
        if (taken.state == WorkerRowState::Skipped) {
            outcome.state = ConvertRowOutcome::State::Skipped;
            jobTally().add(RowStatus::Skipped);
        } else if (taken.state == WorkerRowState::Done || taken.state == WorkerRowState::Failed) {
            outcome.state = ConvertRowOutcome::State::Done;
            // The text itself is in the printed lines; the batch only counts failures.
            if (taken.state == WorkerRowState::Failed) outcome.result = QStringLiteral("failed");
            jobTally().add(taken.state == WorkerRowState::Failed ? RowStatus::Failed : RowStatus::Done);
        }
        if (taken.cancelled) outcome_.cancelled = true;
        worker.rowAnswered();
        return true;
    }

    // The worker's output ended (or it was ended for `why`): a row it still had failed, with
    // what it printed of it.
    void workerEnded(std::unique_ptr<WorkerProcess>& slot, const QString& why = QString()) {
        const int row = slot->row();
        slot->endInput();
        const QString ended = slot->collect();
        const QString how = why.isEmpty() ? ended : why;
        if (row >= 0) {
            const QByteArray partial = UnfinishedAnswerLines(slot->received());
            fail(row, QStringLiteral("the conversion of %1 stopped unexpectedly: %2").arg(rows_[row].source, how), partial);
        }
        slot.reset();  // a new worker takes the slot's next row
    }

    void fail(int row, const QString& why, QByteArray lines) {
        const ConvertRow& source = rows_[row];
        jobTally().add(RowStatus::Failed);
        if (jobReportMode().json) {
            // What the worker printed of the row is no JSON object: the row is told anew.
            lines = JsonRowLine(row + 1, source.source, source.destination, RowStatus::Failed, why, 0.0);
        } else {
            if (lines.isEmpty())
                lines = QStringLiteral("[%1/%2] %3\n  source:      %4\n  destination: %5\n")
                            .arg(row + 1)
                            .arg(count())
                            .arg(conversionText(source.type), source.source, source.destination)
                            .toLocal8Bit();
            if (!lines.endsWith('\n')) lines += '\n';
            lines += "  result:      " + why.toLocal8Bit() + '\n';
        }
        answers_[row].lines = lines;
        answers_[row].finished = true;
        outcome_.rows[row].state = ConvertRowOutcome::State::Done;
        outcome_.rows[row].result = why;
    }

    void printFinishedRows() {
        QStringList finished;
        while (printed_ < next_ && answers_[printed_].finished) {
            host_.clearProgress();
            const QByteArray& lines = answers_[printed_].lines;
            std::fwrite(lines.constData(), 1, size_t(lines.size()), stdout);
            answers_[printed_].lines.clear();
            finished << rows_[printed_].source;
            ++printed_;
        }
        std::fflush(stdout);
        if (!finished.isEmpty() || printed_ == 0) host_.showBatchProgress(printed_, finished);
    }

    // A stop request: no new row starts, the workers stop theirs (a termination request
    // stops them without asking) and end after it.
    void stop() {
        stopping_ = true;
        for (auto& slot : slots_) {
            if (!slot) continue;
            if (slot->row() >= 0) slot->signal(g_terminated ? SIGTERM : SIGINT);
            slot->endInput();
        }
    }

    TerminalJobHost& host_;
    const QList<ConvertRow>& rows_;
    const QString& folder_;
    const ConvertOptions& options_;
    std::vector<RowAnswer> answers_;
    std::vector<std::unique_ptr<WorkerProcess>> slots_;
    ConvertJobResult outcome_;
    int next_ = 0;     // the next row to hand out
    int printed_ = 0;  // rows whose lines are out, in row order
    bool stopping_ = false;
};

}  // namespace

bool ProcessCanBeCopied() {
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() == 1;
}

ConvertJobResult RunConvertBatchOnWorkers(TerminalJobHost& host, const QList<ConvertRow>& rows, const QString& folder,
                                          const ConvertOptions& options, int jobs) {
    return WorkerPool(host, rows, folder, options, jobs).run();
}

}  // namespace sonivex
