// The callback guard: faults of every kind are caught and named, the body is
// abandoned, the fault reporter freezes the units with code 9-00, results
// keep their presets, and the console interrupt is resumed from.
#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

#include "ins/frame/callback_guard.h"
#include "ins/frame/host_panel.h"
#include "ins/frame/module_state.h"
#include "ins/unit/code_store.h"
#include "ins/unit/unit_record.h"
#include "platform/fault_guard.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace ins {
namespace {

// The faults are meant to reach the guard as the hardware raises them, not
// to be reported by the sanitizers first.
__attribute__((noinline, no_sanitize("address", "undefined"))) void writeThroughNull() {
    volatile int* volatile target = nullptr;
    *target = 1;
}

volatile int quotient;

__attribute__((noinline, no_sanitize("undefined"))) void divideByZero() {
    volatile int dividend = 1;
    volatile int divisor = 0;
    quotient = dividend / divisor;
}

void throwException() { throw std::runtime_error("thrown in a callback"); }

void illegalInstruction() { __builtin_trap(); }

// Recursion without end, kept from becoming a loop by the use of each frame
// after the call.
volatile bool keepRecursing = true;

__attribute__((noinline, no_sanitize("address"))) int recurse(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    const int deeper = keepRecursing ? recurse(depth + 1) : 0;
    return deeper + frame[0];
}

void overflowStack() { recurse(0); }

// What a stack overflow is named: Windows has a code of its own, POSIX sees
// a bad memory access.
#if defined(_WIN32)
constexpr uint32_t kStackOverflow = EXCEPTION_STACK_OVERFLOW;
#else
constexpr uint32_t kStackOverflow = platform::FAULT_ACCESS_VIOLATION;
#endif

// The console interrupt as the guard sees it: a signal on POSIX, an
// exception that software raises on Windows.
void interrupt() {
#if defined(_WIN32)
    RaiseException(platform::FAULT_CONTROL_C_EXIT, 0, 0, nullptr);
#else
    std::raise(SIGINT);
#endif
}

// A host whose key-event service faults: a fault inside the host, called from
// a guarded body, is the body's fault.
void faultingKeyEvent(int32_t, int32_t) { writeThroughNull(); }

void faultInHostService() {
    static PanelServices services = {};
    static ImportTableRecord imports = {{PANEL_SERVICES_ID, 0, &services}, {0, 0, nullptr}};
    services.entry[panelSlotIndex(SLOT_SEND_KEY_EVENT)] = reinterpret_cast<void*>(&faultingKeyEvent);
    frameState.moduleImports = &imports;
    sendKeyEvent(1, 0);
}

struct FaultCase {
    const char* what;
    void (*fault)();
    uint32_t code;
};

const FaultCase kFaults[] = {
    {"null write", writeThroughNull, platform::FAULT_ACCESS_VIOLATION},
    {"integer division by zero", divideByZero, platform::FAULT_INT_DIVIDE_BY_ZERO},
    {"thrown exception", throwException, platform::FAULT_CPP_EXCEPTION},
    {"illegal instruction", illegalInstruction, platform::FAULT_ILLEGAL_INSTRUCTION},
    {"stack overflow", overflowStack, kStackOverflow},
    {"fault in a host service", faultInHostService, platform::FAULT_ACCESS_VIOLATION},
};

struct Report {
    int calls;
    uint32_t code;
    const char* name;
};
Report report;

platform::FaultDecision recordAndAbandon(uint32_t code, const char* name) {
    report = {report.calls + 1, code, name};
    return platform::FaultDecision::Abandon;
}

class GuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetModuleState();
        frameState.unitsRunning = 1;
        report = {};
    }
};

TEST_F(GuardTest, EveryKindOfFaultIsCaughtNamedAndEndsTheBody) {
    for (const FaultCase& c : kFaults) {
        SetUp();
        static volatile int reachedAfterFault;
        reachedAfterFault = 0;
        const FaultCase* current = &c;
        const bool completed = platform::runGuarded("SomeGcb", recordAndAbandon, [current] {
            current->fault();
            reachedAfterFault = 1;
        });
        EXPECT_FALSE(completed) << c.what;
        EXPECT_EQ(reachedAfterFault, 0) << c.what;
        EXPECT_EQ(report.calls, 1) << c.what;
        EXPECT_EQ(report.code, c.code) << c.what;
        EXPECT_STREQ(report.name, "SomeGcb") << c.what;
    }
}

TEST_F(GuardTest, ACaughtFaultFreezesAllUnitsWithCode900) {
    for (const FaultCase& c : kFaults) {
        SetUp();
        units[1].rightDisplay.changeCount[1] = 7;
        guardGaugeCallback("CduGcb", [&c] { c.fault(); });
        EXPECT_EQ(frameState.unitsRunning, 0) << c.what;
        for (const UnitRecord& unit : units) {
            SCOPED_TRACE(testing::Message() << c.what << ", unit " << unit.unitNumber);
            EXPECT_EQ(findCodeClass(unit, 9, 0), kCodeSevere);
            EXPECT_EQ(unit.codeGroupShown, 9);
            EXPECT_EQ(unit.warningLamp, 1);
            EXPECT_EQ(unit.codeSeverity, 2);
            const int32_t before = unit.unitNumber == 2 ? 7 : 0;
            EXPECT_EQ(unit.rightDisplay.changeCount[0], 1);
            EXPECT_EQ(unit.rightDisplay.changeCount[1], before + 1);
            EXPECT_EQ(unit.rightDisplay.changeCount[2], 1);
        }
    }
}

TEST_F(GuardTest, AbandonedCallbacksReturnTheirPresetOrWhatTheyHadComputed) {
    EXPECT_EQ(guardValueCallback("MsuBatIcon", kLampIconPreset, [](volatile FLOAT64&) { writeThroughNull(); }),
              -1.0);
    EXPECT_EQ(guardValueCallback("MsuBatIcon", kLampIconPreset, [](volatile FLOAT64& r) { r = 0; }), 0.0);
    EXPECT_EQ(guardValueCallback("DataSelIconCb", kValuePreset,
                                 [](volatile FLOAT64& r) {
                                     r = 5;
                                     divideByZero();
                                     r = 6;
                                 }),
              5.0);
    EXPECT_EQ(guardValueCallback("WpDmeNumIconCb", kValuePreset,
                                 [](volatile FLOAT64& r) {
                                     r = 3;
                                     throwException();
                                 }),
              3.0);
    EXPECT_EQ(guardMouseCallback("MsuKnobIncrMcb", [] { throwException(); }), 0);
}

TEST_F(GuardTest, TheConsoleInterruptIsResumedFrom) {
    static volatile int reachedAfterInterrupt;
    reachedAfterInterrupt = 0;
    const FLOAT64 frame = guardValueCallback("MsuNavIcon", kLampIconPreset, [](volatile FLOAT64& r) {
        interrupt();
        reachedAfterInterrupt = 1;
        r = 0;
    });
    EXPECT_EQ(reachedAfterInterrupt, 1);
    EXPECT_EQ(frame, 0.0);
    EXPECT_EQ(frameState.unitsRunning, 1);
    for (const UnitRecord& unit : units) EXPECT_EQ(findCodeClass(unit, 9, 0), 0);
}

TEST_F(GuardTest, TheInnermostGuardHandlesAFault) {
    static volatile int outerFinished;
    outerFinished = 0;
    const bool outer = platform::runGuarded("Outer", recordAndAbandon, [] {
        const bool inner = platform::runGuarded("Inner", recordAndAbandon, [] { writeThroughNull(); });
        if (!inner) outerFinished = 1;
    });
    EXPECT_TRUE(outer);
    EXPECT_EQ(outerFinished, 1);
    EXPECT_EQ(report.calls, 1);
    EXPECT_STREQ(report.name, "Inner");
}

using GuardDeathTest = GuardTest;

TEST_F(GuardDeathTest, FaultsOutsideAGuardAreLeftToTheProcess) {
    // Once the guard's handlers are in place, a fault elsewhere in the
    // process must still end it as it would have without the module.
    guardGaugeCallback("ConfigGcb", [] {});
    EXPECT_DEATH(writeThroughNull(), "");
#if defined(_WIN32)
    // How an unhandled exception ends a process (its exit code) is the C
    // runtime's and the system's business; that it does is ours.
    EXPECT_DEATH(interrupt(), "");
#else
    EXPECT_EXIT(interrupt(), testing::KilledBySignal(SIGINT), "");
#endif
}

}  // namespace
}  // namespace ins
