// Fault guard on POSIX: signal handlers and the compiler's own non-local
// jump.
//
// The handlers are installed once, at the first guarded call, for the
// signals a fault raises plus SIGINT (the console interrupt, which a guarded
// body resumes from). A signal that arrives on a thread with no guard running
// goes on to whatever handler was there before, so the process behaves as it
// would without the module.
#include "platform/fault_guard.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace platform {
namespace {

// The guard is on the path of every gauge callback, hundreds of times a
// frame, so the jump buffer is the compiler's five-word one
// (__builtin_setjmp): it keeps the frame, stack and resume addresses and has
// the guarded function save its own registers, a fraction of what a full
// sigsetjmp costs. The signal mask is not in it; the handler unblocks the
// caught signal itself before it jumps. The frames are set up by the
// template form in the header.
using GuardFrame = guard_frames::Frame;
using guard_frames::innermost;

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGINT};
constexpr std::size_t kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
struct sigaction previousActions[kSignalCount];
std::atomic<bool> handlersInstalled{false};

// A body that runs away with the stack faults where no stack is left for the
// handler; an alternate stack lets the guard catch that too. The first
// guarding thread without one of its own gets this one.
alignas(16) char alternateStack[64 * 1024];
std::atomic<bool> alternateStackTaken{false};

uint32_t faultCodeFor(int signal, const siginfo_t* info) {
    switch (signal) {
    case SIGSEGV:
        return FAULT_ACCESS_VIOLATION;
    case SIGBUS:
        return info->si_code == BUS_ADRALN ? FAULT_DATATYPE_MISALIGNMENT : FAULT_IN_PAGE_ERROR;
    case SIGILL:
        return FAULT_ILLEGAL_INSTRUCTION;
    case SIGINT:
        return FAULT_CONTROL_C_EXIT;
    case SIGFPE:
        switch (info->si_code) {
        case FPE_INTDIV: return FAULT_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return FAULT_INT_OVERFLOW;
        case FPE_FLTDIV: return FAULT_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return FAULT_FLT_OVERFLOW;
        case FPE_FLTUND: return FAULT_FLT_UNDERFLOW;
        case FPE_FLTRES: return FAULT_FLT_INEXACT_RESULT;
        default: return FAULT_FLT_INVALID_OPERATION;
        }
    default:
        return FAULT_ACCESS_VIOLATION;
    }
}

std::size_t signalIndex(int signal) {
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        if (kSignals[i] == signal) return i;
    }
    return 0;
}

// Returning from the handler of a hardware fault runs the faulting
// instruction again; only a signal that software sent can be resumed.
bool resumable(int signal, const siginfo_t* info) { return signal == SIGINT || info->si_code <= 0; }

// Hands a signal that is not ours to the handler that was installed before.
void chainToPrevious(int signal, siginfo_t* info, void* context) {
    const struct sigaction& previous = previousActions[signalIndex(signal)];
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction != nullptr) previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler == SIG_IGN) return;
    if (previous.sa_handler == SIG_DFL) {
        // Every one of these signals terminates by default: restore that and
        // let it happen, once this handler returns (the signal is blocked
        // until then) or when the faulting instruction runs again.
        sigaction(signal, &previous, nullptr);
        raise(signal);
        return;
    }
    previous.sa_handler(signal);
}

// The address sanitizer learns of a jump over frames through its longjmp
// interceptors; this jump is the compiler's, so it is told directly, or the
// abandoned frames' stack would stay poisoned.
void leavingAbandonedFrames() {
#if defined(__SANITIZE_ADDRESS__)
    __asan_handle_no_return();
#endif
}

void onSignal(int signal, siginfo_t* info, void* context) {
    GuardFrame* frame = innermost;
    if (frame == nullptr) {
        chainToPrevious(signal, info, context);
        return;
    }
    const FaultDecision decision = frame->reporter(faultCodeFor(signal, info), frame->name);
    if (decision == FaultDecision::Resume && resumable(signal, info)) return;
    // The jump leaves the handler with the caught signal still blocked (the
    // jump buffer does not carry the mask, which would cost a system call on
    // every guarded call); unblock it here, on the rare path.
    sigset_t caught;
    sigemptyset(&caught);
    sigaddset(&caught, signal);
    pthread_sigmask(SIG_UNBLOCK, &caught, nullptr);
    leavingAbandonedFrames();
    __builtin_longjmp(frame->jump, 1);
}

void installHandlers() {
    // A plain load first: the exchange is for the first guarded call only,
    // not for every one.
    if (handlersInstalled.load(std::memory_order_acquire) || handlersInstalled.exchange(true)) return;
    struct sigaction action = {};
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &previousActions[i]);
}

void provideAlternateStack() {
    stack_t current = {};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
    if (alternateStackTaken.exchange(true)) return;
    stack_t ours = {};
    ours.ss_sp = alternateStack;
    ours.ss_size = sizeof(alternateStack);
    sigaltstack(&ours, nullptr);
}

}  // namespace

namespace guard_frames {

thread_local constinit Frame* innermost __attribute__((tls_model("initial-exec"))) = nullptr;
// Once per thread, so that the guarded call itself tests one flag: the
// gauges call through the guard hundreds of times a frame.
thread_local constinit bool threadPrepared __attribute__((tls_model("initial-exec"))) = false;

void prepareThread() {
    threadPrepared = true;
    installHandlers();
    provideAlternateStack();
}

}  // namespace guard_frames

bool runGuarded(GuardedBody body, void* context, const char* name, FaultReporter reporter) {
    return runGuarded(name, reporter, [body, context] { body(context); });
}

}  // namespace platform
