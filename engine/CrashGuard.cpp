/*
 * Turns processor faults inside a job step into ProgramError exceptions. InstallCrashGuard points
 * SIGSEGV, SIGBUS, SIGFPE and SIGILL at onFault, which runs on an alternate stack, and keeps the
 * earlier actions. RunGuarded publishes its jump buffer in g_activeStep. When onFault finds it
 * set, it stores a code in g_faultCode and jumps back, and RunGuarded then removes temporary
 * outputs and throws. Faults while no step runs go to the earlier actions. A step only recovers
 * from a fault while the guard is installed.
 */
#include "CrashGuard.h"
#include "TemporaryOutputs.h"

#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <pthread.h>

namespace sonivex {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
// The handler runs on this stack rather than the thread's own, so it still has room when the fault
// is a stack overflow.
constexpr size_t kAltStackSize = 64 * 1024;

struct GuardState {
    bool installed = false;
    // Holds one saved action per entry of kSignals, in the same order; slotOf maps a signal back
    // to its entry.
    struct sigaction previous[4] = {};
    stack_t previousStack = {};
    void* altStack = nullptr;
};
GuardState g_guard;

// Points at the innermost running step's jump buffer and is null outside any step. RunGuarded
// restores the outer one on every exit, so guarded steps may nest.
sigjmp_buf* g_activeStep = nullptr;
volatile sig_atomic_t g_faultCode = 0;

int slotOf(int sig) {
    for (int i = 0; i < 4; ++i) {
        if (kSignals[i] == sig) return i;
    }
    return -1;
}

// A segmentation fault just below the thread's stack is a stack overflow.
bool isStackOverflow(void* address) {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return false;
    void* base = nullptr;
    size_t size = 0;
    size_t guard = 0;
    pthread_attr_getstack(&attr, &base, &size);
    pthread_attr_getguardsize(&attr, &guard);
    pthread_attr_destroy(&attr);
    const auto a = reinterpret_cast<uintptr_t>(address);
    const auto low = reinterpret_cast<uintptr_t>(base);
    const uintptr_t margin = guard + 64 * 1024;
    // Counts an address from margin bytes below the stack's lowest address up to one page above
    // it. Example: a guard of 4096 gives a margin of 69632, so with the low end at 0x100000 any
    // address from 0xEF000 to 0x100FFF counts. When the thread's attributes cannot be read, the
    // fault is reported as a plain access violation.
    return a < low + 4096 && a + margin >= low;
}

uint32_t codeOf(int sig, const siginfo_t* info) {
    switch (sig) {
    // Picks the codes that ExceptionName calls "Stack Overflow" or "Access Violation". For SIGFPE
    // it picks "Integer Divide By Zero" for integer division and "Invalid Operation" for any other
    // arithmetic fault.
    case SIGSEGV: return isStackOverflow(info->si_addr) ? 0xC00000FDu : 0xC0000005u;
    case SIGBUS: return 0x80000002u;
    case SIGFPE: return info->si_code == FPE_INTDIV ? 0xC0000094u : 0xC0000090u;
    case SIGILL: return 0xC000001Du;
    default: return 0;
    }
}

void onFault(int sig, siginfo_t* info, void* context) {
    if (g_activeStep) {
        g_faultCode = static_cast<sig_atomic_t>(codeOf(sig, info));
        siglongjmp(*g_activeStep, 1);
    }
    // Not inside a guarded step: hand the fault to whoever had it before us.
    const int slot = slotOf(sig);
    const struct sigaction& prev = g_guard.previous[slot];
    if (prev.sa_flags & SA_SIGINFO) {
        if (prev.sa_sigaction) {
            prev.sa_sigaction(sig, info, context);
            return;
        }
    } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
        prev.sa_handler(sig);
        return;
    }
    // This is reached when there was no earlier handler, or it was ignored, or it was a SA_SIGINFO
    // action without a function. The default action is restored and the signal raised again, so
    // the fault ends the process as it would without the guard.
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

QString ExceptionName(uint32_t code) {
    switch (code) {
    case 0x80000001u: return QStringLiteral("Guard Page Violation");
    case 0x80000002u: return QStringLiteral("Data Type Misalignment");
    case 0x80000003u: return QStringLiteral("Breakpoint");
    case 0x80000004u: return QStringLiteral("Single Step");
    case 0xC0000005u: return QStringLiteral("Access Violation");
    case 0xC0000006u: return QStringLiteral("In Page Error");
    case 0xC0000008u: return QStringLiteral("Invalid Handle");
    case 0xC000001Du: return QStringLiteral("Illegal Instruction");
    case 0xC0000025u: return QStringLiteral("Non Continuable Exception");
    case 0xC0000026u: return QStringLiteral("Invalid Disposition");
    case 0xC000008Cu: return QStringLiteral("Array Bounds Exceeded");
    case 0xC000008Du: return QStringLiteral("Float Denormal Operand");
    case 0xC000008Eu: return QStringLiteral("Divide By Zero");
    case 0xC000008Fu: return QStringLiteral("Floating Point Inexact Result");
    case 0xC0000090u: return QStringLiteral("Invalid Operation");
    case 0xC0000091u: return QStringLiteral("Float Overflow");
    case 0xC0000092u: return QStringLiteral("Float Stack Check");
    case 0xC0000093u: return QStringLiteral("Float Underflow");
    case 0xC0000094u: return QStringLiteral("Integer Divide By Zero");
    case 0xC0000095u: return QStringLiteral("Integer Overflow");
    case 0xC0000096u: return QStringLiteral("Privileged Instruction");
    case 0xC00000FDu: return QStringLiteral("Stack Overflow");
    case 0xC000013Au: return QStringLiteral("Control-C Exit");
    default:
        // Other codes show as eight upper-case hex digits, so 0xABCD gives "Unknown (&H0000ABCD)".
        return QStringLiteral("Unknown (&H") +
               QStringLiteral("%1").arg(code, 8, 16, QLatin1Char('0')).toUpper() + QLatin1Char(')');
    }
}

void InstallCrashGuard() {
    // A second call does nothing, so the saved earlier actions are never overwritten with the
    // guard's own.
    if (g_guard.installed) return;
    g_guard.altStack = std::malloc(kAltStackSize);
    if (g_guard.altStack) {
        stack_t ss{};
        ss.ss_sp = g_guard.altStack;
        ss.ss_size = kAltStackSize;
        // Without memory for the alternate stack the handlers are still installed, but they run on
        // the normal stack.
        sigaltstack(&ss, &g_guard.previousStack);
    }
    struct sigaction sa{};
    sa.sa_sigaction = onFault;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &sa, &g_guard.previous[i]);
    g_guard.installed = true;
}

void RemoveCrashGuard() {
    if (!g_guard.installed) return;
    for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &g_guard.previous[i], nullptr);
    if (g_guard.altStack) {
        sigaltstack(&g_guard.previousStack, nullptr);
        std::free(g_guard.altStack);
        g_guard.altStack = nullptr;
    }
    g_guard.installed = false;
}

bool CrashGuardInstalled() { return g_guard.installed; }

void RunGuarded(const std::function<void()>& step) {
    sigjmp_buf here;
    sigjmp_buf* outer = g_activeStep;
    // The second argument saves the signal mask, and the jump restores it. The faulting signal,
    // blocked while its handler runs, is therefore unblocked again when the step is abandoned.
    if (sigsetjmp(here, 1) == 0) {
        g_activeStep = &here;
        try {
            step();
        } catch (...) {
            g_activeStep = outer;
            throw;
        }
        g_activeStep = outer;
        return;
    }
    g_activeStep = outer;
    // The jump skipped the step's destructors: its half-written outputs go here.
    removeTemporaryOutputs();
    const auto code = static_cast<uint32_t>(g_faultCode);
    // A bus error inside a step comes from a mapped file that was cut short while it was read.
    throw ProgramError(10000, QStringLiteral("MyExceptionFilter"),
                       code == 0x80000002u ? QStringLiteral("the source changed while it was read (the file became shorter)")
                                           : ExceptionName(code));
}

}  // namespace sonivex
