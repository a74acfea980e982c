/*
 * Runs one unit's simulated faults on deadlines kept in its record, where a time of zero means
 * nothing is pending. scheduleFaults sets up to three deadlines from the unit's draw numbers. The
 * check functions run each step, act once a deadline is reached, then zero it. A unit failure
 * stores code 1-38 and sets a shutdown deadline that powers the unit off. The faulty-unit path
 * runs armFaultyUnit, then releaseFaultyUnit, then injectFaultyUnit. clearInjectedFault and
 * repairUnit undo these effects.
 */
#include "ins/nav/failures.h"

#include <cstdlib>

#include "ins/common/rounding.h"
#include "ins/common/seconds.h"
#include "ins/nav/error_model.h"
#include "ins/nav/random_source.h"
#include "ins/unit/code_store.h"
#include "ins/unit/mode_selector.h"

namespace ins {
namespace {

// How close the STANDBY draw must come to the unit's own number.
constexpr int32_t kUnitFailureWindow = 9;
constexpr int32_t kSteeringFaultWindow = 14;
constexpr int32_t kFaultyUnitWindow = 14;
// A scheduled fault strikes within 16 hours of simulated time.
constexpr double kLongestDelaySeconds = 57600.0;

constexpr int32_t kShutdownDelaySeconds = 120;
// Counted on wallClock, not simSeconds, both where it is set and where it is checked.
constexpr int32_t kMotionRecheckSeconds = 15;
// A fault released in the air strikes this long after the release.
constexpr int32_t kInjectionDelaySeconds = 3;

// The faulty unit's jumps: ground-speed bias up to 79 kt (63.5 for a draw
// of 0), latitude 2.5..14.9 degrees, longitude 0.5..17.9 degrees.
constexpr int32_t kBiasDraws = 80;
constexpr double kBiasForZero = 63.5;
constexpr int32_t kLatitudeTenthsDraws = 150;
constexpr int32_t kLeastLatitudeTenths = 25;
constexpr int32_t kLongitudeTenthsDraws = 180;
constexpr int32_t kLeastLongitudeTenths = 5;

// A steering fault offsets by 0 or 3..9 degrees.
constexpr int32_t kLeastHeadingOffset = 3;

// A new roll must land within window of the unit's draw number: with draw 500 and window 9, rolls
// 491 to 509 schedule the fault. The delay scales the next roll over 57600 s, so a roll of 500
// gives 28800 s. A missed match leaves time as it was.
void scheduleOne(const UnitRecord& unit, int32_t draw, int32_t window, int32_t& time) {
    if (std::abs(randomThousand() - draw) > window) return;
    const int32_t delay = roundToInt(randomThousand() * 0.001 * kLongestDelaySeconds);
    time = secondsAfter(unit.simSeconds, delay);
}

// A further draw decides the sign.
double withDrawnSign(double value) { return randomThousand() % 2 != 0 ? -value : value; }

// A zero time never fires, so a cleared deadline stays inert.
bool due(const UnitRecord& unit, int32_t time) { return time != 0 && unit.simSeconds >= time; }

// The same function serves two stages in turn. The early return after storing the code keeps the
// new shutdown deadline from being checked in the same step.
void unitFailureTimer(UnitRecord& unit) {
    if (unit.unitFailureTime != 0) {
        if (unit.simSeconds < unit.unitFailureTime) return;
        storeCode(unit, kCodeActive, 1, 38);
        unit.unitFailureTime = 0;
        unit.shutdownTime = secondsAfter(unit.simSeconds, kShutdownDelaySeconds);
        return;
    }
    if (!due(unit, unit.shutdownTime)) return;
    // The unit dies where it stands and stays dead until it is repaired.
    if (unit.supplyState != -1) {
        stepDownToOff(unit);
        unit.supplyState = -1;
    }
    unit.shutdownTime = 0;
}

void steeringFaultTimer(UnitRecord& unit) {
    if (!due(unit, unit.steeringFaultTime)) return;
    // The roll gives 0..9, and 1 or 2 is raised to 3. A roll of 0 clears the offset; a roll of 7
    // becomes +7 or -7 by the sign draw.
    int32_t offset = randomThousand() % 10;
    if (offset > 0 && offset < kLeastHeadingOffset) offset = kLeastHeadingOffset;
    if (randomThousand() % 2 != 0) offset = -offset;
    unit.headingOffset = offset;
    unit.steeringFaultTime = 0;
}

void faultyCodeTimer(UnitRecord& unit) {
    if (!due(unit, unit.faultyCodeTime)) return;
    storeCode(unit, kCodeActive, 2, 63);
    armFaultyUnit(unit, 2, 63);
    unit.faultyCodeTime = 0;
}

// Only these three codes lead to the faulty-unit injection.
bool armsFaultyUnit(int32_t group, int32_t code) {
    return (group == 2 && code == 63) || (group == 4 && (code == 57 || code == 45));
}

}  // namespace

void scheduleFaults(UnitRecord& unit) {
    if (unit.msuConnected == 0) return;
    scheduleOne(unit, unit.failureDrawUnit, kUnitFailureWindow, unit.unitFailureTime);
    scheduleOne(unit, unit.failureDrawSteering, kSteeringFaultWindow, unit.steeringFaultTime);
    scheduleOne(unit, unit.failureDrawFaulty, kFaultyUnitWindow, unit.faultyCodeTime);
}

void checkFaultInjectionTimer(UnitRecord& unit) {
    if (!due(unit, unit.faultyInjectTime)) return;
    injectFaultyUnit(unit);
    unit.faultyInjectTime = 0;
}

// Still moving 15 s after the ground-movement code: the unit is faulty.
void checkMotionRecheckTimer(UnitRecord& unit) {
    if (unit.motionRecheckTime == 0 || unit.wallClock < unit.motionRecheckTime) return;
    if (unit.measuredGroundSpeed != 0.0) {
        storeCode(unit, kCodeActive, 2, 63);
        armFaultyUnit(unit, 2, 63);
    }
    unit.motionRecheckTime = 0;
}

// Outside NAV the faults wait.
void checkNavFaultTimers(UnitRecord& unit) {
    if (unit.mode != kModeNav) return;
    unitFailureTimer(unit);
    // If the unit failure has just taken the unit out of NAV, the other two timers wait.
    if (unit.mode != kModeNav) return;
    steeringFaultTimer(unit);
    faultyCodeTimer(unit);
}

void armFaultyUnit(UnitRecord& unit, int32_t group, int32_t code) {
    if (!armsFaultyUnit(group, code)) return;
    // When armed in the air, the release happens at once. When armed on the ground, it waits for
    // detectTakeoffLanding to accept a takeoff. An already armed unit is not released again here.
    if (unit.faultyArmed == 0) {
        unit.faultyArmed = 1;
        if (unit.onGround == 0) {
            releaseFaultyUnit(unit);
            return;
        }
    }
    // Moving on the ground: look again in 15 s.
    if (unit.onGround != 0 && group == 4 && code == 57 && unit.motionRecheckTime == 0)
        unit.motionRecheckTime = secondsAfter(unit.wallClock, kMotionRecheckSeconds);
}

void releaseFaultyUnit(UnitRecord& unit) {
    if (unit.faultyArmed == 0) return;
    // Clearing the recheck here stops checkMotionRecheckTimer from storing 2-63 and arming once
    // more after the release.
    unit.motionRecheckTime = 0;
    unit.faultyArmed = 0;
    unit.faultyInjectTime = secondsAfter(unit.simSeconds, kInjectionDelaySeconds);
}

void injectFaultyUnit(UnitRecord& unit) {
    unit.motionRecheckTime = 0;
    unit.faultyArmed = 0;
    unit.faultyInjectTime = 0;

    // The roll gives 0..79 knots, and 0 is replaced by 63.5, so the bias is never zero.
    const int32_t bias = randomThousand() % kBiasDraws;
    unit.groundSpeedBias = withDrawnSign(bias == 0 ? kBiasForZero : bias);
    int32_t tenths = randomThousand() % kLatitudeTenthsDraws;
    if (tenths < kLeastLatitudeTenths) tenths = kLeastLatitudeTenths;
    unit.latitudeOffset = withDrawnSign(tenths * 0.1);
    tenths = randomThousand() % kLongitudeTenthsDraws;
    if (tenths < kLeastLongitudeTenths) tenths = kLeastLongitudeTenths;
    unit.longitudeOffset = withDrawnSign(tenths * 0.1);

    storeCode(unit, kCodeActive, 2, 13);
    storeCode(unit, kCodeActive, 2, 14);
    storeCode(unit, kCodeActive, 2, 15);
    storeCode(unit, kCodeActive, 2, 63);
    if (unit.mode == kModeAlign) stepMode(unit, 1);
    // The FaultyUnit row rises at 0.2 per second toward 9. Starting from the current status, each
    // status step takes about 5 s.
    selectScenario(unit, kScenarioFaultyUnit);
}

void clearInjectedFault(UnitRecord& unit) {
    unit.faultyArmed = 0;
    unit.faultyInjectTime = 0;
    unit.groundSpeedBias = 0.0;
    unit.latitudeOffset = 0.0;
    unit.longitudeOffset = 0.0;
}

void repairUnit(UnitRecord& unit) {
    // Only a shut-down unit, at -1, is brought back to 0; any other supply state stays.
    if (unit.supplyState == -1) unit.supplyState = 0;
    unit.unitFailureTime = 0;
    unit.shutdownTime = 0;
    unit.steeringFaultTime = 0;
    unit.headingOffset = 0;
    unit.faultyCodeTime = 0;
    unit.faultyArmed = 0;
    unit.groundSpeedBias = 0.0;
    unit.latitudeOffset = 0.0;
    unit.longitudeOffset = 0.0;
}

}  // namespace ins
