/*
 * Builds the two-character FROM-TO text and picks its display state. updateFromTo chooses one of
 * five show functions from the entry state, DME mode and data selector. Each one writes text into
 * fromTo (or fromToEdit while a change is typed), bumps the change counts and moves displayState
 * through enterState. A change of state re-runs updateFromToBlink, which blinks only with the knob
 * in NAV, in three states, and only while the matching flag is set.
 */
#include "ins/cdu/from_to.h"

namespace ins {
namespace {

// FROM-TO display states.
constexpr int32_t kShowLeg = 1;
constexpr int32_t kShowWaypointChange = 2;
constexpr int32_t kShowSelectedWaypointInNav = 3;
constexpr int32_t kShowStation = 4;
constexpr int32_t kShowSelectedWaypoint = 5;
constexpr int32_t kShowLegSearch = 6;
constexpr int32_t kShowStationChange = 7;

// flags[]
constexpr int32_t kNoValidLeg = 0;
constexpr int32_t kSelectedIsLegWaypoint = 1;
constexpr int32_t kStationShown = 2;


// A waypoint or station number as one character. A number not yet typed
// (its low byte 255) and any number a display cannot hold show as a blank.
char digit(int32_t number) { return number >= 0 && number <= 9 ? static_cast<char>('0' + number) : ' '; }

// text needs room for three chars: two digits and the terminator.
void setText(FromToRecord& record, char first, char second) {
    record.text[0] = first;
    record.text[1] = second;
    record.text[2] = '\0';
}


// Each change of the display state may start or stop the blinking.
void enterState(UnitRecord& unit, int32_t state) {
    // No blink re-check when the state stays the same, so a caller that changes a flag must call
    // updateFromToBlink itself.
    if (unit.fromTo.displayState == state) return;
    unit.fromTo.displayState = state;
    updateFromToBlink(unit);
}

void showWaypointChange(UnitRecord& unit) {
    FromToRecord& edit = unit.fromToEdit;
    // Uses fromToEdit, so the digits being typed never overwrite the leg held in fromTo.
    setText(edit, digit(edit.fromWaypoint), digit(edit.toWaypoint));
    bumpChangeCounts(edit.changeCount);
    enterState(unit, kShowWaypointChange);
}

void showStationChange(UnitRecord& unit) {
    FromToRecord& edit = unit.fromToEdit;
    // The keypad starts the change on the station in use; a digit typed
    // before this first refresh must not be put back.
    setText(edit, ' ', digit(edit.toWaypoint));
    bumpChangeCounts(edit.changeCount);
    enterState(unit, kShowStationChange);
}

void showActiveStation(UnitRecord& unit) {
    FromToRecord& fromTo = unit.fromTo;
    setText(fromTo, ' ', digit(unit.activeStation));
    // The flag is set only once. If the state is already kShowStation, enterState below returns
    // early, so the blink is started here instead.
    if (fromTo.flags[kStationShown] == 0) {
        fromTo.flags[kStationShown] = 1;
        if (fromTo.displayState == kShowStation) updateFromToBlink(unit);
    }
    enterState(unit, kShowStation);
    bumpChangeCounts(fromTo.changeCount);
}

void showSelectedWaypoint(UnitRecord& unit) {
    FromToRecord& fromTo = unit.fromTo;
    // One character only: the selected waypoint number.
    fromTo.text[0] = digit(unit.waypointSelector);
    fromTo.text[1] = '\0';
    if (unit.knobPosition == kModeNav) {
        enterState(unit, kShowSelectedWaypointInNav);
        // The display blinks while the crew looks at a waypoint of the leg.
        const int32_t n = unit.waypointSelector;
        // Waypoint 0 counts only as the TO end. For example, selector 0 with leg 0-3 gives 0, and
        // with leg 2-0 gives 1.
        const int32_t isLegWaypoint = (n == fromTo.fromWaypoint && n != 0) || n == fromTo.toWaypoint ? 1 : 0;
        if (fromTo.flags[kSelectedIsLegWaypoint] != isLegWaypoint) {
            fromTo.flags[kSelectedIsLegWaypoint] = isLegWaypoint;
            updateFromToBlink(unit);
        }
    } else {
        enterState(unit, kShowSelectedWaypoint);
    }
    bumpChangeCounts(fromTo.changeCount);
}

void showLeg(UnitRecord& unit) {
    FromToRecord& fromTo = unit.fromTo;
    setText(fromTo, digit(fromTo.fromWaypoint), digit(fromTo.toWaypoint));
    // In NAV with no valid leg, the leg-search state takes over. Otherwise, entering kShowLeg from
    // any other state drops the selected-waypoint flag.
    if (unit.knobPosition == kModeNav && fromTo.flags[kNoValidLeg] != 0) {
        enterState(unit, kShowLegSearch);
    } else if (fromTo.displayState != kShowLeg) {
        fromTo.flags[kSelectedIsLegWaypoint] = 0;
        enterState(unit, kShowLeg);
    }
    bumpChangeCounts(fromTo.changeCount);
}

}  // namespace

void updateFromTo(UnitRecord& unit) {
    // Precedence: typed changes, then DME stations on WAYPT or DIS/TIME, then the selected
    // waypoint, and the leg in every other case.
    if (unit.entryState == kEntryWaypointChange) {
        showWaypointChange(unit);
    } else if (unit.entryState == kEntryStationChange) {
        showStationChange(unit);
    } else if (unit.dmeMode != 0 &&
               (unit.dataSelector == kDataSelectorWaypoint || unit.dataSelector == kDataSelectorDistanceTime)) {
        showActiveStation(unit);
    } else if (unit.dataSelector == kDataSelectorWaypoint) {
        showSelectedWaypoint(unit);
    } else {
        showLeg(unit);
    }
}

void updateFromToBlink(UnitRecord& unit) {
    FromToRecord& fromTo = unit.fromTo;
    int32_t wanted = 0;
    if (unit.knobPosition == kModeNav) {
        switch (fromTo.displayState) {
        case kShowSelectedWaypointInNav:
            wanted = fromTo.flags[kSelectedIsLegWaypoint];
            break;
        case kShowStation:
            wanted = fromTo.flags[kStationShown];
            break;
        case kShowLegSearch:
            wanted = fromTo.flags[kNoValidLeg];
            break;
        default:
            break;
        }
    }
    // Brought to 0 or 1 so any nonzero flag compares equal to blinkOn.
    wanted = wanted != 0 ? 1 : 0;
    if (wanted == fromTo.blinkOn) return;
    fromTo.blinkOn = wanted;
    // The times are stamped only when blinking starts; stopping leaves them unchanged.
    if (wanted != 0) {
        fromTo.blinkTime = unit.wallClock;
        fromTo.blinkStepTime = unit.wallClock;
    }
}

}  // namespace ins
