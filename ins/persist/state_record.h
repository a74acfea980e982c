// The state file's record: the byte layout of the units' retained memory and
// the checks that keep a value read from disk inside the ranges the units
// work with.
//
// The record is written and read field by field at fixed offsets, in
// little-endian order, so that every build (32 or 64 bits, any compiler)
// writes the same bytes. This file knows nothing of the unit records; the
// state file (state_file.h) moves the values between the two, and the
// state-file tool reads and writes the same record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ins/common/geo_point.h"

namespace ins {

namespace state_layout {

constexpr std::size_t kRecordSize = 1528;
constexpr std::size_t kHeaderWord0 = 0;
constexpr std::size_t kHeaderWord1 = 4;
constexpr std::size_t kReservedHead = 8;
constexpr std::size_t kReservedHeadSize = 256;
constexpr std::size_t kFirstUnitBlock = 264;
constexpr std::size_t kUnitBlockSize = 336;
constexpr std::size_t kReservedTail = 1272;
constexpr std::size_t kReservedTailSize = 256;

constexpr std::size_t kStationCount = 10;

// Offsets inside a unit block.
constexpr std::size_t kPosition = 0;          // 2 x float64
constexpr std::size_t kDimmer = 16;           // int32
constexpr std::size_t kWaypointSelector = 20; // int32
constexpr std::size_t kDataSelector = 24;     // int32
constexpr std::size_t kLegSwitch = 28;        // int32
constexpr std::size_t kStations = 32;         // 10 x 2 x float64
constexpr std::size_t kElevations = 192;      // 10 x int8
constexpr std::size_t kEntered = 202;         // 10 x uint8
constexpr std::size_t kOperatingTime = 212;   // int32
constexpr std::size_t kBattery = 216;         // float64
constexpr std::size_t kDrawUnit = 224;        // int32
constexpr std::size_t kDrawSteering = 228;    // int32
constexpr std::size_t kDrawFaulty = 232;      // int32
constexpr std::size_t kLastNavDuration = 236; // int32
constexpr std::size_t kReservedUnit = 240;
constexpr std::size_t kReservedUnitSize = 96;

// Each field ends where the next begins.
static_assert(kHeaderWord1 == kHeaderWord0 + 4 && kReservedHead == kHeaderWord1 + 4);
static_assert(kFirstUnitBlock == kReservedHead + kReservedHeadSize);
static_assert(kReservedTail == kFirstUnitBlock + 3 * kUnitBlockSize);
static_assert(kRecordSize == kReservedTail + kReservedTailSize);
static_assert(kDimmer == kPosition + 2 * 8 && kWaypointSelector == kDimmer + 4 &&
              kDataSelector == kWaypointSelector + 4 && kLegSwitch == kDataSelector + 4 &&
              kStations == kLegSwitch + 4);
static_assert(kElevations == kStations + kStationCount * 2 * 8 && kEntered == kElevations + kStationCount &&
              kOperatingTime == kEntered + kStationCount);
static_assert(kBattery == kOperatingTime + 4 && kDrawUnit == kBattery + 8 && kDrawSteering == kDrawUnit + 4 &&
              kDrawFaulty == kDrawSteering + 4 && kLastNavDuration == kDrawFaulty + 4 &&
              kReservedUnit == kLastNavDuration + 4);
static_assert(kUnitBlockSize == kReservedUnit + kReservedUnitSize);

constexpr std::size_t unitBlock(int32_t unitIndex) {
    return kFirstUnitBlock + static_cast<std::size_t>(unitIndex) * kUnitBlockSize;
}

}  // namespace state_layout

// Header words of a fresh record.
constexpr int32_t kStateHeaderWord = 10;
// A fresh battery, and the voltage a unit gets when its memory is lost.
constexpr double kFullBatteryVoltage = 28.0;

// Ranges of the retained values.
constexpr int32_t kDimmerMax = 4;
constexpr int32_t kWaypointSelectorMax = 9;
constexpr int32_t kDataSelectorMax = 7;
constexpr int32_t kLegSwitchMax = 1;
constexpr int32_t kStationElevationMax = 15;
constexpr int32_t kFailureDrawMax = 999;

// One unit's retained memory, as numbers.
struct RetainedUnit {
    GeoPoint position;
    int32_t dimmerLevel;
    int32_t waypointSelector;
    int32_t dataSelector;
    int32_t legSwitchManual;
    GeoPoint dmeStations[state_layout::kStationCount];
    int8_t dmeStationElevation[state_layout::kStationCount];
    uint8_t dmeStationEntered[state_layout::kStationCount];
    int32_t operatingSeconds;
    double batteryVoltage;
    int32_t failureDrawUnit;
    int32_t failureDrawSteering;
    int32_t failureDrawFaulty;
    int32_t lastNavDuration;
};

struct RetainedState {
    int32_t headerWord0;
    int32_t headerWord1;
    RetainedUnit units[3];
};

// What a missing file is created with: header words 10, batteries 28.0 V,
// everything else zero.
RetainedState defaultRetainedState();

// The record's bytes. `out` holds kRecordSize bytes; reserved bytes are zero.
void encodeStateRecord(const RetainedState& state, uint8_t* out);

// The values of a record of kRecordSize bytes, exactly as stored.
RetainedState decodeStateRecord(const uint8_t* bytes);

// Brings a unit's values into the ranges the unit works with: selectors,
// dimmer, switch, elevations and flags are limited to their ranges; a
// position that is not finite or not on the globe becomes 0/0 (a station's
// also loses its entered flag, so it is never used for updating); a battery
// voltage outside 0..28 V becomes 28.0; a negative or out-of-range operating
// time or NAV duration becomes 0; a failure draw outside 0..999 becomes 0,
// which the load draws anew.
void repairRetainedUnit(RetainedUnit& unit);

// A position a unit can hold: finite, latitude -90..90, longitude -180..180.
bool validPosition(const GeoPoint& p);

}  // namespace ins
