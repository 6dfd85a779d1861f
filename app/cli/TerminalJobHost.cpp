#include "TerminalJobHost.h"

#include "CrashGuard.h"
#include "RowJob.h"

namespace sonivex {

volatile std::sig_atomic_t g_interrupted = 0;
volatile std::sig_atomic_t g_terminated = 0;

namespace {
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void onStopSignal(int signal) {
    g_interrupted = 1;
    if (signal != SIGINT) g_terminated = 1;
}
}  // namespace

StopSignalScope::StopSignalScope() {
    struct sigaction sa = {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &sa, &old_[i]);
}

StopSignalScope::~StopSignalScope() {
    for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &old_[i], nullptr);
}

CommandJobScope::CommandJobScope() { InstallCrashGuard(); }

CommandJobScope::~CommandJobScope() { RemoveCrashGuard(); }

QString stoppedLine(const QString& keptPartialFile) { return jobStoppedText(keptPartialFile); }

int endJobCommand(const JobCommandEnd& end) {
    const QString line = end.stopped ? stoppedLine(end.keptPartialFile) : end.finishLine;
    if (!line.isEmpty()) std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    if (end.stopped) return kStoppedExitStatus;
    return end.succeeded ? 0 : 1;
}

}  // namespace sonivex
