#include "ins/frame/callback_guard.h"

#include "ins/cdu/cdu_gauge.h"
#include "ins/frame/module_state.h"
#include "ins/unit/code_store.h"
#include "ins/unit/unit_record.h"

namespace ins {

platform::FaultDecision faultReporter(uint32_t faultCode, const char*) {
    // The console interrupt is no fault of the callback.
    if (faultCode == platform::FAULT_CONTROL_C_EXIT) return platform::FaultDecision::Resume;
    for (UnitRecord& unit : units) storeCode(unit, kCodeSevere, 9, 0);
    // Every CDU instance redraws its right display, which shows the code in TEST.
    for (UnitRecord& unit : units) {
        bumpChangeCounts(unit.rightDisplay.changeCount);
    }
    // The units stay frozen until one is switched on again.
    frameState.unitsRunning = 0;
    return platform::FaultDecision::Abandon;
}

// Also after a click whose body was abandoned: it may have changed a lamp
// before the fault.
void afterClick(const char* callbackName) { platform::runGuarded(callbackName, faultReporter, workOutCduMarks); }

}  // namespace ins
