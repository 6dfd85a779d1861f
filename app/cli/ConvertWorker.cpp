#include "ConvertWorker.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TerminalJobHost.h"
#include "WorkerProtocol.h"

namespace sonivex {

namespace {

// The status of a worker whose batch was gone before it could begin.
constexpr int kOrphanedStatus = 125;

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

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

// False at the end of standard input, on a stop request or on bytes that are no request.
bool nextRequest(QByteArray& buffer, WorkerRequest& request) {
    for (;;) {
        switch (TakeRequest(buffer, request)) {
        case WorkerMessage::Taken: return true;
        case WorkerMessage::Malformed: return false;
        case WorkerMessage::Incomplete: break;
        }
        if (g_interrupted || !readSome(STDIN_FILENO, buffer) || g_interrupted) return false;
    }
}

WorkerAnswer answerFor(const ConvertJobResult& result) {
    WorkerAnswer answer;
    const ConvertRowOutcome& row = result.rows.value(0);
    answer.state = row.state == ConvertRowOutcome::State::Skipped      ? WorkerRowState::Skipped
                   : row.state == ConvertRowOutcome::State::NotReached ? WorkerRowState::NotReached
                   : row.result.isEmpty()                              ? WorkerRowState::Done
                                                                       : WorkerRowState::Failed;
    answer.cancelled = result.cancelled;
    answer.keptPartialFile = result.keptPartialFile;
    return answer;
}

// In the new worker, before anything else: it is to die with the batch that made it. The
// death signal is asked for first; a batch that ended before that leaves the worker with
// another parent, so the parent is checked after it.
void bindToBatch(pid_t batch) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != batch) ::_exit(kOrphanedStatus);
}

}  // namespace

int RunConvertWorker(const QString& folder, const ConvertOptions& options) {
    QByteArray buffer;
    WorkerRequest request;
    while (nextRequest(buffer, request)) {
        ConvertRow job;
        ConvertJobResult result;
        if (MakeConvertRow(request.source, folder, request.output, job, request.output)) {
            TerminalJobHost host(request.total, request.row, false);
            result = RunConvertJob(host, {job}, options);
            host.finish();
        } else {
            result.rows.resize(1);
        }
        // The row's lines are out already (the host prints them as it goes).
        const QByteArray end = EncodeAnswerEnd(answerFor(result));
        std::fwrite(end.constData(), 1, size_t(end.size()), stdout);
        std::fflush(stdout);
        if (result.cancelled) break;
    }
    return 0;
}

WorkerProcess::~WorkerProcess() {
    toWorker_.reset();
    fromWorker_.reset();
    if (pid_ > 0) collect();
}

QString WorkerProcess::start(const std::function<int()>& work, const std::vector<int>& othersEnds) {
    int in[2], out[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) return systemError(errno);
    UniqueFd workerIn(in[0]), batchIn(in[1]);
    if (::pipe2(out, O_CLOEXEC) != 0) return systemError(errno);
    UniqueFd batchOut(out[0]), workerOut(out[1]);
    const pid_t batch = ::getpid();
    std::fflush(stdout);  // nothing buffered is printed twice
    const pid_t pid = ::fork();
    if (pid == 0) {
        bindToBatch(batch);
        for (const int fd : othersEnds) ::close(fd);
        batchIn.reset();
        batchOut.reset();
        if (::dup2(workerIn.get(), STDIN_FILENO) < 0 || ::dup2(workerOut.get(), STDOUT_FILENO) < 0) ::_exit(127);
        workerIn.reset();
        workerOut.reset();
        ::_exit(work());
    }
    if (pid < 0) return systemError(errno);
    pid_ = pid;
    toWorker_ = std::move(batchIn);
    fromWorker_ = std::move(batchOut);
    return QString();
}

bool WorkerProcess::give(int row, int total, const ConvertRow& convert) {
    row_ = row;
    return toWorker_.get() >= 0 && sendAll(toWorker_.get(), EncodeRequest({row + 1, total, convert.source, convert.type.to}));
}

void WorkerProcess::signal(int sig) const {
    if (pid_ > 0) ::kill(pid_, sig);
}

bool WorkerProcess::readAvailable() { return fromWorker_.get() >= 0 && readSome(fromWorker_.get(), received_); }

QString WorkerProcess::collect() {
    int status = 0;
    pid_t got;
    do got = ::waitpid(pid_, &status, 0);
    while (got < 0 && errno == EINTR);
    pid_ = -1;
    if (got < 0) return systemError(errno);
    if (WIFSIGNALED(status))
        return QStringLiteral("the worker process was killed by signal %1 (%2)")
            .arg(WTERMSIG(status))
            .arg(QString::fromLocal8Bit(strsignal(WTERMSIG(status))));
    return QStringLiteral("the worker process ended with status %1").arg(WEXITSTATUS(status));
}

}  // namespace sonivex
