/*
 * Keeps each unit's DME updating state and the navigation scenario that follows from it. A
 * confirmed station change stores a pending station and arms a deadline; runStationStart makes it
 * the active station once the deadline passes and the check still returns 1. Once per step,
 * superviseDmeUpdating sends unit 3 to selectUnit3DmeScenario and units 1 and 2 to
 * superviseUnit1Or2. For units 1 and 2, a scenario is proposed from the unit's own station check
 * and then reconciled with the other unit's scenario. In this file every write of activeStation
 * goes through setActiveStation, and activeStationCount reads units 1 and 2 from the shared units
 * array.
 */
#include "ins/radio/dme_updating.h"

#include "ins/common/seconds.h"
#include "ins/nav/error_model.h"
#include "ins/nav/flight_data.h"
#include "ins/nav/geodesy.h"
#include "ins/shared/shared_block.h"

namespace ins {
namespace {

// Delay between a confirmed station change and the check that makes the pending station active.
constexpr int32_t kStartDelaySeconds = 4;
// Share of the remaining gap closed per call: a remaining 0.4 degree latitude gap moves the
// correction by 0.02.
constexpr double kBlendFraction = 0.05;

// Every change of the active station goes through here, so that what other
// programs see of it never lags behind.
void setActiveStation(UnitRecord& unit, int32_t station) {
    unit.activeStation = station;
    publishDmeUpdating(unit.unitNumber, station != 0 ? 1 : 0);
}

bool isPairDmeScenario(int32_t s) {
    return s == kScenarioSingleDme1 || s == kScenarioSingleDme2 || s == kScenarioDualDme;
}

int32_t activeStationCount() {
    // Only units[0] and units[1] count, so the result is 0, 1 or 2.
    return (units[0].activeStation != 0 ? 1 : 0) + (units[1].activeStation != 0 ? 1 : 0);
}

// The scenarios of units 1 and 2 seen from one of them.
struct PairScenarios {
    int32_t own;    // only this unit updates
    int32_t other;  // only the other unit updates
};

PairScenarios pairScenariosOf(const UnitRecord& unit) {
    // Any unit number other than 1 gets unit 2's pair; selectPairDmeScenario only calls this for 1
    // or 2.
    if (unit.unitNumber == 1) return {kScenarioSingleDme1, kScenarioSingleDme2};
    return {kScenarioSingleDme2, kScenarioSingleDme1};
}

// What this unit's own station asks for: the station checked, resumed,
// suspended or dropped, and the scenario it proposes.
int32_t proposePairScenario(UnitRecord& unit, PairScenarios pair, int32_t otherScenario) {
    const int32_t s = unit.scenario;
    // With neither an active nor a suspended station there is nothing to check, so the scenario
    // stays.
    if (unit.activeStation == 0 && unit.suspendedStation == 0) return s;
    const bool updatingHere = s == pair.own || s == kScenarioDualDme;
    // Where this unit stops updating: the other unit's scenario if it still
    // updates alone, else the fallback.
    const int32_t afterStop = otherScenario == pair.other ? pair.other : kScenarioMayUpdate;
    const bool suspended = unit.suspendedStation != 0;
    // A result of 1 passes, 0 suspends the station so it is rechecked later, and any other value
    // drops every station through clearDmeUpdating.
    const int32_t r = checkDmeStation(unit, suspended ? kStationSuspended : kStationActive);
    if (r == 1) {
        if (suspended) {
            setActiveStation(unit, unit.suspendedStation);
            unit.suspendedStation = 0;
        }
        if (updatingHere) return s;
        // Example: unit 1 in kScenarioMayUpdate while unit 2 is in kScenarioSingleDme2 gives
        // kScenarioDualDme; otherwise unit 1 updates alone.
        return otherScenario == pair.other ? kScenarioDualDme : pair.own;
    }
    if (r == 0) {
        // A suspended station that fails again stays suspended and the scenario is kept.
        if (suspended) return s;
        unit.suspendedStation = unit.activeStation;
        setActiveStation(unit, 0);
        return updatingHere ? afterStop : s;
    }
    clearDmeUpdating(unit);
    return updatingHere ? afterStop : s;
}

// Both units must end in the same scenario: the proposal is brought in line
// with whether the other unit updates.
int32_t reconcileWithOther(int32_t proposal, PairScenarios pair, int32_t otherScenario) {
    // Example: a proposal of pair.own while the other unit is in kScenarioDualDme becomes
    // kScenarioDualDme; if the other stops, a dual proposal falls back to pair.own.
    const bool otherUpdates = otherScenario == pair.other || otherScenario == kScenarioDualDme;
    if (otherUpdates) {
        if (proposal == kScenarioDualDme || proposal == pair.other) return proposal;
        return proposal == pair.own ? kScenarioDualDme : pair.other;
    }
    if (proposal == kScenarioDualDme) return pair.own;
    if (proposal == pair.other) return kScenarioMayUpdate;
    return proposal;
}

// Unit 3 leaves its DME scenarios when neither unit 1 nor unit 2 updates.
void endUnit3Updating(UnitRecord& unit) {
    clearDmeUpdating(unit);
    selectScenario(unit, kScenarioMayUpdate);
}

void superviseUnit1Or2(UnitRecord& unit) {
    // The correction blends only while this unit is in one of the pair DME scenarios after
    // selection.
    if (activeStationCount() != 0 || isPairDmeScenario(unit.scenario)) {
        selectPairDmeScenario(unit);
        if (isPairDmeScenario(unit.scenario)) blendCorrectionTowardTrue(unit);
        return;
    }
    // Otherwise only a suspended station can restart updating; a check result of 0 leaves it
    // waiting.
    if (unit.suspendedStation == 0) return;
    const int32_t r = checkDmeStation(unit, kStationSuspended);
    if (r == 1)
        selectPairDmeScenario(unit);
    else if (r == -1)
        clearDmeUpdating(unit);
}

}  // namespace

void clearDmeUpdating(UnitRecord& unit) {
    setActiveStation(unit, 0);
    unit.pendingStation = 0;
    unit.suspendedStation = 0;
    unit.dmeStartDeadline = 0;
}

void armStationStart(UnitRecord& unit) { unit.dmeStartDeadline = secondsAfter(unit.simSeconds, kStartDelaySeconds); }

void cancelStationStart(UnitRecord& unit) { unit.dmeStartDeadline = 0; }

void runStationStart(UnitRecord& unit) {
    // A deadline of 0 means no start is armed.
    if (unit.dmeStartDeadline == 0 || unit.simSeconds < unit.dmeStartDeadline) return;
    cancelStationStart(unit);
    if (checkDmeStation(unit, kStationPending) == 1) setActiveStation(unit, unit.pendingStation);
    // The pending station is dropped whether or not its check passed.
    unit.pendingStation = 0;
}

void confirmStationChange(UnitRecord& unit) {
    const int32_t station = unit.fromToEdit.toWaypoint;
    if (checkDmeStation(unit, kStationTyped) != 1) return;
    // The old stations are dropped first, so updating stops and 0 is published until the start
    // delay ends; a failed check returns earlier and changes nothing.
    clearDmeUpdating(unit);
    unit.pendingStation = station;
    armStationStart(unit);
}

void superviseDmeUpdating(UnitRecord& unit) {
    // Pure-inertial quality overrides everything; any quality other than these two leaves the
    // scenario alone.
    if (unit.navQuality == kPureInertialQuality) {
        if (unit.scenario != kScenarioPureInertial) selectScenario(unit, kScenarioPureInertial);
        return;
    }
    if (unit.navQuality != kUpdatableQuality) return;
    if (unit.unitNumber == 3)
        selectUnit3DmeScenario(unit);
    else if (unit.unitNumber == 1 || unit.unitNumber == 2)
        superviseUnit1Or2(unit);
}

void selectPairDmeScenario(UnitRecord& unit) {
    if (unit.unitNumber != 1 && unit.unitNumber != 2) return;
    const PairScenarios pair = pairScenariosOf(unit);
    // Unit 1 reads units[1] (unit 2) and unit 2 reads units[0].
    const int32_t otherScenario = units[unit.unitNumber == 1 ? 1 : 0].scenario;
    const int32_t proposal = proposePairScenario(unit, pair, otherScenario);
    const int32_t chosen = reconcileWithOther(proposal, pair, otherScenario);
    if (chosen != unit.scenario) selectScenario(unit, chosen);
}

void selectUnit3DmeScenario(UnitRecord& unit) {
    const int32_t n = activeStationCount();
    const int32_t s = unit.scenario;
    const bool inDmeScenario =
        s == kScenarioUnit3DmeWait || s == kScenarioUnit3DmeSingle || s == kScenarioUnit3DmeDual;
    // Wait is entered whenever a station appears; from single or dual, a change in the count
    // switches between them; the wait scenario itself is left only by unit3WaitStep.
    if (n == 0) {
        if (inDmeScenario) endUnit3Updating(unit);
    } else if (!inDmeScenario) {
        selectScenario(unit, kScenarioUnit3DmeWait);
    } else if (n == 1 && s == kScenarioUnit3DmeDual) {
        selectScenario(unit, kScenarioUnit3DmeSingle);
    } else if (n == 2 && s == kScenarioUnit3DmeSingle) {
        selectScenario(unit, kScenarioUnit3DmeDual);
    }
    const bool converging = unit.scenario == kScenarioUnit3DmeSingle || unit.scenario == kScenarioUnit3DmeDual;
    if (converging && unit.activeStation == 0) blendCorrectionTowardTrue(unit);
}

void blendCorrectionTowardTrue(UnitRecord& unit) {
    GeoPoint error = {unit.trueLatitude - unit.inertialPosition.latitude,
                      unit.trueLongitude - unit.inertialPosition.longitude};
    wrapLatLon(error);
    // Wrapped twice so a longitude near the date line cannot give a gap of almost 360 degrees.
    // Example: error 1.0, correction 0.6, remaining 0.4, correction 0.62.
    GeoPoint remaining = {error.latitude - unit.positionCorrection[0], error.longitude - unit.positionCorrection[1]};
    wrapLatLon(remaining);
    unit.positionCorrection[0] += kBlendFraction * remaining.latitude;
    unit.positionCorrection[1] += kBlendFraction * remaining.longitude;
}

void unit3WaitStep(UnitRecord& unit) {
    unit.statusLevel = unit.alignStatus;
    unit.statusTargetReached = scenarioTargetReached(unit.scenario, unit.alignStatus);
    // Two or more active stations select dual; none ends unit 3's DME updating.
    switch (activeStationCount()) {
    case 0:
        endUnit3Updating(unit);
        break;
    case 1:
        selectScenario(unit, kScenarioUnit3DmeSingle);
        break;
    default:
        selectScenario(unit, kScenarioUnit3DmeDual);
        break;
    }
}

}  // namespace ins
