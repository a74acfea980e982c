// The unit record: the whole state of one navigation unit.
//
// The module owns exactly three of these as static storage, for units 1, 2
// and 3. Every gauge and every stage of the unit step works on them in place;
// nothing copies, creates or frees a record. The record is plain data so that
// zero is its state at load (apart from the unit number) and so that the
// state file and the shared-memory block can be filled field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "ins/common/geo_point.h"

namespace ins {

enum : int32_t {
    kUnitCount = 3,
    kWaypointCount = 10,   // entry 0 is the present position, 1..9 are typed
    kCodeGroupEntries = 10,  // entry g for group g; entry 0 is never used
    kCodeSlotsPerGroup = 4,
    kDisplayPageCount = 20,
};

// Mode indices 0..4, also the knob positions.
enum ModeIndex : int32_t { kModeOff, kModeStandby, kModeAlign, kModeNav, kModeAttitude };

// alignStatus values the unit acts on. The status counts down from 9 as the
// alignment proceeds; 0 is full alignment. In NAV the same number is the
// status the crew reads on the DSRTK/STS page.
enum AlignStatus : int32_t {
    kAlignmentStartStatus = 9,  // ALIGN entered: scenario Align-9
    kBatteryTestStatus = 8,     // Align-8; the CDU BATTERY light is tested
    kAlign7Status = 7,          // Align-7
    kPositionNeededStatus = 6,  // the alignment waits here for an inserted position
    kNavReadyStatus = 5,
    kFullAlignmentStatus = 0,
};

// navQuality values.
enum NavQuality : int32_t {
    kUpdatableQuality = 4,     // DME or mixed updating may correct the position
    kPureInertialQuality = 5,
};

// entryState values: what the keypad is typing, 0 for nothing. Latitudes
// go to the left display, longitudes to the right one.
enum EntryState : int32_t {
    kEntryNone,
    kEntryPositionLatitude, kEntryPositionLongitude,  // POS: the present position
    kEntryWaypointLatitude, kEntryWaypointLongitude,  // WAYPT: the selected waypoint
    kEntryStationLatitude, kEntryStationLongitude,    // WAYPT in DME mode: a station
    kEntryStationElevation,                           // thousands of feet, left display
    kEntryWaypointChange,                             // WPT CHG: a new leg
    kEntryHoldLatitude, kEntryHoldLongitude,          // POS with HOLD: a position update
    kEntryStatusInput,                                // DSRTK/STS in NAV
    kEntryStationChange,                              // WPT CHG in DME mode
};
static_assert(kEntryStationChange == 12);

// Positions of the data selector.
enum DataSelectorPosition : int32_t {
    kDataSelectorTrack = 0,         // TK/GS
    kDataSelectorHeading = 1,       // HDG/DA
    kDataSelectorCrossTrack = 2,    // XTK/TKE
    kDataSelectorPosition = 3,      // POS
    kDataSelectorWaypoint = 4,      // WAYPT
    kDataSelectorDistanceTime = 5,  // DIS/TIME
    kDataSelectorWind = 6,          // WIND
    kDataSelectorStatus = 7,        // DSRTK/STS
    kDataSelectorPositions = 8,
};

// One numeric display of the CDU (left: five cells, N/S; right: six, E/W).
struct DisplayField {
    char text[8];
    int32_t sign;            // 0 none, 1 upper letter (N/E), 2 lower letter (S/W)
    int32_t dots[4];         // upper dot 1, upper dot 2, lower dot 1, lower dot 2
    int32_t changeCount[3];  // one per CDU instance; all three move on every rewrite
};

// The two-character FROM-TO display and its blinking.
struct FromToRecord {
    int32_t displayState;
    char text[4];
    int32_t blinkOn;
    int32_t blinkTime;
    int32_t blinkStepTime;
    int32_t blinkPhase;
    int32_t flags[3];
    int32_t changeCount[3];
    int32_t fromWaypoint;
    int32_t toWaypoint;
    int32_t editToggle;
};

// A display record's change counters: one per CDU instance, all moved on
// every rewrite, and compared by the gauges for equality only. They wrap
// from the largest value to the smallest instead of overflowing.
inline void bumpChangeCount(int32_t& count) { count = static_cast<int32_t>(static_cast<uint32_t>(count) + 1u); }

inline void bumpChangeCounts(int32_t (&counts)[3]) {
    for (int32_t& count : counts) bumpChangeCount(count);
}

// A value that differs from count until count moves on once more: what a
// gauge keeps as drawn when it wants the next read to redraw.
inline int32_t staleChangeCount(int32_t count) { return static_cast<int32_t>(static_cast<uint32_t>(count) - 1u); }

// What the pilot is typing into one of the numeric displays.
struct EntryBuffer {
    char text[8];       // fixed-width window of digits
    int32_t sign;       // 0 none, 1 N or E, 2 S or W
    int32_t count;      // digits typed; -1 while the sign key is awaited
    int32_t maxDigits;
    double value;       // validated degrees, or the elevation
};

// One stored two-digit code. Five bytes, no padding: the text is kept next to
// the number so the CDU can show it without formatting.
struct CodeSlot {
    char text[3];   // "%02d" of the code
    int8_t code;
    int8_t cls;     // 1 action or ended, 2 active, 3 severe
};

// One group of the code store.
struct CodeGroup {
    int32_t group;       // written with the group's first code
    char groupText[3];   // "%02d" of the group
    CodeSlot slots[kCodeSlotsPerGroup];
    int32_t count;       // used slots 0..4
    int32_t shownSlot;   // slot shown in TEST, -1 when none
};

// Last value each display page wrote, so that a display is rewritten only on
// change. Two slots per side per page cover every page (TK/GS left keeps a
// heading and a track, XTK/TKE right a heading-based and a track-based
// error). Rounded integers are kept as doubles, which hold them exactly.
struct PageCaches {
    double left[kDisplayPageCount][2];
    double right[kDisplayPageCount][2];
};

// Every field of the record is cleared by the power-off reset (Mode
// selector) unless kPowerOffKeptFields below lists it: a field added here
// belongs on one side or the other.
struct UnitRecord {
    // Identity and mode selector knob
    int32_t unitNumber;
    int32_t msuConnected;
    int32_t knobPosition;
    int32_t knobPulled;
    int32_t knobPullTime;

    // Lamps and CDU key states
    int32_t navReadyLamp;
    int32_t navReadyFlashStart;
    int32_t batteryLowLamp;
    uint8_t holdOn;
    uint8_t remoteOn;
    uint8_t insertLamp;
    uint8_t wptChgLamp;
    int32_t alertLamp;
    int32_t alertBlinkOn;
    int32_t alertBlinkTime;
    int32_t onBattery;
    int32_t batteryTestLamp;
    int32_t batteryTestStart;
    int32_t warningLamp;

    // CDU selectors and display records
    int32_t dimmerLevel;
    int32_t dataSelector;
    int32_t legSwitchManual;
    int32_t waypointSelector;
    DisplayField leftDisplay;
    DisplayField rightDisplay;
    FromToRecord fromTo;
    FromToRecord fromToEdit;
    uint8_t digitLatch[10];
    int32_t windBlinkOn;
    int32_t windBlinkTime;
    PageCaches pageCaches;

    // Mode, alignment and NAV timing
    int32_t mode;
    int32_t stateHeaderWord0;
    int32_t warmUpDeadline;
    int32_t warmUpDone;
    int32_t stateHeaderWord1;
    int32_t positionEntered;
    int32_t navigating;
    int32_t navStartTime;
    int32_t navTiming;
    double correctionExcess;

    // Positions and drift
    GeoPoint storedPosition;
    GeoPoint inertialPosition;
    GeoPoint presentPosition;
    double initialError[2];
    double appliedCorrection[2];
    int32_t driftTime;
    int32_t driftBearing;
    double driftDistance;  // metres
    double driftRate;      // metres per second

    // Waypoints and DME stations
    GeoPoint waypoints[kWaypointCount];
    uint8_t waypointEntered[kWaypointCount];
    GeoPoint dmeStations[kWaypointCount];
    int8_t dmeStationElevation[kWaypointCount];  // thousands of feet
    uint8_t dmeStationEntered[kWaypointCount];

    // HOLD, position updates and mixing
    double heldInertialPosition[2];
    double heldPresentPosition[2];
    double holdUpdatePosition[2];
    int32_t holdUpdatePending;
    int32_t holdUpdateAccepted;
    int32_t holdFreezeRequest;
    GeoPoint mixedPosition;

    // Lamp test and code store
    int32_t lampTest;
    CodeGroup codeStore[kCodeGroupEntries];
    int32_t codeGroupShown;

    // Status, DME updating and power
    int32_t alignStatus;
    int32_t navQuality;
    double alignStartPosition[2];
    int32_t dmeMode;
    int32_t dmeElevationArmed;
    int32_t activeStation;
    int32_t pendingStation;
    int32_t suspendedStation;
    int32_t dmeStartDeadline;
    int32_t powered;
    int32_t computing;
    int32_t autopilotCoupled;

    // Flight data from the host and flight phase
    double windDirection;
    double windSpeed;
    double outsideAirTemp;
    double magVarCorrection;
    double trueLatitude;
    double trueLongitude;
    double trueHeading;
    double measuredGroundSpeed;
    double hostGroundSpeed;
    double machNumber;
    double trueAirspeed;
    int32_t onGround;
    double apHeadingBug;
    int32_t acPowerAvailable;
    double dmeDistance;
    double longitudinalAccel;  // thousandths of g
    double track;
    double groundSpeed;
    double windCorrectionAngle;
    double headwindComponent;
    int32_t groundStateSettled;
    int32_t groundChangeStart;
    int32_t takeoffTime;
    int32_t landingTime;

    // Leg guidance and steering
    int32_t legFromIndex;
    int32_t legToIndex;
    int32_t legActive;
    double legCourse;
    double desiredTrack;
    double bearingToWaypoint;
    double distanceToGo;
    double timeToGo;
    double trackAngleError;
    double crossTrackDistance;
    double legRelativeBearing;
    double alongTrackAngle;  // radians
    int32_t legPosition;
    double legLength;
    GeoPoint legReferencePoint;
    int32_t directLegReanchored;
    double steerCourse;
    int32_t legEnded;
    double crossTrackCorrection;

    // CDU entry and pages
    int32_t entryState;
    EntryBuffer leftEntry;
    EntryBuffer rightEntry;
    int32_t currentPage;
    int32_t pageUpdateCounts[kDisplayPageCount][2];

    // Code severity, edit and held CDU values, time base, operating time,
    // wind monitor, battery and supply
    int32_t codeSeverity;
    double editLegDistance;
    double heldAcceleration;
    double editCrossTrack;
    double editTrackAngleError;
    int32_t wallClock;
    int32_t simSeconds;
    int32_t operatingSeconds;
    int32_t powerOnStart;
    int32_t poweredPeriodOpen;  // 1 while a powered period counts, even one opened at second 0
    int32_t windUnstable;
    int32_t windCheckTime;
    double lastWindDirection;
    double windChangeAccumulator;
    double residualGroundSpeed;
    double batteryVoltage;
    int32_t batteryUpdateTime;
    int32_t supplyState;

    // Scenario, correction and simulated failures
    int32_t scenario;
    double statusLevel;
    int32_t correctionSlewing;
    int32_t statusTargetReached;
    int32_t statusStepTime;
    double positionCorrection[2];
    int32_t failureDrawUnit;
    int32_t unitFailureTime;
    int32_t shutdownTime;
    int32_t failureDrawSteering;
    int32_t steeringFaultTime;
    int32_t headingOffset;
    int32_t failureDrawFaulty;
    int32_t faultyCodeTime;
    int32_t faultyArmed;
    int32_t faultyInjectTime;
    int32_t motionRecheckTime;
    double groundSpeedBias;
    double latitudeOffset;
    double longitudeOffset;

    // Knob deferral, CDU connections, NAV duration, position insert
    int32_t knobDownDeadline;
    int32_t cduConnectCount;
    int32_t lastNavDuration;
    int32_t positionInsertTime;
    int32_t positionInsertChecked;
};

// The records must stay plain: zero-initialised static storage is their state
// at load, and the aggregate initialiser of the three instances sets only the
// first field.
static_assert(std::is_standard_layout_v<UnitRecord>);
static_assert(std::is_trivially_copyable_v<UnitRecord> &&
              std::is_trivially_default_constructible_v<UnitRecord>);
static_assert(offsetof(UnitRecord, unitNumber) == 0);
static_assert(sizeof(CodeSlot) == 5, "a code slot is 3 text bytes, the code and the class");

// A byte range of the unit record.
struct RecordSpan {
    std::size_t offset;
    std::size_t size;
};

#define INS_RECORD_SPAN(field) RecordSpan{offsetof(UnitRecord, field), sizeof(std::declval<UnitRecord&>().field)}

// What survives the power-off reset besides what the reset sets itself: the
// unit's identity and connections, the knob and the CDU's switch positions,
// the positions and stations it remembers, its battery and times, the
// simulated failures (they run their own course), the time base and the
// change counters that tell every CDU to redraw. Everything else goes back
// to zero.
inline constexpr RecordSpan kPowerOffKeptFields[] = {
    INS_RECORD_SPAN(unitNumber),
    INS_RECORD_SPAN(msuConnected),
    INS_RECORD_SPAN(cduConnectCount),
    INS_RECORD_SPAN(knobPosition),
    INS_RECORD_SPAN(knobPulled),
    INS_RECORD_SPAN(knobPullTime),
    INS_RECORD_SPAN(knobDownDeadline),
    INS_RECORD_SPAN(dimmerLevel),
    INS_RECORD_SPAN(dataSelector),
    INS_RECORD_SPAN(legSwitchManual),
    INS_RECORD_SPAN(waypointSelector),

    INS_RECORD_SPAN(storedPosition),
    INS_RECORD_SPAN(inertialPosition),
    INS_RECORD_SPAN(dmeStations),
    INS_RECORD_SPAN(dmeStationElevation),
    INS_RECORD_SPAN(dmeStationEntered),
    INS_RECORD_SPAN(mixedPosition),
    INS_RECORD_SPAN(stateHeaderWord0),

    INS_RECORD_SPAN(batteryVoltage),
    INS_RECORD_SPAN(batteryUpdateTime),
    INS_RECORD_SPAN(operatingSeconds),
    INS_RECORD_SPAN(lastNavDuration),
    INS_RECORD_SPAN(wallClock),
    INS_RECORD_SPAN(simSeconds),

    INS_RECORD_SPAN(failureDrawUnit),
    INS_RECORD_SPAN(failureDrawSteering),
    INS_RECORD_SPAN(failureDrawFaulty),
    INS_RECORD_SPAN(unitFailureTime),
    INS_RECORD_SPAN(shutdownTime),
    INS_RECORD_SPAN(steeringFaultTime),
    INS_RECORD_SPAN(headingOffset),
    INS_RECORD_SPAN(faultyCodeTime),
    INS_RECORD_SPAN(faultyArmed),
    INS_RECORD_SPAN(faultyInjectTime),
    INS_RECORD_SPAN(motionRecheckTime),
    INS_RECORD_SPAN(groundSpeedBias),
    INS_RECORD_SPAN(latitudeOffset),
    INS_RECORD_SPAN(longitudeOffset),

    INS_RECORD_SPAN(leftDisplay.changeCount),
    INS_RECORD_SPAN(rightDisplay.changeCount),
    INS_RECORD_SPAN(fromTo.changeCount),
    INS_RECORD_SPAN(fromToEdit.changeCount),
};

#undef INS_RECORD_SPAN

// The three units, index n - 1 for unit n.
extern UnitRecord units[kUnitCount];

// Sets the unit numbers 1, 2, 3 (the process entry and the module-wide start
// call it; the static initialiser already gives the same numbers at load).
void initUnitNumbers();

// The records back to their state at load: zero, with their numbers.
void resetUnitRecords();

// A module-wide value kept for each unit, looked up by unit number 1..3 like
// the records themselves (unitByNumber). Plain and fixed-size: static storage,
// one subtraction folded into the address.
template <typename T>
struct PerUnit {
    T slot[kUnitCount];

    constexpr T& of(int32_t unitNumber) { return slot[unitNumber - 1]; }
    constexpr const T& of(int32_t unitNumber) const { return slot[unitNumber - 1]; }
};

// The record of unit n, or null when n is not 1, 2 or 3. Inline: every
// gauge callback looks its unit up.
inline UnitRecord* unitByNumber(int32_t n) {
    if (n < 1 || n > kUnitCount) return nullptr;
    return &units[n - 1];
}

}  // namespace ins
