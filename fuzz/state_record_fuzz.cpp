// State files: whatever a record holds, the values a unit takes from it are
// within the ranges the units work with, and writing them back and reading
// them again changes nothing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ins/persist/state_record.h"

namespace {

// Prints which check failed and aborts, so the fuzzer records the input as a crash.
void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "state record: %s\n", what);
    std::abort();
}

// Checks one repaired unit against the bounds the units work with; each failure message names the
// field that broke its bound.
void requireInRange(const ins::RetainedUnit& u) {
    using namespace ins;
    require(validPosition(u.position), "position off the globe");
    require(u.dimmerLevel >= 0 && u.dimmerLevel <= kDimmerMax, "dimmer");
    require(u.waypointSelector >= 0 && u.waypointSelector <= kWaypointSelectorMax, "waypoint selector");
    require(u.dataSelector >= 0 && u.dataSelector <= kDataSelectorMax, "data selector");
    require(u.legSwitchManual >= 0 && u.legSwitchManual <= kLegSwitchMax, "leg switch");
    for (int s = 0; s < state_layout::kStationCount; ++s) {
        require(validPosition(u.dmeStations[s]), "station off the globe");
        require(u.dmeStationElevation[s] >= 0 && u.dmeStationElevation[s] <= kStationElevationMax, "elevation");
        require(u.dmeStationEntered[s] <= 1, "entered flag");
    }
    require(u.operatingSeconds >= 0, "operating time");
    require(std::isfinite(u.batteryVoltage) && u.batteryVoltage >= 0.0 && u.batteryVoltage <= kFullBatteryVoltage,
            "battery");
    require(u.failureDrawUnit >= 0 && u.failureDrawUnit <= kFailureDrawMax, "unit draw");
    require(u.failureDrawSteering >= 0 && u.failureDrawSteering <= kFailureDrawMax, "steering draw");
    require(u.failureDrawFaulty >= 0 && u.failureDrawFaulty <= kFailureDrawMax, "faulty draw");
    require(u.lastNavDuration >= 0, "NAV duration");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Zero-initialised, so a short input reads as if its missing tail were zeros.
    uint8_t record[ins::state_layout::kRecordSize] = {};
    // Bytes past the record's size are ignored, so every input decodes as exactly one record.
    std::memcpy(record, data, size < sizeof record ? size : sizeof record);
    ins::RetainedState state = ins::decodeStateRecord(record);
    for (ins::RetainedUnit& u : state.units) {
        // The range check applies to repaired values only, since a raw record may hold anything.
        ins::repairRetainedUnit(u);
        requireInRange(u);
    }
    uint8_t again[sizeof record];
    // This first encoding comes from repaired values, so it is the reference; the raw input itself
    // need not survive a round trip unchanged.
    ins::encodeStateRecord(state, again);
    ins::RetainedState reread = ins::decodeStateRecord(again);
    for (ins::RetainedUnit& u : reread.units) ins::repairRetainedUnit(u);
    uint8_t third[sizeof record];
    ins::encodeStateRecord(reread, third);
    // Decoding, repairing and encoding the reference again must give the same bytes, which holds
    // only if repair leaves already repaired values as they are.
    require(std::memcmp(again, third, sizeof again) == 0, "a repaired record changes when read again");
    return 0;
}
