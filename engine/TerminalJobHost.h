// The job host of the command line (tarnwick convert, tarnwick rip): one block of lines per
// row on standard output, a bar on a terminal's standard error, questions on the terminal
// (without one: overwrite nothing, a stop request stops). Ctrl-C requests a stop while an
// InterruptAsStop is alive.
#pragma once
#include <signal.h>

#include "JobHost.h"

namespace sonivex {

class TerminalJobHost final : public JobHost {
public:
    explicit TerminalJobHost(int rowCount) : rowCount_(rowCount) {}

    void setJobLine(const QString& text) override;
    void setSource(const QString& path) override;
    void setDestination(const QString& path) override;
    void setFileProgress(int percent) override;
    void setTotalProgress(int percent) override;
    void setStatus(const QString&, JobStatus) override {}
    bool cancelRequested() const override;
    void setCancelRequested(bool requested) override;
    PromptAnswer ask(const PromptRequest& r) override;
    void pumpEvents() override {}
    void rowFinished(int row, RowEnd end, const QString& result) override;

    // Clears the bar before the command's last line.
    void finish() { clearBar(); }

private:
    void out(const char* format, const QString& a = QString(), const QString& b = QString(), const QString& c = QString());
    void drawBar();
    void clearBar();
    static bool barOnTerminal();

    int rowCount_;
    int row_ = 0;
    int file_ = 0, total_ = 0;
    bool cancel_ = false;
    bool barOnTerminal_ = barOnTerminal();
    bool barShown_ = false;
};

// While alive, SIGINT (Ctrl-C) requests a stop of the job instead of ending the process.
class InterruptAsStop {
public:
    InterruptAsStop();
    ~InterruptAsStop();
    InterruptAsStop(const InterruptAsStop&) = delete;
    InterruptAsStop& operator=(const InterruptAsStop&) = delete;

private:
    struct sigaction old_ = {};
};

}  // namespace sonivex
