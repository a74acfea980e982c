// The two-character FROM-TO display: the leg's waypoint digits, the waypoint
// or DME station being looked at, or the digits of a waypoint or station
// change being typed, and whether the display blinks.
#pragma once

#include "ins/unit/unit_record.h"

namespace ins {

// Builds the FROM-TO text for the unit's present state (end of every display
// refresh).
void updateFromTo(UnitRecord& unit);

// Starts or stops the blinking that the display state asks for.
void updateFromToBlink(UnitRecord& unit);

}  // namespace ins
