// Fault guard on Windows, 32- and 64-bit alike: a vectored exception handler
// that sends a faulting thread back to its guard's recovery point.
//
// GCC has no __try, and the frame-based handler chain of 32-bit code does not
// exist in 64-bit code (its handlers are found through unwind tables), so the
// guard registers one vectored handler for the process, once, and keeps the
// thread's innermost guard in a thread-local slot. The handler takes the
// faults the guard is meant for and leaves everything else to the handlers
// that would have seen it without the module:
//   - hardware faults (bad memory access, division by zero, illegal
//     instruction, floating-point traps, stack overflow);
//   - exceptions that software raised with a system error code, such as the
//     console interrupt's (the C++ runtimes' own codes, which carry the
//     customer bit, and the informational codes are not faults).
// A vectored handler sees an exception before any frame-based handler does,
// also those of the code the body calls: a host service that catches its own
// access violations with __try would find them taken by the guard.
//
// To abandon, the handler does not jump out of the dispatcher: it rewrites
// the faulting context to resume in recover() on a small stack inside the
// guard's own frame, and the system restores that context as for any handled
// exception. recover() then jumps back into the guard's function. The
// frames of the body are left behind without their destructors, as the
// contract says.
#include "platform/fault_guard.h"

#include <malloc.h>  // _resetstkoflw
#include <windows.h>
#include <winternl.h>  // the thread environment block

#include <cstddef>
#include <cstdint>

namespace platform {
namespace {

using GuardFrame = guard_frames::Frame;

// recover() needs only a few words of stack; the system's dispatcher never
// runs on it.
constexpr std::size_t kRecoveryStackBytes = sizeof(GuardFrame::recoveryStack);

bool isHardwareFault(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_STACK_OVERFLOW:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        return true;
    default:
        return false;
    }
}

// Severity "error" (the top two bits set) without the customer bit: the
// system's own error codes, whoever raised them.
bool isSystemError(DWORD code) { return (code >> 29) == 6; }

bool isOurs(DWORD code) { return isHardwareFault(code) || isSystemError(code); }

// Continuing after a hardware fault would only fault again.
bool resumable(const EXCEPTION_RECORD* record) {
    return !(record->ExceptionFlags & EXCEPTION_NONCONTINUABLE) && !isHardwareFault(record->ExceptionCode);
}

// The handler and the thread slot, set up at the first guarded call and
// given back when the module is unloaded: a handler left registered in the
// unloaded module's code would crash the next exception of the process.
struct Registration {
    DWORD slot = TLS_OUT_OF_INDEXES;
    void* handler = nullptr;
    Registration();
    ~Registration() {
        if (handler != nullptr) RemoveVectoredExceptionHandler(handler);
        if (slot != TLS_OUT_OF_INDEXES) TlsFree(slot);
    }
};

const Registration& registration();

// The thread's environment block, through the pointer to itself that it
// keeps at a fixed place (NT_TIB.Self).
TEB* currentTeb() {
    TEB* teb;
#if defined(__x86_64__)
    asm("movq %%gs:0x30, %0" : "=r"(teb));
#else
    asm("movl %%fs:0x18, %0" : "=r"(teb));
#endif
    return teb;
}

#if defined(__x86_64__)
#define GUARD_REGISTER_ARGUMENT
#else
// The frame arrives in ECX, where the handler can put it.
#define GUARD_REGISTER_ARGUMENT __attribute__((fastcall))
#endif

[[noreturn]] GUARD_REGISTER_ARGUMENT void recover(GuardFrame* frame) { __builtin_longjmp(frame->jump, 1); }

// Resumes the thread in recover(frame), on the frame's recovery stack, as if
// recover had just been called there (the return address slot holds zero:
// recover never returns).
void redirectToRecovery(CONTEXT* context, GuardFrame* frame) {
    const uintptr_t top = reinterpret_cast<uintptr_t>(frame->recoveryStack + kRecoveryStackBytes);
#if defined(__x86_64__)
    // Above the return address the callee may use 32 bytes of home space.
    const uintptr_t stack = top - 64 - sizeof(void*);
    *reinterpret_cast<uintptr_t*>(stack) = 0;
    context->Rsp = stack;
    context->Rcx = reinterpret_cast<uintptr_t>(frame);
    context->Rip = reinterpret_cast<uintptr_t>(&recover);
#else
    const uintptr_t stack = top - 16 - sizeof(void*);
    *reinterpret_cast<uintptr_t*>(stack) = 0;
    context->Esp = stack;
    context->Ecx = reinterpret_cast<uintptr_t>(frame);
    context->Eip = reinterpret_cast<uintptr_t>(&recover);
#endif
}

LONG CALLBACK guardHandler(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    if (!isOurs(record->ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
    GuardFrame* frame = guard_frames::innermostFrame();
    // A fault with no guard running on this thread goes on as it would
    // without the module.
    if (frame == nullptr || frame->reporting) return EXCEPTION_CONTINUE_SEARCH;
    frame->reporting = true;
    const FaultDecision decision = frame->reporter(record->ExceptionCode, frame->name);
    frame->reporting = false;
    if (decision == FaultDecision::Resume && resumable(record)) return EXCEPTION_CONTINUE_EXECUTION;
    frame->caught = record->ExceptionCode;
    redirectToRecovery(info->ContextRecord, frame);
    return EXCEPTION_CONTINUE_EXECUTION;
}

Registration::Registration() {
    slot = TlsAlloc();
    // First in line: the guard must see a fault before other vectored
    // handlers turn it into something else.
    if (slot != TLS_OUT_OF_INDEXES) handler = AddVectoredExceptionHandler(1, guardHandler);
}

const Registration& registration() {
    static const Registration once;
    return once;
}

}  // namespace

namespace guard_frames {

// The slot read and written in the thread's environment block, as
// TlsGetValue and TlsSetValue do for the first 64 slots, without their calls
// (the guard runs around every gauge callback) and without clearing the
// thread's last error, which the faulting code may still want.
Frame* innermostFrame() {
    const DWORD slot = registration().slot;
    if (slot < TLS_MINIMUM_AVAILABLE) return static_cast<Frame*>(currentTeb()->TlsSlots[slot]);
    return static_cast<Frame*>(TlsGetValue(slot));
}

void setInnermostFrame(Frame* frame) {
    const DWORD slot = registration().slot;
    if (slot < TLS_MINIMUM_AVAILABLE)
        currentTeb()->TlsSlots[slot] = frame;
    else
        TlsSetValue(slot, frame);
}

// The guard page that a stack overflow used up is put back, so that the
// next overflow is caught too.
void recoverFrom(const Frame& frame) {
    if (frame.caught == EXCEPTION_STACK_OVERFLOW) _resetstkoflw();
}

}  // namespace guard_frames

bool runGuarded(GuardedBody body, void* context, const char* name, FaultReporter reporter) {
    return runGuarded(name, reporter, [body, context] { body(context); });
}

}  // namespace platform
