/*
 * While a CommandJobScope lives, Ctrl-C sets g_interrupted instead of ending the process, and the
 * crash guard is installed for the same span.
 */
#include "TerminalJobHost.h"

#include "CrashGuard.h"

namespace sonivex {

volatile std::sig_atomic_t g_interrupted = 0;

namespace {
void onInterrupt(int) { g_interrupted = 1; }
}  // namespace

CommandJobScope::CommandJobScope() {
    struct sigaction sa = {};
    sa.sa_handler = onInterrupt;
    sigaction(SIGINT, &sa, &old_);
    InstallCrashGuard();
}

CommandJobScope::~CommandJobScope() {
    RemoveCrashGuard();
    sigaction(SIGINT, &old_, nullptr);
}

}  // namespace sonivex
