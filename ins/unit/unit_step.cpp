#include "ins/unit/unit_step.h"

#include "ins/cdu/display_pages.h"
#include "ins/cdu/keyboard.h"
#include "ins/cdu/keypad.h"
#include "ins/common/seconds.h"
#include "ins/nav/error_model.h"
#include "ins/nav/failures.h"
#include "ins/nav/flight_data.h"
#include "ins/nav/geodesy.h"
#include "ins/nav/leg_guidance.h"
#include "ins/nav/position_checks.h"
#include "ins/radio/dme_updating.h"
#include "ins/radio/triple_mix.h"
#include "ins/shared/shared_block.h"
#include "ins/unit/alignment.h"
#include "ins/unit/code_store.h"
#include "ins/unit/mode_selector.h"
#include "ins/unit/monitors.h"
#include "ins/unit/power.h"
#include "platform/clock.h"

namespace ins {

constinit UnitStepState unitStepState;

namespace {

constexpr int32_t kBatteryTestSeconds = 10;
constexpr int32_t kInsertCheckDelaySeconds = 6;
constexpr double kLegSwitchWindowMinutes = 4.0;

// --- Timers ------------------------------------------------------------------

void batteryTestTimer(UnitRecord& unit) {
    if (unit.batteryTestLamp == 0 || secondsSince(unit.batteryTestStart, unit.simSeconds) < kBatteryTestSeconds) return;
    unit.batteryTestLamp = 0;
    unit.batteryTestStart = 0;
}

void navReadyFlashTimer(UnitRecord& unit) {
    if (unit.navReadyFlashStart == 0 || secondsSince(unit.navReadyFlashStart, unit.wallClock) < 1) return;
    unit.navReadyFlashStart = 0;
    unit.navReadyLamp = 0;
}

void alertBlinkTimer(UnitRecord& unit) {
    if (unit.alertBlinkOn == 0 || unit.wallClock == unit.alertBlinkTime) return;
    unit.alertBlinkTime = unit.wallClock;
    unit.alertLamp = unit.alertLamp == 0 ? 1 : 0;
}

void fromToBlinkTimer(UnitRecord& unit) {
    FromToRecord& fromTo = unit.fromTo;
    if (fromTo.blinkOn == 0 || unit.wallClock == fromTo.blinkTime) return;
    fromTo.blinkPhase = fromTo.blinkPhase == 0 ? 1 : 0;
    if (fromTo.flags[0] != 0 && secondsSince(fromTo.blinkStepTime, unit.wallClock) > 1) {
        fromTo.blinkStepTime = unit.wallClock;
        sequenceLeg(unit, kLegAdvance);
    }
    fromTo.blinkTime = unit.wallClock;
}

// The mode catches up with a knob turned down at least three seconds ago.
void knobDownTimer(UnitRecord& unit) {
    if (unit.knobDownDeadline == 0 || unit.wallClock < unit.knobDownDeadline) return;
    unit.knobDownDeadline = 0;
    goToKnobPosition(unit, unit.knobPosition);
}

void positionInsertTimer(UnitRecord& unit) {
    if (unit.positionInsertTime == 0 || secondsSince(unit.positionInsertTime, unit.simSeconds) < kInsertCheckDelaySeconds) return;
    unit.positionInsertTime = 0;
    if (unit.positionInsertChecked == 0) checkLastPosition(unit);
}

// --- Mode stage --------------------------------------------------------------

void watchFlightPhaseAndWind(UnitRecord& unit) {
    detectTakeoffLanding(unit);
    windChangeMonitor(unit);
}

void propagateAndDerive(UnitRecord& unit) {
    propagatePosition(unit);
    computeAcceleration(unit);
    computeWindTriangle(unit);
    computeLegValues(unit);
    correctionLimitMonitor(unit);
}

// Within four minutes of the waypoint, until the last leg has ended.
void legSwitchStage(UnitRecord& unit) {
    if (unit.timeToGo < kLegSwitchWindowMinutes && unit.legEnded == 0) checkLegSwitch(unit);
}

// A coupled unit steers; after the last leg it keeps its course with fresh
// wind and variation corrections.
void steeringStage(UnitRecord& unit) {
    if (unit.autopilotCoupled == 0) return;
    if (unit.legEnded == 0) steerAlongLeg(unit);
    commandAutopilotHeading(unit);
}

// ALIGN once the unit navigates: position and legs, but no updating, no HOLD
// and no steering.
void navigationSequenceA(UnitRecord& unit) {
    checkAlignmentMotion(unit);
    watchFlightPhaseAndWind(unit);
    updateDrift(unit);
    propagateAndDerive(unit);
    legSwitchStage(unit);
}

void alignStage(UnitRecord& unit) {
    if (unit.alignStatus > kNavReadyStatus) {
        if (unit.navigating == 0) {
            advanceAlignment(unit);
            checkAlignmentMotion(unit);
        } else {
            navigationSequenceA(unit);
        }
        return;
    }
    if (unit.knobPosition > kModeAlign) {
        stepMode(unit, 1);
    } else if (unit.navigating == 0) {
        checkAlignmentMotion(unit);
        if (unit.alignStatus != 0) advanceAlignment(unit);
    } else {
        navigationSequenceA(unit);
    }
}

// The position the crew entered with HOLD on becomes the unit's correction;
// when it is a plausible one the unit counts as freshly updated.
void applyHoldUpdate(UnitRecord& unit) {
    if (unit.holdUpdateAccepted == 0) return;
    unit.holdUpdateAccepted = 0;
    unit.appliedCorrection[0] = unit.holdUpdatePosition[0] - unit.heldInertialPosition[0];
    unit.appliedCorrection[1] = unit.holdUpdatePosition[1] - unit.heldInertialPosition[1];
    // The limit check below must judge the new correction, not the position
    // this step propagated with the old one.
    unit.presentPosition = {unit.inertialPosition.latitude + unit.appliedCorrection[0],
                            unit.inertialPosition.longitude + unit.appliedCorrection[1]};
    wrapLatLon(unit.presentPosition);
    unit.holdUpdatePending = 0;
    unit.holdOn = 0;
    if (correctionWithinLimit(unit)) {
        unit.alignStatus = 1;
        publishStatus(unit.unitNumber, unit.alignStatus);
        unit.statusLevel = 1.0;
        unit.statusTargetReached = scenarioTargetReached(unit.scenario, 1);
    }
    selectScenario(unit, kScenarioKeep);
    refreshHeldPositions(unit);
    selectPage(unit, kPageOfDataSelector);
}

void serveHoldFreeze(UnitRecord& unit) {
    if (unit.holdFreezeRequest == 0) return;
    unit.holdFreezeRequest = 0;
    refreshHeldPositions(unit);
    selectPage(unit, kPageOfDataSelector);
}

void navStage(UnitRecord& unit) {
    // The alignment may finish in NAV.
    if (unit.navigating == 0) advanceAlignment(unit);
    watchFlightPhaseAndWind(unit);
    if (unit.navigating == 1) updateDrift(unit);
    propagateAndDerive(unit);
    superviseDmeUpdating(unit);
    applyHoldUpdate(unit);
    serveHoldFreeze(unit);
    legSwitchStage(unit);
    steeringStage(unit);
}

void modeStage(UnitRecord& unit) {
    switch (unit.mode) {
    case kModeStandby:
        advanceStandby(unit);
        break;
    case kModeAlign:
        alignStage(unit);
        break;
    case kModeNav:
        navStage(unit);
        break;
    default:
        break;
    }
}

// --- The step ----------------------------------------------------------------

void unitUpdate(UnitRecord& unit) {
    unit.wallClock = static_cast<int32_t>(platform::wallClockSeconds());
    readSimClock(unit);
    readPowerSources(unit);
    updateSupply(unit);
    if (unit.powered == 0) return;
    timerStage(unit);
    if (unit.powered == 0 || unit.computing == 0) return;
    readFlightData(unit, unit.unitNumber);
    serviceRequests(unit);
    modeStage(unit);
    refreshDisplays(unit);
}

void serveBroadcastKeyRequest() {
    if (unitStepState.broadcastKeyRequest == 0) return;
    unitStepState.broadcastKeyRequest = 0;
    for (UnitRecord& each : units) {
        if (each.computing == 1) pressKey(each, kKeyBroadcastHold, 0);
    }
}

}  // namespace

void timerStage(UnitRecord& unit) {
    batteryTestTimer(unit);
    navReadyFlashTimer(unit);
    stepStatus(unit);
    alertBlinkTimer(unit);
    fromToBlinkTimer(unit);
    runStationStart(unit);
    checkFaultInjectionTimer(unit);
    knobDownTimer(unit);
    checkMotionRecheckTimer(unit);
    positionInsertTimer(unit);
    checkNavFaultTimers(unit);
}

void unitStep(UnitRecord& unit) {
    if (unit.msuConnected == 0) return;
    if (keyboardState.keyboardUnit != 0) pollKeyboard();
    unitUpdate(unit);
    // The mix waits while unit 1 or 2 updates from a DME station.
    if (unit.unitNumber == 3 && units[0].activeStation == 0 && units[1].activeStation == 0) computeTripleMix();
    // A lock held too long by a watching program costs only these values
    // until the next step.
    publishLegValues(unit);
    serveBroadcastKeyRequest();
}

}  // namespace ins
