#include "ins/cdu/display_pages.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include "ins/cdu/entry_states.h"
#include "ins/cdu/from_to.h"
#include "ins/cdu/position_format.h"
#include "ins/common/rounding.h"
#include "ins/nav/geodesy.h"
#include "ins/nav/leg_guidance.h"

namespace ins {

constinit DisplayPagesState displayPagesState;

namespace {

// Kept in a cache slot to force the next write: no displayed value is ever
// this far from zero.
constexpr double kNoValue = -9999999999.9;

// Below this ground speed the track and the drift angle mean nothing; the
// pages fall back on the heading.
constexpr double kTrackGroundSpeed = 75.0;
constexpr double kLowSpeedZero = -8888.0;
// The wind triangle is trusted only in flight.
constexpr double kWindGroundSpeed = 76.0;
constexpr double kWindLowestAirspeed = 115.0;
constexpr double kWindHighestAirspeed = 606.0;
// Below this measured ground speed there is no time to go.
constexpr double kTimeGroundSpeed = 10.0;
constexpr int32_t kCrossTrackTenthsLimit = 9999;
constexpr int32_t kLegLengthLimit = 9999;


// What the TESTMODE page shows with HOLD on: the module's version
// (one digit major, two minor, two revision) and its identification number.
constexpr int32_t kVersionMajor = 1;
constexpr int32_t kVersionMinor = 0;
constexpr int32_t kVersionRevision = 0;
constexpr int32_t kIdentification = 1;

enum Side : int32_t { kLeft = 0, kRight = 1 };

// Forms a cache slot tells apart where one page can show several things.
enum Form : int32_t {
    kFormLetter = 0,
    kFormNoLetter = 1,
    kFormElevation = 2,
    kFormEmpty = 3,
    kFormNoTime = 4,
    kFormNumber = 5,
    kFormInvalidWind = 6,
};

// Dots: upper 1 (degree mark at the end), upper 2, lower 1 (decimal point
// before the last cell), lower 2.
struct Dots {
    int32_t lit[4];
};
constexpr Dots kNoDots = {{0, 0, 0, 0}};
constexpr Dots kTenthDegreeDots = {{1, 0, 1, 0}};  // 274.5°
constexpr Dots kDegreeDot = {{1, 0, 0, 0}};
constexpr Dots kCrossTrackDots = {{0, 0, 0, 1}};   // 0.5 L
constexpr Dots kPositionDots = {{0, 1, 1, 0}};     // 47°36.5
constexpr Dots kTenthDots = {{0, 0, 1, 0}};

// --- Writing a display field ------------------------------------------------

// The counters wrap; the gauges only ask whether they moved.

void setDots(DisplayField& field, const Dots& dots) { std::memcpy(field.dots, dots.lit, sizeof field.dots); }

__attribute__((format(printf, 2, 3))) void writeText(DisplayField& field, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(field.text, sizeof field.text, format, args);
    va_end(args);
    bumpChangeCounts(field.changeCount);
}

int32_t magnitude(int32_t value) {
    if (value == std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::max();
    return value < 0 ? -value : value;
}

// --- The cache rule -------------------------------------------------------------

bool firstUpdate(const UnitRecord& unit, Side side) { return unit.pageUpdateCounts[unit.currentPage][side] == 0; }

double* cacheSlots(UnitRecord& unit, Side side) {
    return side == kLeft ? unit.pageCaches.left[unit.currentPage] : unit.pageCaches.right[unit.currentPage];
}

// True when the display must be written with this value (in slot 0) and form
// (in slot 1): on the page's first update after selection, or when either
// differs from what the page last wrote. The new pair is kept.
bool changed(UnitRecord& unit, Side side, double value, double form = 0.0) {
    double* slots = cacheSlots(unit, side);
    if (!firstUpdate(unit, side) && slots[0] == value && slots[1] == form) return false;
    slots[0] = value;
    slots[1] = form;
    return true;
}

// Pages that keep two alternatives in their two slots: using one forgets the
// other, so that switching back always writes.
bool changedInSlot(UnitRecord& unit, Side side, int32_t slot, double value) {
    double* slots = cacheSlots(unit, side);
    slots[1 - slot] = kNoValue;
    if (!firstUpdate(unit, side) && slots[slot] == value) return false;
    slots[slot] = value;
    return true;
}

// --- Record lookups that stay inside the tables ------------------------------------

bool validNumber(int32_t n) { return n >= 0 && n < kWaypointCount; }

// The thumbwheel's number; a record holding anything else shows entry 0.
int32_t selectorNumber(const UnitRecord& unit) {
    return validNumber(unit.waypointSelector) ? unit.waypointSelector : 0;
}

// In DME mode the thumbwheel at 0 means station 1: there is no station 0.
int32_t shownStation(const UnitRecord& unit) {
    const int32_t n = selectorNumber(unit);
    return n == 0 ? 1 : n;
}

// Length of the leg between two waypoint numbers; 0 while either is not a
// waypoint (a number not typed yet, or the cleared FROM-TO of a dark unit).
double legDistance(const UnitRecord& unit, int32_t from, int32_t to) {
    if (!validNumber(from) || !validNumber(to)) return 0.0;
    return greatCircleDistance(unit.waypoints[from], unit.waypoints[to]);
}

double legBearing(const UnitRecord& unit, int32_t from, int32_t to) {
    if (!validNumber(from) || !validNumber(to)) return 0.0;
    return initialBearing(unit.waypoints[from], unit.waypoints[to]);
}

// --- Enter and leave ------------------------------------------------------------

void enterWith(UnitRecord& unit, const Dots& left, const Dots& right) {
    unit.leftDisplay.sign = 0;
    unit.rightDisplay.sign = 0;
    setDots(unit.leftDisplay, left);
    setDots(unit.rightDisplay, right);
    bumpChangeCounts(unit.leftDisplay.changeCount);
    bumpChangeCounts(unit.rightDisplay.changeCount);
}

void enterTrackGroundSpeed(UnitRecord& unit) { enterWith(unit, kTenthDegreeDots, kNoDots); }

void enterAcceleration(UnitRecord& unit) {
    unit.leftDisplay.text[0] = '\0';
    enterWith(unit, kNoDots, kNoDots);
}

void enterHeadingDrift(UnitRecord& unit) { enterWith(unit, kTenthDegreeDots, kDegreeDot); }
void enterCrossTrack(UnitRecord& unit) { enterWith(unit, kCrossTrackDots, kDegreeDot); }
void enterPosition(UnitRecord& unit) { enterWith(unit, kPositionDots, kPositionDots); }
void enterDistanceTime(UnitRecord& unit) { enterWith(unit, kNoDots, kTenthDots); }
void enterAllOff(UnitRecord& unit) { enterWith(unit, kNoDots, kNoDots); }
void enterWind(UnitRecord& unit) { enterWith(unit, kDegreeDot, kNoDots); }
void enterDesiredTrack(UnitRecord& unit) { enterWith(unit, kDegreeDot, kNoDots); }

// The blinking 88888 of an unsettled wind starts dark on every visit.
void resetWindBlink(UnitRecord& unit) {
    unit.windBlinkOn = 0;
    unit.windBlinkTime = 0;
}

void enterWindHold(UnitRecord& unit) {
    enterAllOff(unit);
    resetWindBlink(unit);
}

void prepareDisplay(DisplayField& field, const Dots& dots, int32_t sign, const char* text) {
    setDots(field, dots);
    field.sign = sign;
    writeText(field, "%s", text);
}

// The input setup: the display being typed into starts from zeros with the
// dots of what is typed, and waits for the sign key (count -1) unless the
// entry has no sign. The other display keeps what the last page showed.
void enterInput(UnitRecord& unit) {
    switch (unit.entryState) {
    case kEntryPositionLatitude:
    case kEntryWaypointLatitude:
    case kEntryStationLatitude:
    case kEntryHoldLatitude:
        setUpEntryBuffer(unit.leftEntry, kLatitudeField);
        prepareDisplay(unit.leftDisplay, kPositionDots, 0, unit.leftEntry.text);
        break;
    case kEntryPositionLongitude:
    case kEntryWaypointLongitude:
    case kEntryStationLongitude:
    case kEntryHoldLongitude:
        setUpEntryBuffer(unit.rightEntry, kLongitudeField);
        prepareDisplay(unit.rightDisplay, kPositionDots, 0, unit.rightEntry.text);
        break;
    case kEntryStationElevation:  // thousands of feet, with the upper letter
        setUpEntryBuffer(unit.leftEntry, kElevationField);
        prepareDisplay(unit.leftDisplay, kPositionDots, 1, unit.leftEntry.text);
        break;
    case kEntryStatusInput:  // digits without a sign
        setUpEntryBuffer(unit.rightEntry, kStatusInputField);
        prepareDisplay(unit.rightDisplay, kNoDots, 0, unit.rightEntry.text);
        break;
    case kEntryNone:
        unit.leftDisplay.sign = 0;
        unit.rightDisplay.sign = 0;
        setDots(unit.leftDisplay, kNoDots);
        setDots(unit.rightDisplay, kNoDots);
        bumpChangeCounts(unit.leftDisplay.changeCount);
        bumpChangeCounts(unit.rightDisplay.changeCount);
        break;
    default:
        break;
    }
}

// --- TK/GS ------------------------------------------------------------------------

void updateTrackOrHeading(UnitRecord& unit) {
    int32_t tenths;
    int32_t slot;
    if (unit.groundSpeed < kTrackGroundSpeed) {
        tenths = roundToInt(unit.trueHeading * 10.0);
        slot = 0;
    } else {
        tenths = roundToInt(wrap360(unit.track) * 10.0);
        slot = 1;
    }
    if (changedInSlot(unit, kLeft, slot, tenths)) writeText(unit.leftDisplay, "%4d", tenths);
}

void updateGroundSpeed(UnitRecord& unit) {
    const double speed =
        unit.residualGroundSpeed > unit.groundSpeed ? unit.residualGroundSpeed : unit.groundSpeed;
    const int32_t knots = roundToInt(speed);
    if (changed(unit, kRight, knots)) writeText(unit.rightDisplay, "%4d", knots);
}

// --- TK/GS-H: acceleration in thousandths of g, the upper letter when
// decelerating -----------------------------------------------------------------------

void updateAccelerationSign(UnitRecord& unit) {
    unit.heldAcceleration = unit.longitudinalAccel;
    unit.leftDisplay.sign = unit.heldAcceleration < 0.0 ? 1 : 0;
    bumpChangeCounts(unit.leftDisplay.changeCount);
}

void updateAcceleration(UnitRecord& unit) {
    const int32_t thousandths = magnitude(roundToInt(unit.heldAcceleration));
    if (changed(unit, kRight, thousandths)) writeText(unit.rightDisplay, "%d", thousandths);
}

// --- HDG/DA ------------------------------------------------------------------------

void updateHeading(UnitRecord& unit) {
    const int32_t tenths = roundToInt(unit.trueHeading * 10.0);
    if (changed(unit, kLeft, tenths)) writeText(unit.leftDisplay, "%4d", tenths);
}

// The drift angle as the crew reads it: the heading lies left of the track
// (L) when the wind correction angle is positive.
void updateDriftAngle(UnitRecord& unit) {
    if (unit.groundSpeed < kTrackGroundSpeed) {
        if (changed(unit, kRight, kLowSpeedZero)) writeText(unit.rightDisplay, "0");
        return;
    }
    const int32_t degrees = roundToInt(unit.windCorrectionAngle);
    if (!changed(unit, kRight, degrees)) return;
    if (degrees == 0)
        writeText(unit.rightDisplay, "0");
    else
        writeText(unit.rightDisplay, "%d%c", magnitude(degrees), degrees > 0 ? 'L' : 'R');
}

// --- XTK/TKE ------------------------------------------------------------------------

void updateCrossTrack(UnitRecord& unit) {
    // While a waypoint change is typed the page shows the leg being entered.
    if (unit.wptChgLamp != 0) computeEditLegValues(unit);
    const double distance = unit.wptChgLamp != 0 ? unit.editCrossTrack : unit.crossTrackDistance;
    int32_t tenths = roundToInt(distance * 10.0);
    if (tenths > kCrossTrackTenthsLimit) tenths = kCrossTrackTenthsLimit;
    if (tenths < -kCrossTrackTenthsLimit) tenths = -kCrossTrackTenthsLimit;
    if (changed(unit, kLeft, tenths))
        writeText(unit.leftDisplay, "%4.2d%c", magnitude(tenths), tenths > 0 ? 'R' : 'L');
}

void updateTrackAngleError(UnitRecord& unit) {
    double error;
    int32_t slot;
    if (unit.groundSpeed < kTrackGroundSpeed) {
        // Without a track, the heading stands in for it.
        error = wrap180(unit.trueHeading - unit.desiredTrack);
        slot = 0;
    } else {
        error = unit.wptChgLamp != 0 ? unit.editTrackAngleError : unit.trackAngleError;
        slot = 1;
    }
    const int32_t degrees = roundToInt(error);
    if (changedInSlot(unit, kRight, slot, degrees))
        writeText(unit.rightDisplay, "%d%c", magnitude(degrees), degrees > 0 ? 'R' : 'L');
}

// --- POS ------------------------------------------------------------------------------

void updatePresentLatitude(UnitRecord& unit) {
    const double latitude = unit.presentPosition.latitude;
    if (changed(unit, kLeft, latitude)) showLatitude(unit, latitude, 0);
}

void updatePresentLongitude(UnitRecord& unit) {
    const double longitude = unit.presentPosition.longitude;
    if (changed(unit, kRight, longitude)) showLongitude(unit, longitude, 0);
}

// HOLD freezes the page: written once, on selection.
void updateHeldLatitude(UnitRecord& unit) {
    if (!firstUpdate(unit, kLeft)) return;
    showLatitude(unit, unit.holdUpdatePending != 0 ? unit.holdUpdatePosition[0] : unit.heldPresentPosition[0], 0);
}

void updateHeldLongitude(UnitRecord& unit) {
    if (!firstUpdate(unit, kRight)) return;
    showLongitude(unit, unit.holdUpdatePending != 0 ? unit.holdUpdatePosition[1] : unit.heldPresentPosition[1], 0);
}

// --- WAYPT ----------------------------------------------------------------------------

struct ShownPoint {
    GeoPoint point;
    int32_t noLetter;
};

// A never-entered waypoint shows its stored zeros without letters, so that
// it cannot be read as a position at N 0° E 0°. Waypoint 0, the present
// position, always has its letters.
ShownPoint waypointShown(const UnitRecord& unit, bool held) {
    if (unit.dmeMode != 0) {
        const int32_t s = shownStation(unit);
        return {unit.dmeStations[s], unit.dmeStationEntered[s] == 0 ? 1 : 0};
    }
    if (held) return {{unit.heldInertialPosition[0], unit.heldInertialPosition[1]}, 0};
    const int32_t n = selectorNumber(unit);
    return {unit.waypoints[n], n != 0 && unit.waypointEntered[n] == 0 ? 1 : 0};
}

bool showsElevation(const UnitRecord& unit) { return unit.dmeMode != 0 && unit.dmeElevationArmed != 0; }

void waypointLeft(UnitRecord& unit, bool held) {
    if (showsElevation(unit)) {
        // The elevation belongs to the thumbwheel's own number, also at 0.
        const int32_t thousandsOfFeet = unit.dmeStationElevation[selectorNumber(unit)];
        if (!changed(unit, kLeft, thousandsOfFeet + 9999.0, kFormElevation)) return;
        setDots(unit.leftDisplay, kPositionDots);
        unit.leftDisplay.sign = 1;
        writeText(unit.leftDisplay, "%d", thousandsOfFeet);
        return;
    }
    const ShownPoint shown = waypointShown(unit, held);
    if (!changed(unit, kLeft, shown.point.latitude, shown.noLetter != 0 ? kFormNoLetter : kFormLetter)) return;
    setDots(unit.leftDisplay, kPositionDots);
    showLatitude(unit, shown.point.latitude, shown.noLetter);
}

void waypointRight(UnitRecord& unit, bool held) {
    if (showsElevation(unit)) {
        if (changed(unit, kRight, 9999.9, kFormElevation)) prepareDisplay(unit.rightDisplay, kNoDots, 0, "");
        return;
    }
    const ShownPoint shown = waypointShown(unit, held);
    if (!changed(unit, kRight, shown.point.longitude, shown.noLetter != 0 ? kFormNoLetter : kFormLetter)) return;
    // The elevation left this display dark; a position has its dots back.
    setDots(unit.rightDisplay, kPositionDots);
    showLongitude(unit, shown.point.longitude, shown.noLetter);
}

void updateWaypointLatitude(UnitRecord& unit) { waypointLeft(unit, false); }
void updateWaypointLongitude(UnitRecord& unit) { waypointRight(unit, false); }
void updateHeldWaypointLatitude(UnitRecord& unit) { waypointLeft(unit, true); }
void updateHeldWaypointLongitude(UnitRecord& unit) { waypointRight(unit, true); }

// --- DIS/TIME ---------------------------------------------------------------------------

double distanceShown(UnitRecord& unit) {
    if (unit.wptChgLamp != 0) {
        // A station being chosen: its distance, whether entered or not.
        if (unit.dmeMode != 0)
            return greatCircleDistance(unit.presentPosition, unit.dmeStations[selectorNumber(unit)]);
        unit.editLegDistance = legDistance(unit, unit.fromToEdit.fromWaypoint, unit.fromToEdit.toWaypoint);
        return unit.editLegDistance > kLegLengthLimit ? kLegLengthLimit : unit.editLegDistance;
    }
    if (unit.dmeMode != 0) {
        const int32_t s = shownStation(unit);
        return unit.dmeStationEntered[s] != 0 ? greatCircleDistance(unit.presentPosition, unit.dmeStations[s]) : 0.0;
    }
    // Before the unit flies the leg, the leg's own length.
    if (unit.knobPosition == kModeAlign || (unit.mode == kModeNav && unit.navigating == 0) || unit.legActive == 0)
        return legDistance(unit, unit.fromTo.fromWaypoint, unit.fromTo.toWaypoint);
    return unit.distanceToGo;
}

void updateDistance(UnitRecord& unit) {
    const int32_t miles = roundToInt(distanceShown(unit));
    if (changed(unit, kLeft, miles)) writeText(unit.leftDisplay, "%4d", miles);
}

void updateTime(UnitRecord& unit) {
    DisplayField& field = unit.rightDisplay;
    if (unit.dmeMode != 0) {
        if (changed(unit, kRight, 0.0, kFormEmpty)) prepareDisplay(field, kNoDots, 0, "");
        return;
    }
    if (unit.measuredGroundSpeed < kTimeGroundSpeed) {
        if (!changed(unit, kRight, 0.0, kFormNoTime)) return;
        setDots(field, kTenthDots);
        writeText(field, "9999");  // 999.9 minutes
        return;
    }
    const double minutes =
        unit.wptChgLamp != 0 ? minutesToGo(unit.editLegDistance, unit.groundSpeed) : unit.timeToGo;
    const int32_t tenths = roundToInt(minutes * 10.0);
    if (!changed(unit, kRight, tenths, kFormNumber)) return;
    setDots(field, kTenthDots);
    if (tenths == 0)
        writeText(field, "00");
    else if (tenths < 10)
        writeText(field, "0%1d", tenths);  // 0.5 minutes, with the point
    else
        writeText(field, "%4d", tenths);
}

// --- WIND -----------------------------------------------------------------------------

bool windValid(const UnitRecord& unit) {
    return unit.groundSpeed >= kWindGroundSpeed && unit.trueAirspeed >= kWindLowestAirspeed &&
           unit.trueAirspeed <= kWindHighestAirspeed;
}

void showInvalidWind(DisplayField& field) { prepareDisplay(field, kNoDots, 0, "0"); }

void updateWindDirection(UnitRecord& unit) {
    if (!windValid(unit)) {
        if (changed(unit, kLeft, -1.0, kFormInvalidWind)) showInvalidWind(unit.leftDisplay);
        return;
    }
    const int32_t degrees = roundToInt(unit.windDirection);
    if (!changed(unit, kLeft, degrees, kFormNumber)) return;
    setDots(unit.leftDisplay, kDegreeDot);
    writeText(unit.leftDisplay, "%3d", degrees);
}

void updateWindSpeed(UnitRecord& unit) {
    if (!windValid(unit)) {
        if (changed(unit, kRight, -1.0, kFormInvalidWind)) showInvalidWind(unit.rightDisplay);
        return;
    }
    const int32_t knots = roundToInt(unit.windSpeed);
    if (changed(unit, kRight, knots, kFormNumber)) writeText(unit.rightDisplay, "%3d", knots);
}

// WIND-H: the upper letter for a headwind, the lower for a tailwind, and
// 88888 blinking once a second while the wind keeps turning.
void updateHeadTailWind(UnitRecord& unit) {
    DisplayField& field = unit.leftDisplay;
    const char* text = "";
    if (!windValid(unit)) {
        field.sign = 0;
    } else {
        field.sign = unit.headwindComponent >= 0.0 ? 1 : 2;
        if (unit.windUnstable != 0) {
            if (unit.wallClock != unit.windBlinkTime) {
                unit.windBlinkTime = unit.wallClock;
                unit.windBlinkOn = unit.windBlinkOn != 0 ? 0 : 1;
            }
            if (unit.windBlinkOn != 0) text = "88888";
        }
    }
    writeText(field, "%s", text);
}

void updateHeadwindComponent(UnitRecord& unit) {
    if (!windValid(unit)) {
        showInvalidWind(unit.rightDisplay);
        return;
    }
    writeText(unit.rightDisplay, "%d", magnitude(truncateToInt(unit.headwindComponent)));
}

// --- DSRTK/STS ---------------------------------------------------------------------------

void updateDesiredTrack(UnitRecord& unit) {
    const double course = unit.wptChgLamp != 0
                              ? legBearing(unit, unit.fromToEdit.fromWaypoint, unit.fromToEdit.toWaypoint)
                              : unit.desiredTrack;
    const int32_t degrees = roundToInt(course);
    if (changed(unit, kLeft, degrees)) writeText(unit.leftDisplay, "%d", degrees);
}

char statusDigit(int32_t value) { return value >= 0 && value <= 9 ? static_cast<char>('0' + value) : ' '; }

// The shown code group's two characters: the group number until TEST steps
// to one of its codes, then that code.
void codeCells(const UnitRecord& unit, char& first, char& second) {
    first = ' ';
    second = ' ';
    const int32_t group = unit.codeGroupShown;
    if (group < 1 || group >= kCodeGroupEntries) return;
    const CodeGroup& entry = unit.codeStore[group];
    const bool codeShown = entry.shownSlot >= 0 && entry.shownSlot < entry.count && entry.shownSlot < kCodeSlotsPerGroup;
    const char* text = codeShown ? entry.slots[entry.shownSlot].text : entry.groupText;
    if (text[0] == '\0') return;
    first = text[0];
    if (text[1] != '\0') second = text[1];
}

// Six cells: 1 when knob and mode are both NAV, the code group or code, a
// blank, the status and the navigation quality.
void updateStatus(UnitRecord& unit) {
    char first;
    char second;
    codeCells(unit, first, second);
    const char navCell = unit.knobPosition == kModeNav && unit.mode == kModeNav ? '1' : '0';
    writeText(unit.rightDisplay, "%c%c%c %c%c", navCell, first, second, statusDigit(unit.alignStatus),
              statusDigit(unit.navQuality));
}

void updateFixedNumbers(UnitRecord& unit) {
    if (firstUpdate(unit, kLeft)) writeText(unit.leftDisplay, "11 17");
}

// --- TESTMODE -------------------------------------------------------------------------------

// True when the page must be rewritten because HOLD changed since this unit's
// page last showed it (or on the first update).
bool holdChanged(const UnitRecord& unit, Side side, PerUnit<int32_t>& shown) {
    const int32_t hold = unit.holdOn != 0 ? 1 : 0;
    if (unit.unitNumber < 1 || unit.unitNumber > kUnitCount) return true;
    int32_t& last = shown.of(unit.unitNumber);
    if (!firstUpdate(unit, side) && last == hold) return false;
    last = hold;
    return true;
}

void updateTestLeft(UnitRecord& unit) {
    if (!holdChanged(unit, kLeft, displayPagesState.testLeftHoldShown)) return;
    if (unit.holdOn != 0)
        writeText(unit.leftDisplay, "%d%02d%02d", kVersionMajor, kVersionMinor, kVersionRevision);
    else
        writeText(unit.leftDisplay, "88888");
}

void updateTestRight(UnitRecord& unit) {
    if (!holdChanged(unit, kRight, displayPagesState.testRightHoldShown)) return;
    if (unit.holdOn != 0)
        writeText(unit.rightDisplay, "%06d", kIdentification);
    else
        writeText(unit.rightDisplay, "888888");
}

bool validPage(int32_t page) { return page >= 0 && page < kDisplayPageCount; }

void countUpdate(int32_t& count) {
    if (count < std::numeric_limits<int32_t>::max()) ++count;
}

}  // namespace

const DisplayPage displayPages[kDisplayPageCount] = {
    {"TK/GS", enterTrackGroundSpeed, nullptr, updateTrackOrHeading, updateGroundSpeed},
    {"TK/GS-H", enterAcceleration, nullptr, updateAccelerationSign, updateAcceleration},
    {"HDG/DA", enterHeadingDrift, nullptr, updateHeading, updateDriftAngle},
    {"HDG/DA-H", enterHeadingDrift, nullptr, updateHeading, updateDriftAngle},
    {"XTK/TKE", enterCrossTrack, nullptr, updateCrossTrack, updateTrackAngleError},
    {"XTK/TKE-H", enterCrossTrack, nullptr, updateCrossTrack, updateTrackAngleError},
    {"POS", enterPosition, nullptr, updatePresentLatitude, updatePresentLongitude},
    {"POS-H", enterPosition, nullptr, updateHeldLatitude, updateHeldLongitude},
    {"WAYPT", enterPosition, nullptr, updateWaypointLatitude, updateWaypointLongitude},
    {"WAYPT-H", enterPosition, nullptr, updateHeldWaypointLatitude, updateHeldWaypointLongitude},
    {"DIS/TIME", enterDistanceTime, nullptr, updateDistance, updateTime},
    {"DIS/TIME-H", enterAllOff, nullptr, updateDistance, updateTime},
    {"WIND", enterWind, nullptr, updateWindDirection, updateWindSpeed},
    {"WIND-H", enterWindHold, resetWindBlink, updateHeadTailWind, updateHeadwindComponent},
    {"DSRTK/STS", enterDesiredTrack, nullptr, updateDesiredTrack, updateStatus},
    {"DSRTK/STS-H", enterAllOff, nullptr, updateFixedNumbers, updateStatus},
    {"TESTMODE", enterPosition, nullptr, updateTestLeft, updateTestRight},
    {"TESTMODE-H", enterPosition, nullptr, updateTestLeft, updateTestRight},
    {"INPUT", enterInput, nullptr, nullptr, nullptr},
    {"INPUT-H", enterInput, nullptr, nullptr, nullptr},
};

void selectPage(UnitRecord& unit, int32_t page) {
    if (page == kPageOfDataSelector) {
        // A selector position the knob cannot have must not reach the
        // TESTMODE or INPUT pages.
        if (unit.dataSelector < 0 || unit.dataSelector >= kDataSelectorPositions) return;
        page = 2 * unit.dataSelector + (unit.holdOn != 0 ? 1 : 0);
    }
    if (!validPage(page)) return;
    if (validPage(unit.currentPage) && displayPages[unit.currentPage].leave) displayPages[unit.currentPage].leave(unit);
    unit.currentPage = page;
    unit.pageUpdateCounts[page][kLeft] = 0;
    unit.pageUpdateCounts[page][kRight] = 0;
    if (displayPages[page].enter) displayPages[page].enter(unit);
    refreshDisplays(unit);
}

void selectPageWithHold(UnitRecord& unit, int32_t base) { selectPage(unit, base + (unit.holdOn != 0 ? 1 : 0)); }

void refreshDisplays(UnitRecord& unit) {
    if (validPage(unit.currentPage)) {
        const DisplayPage& page = displayPages[unit.currentPage];
        if (page.updateLeft) page.updateLeft(unit);
        countUpdate(unit.pageUpdateCounts[unit.currentPage][kLeft]);
        if (page.updateRight) page.updateRight(unit);
        countUpdate(unit.pageUpdateCounts[unit.currentPage][kRight]);
    }
    updateFromTo(unit);
}

}  // namespace ins
