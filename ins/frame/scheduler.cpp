#include "ins/frame/scheduler.h"

#include "ins/cdu/cdu_gauge.h"
#include "ins/frame/module_state.h"
#include "ins/nav/error_model.h"
#include "ins/persist/state_file.h"
#include "ins/shared/shared_block.h"
#include "ins/unit/code_store.h"
#include "ins/unit/power.h"
#include "ins/unit/unit_record.h"
#include "ins/unit/unit_step.h"
#include "platform/clock.h"

namespace ins {
namespace {

constexpr int32_t kPhaseCount = 6;

// A unit whose MSU is not on the panel does not get its phase: the round
// closes early, so the units that are there come round more often. Unit 1
// always keeps its phase (its step returns at once without its MSU), and
// unit 3 is never reached without unit 2.
void advanceStepPhase() {
    ++frameState.stepPhase;
    if ((frameState.stepPhase == 2 && units[1].msuConnected == 0) || (frameState.stepPhase == 4 && units[2].msuConnected == 0) ||
        frameState.stepPhase == kPhaseCount) {
        frameState.stepPhase = 0;
    }
}

}  // namespace

int32_t unitForPhase(int32_t phase) {
    switch (phase) {
    case 0: return 1;
    case 2: return 2;
    case 4: return 3;
    default: return 0;
    }
}

int32_t schedulerTick() {
    if (frameState.unitsRunning == 0) return 0;
    const int32_t unit = unitForPhase(frameState.stepPhase);
    if (UnitRecord* record = unitByNumber(unit)) {
        unitStep(*record);
        workOutCduMarks();
    }
    advanceStepPhase();
    return unit;
}

void startModule(const char* parameter) {
    if (frameState.moduleInitDone != 0) return;
    openSharedBlock();
    frameState.moduleInitDone = 1;
    setStateFileName(parameter);
    // A failed load has stored its code in the units, which run on with
    // what they have.
    loadState();
    forgetCduMarks();
}

void startUnits() {
    if (frameState.unitsRunning == 0) {
        setDisplayColours();
        forgetCduMarks();
        initUnitNumbers();
        drawDriftPattern();
    }
    frameState.unitsRunning = 1;
}

void stopUnits() {
    if (frameState.unitsRunning == 0) return;
    frameState.unitsRunning = 0;
    // The pause goes through the platform, so that a host running on virtual
    // time advances its clocks instead of blocking.
    platform::sleepMs(500);
    for (UnitRecord& unit : units) clearAllCodes(unit);
}

void shutdownModule() {
    stopUnits();
    for (UnitRecord& unit : units) closePoweredPeriod(unit);
    for (UnitRecord& unit : units) closeNavPeriod(unit);
    saveState();
    closeSharedBlock();
}

}  // namespace ins
