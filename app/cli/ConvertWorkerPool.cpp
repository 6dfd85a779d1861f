#include "ConvertWorkerPool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "TerminalJobHost.h"

namespace sonivex {

// The conversation between the batch and a worker. Paths may hold any character but NUL, so
// every field ends with a NUL:
//   request: ROW NUL TOTAL NUL SOURCE NUL
//   answer:  the row's printed lines (which never hold a NUL), then
//            NUL STATE SPACE finished|cancelled SPACE KEPT-PARTIAL-FILE NUL
// where STATE is done, failed, skipped or not-reached.
namespace {

QByteArray requestFor(int row, int total, const QString& source) {
    QByteArray r = QByteArray::number(row) + '\0' + QByteArray::number(total) + '\0' + QFile::encodeName(source);
    r.append('\0');
    return r;
}

QByteArray outcomeRecord(const ConvertJobResult& r) {
    const ConvertRowOutcome& row = r.rows.value(0);
    const char* state = row.state == ConvertRowOutcome::State::Skipped ? "skipped"
                        : row.state == ConvertRowOutcome::State::NotReached ? "not-reached"
                        : row.result.isEmpty() ? "done" : "failed";
    QByteArray record(1, '\0');
    record += state;
    record += r.cancelled ? " cancelled " : " finished ";
    record += QFile::encodeName(r.keptPartialFile);
    record.append('\0');
    return record;
}

// Takes the fields of one record out of the front of `buffer`: false until `count` NUL-ended
// fields have arrived.
bool takeFields(QByteArray& buffer, int count, QList<QByteArray>& fields) {
    int from = 0;
    QList<QByteArray> found;
    for (int i = 0; i < count; ++i) {
        const int end = buffer.indexOf('\0', from);
        if (end < 0) return false;
        found << buffer.mid(from, end - from);
        from = end + 1;
    }
    buffer.remove(0, from);
    fields = found;
    return true;
}

// Reads what is there on `fd` into `buffer`; false at the end (or a failure) of the stream.
bool readSome(int fd, QByteArray& buffer) {
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got > 0) {
            buffer.append(chunk, qsizetype(got));
            return true;
        }
        if (got < 0 && errno == EINTR) {
            if (g_interrupted) return true;  // the caller looks at the stop request
            continue;
        }
        return false;
    }
}

// Sends all of `data` over the socket `fd`; false when the other end is gone.
bool sendAll(int fd, const QByteArray& data) {
    const char* p = data.constData();
    size_t left = size_t(data.size());
    while (left > 0) {
        const ssize_t put = ::send(fd, p, left, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        left -= size_t(put);
    }
    return true;
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Reads the worker's requests from standard input.
class RequestReader {
public:
    // False at the end of the input or on a stop request.
    bool next(int& row, int& total, QString& source) {
        QList<QByteArray> fields;
        while (!takeFields(buffer_, 3, fields)) {
            if (g_interrupted || !readSome(STDIN_FILENO, buffer_) || g_interrupted) return false;
        }
        row = fields[0].toInt();
        total = fields[1].toInt();
        source = QFile::decodeName(fields[2]);
        return row >= 1 && total >= row;
    }

private:
    QByteArray buffer_;
};

// The worker's side: reads rows from standard input until it ends (or a stop request), runs
// each into `folder` and answers with the row's lines and its outcome. Returns the exit
// status.
int RunConvertWorker(const QString& folder, const ConvertOptions& options) {
    RequestReader requests;
    int row = 0, total = 0;
    QString source;
    while (requests.next(row, total, source)) {
        ConvertRow job;
        ConvertJobResult result;
        if (MakeConvertRow(source, folder, job)) {
            TerminalJobHost host(total, row, false);
            result = RunConvertJob(host, {job}, options);
            host.finish();
        } else {
            result.rows.resize(1);
        }
        const QByteArray record = outcomeRecord(result);
        std::fwrite(record.constData(), 1, size_t(record.size()), stdout);
        std::fflush(stdout);
        if (result.cancelled) break;
    }
    return 0;
}

// One worker process and the two pipes to it. The destructor ends the conversation (the
// worker exits at the end of its input) and collects the process.
class Worker {
public:
    Worker() = default;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    ~Worker() {
        closeFd(toWorker_);
        closeFd(fromWorker_);
        if (pid_ > 0) collect();
    }

    // Starts a worker process: a copy of this one that runs `work` on its own ends of a socket
    // (its standard input: the rows go over a socket, so that a row given to a worker that
    // has died fails the write instead of raising SIGPIPE in the batch) and a pipe (its
    // standard output). `othersEnds` are the other workers' ends, which the copy closes: one
    // of them left open would keep that worker's input from ever ending. "" or why it could
    // not start.
    QString start(const std::function<int()>& work, const std::vector<int>& othersEnds) {
        int in[2], out[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) return QString::fromLocal8Bit(std::strerror(errno));
        if (::pipe2(out, O_CLOEXEC) != 0) {
            const int e = errno;
            ::close(in[0]);
            ::close(in[1]);
            return QString::fromLocal8Bit(std::strerror(e));
        }
        std::fflush(stdout);  // nothing buffered is printed twice
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (const int fd : othersEnds) ::close(fd);
            ::close(in[1]);
            ::close(out[0]);
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::close(in[0]);
            ::close(out[1]);
            ::_exit(work());
        }
        const int e = errno;
        ::close(in[0]);
        ::close(out[1]);
        if (pid < 0) {
            ::close(in[1]);
            ::close(out[0]);
            return QString::fromLocal8Bit(std::strerror(e));
        }
        pid_ = pid;
        toWorker_ = in[1];
        fromWorker_ = out[0];
        return QString();
    }

    bool give(int row, int total, const QString& source) {
        row_ = row;
        return toWorker_ >= 0 && sendAll(toWorker_, requestFor(row + 1, total, source));
    }
    // No more rows: the worker exits after the current one.
    void endInput() { closeFd(toWorker_); }
    void signal(int sig) const {
        if (pid_ > 0) ::kill(pid_, sig);
    }

    int input() const { return toWorker_; }
    int output() const { return fromWorker_; }
    QByteArray& received() { return received_; }
    int row() const { return row_; }
    void rowAnswered() { row_ = -1; }

    // After the end of its output: waits for the process and says how it ended.
    QString collect() {
        int status = 0;
        pid_t got;
        do got = ::waitpid(pid_, &status, 0);
        while (got < 0 && errno == EINTR);
        pid_ = -1;
        if (got < 0) return QString::fromLocal8Bit(std::strerror(errno));
        if (WIFSIGNALED(status))
            return QStringLiteral("the worker process was killed by signal %1 (%2)")
                .arg(WTERMSIG(status))
                .arg(QString::fromLocal8Bit(strsignal(WTERMSIG(status))));
        return QStringLiteral("the worker process ended with status %1").arg(WEXITSTATUS(status));
    }

private:
    pid_t pid_ = -1;
    int toWorker_ = -1;
    int fromWorker_ = -1;
    QByteArray received_;
    int row_ = -1;  // the row being converted, -1 when idle
};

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
    WorkerPool(const QList<ConvertRow>& rows, const QString& folder, const ConvertOptions& options, int jobs)
        : rows_(rows), folder_(folder), options_(options), answers_(rows.size()), slots_(size_t(std::min<qsizetype>(jobs, rows.size()))) {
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
        for (std::unique_ptr<Worker>& slot : slots_) {
            if (slot && slot->row() >= 0) continue;
            if (stopping_ || outcome_.cancelled || next_ >= count() || mustWait(next_)) return;
            if (!slot) slot = std::make_unique<Worker>();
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
            if (!slot->give(row, count(), rows_[row].source)) workerEnded(slot);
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
        std::vector<std::unique_ptr<Worker>*> owners;
        for (auto& slot : slots_) {
            if (!slot || slot->output() < 0) continue;
            watched.push_back(pollfd{slot->output(), POLLIN, 0});
            owners.push_back(&slot);
        }
        // A short timeout, so that a stop request arriving just before the wait is seen soon.
        if (::poll(watched.data(), nfds_t(watched.size()), 100) <= 0) return;
        for (size_t i = 0; i < watched.size(); ++i) {
            if (!watched[i].revents) continue;
            std::unique_ptr<Worker>& slot = *owners[i];
            if (!readSome(slot->output(), slot->received())) {
                workerEnded(slot);
                continue;
            }
            takeAnswer(*slot);
        }
    }

    void takeAnswer(Worker& worker) {
        QByteArray& buffer = worker.received();
        const int mark = buffer.indexOf('\0');
        if (mark < 0) return;
        const int end = buffer.indexOf('\0', mark + 1);
        if (end < 0) return;
        const int row = worker.row();
        if (row < 0) return;
        RowAnswer& answer = answers_[row];
        answer.lines = buffer.left(mark);
        readRecord(buffer.mid(mark + 1, end - mark - 1), outcome_.rows[row], answer);
        answer.finished = true;
        buffer.remove(0, end + 1);
        worker.rowAnswered();
    }

    void readRecord(const QByteArray& record, ConvertRowOutcome& row, RowAnswer& answer) {
        const int first = record.indexOf(' ');
        const int second = record.indexOf(' ', first + 1);
        const QByteArray state = record.left(first);
        if (state == "skipped") {
            row.state = ConvertRowOutcome::State::Skipped;
        } else if (state == "done" || state == "failed") {
            row.state = ConvertRowOutcome::State::Done;
            // The text itself is in the printed lines; the batch only counts failures.
            if (state == "failed") row.result = QStringLiteral("failed");
        }
        if (record.mid(first + 1, second - first - 1) == "cancelled") outcome_.cancelled = true;
        const QByteArray kept = second > 0 ? record.mid(second + 1) : QByteArray();
        answer.keptPartialFile = QFile::decodeName(kept);
    }

    // The worker's output ended: a row it still had failed, with what it printed of it.
    void workerEnded(std::unique_ptr<Worker>& slot) {
        const int row = slot->row();
        slot->endInput();
        const QString how = slot->collect();
        if (row >= 0) {
            QByteArray partial = slot->received();
            if (const int mark = partial.indexOf('\0'); mark >= 0) partial.truncate(mark);
            fail(row, QStringLiteral("the conversion of %1 stopped unexpectedly: %2").arg(rows_[row].source, how), partial);
        }
        slot.reset();  // a new worker takes the slot's next row
    }

    void fail(int row, const QString& why, QByteArray lines) {
        const ConvertRow& source = rows_[row];
        if (lines.isEmpty())
            lines = QStringLiteral("[%1/%2] %3\n  source:      %4\n  destination: %5\n")
                        .arg(row + 1)
                        .arg(count())
                        .arg(conversionText(source.type), source.source, source.destination)
                        .toLocal8Bit();
        if (!lines.endsWith('\n')) lines += '\n';
        answers_[row].lines = lines + "  result:      " + why.toLocal8Bit() + '\n';
        answers_[row].finished = true;
        outcome_.rows[row].state = ConvertRowOutcome::State::Done;
        outcome_.rows[row].result = why;
    }

    void printFinishedRows() {
        while (printed_ < next_ && answers_[printed_].finished) {
            const QByteArray& lines = answers_[printed_].lines;
            std::fwrite(lines.constData(), 1, size_t(lines.size()), stdout);
            answers_[printed_].lines.clear();
            ++printed_;
        }
        std::fflush(stdout);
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

    const QList<ConvertRow>& rows_;
    const QString& folder_;
    const ConvertOptions& options_;
    std::vector<RowAnswer> answers_;
    std::vector<std::unique_ptr<Worker>> slots_;
    ConvertJobResult outcome_;
    int next_ = 0;     // the next row to hand out
    int printed_ = 0;  // rows whose lines are out, in row order
    bool stopping_ = false;
};

}  // namespace

bool ProcessCanBeCopied() {
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() == 1;
}

ConvertJobResult RunConvertBatchOnWorkers(const QList<ConvertRow>& rows, const QString& folder, const ConvertOptions& options,
                                          int jobs) {
    return WorkerPool(rows, folder, options, jobs).run();
}

}  // namespace sonivex
