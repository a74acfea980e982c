// REMOTE: a value stored by an INSERT on the WAYPT page (a waypoint's or a
// DME station's latitude or longitude, a station's elevation) goes, under the
// same number, into every unit whose REMOTE is on when the entering unit's
// REMOTE is on; otherwise into the entering unit alone.
#pragma once

#include <cstdint>

#include "ins/unit/unit_record.h"

namespace ins {

enum CoordinateAxis : int32_t { kAxisLatitude, kAxisLongitude };

// Waypoint n (1..9) of the units REMOTE reaches; each unit written sets up
// its leg again when the leg runs from or to waypoint n.
void storeWaypointValue(UnitRecord& entering, int32_t n, CoordinateAxis axis, double degrees);

// DME station n (0..9) of the units REMOTE reaches, marked as entered.
void storeStationValue(UnitRecord& entering, int32_t n, CoordinateAxis axis, double degrees);

// The elevation of DME station n (0..9), thousands of feet, in the units
// REMOTE reaches.
void storeStationElevation(UnitRecord& entering, int32_t n, int32_t elevation);

}  // namespace ins
