#include "ins/unit/alignment.h"

#include "ins/nav/error_model.h"
#include "ins/nav/failures.h"
#include "ins/nav/geodesy.h"
#include "ins/nav/position_checks.h"
#include "ins/radio/triple_mix.h"
#include "ins/unit/code_store.h"
#include "ins/unit/mode_selector.h"

namespace ins {

constinit AlignmentState alignmentState;

namespace {

// The entered latitude must lie within 3 nm of the true one, and inside the
// latitudes where the unit can align.
constexpr double kEnteredLatitudeToleranceNm = 3.0;
constexpr double kAlignableLatitude = 80.0;

// Without an inserted position the alignment cannot pass status 6; with one
// it runs until the unit navigates.
bool stageMachineMayRun(const UnitRecord& unit) {
    if (unit.positionEntered == 1) return unit.navigating == 0;
    return unit.alignStatus > kPositionNeededStatus;
}

void enterNavFromAlignment(UnitRecord& unit) {
    if (unit.mode == kModeNav) {
        chooseMixScenario(unit);
        return;
    }
    stepMode(unit, 1);
}

void checkEnteredLatitude(UnitRecord& unit) {
    if (unit.mode != kModeAlign || unit.positionEntered != 1) return;
    if (unit.positionInsertChecked == 0) checkLastPosition(unit);
    checkUnitsAgree(unit);
    const GeoPoint entered = unit.inertialPosition;
    const GeoPoint trueLatitude = {unit.trueLatitude, entered.longitude};
    if (greatCircleDistance(trueLatitude, entered) > kEnteredLatitudeToleranceNm ||
        entered.latitude > kAlignableLatitude || entered.latitude < -kAlignableLatitude) {
        storeCode(unit, kCodeActive, 4, 45);
        armFaultyUnit(unit, 4, 45);
    }
}

// NAV READY: the error the crew inserted becomes the unit's initial error.
void reachNavReady(UnitRecord& unit) {
    unit.initialError[0] = unit.inertialPosition.latitude - unit.trueLatitude;
    unit.initialError[1] = unit.inertialPosition.longitude - unit.trueLongitude;
    unit.appliedCorrection[0] = 0.0;
    unit.appliedCorrection[1] = 0.0;
    unit.waypoints[0] = unit.inertialPosition;
    unit.navReadyLamp = 1;
    if (unit.knobPosition >= kModeNav) {
        // The unit goes on to NAV by itself; the lamp only flashes.
        unit.navQuality = kUpdatableQuality;
        unit.navReadyFlashStart = unit.wallClock;
    }
    selectScenario(unit, kScenarioAlign50);
}

void actOnNewStatus(UnitRecord& unit) {
    const int32_t status = unit.alignStatus;
    switch (unit.scenario) {
    case kScenarioAlign9:
        if (status != kBatteryTestStatus) break;
        if (unit.knobPosition == kModeAlign) {
            // The CDU's BATTERY light is tested for 10 s.
            unit.batteryTestLamp = 1;
            unit.batteryTestStart = unit.simSeconds;
        }
        selectScenario(unit, kScenarioAlign8);
        break;
    case kScenarioAlign8:
        if (status == kAlign7Status) selectScenario(unit, kScenarioAlign7);
        break;
    case kScenarioAlign7:
        if (status != kPositionNeededStatus || unit.positionEntered != 1) break;
        checkEnteredLatitude(unit);
        selectScenario(unit, kScenarioAlign6);
        [[fallthrough]];
    case kScenarioAlign6:
        if (status == kNavReadyStatus) reachNavReady(unit);
        break;
    case kScenarioAlign50:
        unit.storedPosition = unit.inertialPosition;
        if (status != kFullAlignmentStatus) break;
        unit.navigating = 1;
        if (unit.knobPosition == kModeNav) enterNavFromAlignment(unit);
        break;
    default:
        break;
    }
}

}  // namespace

void advanceStandby(UnitRecord& unit) {
    if (unit.warmUpDone == 0 && unit.simSeconds >= unit.warmUpDeadline) {
        unit.warmUpDone = 1;
        unit.warmUpDeadline = 0;
    }
    // The knob is already further on: ALIGN follows the warm-up at once.
    if (unit.warmUpDone == 1 && unit.knobPosition > kModeStandby) stepMode(unit, 1);
}

void advanceAlignment(UnitRecord& unit) {
    if (unit.unitNumber < 1 || unit.unitNumber > kUnitCount || !stageMachineMayRun(unit)) return;
    int32_t& lastSeen = alignmentState.lastSeenStatus.of(unit.unitNumber);
    if (unit.alignStatus != lastSeen) {
        lastSeen = unit.alignStatus;
        actOnNewStatus(unit);
    } else if (hasMoved(unit) != 0 && unit.alignStatus <= kNavReadyStatus && unit.knobPosition == kModeNav) {
        // Past NAV READY with the knob at NAV, an aircraft that rolls goes
        // on navigating from where it is.
        unit.storedPosition = unit.inertialPosition;
        unit.navigating = 1;
        enterNavFromAlignment(unit);
    }
}

void immediateAlignment() {
    setFastAlignmentRates();
    for (UnitRecord& unit : units) unit.warmUpDeadline = unit.simSeconds;
}

}  // namespace ins
