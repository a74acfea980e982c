/*
 * Converts RetainedState to the fixed byte record and back, and repairs values after decoding.
 * Encoding clears the buffer, writes the two header words, then writes each unit block at
 * unitBlock(i). Decoding reads the same offsets with no checks, so callers pass each unit through
 * repairRetainedUnit before using it. Every number is moved byte by byte, lowest byte first, so
 * host byte order never matters.
 */
#include "ins/persist/state_record.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace ins {
namespace {

namespace L = state_layout;

void putUint32(uint8_t* at, uint32_t value) {
    // 0x01020304 is written as the bytes 04 03 02 01.
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t getUint32(const uint8_t* at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
    return value;
}

void putInt32(uint8_t* at, int32_t value) { putUint32(at, static_cast<uint32_t>(value)); }
// Casting back restores the sign: -1 is stored as four 0xFF bytes and read back as -1.
int32_t getInt32(const uint8_t* at) { return static_cast<int32_t>(getUint32(at)); }

void putFloat64(uint8_t* at, double value) {
    // Copies the raw IEEE bit pattern, so NaN and infinities survive the round trip and are caught
    // later by validPosition or the battery range test.
    const auto bits = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

double getFloat64(const uint8_t* at) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(at[i]) << (8 * i);
    return std::bit_cast<double>(bits);
}

void putPoint(uint8_t* at, const GeoPoint& p) {
    putFloat64(at, p.latitude);
    putFloat64(at + 8, p.longitude);
}

GeoPoint getPoint(const uint8_t* at) { return {getFloat64(at), getFloat64(at + 8)}; }

void encodeUnit(const RetainedUnit& u, uint8_t* block) {
    putPoint(block + L::kPosition, u.position);
    putInt32(block + L::kDimmer, u.dimmerLevel);
    putInt32(block + L::kWaypointSelector, u.waypointSelector);
    putInt32(block + L::kDataSelector, u.dataSelector);
    putInt32(block + L::kLegSwitch, u.legSwitchManual);
    for (std::size_t s = 0; s < L::kStationCount; ++s) {
        putPoint(block + L::kStations + 16 * s, u.dmeStations[s]);
        // A negative int8 is stored as its two's-complement byte, and decodeUnit's cast to int8_t
        // turns it back.
        block[L::kElevations + s] = static_cast<uint8_t>(u.dmeStationElevation[s]);
        // The flag is stored as a raw byte; repair later maps any nonzero value to 1.
        block[L::kEntered + s] = u.dmeStationEntered[s];
    }
    putInt32(block + L::kOperatingTime, u.operatingSeconds);
    putFloat64(block + L::kBattery, u.batteryVoltage);
    putInt32(block + L::kDrawUnit, u.failureDrawUnit);
    putInt32(block + L::kDrawSteering, u.failureDrawSteering);
    putInt32(block + L::kDrawFaulty, u.failureDrawFaulty);
    putInt32(block + L::kLastNavDuration, u.lastNavDuration);
}

RetainedUnit decodeUnit(const uint8_t* block) {
    RetainedUnit u{};
    u.position = getPoint(block + L::kPosition);
    u.dimmerLevel = getInt32(block + L::kDimmer);
    u.waypointSelector = getInt32(block + L::kWaypointSelector);
    u.dataSelector = getInt32(block + L::kDataSelector);
    u.legSwitchManual = getInt32(block + L::kLegSwitch);
    for (std::size_t s = 0; s < L::kStationCount; ++s) {
        u.dmeStations[s] = getPoint(block + L::kStations + 16 * s);
        u.dmeStationElevation[s] = static_cast<int8_t>(block[L::kElevations + s]);
        u.dmeStationEntered[s] = block[L::kEntered + s];
    }
    u.operatingSeconds = getInt32(block + L::kOperatingTime);
    u.batteryVoltage = getFloat64(block + L::kBattery);
    u.failureDrawUnit = getInt32(block + L::kDrawUnit);
    u.failureDrawSteering = getInt32(block + L::kDrawSteering);
    u.failureDrawFaulty = getInt32(block + L::kDrawFaulty);
    u.lastNavDuration = getInt32(block + L::kLastNavDuration);
    return u;
}

// For example, a dimmer of 7 becomes 4 and -2 becomes 0.
void limit(int32_t& value, int32_t high) { value = std::clamp(value, 0, high); }

void limitDraw(int32_t& draw) {
    // Unlike limit, an out-of-range draw is not clamped: 1500 gives 0, not 999.
    if (draw < 0 || draw > kFailureDrawMax) draw = 0;
}

}  // namespace

bool validPosition(const GeoPoint& p) {
    // A NaN fails the isfinite test. The inclusive bounds accept both poles and both signs of 180
    // degrees longitude.
    return std::isfinite(p.latitude) && std::isfinite(p.longitude) && std::fabs(p.latitude) <= 90.0 &&
           std::fabs(p.longitude) <= 180.0;
}

RetainedState defaultRetainedState() {
    RetainedState state{};
    state.headerWord0 = kStateHeaderWord;
    state.headerWord1 = kStateHeaderWord;
    for (RetainedUnit& u : state.units) u.batteryVoltage = kFullBatteryVoltage;
    return state;
}

void encodeStateRecord(const RetainedState& state, uint8_t* out) {
    // Only the named offsets are written afterwards, so this clearing is what zeroes the reserved
    // head, the tail and each unit's spare bytes.
    std::memset(out, 0, L::kRecordSize);
    putInt32(out + L::kHeaderWord0, state.headerWord0);
    putInt32(out + L::kHeaderWord1, state.headerWord1);
    // The blocks start at 264, 600 and 936 and are 336 bytes each, so the last one ends at 1272,
    // where the reserved tail begins.
    for (int32_t i = 0; i < 3; ++i) encodeUnit(state.units[i], out + L::unitBlock(i));
}

RetainedState decodeStateRecord(const uint8_t* bytes) {
    RetainedState state{};
    state.headerWord0 = getInt32(bytes + L::kHeaderWord0);
    state.headerWord1 = getInt32(bytes + L::kHeaderWord1);
    for (int32_t i = 0; i < 3; ++i) state.units[i] = decodeUnit(bytes + L::unitBlock(i));
    return state;
}

void repairRetainedUnit(RetainedUnit& u) {
    if (!validPosition(u.position)) u.position = {0.0, 0.0};
    limit(u.dimmerLevel, kDimmerMax);
    limit(u.waypointSelector, kWaypointSelectorMax);
    limit(u.dataSelector, kDataSelectorMax);
    limit(u.legSwitchManual, kLegSwitchMax);
    for (std::size_t s = 0; s < L::kStationCount; ++s) {
        // The value is widened to int32 before clamping, then narrowed back: -3 becomes 0 and 20
        // becomes 15.
        u.dmeStationElevation[s] =
            static_cast<int8_t>(std::clamp<int32_t>(u.dmeStationElevation[s], 0, kStationElevationMax));
        u.dmeStationEntered[s] = u.dmeStationEntered[s] != 0 ? 1 : 0;
        // This check runs after the flag is normalized, so an invalid station always ends with its
        // flag at 0.
        if (!validPosition(u.dmeStations[s])) {
            u.dmeStations[s] = {0.0, 0.0};
            u.dmeStationEntered[s] = 0;
        }
    }
    if (u.operatingSeconds < 0) u.operatingSeconds = 0;
    // The range test is negated so that a NaN, which fails both comparisons, is also replaced.
    if (!(u.batteryVoltage >= 0.0 && u.batteryVoltage <= kFullBatteryVoltage)) u.batteryVoltage = kFullBatteryVoltage;
    limitDraw(u.failureDrawUnit);
    limitDraw(u.failureDrawSteering);
    limitDraw(u.failureDrawFaulty);
    if (u.lastNavDuration < 0) u.lastNavDuration = 0;
}

}  // namespace ins
