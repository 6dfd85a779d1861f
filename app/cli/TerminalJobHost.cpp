#include "TerminalJobHost.h"

#include "CrashGuard.h"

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

CommandJobScope::CommandJobScope() {
    struct sigaction sa = {};
    sa.sa_handler = onStopSignal;
    for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &sa, &old_[i]);
    InstallCrashGuard();
}

CommandJobScope::~CommandJobScope() {
    RemoveCrashGuard();
    for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &old_[i], nullptr);
}

}  // namespace sonivex
