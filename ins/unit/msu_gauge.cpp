#include "ins/unit/msu_gauge.h"

#include "ins/frame/callback_guard.h"
#include "ins/frame/gauge_table.h"
#include "ins/frame/module_state.h"
#include "ins/shared/shared_block.h"
#include "ins/unit/alignment.h"
#include "ins/unit/mode_selector.h"
#include "ins/unit/unit_record.h"
#include "platform/clock.h"

namespace ins {

constinit MsuGaugeState msuGaugeState;

namespace {

constexpr FLOAT64 kLampLit = 0.0;

// The BATTERY light warns of a low battery, or shows the lamp test, while the
// unit has power to light it. Unit 3's battery is not its own while it is
// paralleled to unit 1's, so its light stays dark then.
bool batteryLightOn(const UnitRecord& unit) {
    const bool lampPowered = unit.acPowerAvailable != 0 || unit.batteryVoltage >= 6.0;
    const bool asked = unit.batteryLowLamp != 0 || unit.lampTest != 0;
    const bool paralleled = unit.unitNumber == 3 && frameState.batteryParallel != 0;
    return unit.powered != 0 && lampPowered && asked && !paralleled;
}

// NAV READY needs the unit's supply; without it not even the lamp test
// lights it.
bool navReadyLightOn(const UnitRecord& unit) {
    return (unit.navReadyLamp != 0 || unit.lampTest != 0) && unit.supplyState == 1;
}

void connect(UnitRecord& unit) {
    ++msuGaugeState.msuConnectCount;
    // Being on an open panel window is what makes the unit exist for the
    // scheduler.
    unit.msuConnected = 1;
    // The unit may have been left in any state while its window was closed:
    // re-running the current mode's exit and entry brings it back in line
    // (a unit found in NAV is uncoupled, one found OFF shows the OFF state).
    stepMode(unit, 0);
    publishUnitInstalled(unit.unitNumber, 1);
}

// A pulled knob springs back by itself, turned or not.
void releaseExpiredPull(UnitRecord& unit) {
    if (unit.knobPulled != 0 && platform::wallClockSeconds() - unit.knobPullTime >= kKnobPullRelease) {
        setKnobPulled(unit, 0);
    }
}

}  // namespace

void MsuGcb(GaugeHeader* gauge, int32_t service, uintptr_t) {
    guardGaugeCallback("MsuGcb", [gauge, service] {
        UnitRecord* unit = unitOf(gauge);
        if (unit == nullptr) return;
        switch (service) {
        case PANEL_SERVICE_PRE_UPDATE:
            releaseExpiredPull(*unit);
            break;
        case PANEL_SERVICE_CONNECT_TO_WINDOW:
            connect(*unit);
            break;
        case PANEL_SERVICE_DISCONNECT:
            // The unit keeps its state; it is only no longer stepped.
            unit->msuConnected = 0;
            break;
        default:
            break;
        }
    });
}

FLOAT64 MsuKnobIcon(ElementHeader* element) {
    return guardValueCallback("MsuKnobIcon", kValuePreset, [element](volatile FLOAT64& result) {
        const UnitRecord* unit = unitOf(element);
        if (unit != nullptr) result = unit->knobPosition + 5 * unit->knobPulled;
    });
}

FLOAT64 MsuBatIcon(ElementHeader* element) {
    return guardValueCallback("MsuBatIcon", kLampIconPreset, [element](volatile FLOAT64& result) {
        const UnitRecord* unit = unitOf(element);
        if (unit != nullptr && batteryLightOn(*unit)) result = kLampLit;
    });
}

FLOAT64 MsuNavIcon(ElementHeader* element) {
    return guardValueCallback("MsuNavIcon", kLampIconPreset, [element](volatile FLOAT64& result) {
        const UnitRecord* unit = unitOf(element);
        if (unit != nullptr && navReadyLightOn(*unit)) result = kLampLit;
    });
}

int32_t MsuKnobDecrMcb(GaugeHeader* gauge, uint32_t) {
    return guardMouseCallback("MsuKnobDecrMcb", [gauge] {
        if (UnitRecord* unit = unitOf(gauge)) turnKnob(*unit, -1);
    });
}

int32_t MsuKnobIncrMcb(GaugeHeader* gauge, uint32_t) {
    return guardMouseCallback("MsuKnobIncrMcb", [gauge] {
        if (UnitRecord* unit = unitOf(gauge)) turnKnob(*unit, +1);
    });
}

// One click pulls a pushed knob, the next pushes it back in.
int32_t MsuKnobPullMcb(GaugeHeader* gauge, uint32_t) {
    return guardMouseCallback("MsuKnobPullMcb", [gauge] {
        if (UnitRecord* unit = unitOf(gauge)) setKnobPulled(*unit, unit->knobPulled != 0 ? 0 : 1);
    });
}

// Acts on every unit, whichever MSU it is clicked on.
int32_t MsuImmAlignmentMcb(GaugeHeader*, uint32_t) {
    return guardMouseCallback("MsuImmAlignmentMcb", [] { immediateAlignment(); });
}

}  // namespace ins
