// The checks on the position a unit starts from: the aircraft must stand
// still while the unit aligns, an inserted position must lie close to where
// the unit last knew itself to be, and the units aligning or navigating
// together must agree on where they are.
#pragma once

#include <cstdint>

#include "ins/unit/unit_record.h"

namespace ins {

// 1 when the true position differs from the one at ALIGN entry by more than
// 0.00001 degrees in latitude or longitude.
int32_t hasMoved(const UnitRecord& unit);

// Moving during alignment: code 4-57 on the ground or 2-63 in the air, once;
// the unit starts navigating from where its alignment stands.
void checkAlignmentMotion(UnitRecord& unit);

// Code 6-41 when the inserted position lies more than 3 nm (plus 1 nm per
// hour of the last NAV period) from the stored one.
void checkLastPosition(UnitRecord& unit);

// Code 6-43 for every pair of aligning or navigating units whose positions
// lie more than 0.84 nm apart.
void checkUnitsAgree(UnitRecord& unit);

}  // namespace ins
