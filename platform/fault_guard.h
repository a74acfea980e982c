// Running a piece of module code so that a fault inside it cannot take the
// simulator down.
//
// A guarded body may raise a hardware fault (bad memory access, integer
// division by zero, illegal instruction, a floating-point trap) or throw a
// C++ exception. The guard catches either, names it by its Windows exception
// code (the codes the module's fault handling is written against, on every
// target) and asks the caller's reporter what to do:
//   - Resume: execution goes on where the fault happened. Honoured for an
//     interrupt or a fault that software raised; a hardware fault would only
//     happen again and a C++ exception has already left the body, so for
//     those the body is abandoned all the same.
//   - Abandon: the rest of the body is skipped and the guard returns.
//
// Abandoning jumps past the body's frames without running their destructors,
// so guarded bodies keep their state in static storage, as the modules do.
// A local that the body assigns and the caller reads after an abandon must be
// volatile. Guards nest; the innermost one handles a fault. Faults are caught
// on the thread that runs the guard, including inside functions the body
// calls (host services too).
#pragma once

#include <cstdint>
#include <type_traits>

namespace platform {

enum : uint32_t {
    FAULT_ACCESS_VIOLATION = 0xC0000005u,
    FAULT_IN_PAGE_ERROR = 0xC0000006u,
    FAULT_ILLEGAL_INSTRUCTION = 0xC000001Du,
    FAULT_FLT_DENORMAL_OPERAND = 0xC000008Du,
    FAULT_FLT_DIVIDE_BY_ZERO = 0xC000008Eu,
    FAULT_FLT_INEXACT_RESULT = 0xC000008Fu,
    FAULT_FLT_INVALID_OPERATION = 0xC0000090u,
    FAULT_FLT_OVERFLOW = 0xC0000091u,
    FAULT_FLT_UNDERFLOW = 0xC0000093u,
    FAULT_INT_DIVIDE_BY_ZERO = 0xC0000094u,
    FAULT_INT_OVERFLOW = 0xC0000095u,
    FAULT_DATATYPE_MISALIGNMENT = 0x80000002u,
    FAULT_CONTROL_C_EXIT = 0xC000013Au,
    FAULT_CPP_EXCEPTION = 0xE06D7363u,
};

enum class FaultDecision : int32_t { Resume, Abandon };

// Called on the faulting thread, while the fault is being handled: keep it
// short and do not allocate.
using FaultReporter = FaultDecision (*)(uint32_t faultCode, const char* name);

using GuardedBody = void (*)(void* context);

// Runs body(context). True when the body ran to its end (faults it resumed
// from included), false when it was abandoned.
bool runGuarded(GuardedBody body, void* context, const char* name, FaultReporter reporter);

// The guard's frame, seen here so that the guard's function below is set up
// for each body on its own: the body is then called directly rather than
// through a pointer that hundreds of different callbacks share, whose target
// the processor cannot predict. Not for use elsewhere.
namespace guard_frames {
struct Frame {
#if defined(_WIN32)
    // An abandoned body is left by resuming on this small stack, which grows
    // down towards its start, away from the fields that follow
    // (platform/win32/fault_guard.cpp).
    alignas(16) unsigned char recoveryStack[256];
#endif
    void* jump[5];  // __builtin_setjmp's buffer
    const char* name;
    FaultReporter reporter;
    Frame* outer;
#if defined(_WIN32)
    uint32_t caught = 0;     // the code that abandoned the body
    bool reporting = false;  // the reporter is running: a fault in it is not ours
#endif
};

#if defined(_WIN32)
// The thread's innermost frame, kept in a thread slot of the process's own.
Frame* innermostFrame();
void setInnermostFrame(Frame* frame);
// After an abandon: puts back what the fault used up (the stack's guard page
// after an overflow).
void recoverFrom(const Frame& frame);
#else
// Read from the signal handler: initial-exec keeps the access a plain load.
// constinit tells every user that they need no dynamic initialisation, so
// no use looks for a thread-local initialiser first.
extern thread_local constinit Frame* innermost __attribute__((tls_model("initial-exec")));
extern thread_local constinit bool threadPrepared __attribute__((tls_model("initial-exec")));
// The signal handlers (once a process) and an alternate stack (once a thread).
void prepareThread();

// The thread's innermost frame; the thread's first guard prepares it.
inline Frame* innermostFrame() {
    if (!threadPrepared) prepareThread();
    return innermost;
}
inline void setInnermostFrame(Frame* frame) { innermost = frame; }
inline void recoverFrom(const Frame&) {}
#endif

// The guard's function, one for each body: body(result) runs with `result`
// a volatile local of this function, starting at `preset`, and whatever the
// body last wrote to it is returned, also after an abandon. Keeping the
// result here and taking the body by value, small enough to arrive in
// registers, matters as much as the guard itself: a result that the body
// writes through a pointer into its caller's frame, or a body handed over
// through memory, made each of the panel's 300 element callbacks several
// nanoseconds slower on the machines measured (bench/guard_bench).
template <typename Result, typename Body>
__attribute__((noinline)) Result run(const char* name, FaultReporter reporter, Result preset, Body body) {
    volatile Result result = preset;
    Frame frame;
    frame.name = name;
    frame.reporter = reporter;
    frame.outer = innermostFrame();
    if (__builtin_setjmp(frame.jump) != 0) {
        setInnermostFrame(frame.outer);
        recoverFrom(frame);
        return result;
    }
    setInnermostFrame(&frame);
    try {
        body(result);
    } catch (...) {
        // The exception has already unwound the body, so there is nothing to
        // resume: whatever the reporter decides, the body ends here.
        setInnermostFrame(frame.outer);
        reporter(FAULT_CPP_EXCEPTION, name);
        return result;
    }
    setInnermostFrame(frame.outer);
    return result;
}
}  // namespace guard_frames

// The same for any callable.
template <typename Body>
bool runGuarded(const char* name, FaultReporter reporter, Body&& body) {
    return guard_frames::run<bool>(name, reporter, false, [&body](volatile bool& ranToEnd) {
        body();
        ranToEnd = true;
    });
}

// For a body that works out a value: body(result) is given `result`,
// starting at `preset`, and the value it last wrote there is returned,
// whether the body ran to its end or was abandoned. The body is taken by
// value; keep it to two words.
template <typename Body>
double runGuardedValue(const char* name, FaultReporter reporter, double preset, Body body) {
    return guard_frames::run<double>(name, reporter, preset, body);
}

}  // namespace platform
