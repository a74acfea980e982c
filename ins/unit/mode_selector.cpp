#include "ins/unit/mode_selector.h"

#include <cstring>

#include "ins/cdu/display_pages.h"
#include "ins/cdu/entry_states.h"
#include "ins/cdu/keyboard.h"
#include "ins/cdu/keypad.h"
#include "ins/common/rounding.h"
#include "ins/common/seconds.h"
#include "ins/frame/scheduler.h"
#include "ins/nav/error_model.h"
#include "ins/nav/failures.h"
#include "ins/nav/flight_data.h"
#include "ins/nav/leg_guidance.h"
#include "ins/radio/dme_updating.h"
#include "ins/radio/triple_mix.h"
#include "ins/shared/shared_block.h"
#include "ins/unit/code_store.h"
#include "ins/unit/power.h"
#include "platform/clock.h"

namespace ins {
namespace {

constexpr int32_t kKnobDownDelaySeconds = 3;
constexpr int32_t kResetHeaderWord = 10;

// Warm-up: 2.4 s per degree below 75.6 °C.
constexpr double kWarmUpHotLimit = 75.6;
constexpr double kWarmUpSecondsPerDegree = 2.4;

void clearBlink(FromToRecord& fromTo) {
    fromTo.blinkOn = 0;
    fromTo.blinkTime = 0;
    fromTo.blinkStepTime = 0;
    fromTo.blinkPhase = 0;
}

void clearNumericDisplay(DisplayField& field) {
    std::memset(field.text, 0, sizeof field.text);
    field.sign = 0;
    std::memset(field.dots, 0, sizeof field.dots);
    bumpChangeCounts(field.changeCount);
}

// The dark displays of a unit that stops computing. The FROM-TO shows no leg.
void clearDisplayRecords(UnitRecord& unit) {
    clearNumericDisplay(unit.leftDisplay);
    clearNumericDisplay(unit.rightDisplay);
    FromToRecord& fromTo = unit.fromTo;
    std::memset(fromTo.text, 0, sizeof fromTo.text);
    clearBlink(fromTo);
    fromTo.flags[0] = 0;
    fromTo.flags[1] = 0;
    fromTo.editToggle = 0;
    fromTo.fromWaypoint = -1;
    fromTo.toWaypoint = -1;
    bumpChangeCounts(fromTo.changeCount);
}

void clearLampAndHoldStates(UnitRecord& unit) {
    unit.holdOn = 0;
    unit.remoteOn = 0;
    unit.insertLamp = 0;
    unit.wptChgLamp = 0;
    unit.alertLamp = 0;
    unit.batteryLowLamp = 0;
    unit.onBattery = 0;
    unit.batteryTestLamp = 0;
    unit.warningLamp = 0;
    unit.navReadyLamp = 0;
}

void clearDmeModes(UnitRecord& unit) {
    unit.dmeMode = 0;
    unit.dmeElevationArmed = 0;
    clearDmeUpdating(unit);
}

// A fresh unit shows the first leg, 0 to 1, without blinking.
void resetFromTo(FromToRecord& fromTo) {
    std::memcpy(fromTo.text, "01", 3);
    fromTo.fromWaypoint = 0;
    fromTo.toWaypoint = 1;
    clearBlink(fromTo);
    fromTo.flags[0] = 0;
    fromTo.flags[1] = 0;
    fromTo.editToggle = 0;
    bumpChangeCounts(fromTo.changeCount);
}

// Timers and lamps that must not carry over into a new STANDBY period. A
// power-on also cancels the faulty-unit code and a waiting turn-down; a
// return from ALIGN keeps them.
void cancelPendingTimers(UnitRecord& unit, bool powerOn) {
    cancelStationStart(unit);
    unit.batteryTestLamp = 0;
    unit.batteryTestStart = 0;
    unit.navReadyFlashStart = 0;
    unit.navReadyLamp = 0;
    // The page of the data selector comes back when the lamp test was on.
    const bool lampTestWasOn = unit.lampTest != 0;
    unit.lampTest = 0;
    if (lampTestWasOn) {
        publishLampTest(unit.unitNumber, 0);
        selectPage(unit, kPageOfDataSelector);
    }
    unit.alertBlinkOn = 0;
    unit.alertBlinkTime = 0;
    clearBlink(unit.fromTo);
    unit.fromTo.flags[0] = 0;
    unit.fromTo.flags[1] = 0;
    bumpChangeCounts(unit.fromTo.changeCount);
    unit.unitFailureTime = 0;
    unit.shutdownTime = 0;
    unit.steeringFaultTime = 0;
    unit.motionRecheckTime = 0;
    if (powerOn) {
        unit.faultyCodeTime = 0;
        unit.knobDownDeadline = 0;
    }
}

// Steps 1 to 4 of every STANDBY entry.
void beginStandby(UnitRecord& unit) {
    readFlightData(unit, unit.unitNumber);
    clearInjectedFault(unit);
    setNormalAlignmentRates();
    selectScenario(unit, kScenarioOff);
    unit.navReadyLamp = 0;
    resetFromTo(unit.fromTo);
    unit.alignStatus = kAlignmentStartStatus;
    publishStatus(unit.unitNumber, unit.alignStatus);
    unit.navQuality = kPureInertialQuality;
    if (unit.entryState != kEntryNone) endEntry(unit);
    clearCodesAtStandby(unit);
}

void powerOn(UnitRecord& unit) {
    // The warm-up is timed from now: a unit switched on from the panel may
    // not have been stepped for a long time, and its clock would be stale.
    readSimClock(unit);
    beginStandby(unit);
    selectPage(unit, kPageOfDataSelector);
    clearInjectedFault(unit);
    unit.warmUpDone = 0;
    if (isParkedWithBrake(unit) != 0) repairUnit(unit);
    cancelPendingTimers(unit, true);
    unit.warmUpDeadline =
        secondsAfter(unit.simSeconds, roundToInt((kWarmUpHotLimit - unit.outsideAirTemp) * kWarmUpSecondsPerDegree));
    scheduleFaults(unit);
    unit.powered = 1;
    unit.computing = 1;
    startUnits();
    readSimClock(unit);
    openPoweredPeriod(unit);
}

void returnToStandby(UnitRecord& unit) {
    beginStandby(unit);
    clearDmeModes(unit);
    unit.warmUpDone = 1;
    cancelPendingTimers(unit, false);
    scheduleFaults(unit);
    unit.holdOn = 0;
    unit.remoteOn = 0;
    unit.insertLamp = 0;
    unit.wptChgLamp = 0;
    unit.positionEntered = 0;
    unit.navigating = 0;
}

// --- Exit checks -----------------------------------------------------------

// Only a real move out of OFF powers the unit: the re-run at the MSU's
// connection (delta 0) leaves it off.
bool mayLeaveOff(UnitRecord& unit, int32_t delta) {
    if (delta > 0) publishUnitPowered(unit.unitNumber, 1);
    return true;
}

bool mayLeaveStandby(UnitRecord& unit, int32_t delta) { return delta != 1 || unit.warmUpDone == 1; }

bool mayLeaveAlign(UnitRecord& unit, int32_t delta) {
    return delta != 1 || unit.alignStatus <= kNavReadyStatus || unit.navigating == 1;
}

bool mayLeaveNav(UnitRecord& unit, int32_t) {
    if (unit.autopilotCoupled != 0) toggleAutopilotCoupling(unit);
    if (unit.scenario >= kScenarioMayUpdate) selectScenario(unit, kScenarioPureInertial);
    closeNavPeriod(unit);
    return true;
}

bool mayLeaveAttitude(UnitRecord&, int32_t) { return true; }

// --- Entry handlers --------------------------------------------------------

void enterOff(UnitRecord& unit, int32_t delta) {
    leaveKeyboardMode(unit);
    selectScenario(unit, kScenarioOff);
    unit.warmUpDeadline = 0;
    unit.positionEntered = 0;
    unit.alignStatus = kAlignmentStartStatus;
    publishStatus(unit.unitNumber, unit.alignStatus);
    clearDisplayRecords(unit);
    clearLampAndHoldStates(unit);
    unit.navQuality = kPureInertialQuality;
    if (delta < 0) {
        publishUnitPowered(unit.unitNumber, 0);
        closePoweredPeriod(unit);
        powerOffReset(unit);
        bool allKnobsOff = true;
        for (const UnitRecord& other : units) allKnobsOff = allKnobsOff && other.knobPosition == kModeOff;
        if (allKnobsOff) stopUnits();
    }
    unit.computing = 0;
    unit.powered = 0;
}

void enterStandby(UnitRecord& unit, int32_t delta) {
    if (delta == 1)
        powerOn(unit);
    else
        returnToStandby(unit);
    unit.positionInsertTime = 0;
    unit.positionInsertChecked = 0;
}

void enterAlign(UnitRecord& unit, int32_t delta) {
    clearDmeModes(unit);
    if (delta == 1) {
        unit.alignStartPosition[0] = unit.trueLatitude;
        unit.alignStartPosition[1] = unit.trueLongitude;
        selectScenario(unit, kScenarioAlign9);
    } else if (delta == -1) {
        if (unit.alignStatus <= kNavReadyStatus) unit.navReadyLamp = 1;
        unit.navQuality = kPureInertialQuality;
    }
}

void enterNav(UnitRecord& unit, int32_t delta) {
    if (delta != 1) return;
    unit.navReadyLamp = 0;
    unit.navStartTime = unit.simSeconds;
    unit.lastNavDuration = 0;
    unit.navTiming = 1;
    if (unit.navigating == 1) chooseMixScenario(unit);
    unit.waypointEntered[0] = 1;
    unit.navQuality = kUpdatableQuality;
    sequenceLeg(unit, kLegValidate);
}

void enterAttitude(UnitRecord& unit, int32_t) {
    clearDmeModes(unit);
    unit.computing = 0;
    clearDisplayRecords(unit);
    clearLampAndHoldStates(unit);
}

// Uncouples the unit; a steering fault code stays as a record that ended.
void uncouple(UnitRecord& unit) {
    unit.autopilotCoupled = 0;
    if (findCodeClass(unit, 3, 25) != 0) storeCode(unit, kCodeEnded, 3, 25);
}

// Copies the fields the power-off reset keeps (kPowerOffKeptFields).
void restoreKeptFields(const UnitRecord& kept, UnitRecord& unit) {
    const auto* from = reinterpret_cast<const unsigned char*>(&kept);
    auto* to = reinterpret_cast<unsigned char*>(&unit);
    for (const RecordSpan& span : kPowerOffKeptFields) std::memcpy(to + span.offset, from + span.offset, span.size);
}

}  // namespace

const ModeEntry modeTable[5] = {
    {"OFF", mayLeaveOff, enterOff},
    {"STANDBY", mayLeaveStandby, enterStandby},
    {"ALIGN", mayLeaveAlign, enterAlign},
    {"NAV", mayLeaveNav, enterNav},
    {"ATTITUDE", mayLeaveAttitude, enterAttitude},
};

void stepMode(UnitRecord& unit, int32_t delta) {
    const int32_t target = unit.mode + delta;
    if (unit.mode < kModeOff || unit.mode > kModeAttitude || target < kModeOff || target > kModeAttitude) return;
    if (!modeTable[unit.mode].exitAllowed(unit, delta)) return;
    unit.mode = target;
    modeTable[target].enter(unit, delta);
    publishMode(unit.unitNumber, unit.mode);
}

void goToKnobPosition(UnitRecord& unit, int32_t target) {
    const int32_t delta = target - unit.mode;
    if (delta < 0) {
        stepMode(unit, delta);
        return;
    }
    // Upwards the unit climbs one mode at a time, so that no warm-up and no
    // alignment is jumped over; it stops where a mode does not let it go.
    for (int32_t step = 0; step < delta; ++step) {
        const int32_t before = unit.mode;
        stepMode(unit, 1);
        if (unit.mode == before) break;
    }
}

void turnKnob(UnitRecord& unit, int32_t direction) {
    clearDigitLatches(unit);
    if (direction != 1 && direction != -1) return;
    const int32_t from = unit.knobPosition;
    const int32_t to = from + direction;
    if (from < kModeOff || to < kModeOff || to > kModeAttitude) return;
    // Passing between STANDBY and ALIGN, and between NAV and ATTITUDE, needs
    // the knob pulled, in both directions.
    const int32_t lower = direction == 1 ? from : to;
    const bool needsPull = lower == kModeStandby || lower == kModeNav;
    if (needsPull && unit.knobPulled == 0) return;

    unit.knobPosition = to;
    if (direction == -1 && to == kModeOff) {
        // Switching off is never delayed, and nothing waits after it.
        unit.knobDownDeadline = 0;
        goToKnobPosition(unit, kModeOff);
    } else if (direction == -1) {
        // The mode follows three seconds after the first turn down, so that
        // the knob can be turned through several positions in one go.
        if (unit.knobDownDeadline == 0) unit.knobDownDeadline = secondsAfter(unit.wallClock, kKnobDownDelaySeconds);
    } else if (unit.knobDownDeadline == 0) {
        stepMode(unit, 1);
    }
    if (needsPull) setKnobPulled(unit, 0);
}

void setKnobPulled(UnitRecord& unit, int32_t pulled) {
    clearDigitLatches(unit);
    if (pulled != 0) {
        unit.knobPulled = 1;
        unit.knobPullTime = static_cast<int32_t>(platform::wallClockSeconds());
    } else {
        unit.knobPulled = 0;
    }
}

void toggleAutopilotCoupling(UnitRecord& unit) {
    if (unit.autopilotCoupled != 0) {
        uncouple(unit);
        return;
    }
    if (unit.msuConnected == 0 || unit.powered == 0 || unit.computing == 0 || unit.mode != kModeNav) return;
    // One unit steers at a time.
    for (UnitRecord& other : units) {
        if (other.autopilotCoupled != 0) uncouple(other);
    }
    unit.autopilotCoupled = 1;
}

void stepDownToOff(UnitRecord& unit) {
    // Every exit check allows a step down, so each pass moves one mode; the
    // bound only guards against a mode outside the table.
    for (int32_t step = 0; step < kModeAttitude && unit.mode > kModeOff; ++step) stepMode(unit, -1);
}

void powerOffReset(UnitRecord& unit) {
    selectScenario(unit, kScenarioOff);
    closePoweredPeriod(unit);
    // Static: the record is large for the host's stack.
    static UnitRecord kept;
    kept = unit;
    unit = UnitRecord{};
    restoreKeptFields(kept, unit);
    bumpChangeCounts(unit.leftDisplay.changeCount);
    bumpChangeCounts(unit.rightDisplay.changeCount);
    bumpChangeCounts(unit.fromTo.changeCount);
    bumpChangeCounts(unit.fromToEdit.changeCount);
    unit.stateHeaderWord1 = kResetHeaderWord;
    unit.presentPosition = unit.inertialPosition;
    clearAllCodes(unit);
    unit.alignStatus = kAlignmentStartStatus;
    publishStatus(unit.unitNumber, unit.alignStatus);
    publishDmeUpdating(unit.unitNumber, 0);
    // The reset ended any lamp test.
    if (kept.lampTest != 0) publishLampTest(unit.unitNumber, 0);
    unit.navQuality = 0;
    // A failed unit stays failed; any other waits for supply to come back.
    unit.supplyState = kept.supplyState == -1 ? -1 : 0;
}

}  // namespace ins
