// One worker process of a batch conversion, as the batch sees it: a copy of the batch process
// that takes rows over its standard input and answers on its standard output (WorkerProtocol).
// A worker ends with the batch, even when the batch is killed, and then never moves a file
// into place.
#pragma once
#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>
#include <vector>

#include "ConvertJob.h"
#include "UniqueFd.h"

namespace sonivex {

// The worker's side: reads rows from standard input until it ends (or a stop request), runs
// each into `folder` and answers with the row's lines and its outcome. Returns the exit
// status.
int RunConvertWorker(const QString& folder, const ConvertOptions& options);

// The batch's side of one worker process and the two channels to it. The destructor ends the
// conversation (the worker exits at the end of its input) and collects the process.
class WorkerProcess {
public:
    WorkerProcess() = default;
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;
    ~WorkerProcess();

    // Starts a worker process: a copy of this one that runs `work` on its own ends of a socket
    // (its standard input: the rows go over a socket, so that a row given to a worker that
    // has died fails the write instead of raising SIGPIPE in the batch) and a pipe (its
    // standard output). `othersEnds` are the other workers' ends, which the copy closes: one
    // of them left open would keep that worker's input from ever ending. "" or why it could
    // not start.
    [[nodiscard]] QString start(const std::function<int()>& work, const std::vector<int>& othersEnds);

    // Hands row `row` (from 0) of `total`, `convert`, to the worker; false when the worker is gone.
    [[nodiscard]] bool give(int row, int total, const ConvertRow& convert);
    // No more rows: the worker exits after the current one.
    void endInput() { toWorker_.reset(); }
    void signal(int sig) const;

    int input() const { return toWorker_.get(); }
    int output() const { return fromWorker_.get(); }
    // Reads what the worker has sent into received(); false at the end of its output.
    [[nodiscard]] bool readAvailable();
    QByteArray& received() { return received_; }
    int row() const { return row_; }
    void rowAnswered() { row_ = -1; }

    // After the end of its output: waits for the process and says how it ended.
    QString collect();

private:
    pid_t pid_ = -1;
    UniqueFd toWorker_;
    UniqueFd fromWorker_;
    QByteArray received_;
    int row_ = -1;  // the row being converted, -1 when idle
};

}  // namespace sonivex
