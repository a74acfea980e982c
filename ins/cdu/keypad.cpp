// The CDU keys: the dispatcher, the command keys, the selectors and
// switches, and the digit latches. Starting, running and ending an entry is
// the entry states' business (entry_states.cpp).
#include "ins/cdu/keypad.h"

#include <cstring>

#include "ins/cdu/display_pages.h"
#include "ins/cdu/entry_states.h"
#include "ins/shared/shared_block.h"

namespace ins {
namespace {

constexpr int32_t kDimmerBrightest = 4;
constexpr int32_t kSelectorLast = kDataSelectorStatus;

void pressHold(UnitRecord& unit) {
    if (unit.holdOn != 0 && unit.holdUpdatePending != 0) {
        // The second press accepts the typed position; the unit step applies
        // it and turns HOLD off.
        unit.holdUpdatePending = 0;
        unit.holdUpdateAccepted = 1;
        return;
    }
    unit.holdOn = unit.holdOn != 0 ? 0 : 1;
    if (unit.holdOn != 0 && unit.mode == kModeNav) {
        // The unit step freezes the positions with its own fresh values.
        unit.holdFreezeRequest = 1;
        return;
    }
    refreshHeldPositions(unit);
    selectPage(unit, kPageOfDataSelector);
}

void commandKey(UnitRecord& unit, int32_t key) {
    switch (key) {
    case kKeyHold:
        pressHold(unit);
        break;
    case kKeyRemote:
        unit.remoteOn = unit.remoteOn != 0 ? 0 : 1;
        break;
    case kKeyBroadcastHold:
        unit.holdOn = 1;
        unit.holdFreezeRequest = 1;
        break;
    default:
        break;
    }
}

// 3 and 9 arm the elevation of the DME station shown on WAYPT.
void armDmeElevation(UnitRecord& unit) {
    if (unit.dmeMode != 0 && unit.dataSelector == kDataSelectorWaypoint) unit.dmeElevationArmed = 1;
}

// 7 and 9 switch DME mode on, where stations can be shown and typed.
void enableDmeMode(UnitRecord& unit) {
    const bool alignOrNav = unit.mode == kModeAlign || unit.mode == kModeNav;
    const bool stationPage =
        unit.dataSelector == kDataSelectorWaypoint || unit.dataSelector == kDataSelectorDistanceTime;
    if (alignOrNav && stationPage && unit.entryState == kEntryNone && unit.holdOn == 0) unit.dmeMode = 1;
}

}  // namespace

void pressKey(UnitRecord& unit, int32_t key, int32_t fromKeyboard) {
    clearDigitLatches(unit);
    if (unit.powered == 0) return;
    if (unit.entryState == kEntryNone) startEntry(unit, key);
    if (unit.entryState == kEntryNone) {
        commandKey(unit, key);
        return;
    }
    handleEntryKey(unit, key, fromKeyboard != 0);
}

void stepWaypointSelector(UnitRecord& unit, int32_t delta) {
    if (delta != 1 && delta != -1) return;
    // Taken modulo first, so that whatever the record holds the wheel lands
    // on 0..9.
    const int32_t now = ((unit.waypointSelector % kWaypointCount) + kWaypointCount) % kWaypointCount;
    unit.waypointSelector = (now + delta + kWaypointCount) % kWaypointCount;
}

void stepDimmer(UnitRecord& unit, int32_t delta) {
    clearDigitLatches(unit);
    int32_t level = unit.dimmerLevel + delta;
    if (level < 0) level = 0;
    if (level > kDimmerBrightest) level = kDimmerBrightest;
    if (level == unit.dimmerLevel) return;
    unit.dimmerLevel = level;
    // Every display is drawn again in the colour of the new level.
    bumpChangeCounts(unit.leftDisplay.changeCount);
    bumpChangeCounts(unit.rightDisplay.changeCount);
    bumpChangeCounts(unit.fromTo.changeCount);
}

void stepDataSelector(UnitRecord& unit, int32_t delta) {
    clearDigitLatches(unit);
    if (unit.entryState != kEntryNone) endEntry(unit);
    int32_t position = unit.dataSelector + delta;
    if (position < 0) position = 0;
    if (position > kSelectorLast) position = kSelectorLast;
    if (unit.dmeMode != 0 && position != kDataSelectorWaypoint) {
        unit.dmeElevationArmed = 0;
        if (position != kDataSelectorDistanceTime) unit.dmeMode = 0;
    }
    if (position == unit.dataSelector) return;
    unit.dataSelector = position;
    selectPage(unit, kPageOfDataSelector);
}

void setLegSwitching(UnitRecord& unit, int32_t delta) {
    clearDigitLatches(unit);
    unit.legSwitchManual = delta == -1 ? 1 : 0;
}

void releaseTest(UnitRecord& unit) {
    if (unit.lampTest == 0) return;
    unit.lampTest = 0;
    publishLampTest(unit.unitNumber, 0);
    selectPage(unit, kPageOfDataSelector);
}

void latchDigit(UnitRecord& unit, int32_t digit) {
    if (!isDigitKey(digit)) return;
    unit.digitLatch[digit] = unit.digitLatch[digit] != 0 ? 0 : 1;
    int32_t latched = 0;
    for (uint8_t latch : unit.digitLatch) latched += latch != 0 ? 1 : 0;
    if (latched < 2) return;
    const bool nine = unit.digitLatch[9] != 0;
    const bool elevationPair = nine && unit.digitLatch[3] != 0;
    const bool dmePair = nine && unit.digitLatch[7] != 0;
    // A pair is judged once; whatever it was, the keys start afresh.
    clearDigitLatches(unit);
    if (elevationPair)
        armDmeElevation(unit);
    else if (dmePair)
        enableDmeMode(unit);
}

void clearDigitLatches(UnitRecord& unit) { std::memset(unit.digitLatch, 0, sizeof unit.digitLatch); }

void refreshHeldPositions(UnitRecord& unit) {
    if (unit.holdOn != 0) {
        unit.heldInertialPosition[0] = unit.inertialPosition.latitude;
        unit.heldInertialPosition[1] = unit.inertialPosition.longitude;
        unit.heldPresentPosition[0] = unit.presentPosition.latitude;
        unit.heldPresentPosition[1] = unit.presentPosition.longitude;
        return;
    }
    unit.heldInertialPosition[0] = unit.heldInertialPosition[1] = 0.0;
    unit.heldPresentPosition[0] = unit.heldPresentPosition[1] = 0.0;
}

}  // namespace ins
