// The control/display unit gauges: "CDU1", "CDU11", "CDU12" show unit 1,
// "CDU2", "CDU21", "CDU22" unit 2 and "CDU3", "CDU31", "CDU32" unit 3, so a
// unit's CDU can sit in up to three panel windows. All nine share these
// callbacks; each finds its unit through the gauge header's user_data and
// keeps its own rendering state (last drawn change counters, call counters,
// the time of the last TEST press), so the gauges of one unit redraw
// independently. The gauges never compute: they draw the unit record's
// display fields and lamp flags and pass clicks on as key operations.
#pragma once

#include <cstdint>

#include "ins/unit/unit_record.h"
#include "panel/panel.h"

namespace ins {

constexpr int32_t kDimmerLevels = 5;

// Fills the display colours (CduGaugesState) at the module-wide start.
void setDisplayColours();

// Number of CDU gauges; slot s of the per-gauge state belongs to the gauge
// of record set s (cdu_records.h).
constexpr int32_t kCduGaugeCount = 9;

// The dots and letters beside the displays, in the order of their call
// counters.
enum Mark : int32_t {
    kLeftUpperDot1, kLeftUpperDot2, kLeftLowerDot1, kLeftLowerDot2, kLeftUpperLetter, kLeftLowerLetter,
    kRightUpperDot1, kRightUpperDot2, kRightLowerDot1, kRightLowerDot2, kRightUpperLetter, kRightLowerLetter,
    kMarkCount
};

// The lit keys, in the order of CduMarks::keyLights.
enum KeyLight : int32_t { kHoldLight, kRemoteLight, kInsertLight, kWptChgLight, kAlertLight, kBatteryLight, kKeyLightCount };

// What a unit's CDUs show beside their displays and on their lit keys,
// worked out from the unit record whenever the record may have changed:
// after each scheduler tick that steps a unit (the step also hands keys to
// the other units), after every click on the module's gauges, and at the
// first draw after the module has started or loaded its state. The element
// callbacks of the nine CDU gauges only read it; it lies in a few bytes per
// unit rather than across the record.
struct CduMarks {
    int32_t worked;   // 0: to be worked out at the next draw
    uint32_t colour;  // of the dots and letters, by the dimmer
    uint8_t shown[kMarkCount];
    int8_t keyLights[kKeyLightCount];  // image index, -1 not drawn
};

// Works the marks of all three units out from their records.
void workOutCduMarks();

// Has the next draw work them out afresh.
void forgetCduMarks();

// What one CDU gauge keeps of its own drawing.
struct CduGaugeState {
    // The change counter this gauge reads: the connect index it was given.
    // A gauge must compare a counter with the value it kept of that same
    // counter; the three of a field start apart (post-install moves only
    // one), so reading whichever index the last-connected gauge set would
    // let a change go unseen.
    int32_t connectIndex;
    int32_t leftRendered;
    int32_t rightRendered;
    int32_t fromToRendered;
    int32_t fromToSource;  // which record the FROM-TO display showed last
    int32_t markCalls[kMarkCount];
    int32_t testSecond;
    int32_t testMillisecond;
};

// Module-wide state of the CDU gauges.
struct CduGaugesState {
    // Text colours of the displays, dots and letters by dimmer level 0..4
    // (0x00BBGGRR, dark amber to pale yellow). Filled by setDisplayColours
    // at the module-wide start.
    uint32_t displayColours[kDimmerLevels] = {};

    // The connect index given to the CDU gauge connected last: the unit's
    // connect count at that moment, at most 2. Each gauge keeps the index it
    // was given and reads that one of the unit's three change counters.
    int32_t cduConnectIndex = 0;

    // Each unit's marks; zero is "to be worked out".
    PerUnit<CduMarks> cduMarks = {};

    // The per-gauge state of the nine CDU gauges.
    CduGaugeState cduGaugeStates[kCduGaugeCount] = {};

    void reset() { *this = CduGaugesState{}; }
};
extern CduGaugesState cduGaugesState;

// Gauge callback: post-install makes the displays draw at once; connect
// takes the next connect index of the unit; disconnect restarts the count.
void CduGcb(GaugeHeader* gauge, int32_t service, uintptr_t extra);

// Icon callbacks (image index, -1 not drawn).
FLOAT64 HoldIconCb(ElementHeader* element);
FLOAT64 RemoteIconCb(ElementHeader* element);
FLOAT64 InsertIconCb(ElementHeader* element);
FLOAT64 AlertIconCb(ElementHeader* element);
FLOAT64 BatIconCb(ElementHeader* element);
FLOAT64 WarnIconCb(ElementHeader* element);
FLOAT64 WpChgIconCb(ElementHeader* element);
FLOAT64 WpDmeNumIconCb(ElementHeader* element);
FLOAT64 WpDmeWheelIconCb(ElementHeader* element);
FLOAT64 DataSelIconCb(ElementHeader* element);
FLOAT64 AutoManIconCb(ElementHeader* element);
FLOAT64 DigitsIconCb(ElementHeader* element);
FLOAT64 KbdAcquiredIconCb(ElementHeader* element);

// Text callbacks of the three displays: they return the change counter they
// last rendered.
FLOAT64 LDispStringCb(ElementHeader* element);
FLOAT64 RDispStringCb(ElementHeader* element);
FLOAT64 FromToStringCb(ElementHeader* element);

// Text callbacks of the dots and letters beside the displays: they return
// their own call counter.
FLOAT64 LDispUDot1Cb(ElementHeader* element);
FLOAT64 LDispUDot2Cb(ElementHeader* element);
FLOAT64 LDispLDot1Cb(ElementHeader* element);
FLOAT64 LDispLDot2Cb(ElementHeader* element);
FLOAT64 LDispUIconCb(ElementHeader* element);
FLOAT64 LDispLIconCb(ElementHeader* element);
FLOAT64 RDispUDot1Cb(ElementHeader* element);
FLOAT64 RDispUDot2Cb(ElementHeader* element);
FLOAT64 RDispLDot1Cb(ElementHeader* element);
FLOAT64 RDispLDot2Cb(ElementHeader* element);
FLOAT64 RDispUIconCb(ElementHeader* element);
FLOAT64 RDispLIconCb(ElementHeader* element);

// Mouse callbacks; every one returns 0.
int32_t Digit0Mcb(GaugeHeader* gauge, uint32_t flags);
int32_t Digit1Mcb(GaugeHeader* gauge, uint32_t flags);
int32_t Digit2Mcb(GaugeHeader* gauge, uint32_t flags);
int32_t Digit3Mcb(GaugeHeader* gauge, uint32_t flags);
int32_t Digit4Mcb(GaugeHeader* gauge, uint32_t flags);
int32_t Digit5Mcb(GaugeHeader* gauge, uint32_t flags);
int32_t Digit6Mcb(GaugeHeader* gauge, uint32_t flags);
int32_t Digit7Mcb(GaugeHeader* gauge, uint32_t flags);
int32_t Digit8Mcb(GaugeHeader* gauge, uint32_t flags);
int32_t Digit9Mcb(GaugeHeader* gauge, uint32_t flags);
int32_t ClearMcb(GaugeHeader* gauge, uint32_t flags);
int32_t HoldMcb(GaugeHeader* gauge, uint32_t flags);
int32_t RemoteMcb(GaugeHeader* gauge, uint32_t flags);
int32_t InsertMcb(GaugeHeader* gauge, uint32_t flags);
int32_t WpChgMcb(GaugeHeader* gauge, uint32_t flags);
int32_t WpDmeNumIncrMcb(GaugeHeader* gauge, uint32_t flags);
int32_t WpDmeNumDecrMcb(GaugeHeader* gauge, uint32_t flags);
int32_t DimIncrMcb(GaugeHeader* gauge, uint32_t flags);
int32_t DimDecrMcb(GaugeHeader* gauge, uint32_t flags);
int32_t DataSelIncrMcb(GaugeHeader* gauge, uint32_t flags);
int32_t DataSelDecrMcb(GaugeHeader* gauge, uint32_t flags);
int32_t AutoManIncrMcb(GaugeHeader* gauge, uint32_t flags);
int32_t AutoManDecrMcb(GaugeHeader* gauge, uint32_t flags);
int32_t AutoManTestMcb(GaugeHeader* gauge, uint32_t flags);
int32_t KbdActivateMcb(GaugeHeader* gauge, uint32_t flags);

}  // namespace ins
