// Fault guard on 32-bit Windows: a frame-based structured exception handler.
//
// GCC has no __try, so the guard links its own registration record into the
// thread's handler chain for the time of the body. Being frame-based, it sees
// only what the body and the code it calls leave unhandled: a host service
// that handles its own exceptions is not disturbed. The handler asks the
// reporter; to abandon, it lets the frames inside the body unwind (their own
// handlers run and leave the chain) and jumps back into runGuarded.
#include "platform/fault_guard.h"

#include <windows.h>

namespace platform {
namespace {

struct GuardFrame {
    void* jump[5];  // __builtin_setjmp buffer
    const char* name;
    FaultReporter reporter;
};

// The system walks the chain through the leading record; the frame follows
// it so the handler can find its guard from the establisher address.
struct Registration {
    EXCEPTION_REGISTRATION_RECORD record;
    GuardFrame* frame;
};

// The head of the thread's handler chain is the first word of its thread
// information block, at fs:0 on 32-bit Windows.
EXCEPTION_REGISTRATION_RECORD* chainHead() {
    EXCEPTION_REGISTRATION_RECORD* head;
    asm volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}

void setChainHead(EXCEPTION_REGISTRATION_RECORD* head) { asm volatile("movl %0, %%fs:0" : : "r"(head) : "memory"); }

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

// Continuing after a hardware fault would only fault again.
bool resumable(const EXCEPTION_RECORD* record) {
    return !(record->ExceptionFlags & EXCEPTION_NONCONTINUABLE) && !isHardwareFault(record->ExceptionCode);
}

EXCEPTION_DISPOSITION NTAPI guardHandler(EXCEPTION_RECORD* record, void* establisher, CONTEXT*, void*) {
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
    GuardFrame* frame = static_cast<Registration*>(establisher)->frame;
    const FaultDecision decision = frame->reporter(record->ExceptionCode, frame->name);
    if (decision == FaultDecision::Resume && resumable(record)) return ExceptionContinueExecution;
    RtlUnwind(establisher, nullptr, record, nullptr);
    __builtin_longjmp(frame->jump, 1);
}

}  // namespace

bool runGuarded(GuardedBody body, void* context, const char* name, FaultReporter reporter) {
    GuardFrame frame;
    frame.name = name;
    frame.reporter = reporter;
    Registration registration;
    registration.frame = &frame;
    registration.record.Handler = guardHandler;
    registration.record.Next = chainHead();
    if (__builtin_setjmp(frame.jump) != 0) {
        setChainHead(registration.record.Next);
        return false;
    }
    setChainHead(&registration.record);
    try {
        body(context);
    } catch (...) {
        // The exception has already unwound the body, so there is nothing to
        // resume: whatever the reporter decides, the body ends here.
        setChainHead(registration.record.Next);
        reporter(FAULT_CPP_EXCEPTION, name);
        return false;
    }
    setChainHead(registration.record.Next);
    return true;
}

}  // namespace platform
