// The keypad entry states: latitude and longitude (present position,
// waypoint or DME station, HOLD update), station elevation, waypoint change,
// status input and DME station change. Each handler validates what was typed
// at INSERT; a value that fails leaves the entry, its display and the INSERT
// light as they are, so the crew types on or presses CLEAR.
#include "ins/cdu/entry_states.h"

#include <cstring>

#include "ins/cdu/coordinate_entry.h"
#include "ins/cdu/display_pages.h"
#include "ins/cdu/keypad.h"
#include "ins/nav/error_model.h"
#include "ins/nav/failures.h"
#include "ins/nav/leg_guidance.h"
#include "ins/radio/dme_updating.h"
#include "ins/radio/remote_transfer.h"
#include "ins/radio/triple_mix.h"
#include "ins/unit/code_store.h"

namespace ins {
namespace {

// Which position a latitude or longitude entry is for.
enum EntryKind : int32_t {
    kKindWaypointOrStation = 0,
    kKindPresentPosition = 1,
    kKindHoldUpdate = 2,
};

constexpr int32_t kLatitudeLimit = 90;
constexpr int32_t kLongitudeLimit = 180;
constexpr int32_t kElevationDigits = 2;
constexpr int32_t kHighestElevation = 15;  // thousands of feet
constexpr int32_t kSignNorthEast = 1;
constexpr int32_t kSignSouthWest = 2;

// Status inputs the unit understands.
constexpr int32_t kStatusInputPureInertial = 1;
constexpr int32_t kStatusInputMix = 4;
constexpr int32_t kStatusInputHoldStatus = 5;

// The keypad is laid out as a compass rose: 2 N, 8 S, 4 W, 6 E. The PC
// keyboard's numeric pad has 8 at the top, so 8 is north there.
int32_t signOfKey(int32_t key, bool fromKeyboard) {
    switch (key) {
    case 2:
        return fromKeyboard ? kSignSouthWest : kSignNorthEast;
    case 8:
        return fromKeyboard ? kSignNorthEast : kSignSouthWest;
    case 4:
        return kSignSouthWest;
    case 6:
        return kSignNorthEast;
    default:
        return 0;
    }
}

void resetLatitudeBuffer(UnitRecord& unit) { setUpEntryBuffer(unit.leftEntry, kLatitudeField); }
void resetLongitudeBuffer(UnitRecord& unit) { setUpEntryBuffer(unit.rightEntry, kLongitudeField); }

void setDisplaySign(DisplayField& display, int32_t sign) {
    display.sign = sign;
    bumpChangeCounts(display.changeCount);
}

// The typed text as degrees with the typed hemisphere; false when it is
// beyond the limit.
bool typedCoordinate(const EntryBuffer& buffer, int32_t limit, double& degrees) {
    if (!parseCoordinate(limit, buffer.text, degrees)) return false;
    if (buffer.sign == kSignSouthWest) degrees = -degrees;
    return true;
}

// A DME station latitude or longitude. Selector 0 stands for station 1, as
// the WAYPT and DIS/TIME pages show station 1 there; station 0 is never used
// for updating.
bool storeStationCoordinate(UnitRecord& unit, CoordinateAxis axis, double degrees) {
    const int32_t n = unit.waypointSelector == 0 ? 1 : unit.waypointSelector;
    if (n < 1 || n >= kWaypointCount) return false;
    storeStationValue(unit, n, axis, degrees);
    return true;
}

// A waypoint latitude or longitude. Waypoint 0 is the present position and
// is never typed, also when the selector was turned to 0 during the entry.
bool storeWaypointCoordinate(UnitRecord& unit, CoordinateAxis axis, double degrees) {
    const int32_t n = unit.waypointSelector;
    if (n < 1 || n >= kWaypointCount) return false;
    storeWaypointValue(unit, n, axis, degrees);
    return true;
}

// The entry state says what is being typed; the DME mode may have been
// cleared since it started (a mode change), and a station entry stays one.
bool storeWaypointOrStation(UnitRecord& unit, CoordinateAxis axis, double degrees) {
    const bool station =
        unit.entryState == kEntryStationLatitude || unit.entryState == kEntryStationLongitude;
    return station ? storeStationCoordinate(unit, axis, degrees) : storeWaypointCoordinate(unit, axis, degrees);
}

void insertPresentPosition(UnitRecord& unit, GeoPoint position) {
    unit.inertialPosition = position;
    unit.presentPosition = position;
    unit.positionInsertChecked = 0;
    unit.positionEntered = 1;
    unit.positionInsertTime = unit.simSeconds;
    if (unit.alignStatus < kPositionNeededStatus) {
        // Too late in the alignment: the unit cannot trust the position.
        storeCode(unit, kCodeActive, 2, 63);
        armFaultyUnit(unit, 2, 63);
    } else if (unit.alignStatus == kPositionNeededStatus) {
        selectScenario(unit, kScenarioAlign6);
    }
}

// --- Latitude and longitude ---------------------------------------------------

void latitudeInsert(UnitRecord& unit, EntryKind kind) {
    if (unit.insertLamp == 0) return;
    if (kind != kKindWaypointOrStation) {
        // The pair is checked together at the longitude's INSERT.
        unit.entryState = unit.entryState == kEntryPositionLatitude ? kEntryPositionLongitude : kEntryHoldLongitude;
        unit.rightEntry.count = -1;
        return;
    }
    double degrees = 0.0;
    if (!typedCoordinate(unit.leftEntry, kLatitudeLimit, degrees)) return;
    if (!storeWaypointOrStation(unit, kAxisLatitude, degrees)) return;
    unit.leftEntry.value = degrees;
    unit.insertLamp = 0;
    endEntry(unit);
}

void latitudeKey(UnitRecord& unit, int32_t key, EntryKind kind, bool fromKeyboard) {
    EntryBuffer& buffer = unit.leftEntry;
    if ((key == 2 || key == 8) && buffer.count == -1) {
        buffer.sign = signOfKey(key, fromKeyboard);
        buffer.count = 0;
        setDisplaySign(unit.leftDisplay, buffer.sign);
    } else if (isDigitKey(key)) {
        if (buffer.count != -1) shiftDigit(buffer, key, unit.leftDisplay);
    } else if (key == kKeyClear) {
        resetLatitudeBuffer(unit);
        endEntry(unit);
    } else if (key == kKeyInsert) {
        latitudeInsert(unit, kind);
    }
}

void positionPairInsert(UnitRecord& unit, EntryKind kind) {
    double latitude = 0.0;
    double longitude = 0.0;
    if (!typedCoordinate(unit.leftEntry, kLatitudeLimit, latitude)) return;
    if (!typedCoordinate(unit.rightEntry, kLongitudeLimit, longitude)) return;
    unit.leftEntry.value = latitude;
    unit.rightEntry.value = longitude;
    if (kind == kKindPresentPosition) {
        insertPresentPosition(unit, {latitude, longitude});
    } else {
        // Applied when HOLD is pressed again.
        unit.holdUpdatePosition[0] = latitude;
        unit.holdUpdatePosition[1] = longitude;
        unit.holdUpdatePending = 1;
    }
    endEntry(unit);
}

void longitudeInsert(UnitRecord& unit, EntryKind kind) {
    if (unit.insertLamp == 0) return;
    if (kind != kKindWaypointOrStation) {
        positionPairInsert(unit, kind);
        return;
    }
    double degrees = 0.0;
    if (!typedCoordinate(unit.rightEntry, kLongitudeLimit, degrees)) return;
    if (!storeWaypointOrStation(unit, kAxisLongitude, degrees)) return;
    unit.rightEntry.value = degrees;
    endEntry(unit);
}

// The INPUT page's setup for the current state: the longitude buffer and
// the right display start afresh.
void runInputSetup(UnitRecord& unit) {
    if (displayPages[kPageInput].enter != nullptr) displayPages[kPageInput].enter(unit);
}

void longitudeKey(UnitRecord& unit, int32_t key, EntryKind kind, bool fromKeyboard) {
    EntryBuffer& buffer = unit.rightEntry;
    if ((key == 4 || key == 6) && buffer.count == -1) {
        runInputSetup(unit);
        buffer.sign = signOfKey(key, fromKeyboard);
        buffer.count = 0;
        setDisplaySign(unit.rightDisplay, buffer.sign);
    } else if (isDigitKey(key)) {
        if (buffer.count != -1) shiftDigit(buffer, key, unit.rightDisplay);
    } else if (key == kKeyClear) {
        if (kind != kKindWaypointOrStation) resetLatitudeBuffer(unit);
        resetLongitudeBuffer(unit);
        endEntry(unit);
    } else if (key == kKeyInsert) {
        longitudeInsert(unit, kind);
    }
}

// --- Station elevation --------------------------------------------------------

// The typed whole number; false for no digits or anything but digits.
bool typedWholeNumber(const EntryBuffer& buffer, int32_t& value) {
    value = 0;
    int32_t length = 0;
    for (; length < static_cast<int32_t>(sizeof buffer.text) && buffer.text[length] != '\0'; ++length) {
        const char c = buffer.text[length];
        if (c < '0' || c > '9' || length >= kElevationDigits) return false;
        value = value * 10 + (c - '0');
    }
    return length > 0;
}

// The elevation page shows entry n itself (no station 1 at selector 0), so
// the elevation is stored at n as well.
void elevationInsert(UnitRecord& unit) {
    int32_t elevation = 0;
    if (!typedWholeNumber(unit.leftEntry, elevation) || elevation > kHighestElevation) return;
    const int32_t n = unit.waypointSelector;
    if (n < 0 || n >= kWaypointCount) return;
    unit.leftEntry.value = elevation;
    storeStationElevation(unit, n, elevation);
    unit.dmeElevationArmed = 0;
    endEntry(unit);
}

void elevationKey(UnitRecord& unit, int32_t key) {
    EntryBuffer& buffer = unit.leftEntry;
    if (buffer.count == -1) {
        // The 2 that opened the entry.
        buffer.count = 0;
    } else if (isDigitKey(key)) {
        shiftDigit(buffer, key, unit.leftDisplay);
    } else if (key == kKeyClear) {
        setUpEntryBuffer(buffer, kElevationField);
        endEntry(unit);
    } else if (key == kKeyInsert) {
        elevationInsert(unit);
    }
}

// --- Waypoint change, status input, station change ----------------------------

// The new leg replaces the live one; the live record keeps its own change
// counters (moved on) so every CDU redraws it.
void takeEditedLeg(UnitRecord& unit) {
    int32_t counts[3];
    std::memcpy(counts, unit.fromTo.changeCount, sizeof counts);
    unit.fromTo = unit.fromToEdit;
    std::memcpy(unit.fromTo.changeCount, counts, sizeof counts);
    bumpChangeCounts(unit.fromTo.changeCount);
}

void waypointChangeKey(UnitRecord& unit, int32_t key) {
    FromToRecord& edit = unit.fromToEdit;
    if (isDigitKey(key)) {
        // Digits alternate FROM, TO, FROM, ...
        if (edit.editToggle == 0)
            edit.fromWaypoint = key;
        else
            edit.toWaypoint = key;
        edit.editToggle = edit.editToggle == 0 ? 1 : 0;
    } else if (key == kKeyClear) {
        endEntry(unit);
    } else if (key == kKeyInsert) {
        endEntry(unit);
        takeEditedLeg(unit);
        setupLeg(unit, kLegNew);
    }
}

void statusInsert(UnitRecord& unit) {
    int32_t v = 0;
    const char* text = unit.rightEntry.text;
    for (size_t i = 0; i < sizeof unit.rightEntry.text && text[i] >= '0' && text[i] <= '9'; ++i)
        v = v * 10 + (text[i] - '0');
    switch (v) {
    case kStatusInputPureInertial:
        clearDmeUpdating(unit);
        unit.appliedCorrection[0] = 0.0;
        unit.appliedCorrection[1] = 0.0;
        unit.navQuality = kPureInertialQuality;
        selectScenario(unit, kScenarioPureInertial);
        break;
    case kStatusInputMix:
        chooseMixScenario(unit);
        break;
    case kStatusInputHoldStatus:
        if (unit.scenario == kScenarioPureInertial) break;
        clearDmeUpdating(unit);
        unit.statusLevel = unit.alignStatus;
        unit.statusTargetReached = scenarioTargetReached(unit.scenario, unit.alignStatus);
        selectScenario(unit, kScenarioPureInertial);
        break;
    default:
        break;
    }
    unit.insertLamp = 0;
    endEntry(unit);
}

void statusInputKey(UnitRecord& unit, int32_t key) {
    if (isDigitKey(key)) {
        shiftDigit(unit.rightEntry, key, unit.rightDisplay);
    } else if (key == kKeyClear) {
        resetLongitudeBuffer(unit);
        endEntry(unit);
    } else if (key == kKeyInsert) {
        statusInsert(unit);
    }
}

void stationChangeKey(UnitRecord& unit, int32_t key) {
    if (key >= 1 && key <= 9) {
        unit.fromToEdit.toWaypoint = key;
    } else if (key == kKeyClear) {
        endEntry(unit);
    } else if (key == kKeyInsert) {
        endEntry(unit);
        confirmStationChange(unit);
    }
}

// --- Choosing the entry a key starts ----------------------------------------

bool isLatitudeSignKey(int32_t key) { return key == 2 || key == 8; }
bool isLongitudeSignKey(int32_t key) { return key == 4 || key == 6; }

// STANDBY, ALIGN or NAV on the knob: the unit accepts a position or a
// waypoint. ALIGN or NAV: it accepts a DME station.
bool knobStandbyToNav(const UnitRecord& unit) {
    return unit.knobPosition >= kModeStandby && unit.knobPosition <= kModeNav;
}
bool knobAlignOrNav(const UnitRecord& unit) {
    return unit.knobPosition == kModeAlign || unit.knobPosition == kModeNav;
}

int32_t positionEntryState(const UnitRecord& unit, int32_t key) {
    if (!isLatitudeSignKey(key)) return kEntryNone;
    if (unit.holdOn == 0) {
        if (knobStandbyToNav(unit) && unit.onGround != 0) return kEntryPositionLatitude;
        return kEntryNone;
    }
    return unit.mode == kModeNav ? kEntryHoldLatitude : kEntryNone;
}

int32_t waypointEntryState(const UnitRecord& unit, int32_t key) {
    if (unit.dmeMode != 0) {
        if (!knobAlignOrNav(unit)) return kEntryNone;
        if (unit.dmeElevationArmed != 0) return key == 2 ? kEntryStationElevation : kEntryNone;
        if (isLatitudeSignKey(key)) return kEntryStationLatitude;
        return isLongitudeSignKey(key) ? kEntryStationLongitude : kEntryNone;
    }
    // Waypoint 0 is the present position; it is never typed.
    if (!knobStandbyToNav(unit) || unit.holdOn != 0 || unit.waypointSelector == 0) return kEntryNone;
    if (isLatitudeSignKey(key)) return kEntryWaypointLatitude;
    return isLongitudeSignKey(key) ? kEntryWaypointLongitude : kEntryNone;
}

// WPT CHG edits a copy of the FROM-TO record; in DME mode its TO digit is
// the station being changed.
int32_t startLegOrStationChange(UnitRecord& unit) {
    unit.fromTo.editToggle = 0;
    unit.fromToEdit = unit.fromTo;
    // Nothing moves the copy's blink phase: a copy taken while the display
    // was blinking dark would hide what is typed for the whole entry.
    unit.fromToEdit.blinkOn = 0;
    unit.wptChgLamp = 1;
    if (unit.dmeMode == 0) return kEntryWaypointChange;
    unit.fromToEdit.toWaypoint = unit.activeStation;
    return kEntryStationChange;
}

int32_t chooseEntry(UnitRecord& unit, int32_t key) {
    if (key == kKeyWptChg) return startLegOrStationChange(unit);
    switch (unit.dataSelector) {
    case kDataSelectorPosition:
        return positionEntryState(unit, key);
    case kDataSelectorWaypoint:
        return waypointEntryState(unit, key);
    case kDataSelectorStatus:
        if (unit.mode != kModeNav || !isDigitKey(key)) return kEntryNone;
        std::memcpy(unit.rightEntry.text, "000000", 7);
        return kEntryStatusInput;
    default:
        return kEntryNone;
    }
}

}  // namespace

void setUpEntryBuffer(EntryBuffer& buffer, EntryField field) {
    struct Window {
        const char* zeros;
        int32_t digits;
        bool withSign;
    };
    constexpr Window kWindows[] = {
        {"00000", 5, true},
        {"000000", 6, true},
        {"0", kElevationDigits, true},
        {"000000", 6, false},
    };
    static_assert(sizeof kWindows / sizeof kWindows[0] == kStatusInputField + 1);
    const Window& window = kWindows[field];
    std::memset(buffer.text, 0, sizeof buffer.text);
    std::strncpy(buffer.text, window.zeros, sizeof buffer.text - 1);
    buffer.sign = 0;
    buffer.count = window.withSign ? -1 : 0;
    buffer.maxDigits = window.digits;
    buffer.value = 0.0;
}

void startEntry(UnitRecord& unit, int32_t key) {
    const int32_t state = chooseEntry(unit, key);
    if (state == kEntryNone) return;
    unit.entryState = state;
    unit.insertLamp = 1;
    // The INPUT page's setup prepares the buffer and display of the state.
    if (state != kEntryWaypointChange && state != kEntryStationChange) selectPageWithHold(unit, kPageInput);
}

void endEntry(UnitRecord& unit) {
    if (unit.entryState == kEntryWaypointChange || unit.entryState == kEntryStationChange) unit.wptChgLamp = 0;
    unit.entryState = kEntryNone;
    unit.insertLamp = 0;
    selectPage(unit, kPageOfDataSelector);
}

void handleEntryKey(UnitRecord& unit, int32_t key, bool fromKeyboard) {
    switch (unit.entryState) {
    case kEntryPositionLatitude:
        latitudeKey(unit, key, kKindPresentPosition, fromKeyboard);
        break;
    case kEntryPositionLongitude:
        longitudeKey(unit, key, kKindPresentPosition, fromKeyboard);
        break;
    case kEntryWaypointLatitude:
    case kEntryStationLatitude:
        latitudeKey(unit, key, kKindWaypointOrStation, fromKeyboard);
        break;
    case kEntryWaypointLongitude:
    case kEntryStationLongitude:
        longitudeKey(unit, key, kKindWaypointOrStation, fromKeyboard);
        break;
    case kEntryStationElevation:
        elevationKey(unit, key);
        break;
    case kEntryWaypointChange:
        waypointChangeKey(unit, key);
        break;
    case kEntryHoldLatitude:
        latitudeKey(unit, key, kKindHoldUpdate, fromKeyboard);
        break;
    case kEntryHoldLongitude:
        longitudeKey(unit, key, kKindHoldUpdate, fromKeyboard);
        break;
    case kEntryStatusInput:
        statusInputKey(unit, key);
        break;
    case kEntryStationChange:
        stationChangeKey(unit, key);
        break;
    default:
        // A state no handler knows can still be left.
        if (key == kKeyClear) endEntry(unit);
        break;
    }
}

}  // namespace ins
