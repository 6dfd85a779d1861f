// The job host of the command line: rows on standard output, a bar on a terminal's standard
// error, questions on the terminal (without one, nothing is overwritten).
#pragma once
#include <QElapsedTimer>
#include <QStringList>
#include <QString>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

#include "JobHost.h"

namespace sonivex {

// Set by Ctrl-C, SIGTERM or SIGHUP while a command's job runs.
extern volatile std::sig_atomic_t g_interrupted;
// Set by SIGTERM or SIGHUP: stop without asking.
extern volatile std::sig_atomic_t g_terminated;

class TerminalJobHost final : public JobHost {
public:
    // firstRow: the number of the first row shown (a worker of a batch shows one row of it);
    // bar: whether a terminal's standard error shows the progress bar.
    // With --json the rows are JSON objects (JobReport.h); with --quiet no bar is drawn.
    explicit TerminalJobHost(int rowCount, int firstRow = 1, bool bar = true);

    void setJobLine(const QString& text) override;
    void setSource(const QString& path) override;
    void setDestination(const QString& path) override;
    void setFileProgress(int percent) override {
        file_ = percent;
        drawBar();
    }
    void setTotalProgress(int percent) override {
        total_ = percent;
        drawBar();
    }
    void setStatus(const QString&, JobStatus) override {}
    bool cancelRequested() const override { return cancel_ || g_interrupted; }
    void setCancelRequested(bool requested) override {
        cancel_ = requested;
        g_interrupted = 0;
    }

    PromptAnswer ask(const PromptRequest& r) override {
        clearBar();
        const bool terminal = isatty(STDIN_FILENO);
        if (r.buttons == PromptButtons::Ok) {
            std::fprintf(stderr, "%s\n", r.text.toLocal8Bit().constData());
            return PromptAnswer::Ok;
        }
        const bool withCancel = r.buttons == PromptButtons::YesNoCancel;
        if (g_terminated) return withCancel ? PromptAnswer::Cancel : PromptAnswer::Yes;
        if (!terminal) {
            // Nobody to ask: overwrite nothing; a stop request (Ctrl-C) stops. The stop
            // question is only ever asked after a stop request.
            const bool yes = !withCancel && cancelRequested();
            std::fprintf(stderr, "%s %s\n", r.text.toLocal8Bit().constData(), yes ? "yes" : "no");
            return yes ? PromptAnswer::Yes : PromptAnswer::No;
        }
        for (;;) {
            std::fprintf(stderr, "%s [%s] ", r.text.toLocal8Bit().constData(), withCancel ? "y/n/c" : "y/n");
            std::fflush(stderr);
            std::string line;
            if (!std::getline(std::cin, line)) return withCancel ? PromptAnswer::Cancel : PromptAnswer::Yes;
            const char c = line.empty() ? '\0' : char(std::tolower(static_cast<unsigned char>(line[0])));
            if (c == 'y') return PromptAnswer::Yes;
            if (c == 'n') return PromptAnswer::No;
            if (c == 'c' && withCancel) return PromptAnswer::Cancel;
        }
    }
    void pumpEvents() override {}

    void rowFinished(int, RowEnd end, const QString& result) override;

    void finish() { clearBar(); }

    // A batch on worker processes: `done` rows of all are done, `finished` the sources of
    // those done since the last call. The bar then counts whole rows.
    void showBatchProgress(int done, const QStringList& finished);
    void clearProgress() { clearBar(); }

private:
    void out(const char* format, const QString& a = QString(), const QString& b = QString(), const QString& c = QString()) {
        clearBar();
        if (json_) return;
        QString text = QString::fromLatin1(format);
        if (!a.isNull()) text = text.arg(a);
        if (!b.isNull()) text = text.arg(b);
        if (!c.isNull()) text = text.arg(c);
        std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stdout);
    }
    void drawBar();
    void clearBar() {
        if (!barShown_) return;
        std::fprintf(stderr, "\r%*s\r", barWidth_, "");
        std::fflush(stderr);
        barShown_ = false;
    }

    int rowCount_;
    int row_;
    int file_ = 0, total_ = 0;
    bool cancel_ = false;
    bool barOnTerminal_;
    bool barShown_ = false;
    int barWidth_ = 0;
    bool json_;
    QString source_, destination_;
    QElapsedTimer job_, rowClock_;
    double soundDone_ = 0;  // seconds of sound in the rows finished
    double soundRow_ = 0;   // seconds of sound in the current row's source
};

// The exit status of a command stopped by Ctrl-C, SIGTERM or SIGHUP.
inline constexpr int kStoppedExitStatus = 130;

// While it lives, Ctrl-C, SIGTERM and SIGHUP set g_interrupted (the last two g_terminated too)
// instead of ending the program, so that a command stops its work and ends in order.
class StopSignalScope {
public:
    StopSignalScope();
    ~StopSignalScope();
    StopSignalScope(const StopSignalScope&) = delete;
    StopSignalScope& operator=(const StopSignalScope&) = delete;

private:
    struct sigaction old_[3] = {};
};

// While a command's job runs: Ctrl-C requests a stop (the job asks its stop question), SIGTERM
// and SIGHUP stop without asking, and a fault inside a step becomes that row's error text, as
// in the job window.
class CommandJobScope {
public:
    CommandJobScope();
    ~CommandJobScope();
    CommandJobScope(const CommandJobScope&) = delete;
    CommandJobScope& operator=(const CommandJobScope&) = delete;

private:
    StopSignalScope signals_;
};

// Runs a job (`run()` returns its result) with the host under a CommandJobScope.
template <typename Run>
auto runCommandJob(TerminalJobHost& host, Run run) {
    auto result = [&] {
        CommandJobScope scope;
        return run();
    }();
    host.finish();
    return result;
}

// How a job command ended.
struct JobCommandEnd {
    bool stopped = false;      // by Ctrl-C, SIGTERM or SIGHUP
    QString keptPartialFile;   // after a stop: the file left with what was done, if any
    QString finishLine;        // the last line when not stopped ("" for none)
    bool succeeded = false;
};

// The last line after a stop: "Stopped." and the partial file kept, if any.
QString stoppedLine(const QString& keptPartialFile);

// Prints the command's last line on standard output (after a stop, stoppedLine) and returns
// its exit status: 130 after a stop, 0 when it succeeded, else 1.
int endJobCommand(const JobCommandEnd& end);

}  // namespace sonivex
