// Warm-up and alignment of a navigation unit: the per-step work of the
// STANDBY and ALIGN modes, and the immediate alignment that shortens both for
// every unit.
#pragma once

#include <cstdint>

#include "ins/unit/unit_record.h"

namespace ins {

struct AlignmentState {
    // The status each unit's alignment last acted on. The stage machine acts
    // once per status change.
    PerUnit<int32_t> lastSeenStatus = {};

    void reset() { *this = AlignmentState{}; }
};
extern AlignmentState alignmentState;

// STANDBY in the unit step: ends the warm-up when its time has come, and moves
// on to ALIGN when the knob is already further on.
void advanceStandby(UnitRecord& unit);

// Moves the alignment from stage to stage as the status number falls, and
// takes the unit into NAV when the alignment is complete.
void advanceAlignment(UnitRecord& unit);

// The MSU's hidden "Immediate Alignment" area: fast status rates for every
// unit until a unit next enters STANDBY, and every warm-up over now.
void immediateAlignment();

}  // namespace ins
