#include "ins/radio/remote_transfer.h"

#include "ins/nav/leg_guidance.h"

namespace ins {
namespace {

bool isEntryNumber(int32_t n) { return n >= 0 && n < kWaypointCount; }

// Calls write(unit) for the entering unit alone, or, with its REMOTE on, for
// every unit whose REMOTE is on, in unit order.
template <typename Write>
void forUnitsReached(UnitRecord& entering, Write write) {
    if (entering.remoteOn == 0) {
        write(entering);
        return;
    }
    for (UnitRecord& unit : units)
        if (unit.remoteOn != 0) write(unit);
}

void setAxis(GeoPoint& point, CoordinateAxis axis, double degrees) {
    if (axis == kAxisLatitude)
        point.latitude = degrees;
    else
        point.longitude = degrees;
}

}  // namespace

void storeWaypointValue(UnitRecord& entering, int32_t n, CoordinateAxis axis, double degrees) {
    // Waypoint 0 is the present position; it is never typed.
    if (n < 1 || n >= kWaypointCount) return;
    forUnitsReached(entering, [&](UnitRecord& unit) {
        setAxis(unit.waypoints[n], axis, degrees);
        unit.waypointEntered[n] = 1;
        refreshLegIfAffected(unit, n);
    });
}

void storeStationValue(UnitRecord& entering, int32_t n, CoordinateAxis axis, double degrees) {
    if (!isEntryNumber(n)) return;
    forUnitsReached(entering, [&](UnitRecord& unit) {
        setAxis(unit.dmeStations[n], axis, degrees);
        unit.dmeStationEntered[n] = 1;
    });
}

void storeStationElevation(UnitRecord& entering, int32_t n, int32_t elevation) {
    if (!isEntryNumber(n)) return;
    forUnitsReached(entering,
                    [&](UnitRecord& unit) { unit.dmeStationElevation[n] = static_cast<int8_t>(elevation); });
}

}  // namespace ins
