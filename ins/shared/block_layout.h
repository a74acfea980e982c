// The layout of the shared-memory block, as every program that opens it
// must read it: the module, and the programs that watch it from beside the
// simulator. Offsets are bytes from the start of a unit's area; the area of
// unit U starts at kUnitAreaSize * (U - 1). Multi-byte values are
// little-endian int32 and IEEE binary64 doubles; flags are 0 or 1; every
// byte not named here stays 0.
#pragma once

#include <bit>
#include <cstdint>

namespace ins {

// The block's own name; the host may give the module another one for a run.
inline constexpr const char kSharedBlockName[] = "_Orva120";

inline constexpr uint32_t kSharedBlockSize = 12408;
inline constexpr uint32_t kUnitAreaSize = 4136;

// Offsets inside a unit area.
enum UnitAreaOffset : uint32_t {
    kAreaRequestBatteryParallelToggle = 0x000,  // unit 3's area only
    kAreaRequestSteeringToggle = 0x001,
    kAreaRequestCouplingToggle = 0x002,
    kAreaUnitInstalled = 0x804,
    kAreaUnitPowered = 0x805,
    kAreaDmeUpdating = 0x806,
    kAreaBatteryParallelOn = 0x807,  // unit 3's area only
    kAreaLampTestOn = 0x808,
    kAreaSteeringOutputEnabled = 0x809,
    kAreaCouplingReported = 0x80A,
    kAreaCommandedHeading = 0x80C,   // int32
    kAreaLock = 0x810,               // int32: 0 free, 1 taken
    kAreaLegActive = 0x814,          // int32, under the lock
    kAreaBearingToWaypoint = 0x818,  // the five doubles, under the lock
    kAreaDistanceToGo = 0x820,
    kAreaTimeToGo = 0x828,
    kAreaTrackAngleError = 0x830,
    kAreaCrossTrackDistance = 0x838,
    kAreaLegGroupEnd = 0x840,
    kAreaUnitMode = 0x840,    // int32
    kAreaUnitStatus = 0x844,  // int32
};

enum : int32_t { kLockFree = 0, kLockTaken = 1 };

// The wire format is little-endian and both targets are; fields are stored
// whole, as the machine's own aligned bytes, int32s and doubles, so that a
// reader in another process never sees half of one.
static_assert(std::endian::native == std::endian::little);
static_assert(kSharedBlockSize == 0x3078 && kUnitAreaSize == 0x1028);
static_assert(kSharedBlockSize == 3 * kUnitAreaSize);
static_assert(kUnitAreaSize % 8 == 0, "every area keeps the doubles aligned");
static_assert(kAreaCommandedHeading % 4 == 0 && kAreaLock % 4 == 0 && kAreaLegActive % 4 == 0 &&
              kAreaUnitMode % 4 == 0 && kAreaUnitStatus % 4 == 0);
static_assert(kAreaBearingToWaypoint % 8 == 0 && kAreaDistanceToGo == kAreaBearingToWaypoint + 8 &&
              kAreaTimeToGo == kAreaDistanceToGo + 8 && kAreaTrackAngleError == kAreaTimeToGo + 8 &&
              kAreaCrossTrackDistance == kAreaTrackAngleError + 8 && kAreaLegGroupEnd == kAreaCrossTrackDistance + 8);
static_assert(kAreaRequestCouplingToggle + 1 + 2049 == kAreaUnitInstalled, "2049 reserved bytes after the requests");
static_assert(kAreaUnitStatus + 4 + 2016 == kUnitAreaSize, "the area ends with 2016 reserved bytes");
static_assert(sizeof(int32_t) == 4 && sizeof(double) == 8);

}  // namespace ins
