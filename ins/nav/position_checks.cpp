/*
 * Runs the start-position checks against the shared unit table. checkAlignmentMotion compares the
 * true position with the one saved at ALIGN entry, checkLastPosition compares the inertial
 * position with the stored one, and checkUnitsAgree measures every pair of units that take part.
 * Each finding goes to the code store, and a motion finding also starts navigation.
 */
#include "ins/nav/position_checks.h"

#include <cmath>

#include "ins/nav/failures.h"
#include "ins/nav/geodesy.h"
#include "ins/unit/code_store.h"

namespace ins {
namespace {

constexpr double kMotionThresholdDegrees = 0.00001;
constexpr double kLastPositionToleranceNm = 3.0;
constexpr double kSecondsPerNmOfTolerance = 3600.0;
constexpr double kUnitsAgreeNm = 0.84;

// Stores the movement code once and starts navigation from where the
// alignment stands.
void reportMotion(UnitRecord& unit, int32_t group, int32_t code) {
    // Any class already stored for this code ends the report here, so a unit that keeps moving is
    // stored and armed once, not on every step.
    if (findCodeClass(unit, group, code) != 0) return;
    storeCode(unit, kCodeActive, group, code);
    armFaultyUnit(unit, group, code);
    // Only a unit at 0 is switched on; any other value stays as it is.
    if (unit.navigating == 0) unit.navigating = 1;
}

// Units past their own position insert take part: in NAV, or in ALIGN below
// status 6.
bool takesPart(const UnitRecord& unit) {
    return unit.mode == kModeNav || (unit.mode == kModeAlign && unit.alignStatus < kPositionNeededStatus);
}

}  // namespace

int32_t hasMoved(const UnitRecord& unit) {
    return std::fabs(unit.trueLatitude - unit.alignStartPosition[0]) > kMotionThresholdDegrees ||
                   std::fabs(unit.trueLongitude - unit.alignStartPosition[1]) > kMotionThresholdDegrees
               ? 1
               : 0;
}

void checkAlignmentMotion(UnitRecord& unit) {
    if (hasMoved(unit) == 0) return;
    if (unit.onGround != 0)
        reportMotion(unit, 4, 57);
    else
        reportMotion(unit, 2, 63);
}

void checkLastPosition(UnitRecord& unit) {
    double allowed = kLastPositionToleranceNm;
    // A NAV period of 7200 s, for example, widens the tolerance from 3 to 3 + 7200/3600 = 5 nm. A
    // duration of zero or less adds nothing.
    if (unit.lastNavDuration > 0) allowed += unit.lastNavDuration / kSecondsPerNmOfTolerance;
    if (greatCircleDistance(unit.storedPosition, unit.inertialPosition) > allowed) storeCode(unit, kCodeEnded, 6, 41);
    // Set whether or not the code was stored.
    unit.positionInsertChecked = 1;
}

void checkUnitsAgree(UnitRecord& unit) {
    if (unit.mode != kModeAlign || unit.positionEntered == 0) return;
    bool kept[kUnitCount] = {};
    bool hadCode[kUnitCount] = {};
    bool marked[kUnitCount] = {};
    for (int32_t i = 0; i < kUnitCount; ++i) {
        // The calling unit always counts, even when its own mode or status would not qualify it.
        kept[i] = &units[i] == &unit || takesPart(units[i]);
        // Units that already carry an active 6-43 are noted first, so the final loop does not
        // store the code for them again.
        hadCode[i] = kept[i] && findCodeClass(units[i], 6, 43) == kCodeActive;
    }
    for (int32_t a = 0; a < kUnitCount; ++a) {
        // Each unordered pair is measured once, and both ends of a far pair are marked. With units
        // A, B and C, if A lies far from B and from C, all three are marked.
        for (int32_t b = a + 1; b < kUnitCount; ++b) {
            if (!kept[a] || !kept[b]) continue;
            if (greatCircleDistance(units[a].inertialPosition, units[b].inertialPosition) > kUnitsAgreeNm) {
                marked[a] = true;
                marked[b] = true;
            }
        }
    }
    for (int32_t i = 0; i < kUnitCount; ++i)
        if (marked[i] && !hadCode[i]) storeCode(units[i], kCodeActive, 6, 43);
}

}  // namespace ins
