// Two watchers of the unit step: whether the host's wind is turning, and
// whether the corrections applied to the unit's position stay within what a
// healthy unit would need.
#pragma once

#include "ins/unit/unit_record.h"

namespace ins {

// Sets windUnstable after the wind has turned by 10 degrees or more at a
// degree a second or faster, and clears it after 30 calm seconds.
void windChangeMonitor(UnitRecord& unit);

// Code 6-56 while the present position is further from the inertial
// position than 3 nm plus 3 nm per hour since NAV entry; the code ends when
// the distance is back within the limit.
void correctionLimitMonitor(UnitRecord& unit);

// Whether the present position is within that limit now.
bool correctionWithinLimit(const UnitRecord& unit);

}  // namespace ins
