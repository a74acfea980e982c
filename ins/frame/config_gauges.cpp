/*
 * Implements the draw and click callbacks of the coupling, DME-update and battery-parallel gauges.
 * The coupling and indicator callbacks are one template per kind, instantiated per unit number, so
 * each exported name is a one-line wrapper. The battery-parallel pair shares two flags: the guard
 * in configGaugesState and the switch in frameState. Every switch change here goes through
 * setBatteryParallel, so the flag and what is published change together.
 */
#include "ins/frame/config_gauges.h"

#include "ins/frame/module_state.h"
#include "ins/shared/shared_block.h"
#include "ins/unit/mode_selector.h"
#include "ins/unit/unit_record.h"

namespace ins {

// constinit gives it its load value before any code runs, and resetModuleState puts it back to
// that value.
constinit ConfigGaugesState configGaugesState;

namespace {

template <int32_t Unit>
FLOAT64 couplingButton(ElementHeader*) {
    const UnitRecord* unit = unitByNumber(Unit);
    // A number that unitByNumber does not know draws frame 0, the unlit button.
    return unit != nullptr && unit->autopilotCoupled != 0 ? 1.0 : 0.0;
}

template <int32_t Unit>
int32_t couplingClick(GaugeHeader*, uint32_t) {
    // A click for an unknown unit is ignored, and 0 is returned whether or not the unit changed.
    if (UnitRecord* unit = unitByNumber(Unit)) toggleAutopilotCoupling(*unit);
    return 0;
}

template <int32_t Unit>
FLOAT64 updateIndicator(ElementHeader*) {
    const UnitRecord* unit = unitByNumber(Unit);
    return unit != nullptr && (unit->activeStation != 0 || unit->lampTest != 0) ? 1.0 : 0.0;
}

// Every change the gauge makes is published for the programs beside the
// simulator.
void setBatteryParallel(int32_t on) {
    frameState.batteryParallel = on;
    publishBatteryParallel(on);
}

}  // namespace

FLOAT64 NavModeButton1Icon(ElementHeader* element) { return couplingButton<1>(element); }
FLOAT64 NavModeButton2Icon(ElementHeader* element) { return couplingButton<2>(element); }
FLOAT64 NavModeButton3Icon(ElementHeader* element) { return couplingButton<3>(element); }

int32_t NavModeButton1Mcb(GaugeHeader* gauge, uint32_t flags) { return couplingClick<1>(gauge, flags); }
int32_t NavModeButton2Mcb(GaugeHeader* gauge, uint32_t flags) { return couplingClick<2>(gauge, flags); }
int32_t NavModeButton3Mcb(GaugeHeader* gauge, uint32_t flags) { return couplingClick<3>(gauge, flags); }

FLOAT64 UpdateFlags1Icon(ElementHeader* element) { return updateIndicator<1>(element); }
FLOAT64 UpdateFlags2Icon(ElementHeader* element) { return updateIndicator<2>(element); }

FLOAT64 BatParallelSwitchIcon(ElementHeader*) {
    if (configGaugesState.batteryParallelGuard == 0) return 0.0;
    return frameState.batteryParallel != 0 ? 2.0 : 1.0;
}

int32_t BatParallelGuardMcb(GaugeHeader*, uint32_t) {
    // The closing guard pushes the switch back to off.
    if (configGaugesState.batteryParallelGuard != 0 && frameState.batteryParallel != 0) setBatteryParallel(0);
    configGaugesState.batteryParallelGuard = configGaugesState.batteryParallelGuard != 0 ? 0 : 1;
    return 0;
}

int32_t BatParallelSwitchMcb(GaugeHeader*, uint32_t) {
    // Turning off needs no lifted guard. With the guard closed and the switch off, a click does
    // nothing.
    if (frameState.batteryParallel != 0) {
        setBatteryParallel(0);
    } else if (configGaugesState.batteryParallelGuard != 0) {
        setBatteryParallel(1);
    }
    return 0;
}

}  // namespace ins
