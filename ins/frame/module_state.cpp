#include "ins/frame/module_state.h"

#include "ins/cdu/cdu_gauge.h"
#include "ins/cdu/display_pages.h"
#include "ins/cdu/keyboard.h"
#include "ins/frame/config_gauges.h"
#include "ins/frame/panel_icons.h"
#include "ins/nav/error_model.h"
#include "ins/nav/flight_data.h"
#include "ins/nav/random_source.h"
#include "ins/persist/state_file.h"
#include "ins/shared/shared_block.h"
#include "ins/unit/code_store.h"
#include "ins/unit/alignment.h"
#include "ins/unit/msu_gauge.h"
#include "ins/unit/power.h"
#include "ins/unit/unit_record.h"
#include "ins/unit/unit_step.h"

namespace ins {

ImportTableRecord* moduleImports = nullptr;
void* moduleInstance = nullptr;
int32_t moduleInitDone = 0;
int32_t unitsRunning = 0;
int32_t stepPhase = 0;
int32_t batteryParallel = 0;

namespace {

template <typename T, std::size_t N>
void fill(T (&values)[N], T value) {
    for (T& v : values) v = value;
}

}  // namespace

void resetModuleState() {
    // Frame
    moduleImports = nullptr;
    moduleInstance = nullptr;
    moduleInitDone = 0;
    unitsRunning = 0;
    stepPhase = 0;
    batteryParallel = 0;

    // Battery-parallel guard, panel icons
    batteryParallelGuard = 0;
    fill(panelIconWindow, 0);

    // Unit records, unit step, power, alignment, MSU gauges
    for (UnitRecord& unit : units) unit = UnitRecord{};
    forgetCduMarks();
    initUnitNumbers();
    broadcastKeyRequest = 0;
    fill(skipDischarge, 1);
    fill(lastSeenStatus, 0);
    msuConnectCount = 0;

    // Error model, flight data, random source
    setNormalAlignmentRates();  // the only part of scenarioTable that changes
    fill(driftDirections, 0);
    fill(driftRates, 0.0);
    fill(driftRateTaken, 0);
    fill(accelLastTime, -1);
    fill(accelLastTas, 0.0);
    randomGenerator = std::mt19937{};
    randomSeeded = false;

    // CDU: display pages, gauges, PC keyboard
    fill(testLeftHoldShown, 0);
    fill(testRightHoldShown, 0);
    fill(displayColours, 0u);
    cduConnectIndex = 0;
    fill(cduGaugeStates, CduGaugeState{});
    keyboardUnit = 0;
    keyboardAcquiredUnit = 0;
    keyboardReady = 0;

    // State file, shared-memory block
    fill(stateFileName, '\0');
    stateFileFailed = 0;
    standingCode = {0, 0};
    resetSharedBlock();
}

}  // namespace ins
