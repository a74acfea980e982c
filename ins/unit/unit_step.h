// One update of one navigation unit, in a fixed order: time base, supply,
// deferred timers, flight data, the work of the current mode, and what the
// unit hands on to the other units and the panel.
#pragma once

#include <cstdint>

#include "ins/unit/unit_record.h"

namespace ins {

struct UnitStepState {
    // Set by a right click on any CDU's HOLD key; every computing unit gets
    // HOLD at the end of the next unit step.
    int32_t broadcastKeyRequest = 0;

    void reset() { *this = UnitStepState{}; }
};
extern UnitStepState unitStepState;

// The scheduler's only entry into a unit.
void unitStep(UnitRecord& unit);

// The unit's deferred timers, in their fixed order. May switch the unit off.
void timerStage(UnitRecord& unit);

}  // namespace ins
