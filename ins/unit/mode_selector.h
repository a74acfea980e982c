// The mode selector of a navigation unit: the five modes with their entry
// handlers and exit checks, the knob with its pull and its deferred
// turn-down, and the choice of the unit that steers the autopilot.
//
// The mode changes only through stepMode; the knob only asks for changes, so
// the two may differ while a turn-down waits, while an exit check refuses, and
// after a forced shutdown.
#pragma once

#include <cstdint>

#include "ins/unit/unit_record.h"

namespace ins {

// One row of the mode table. The exit check decides whether the unit may
// leave the mode by `delta`; the entry handler runs after the mode changed,
// with the same delta.
struct ModeEntry {
    const char* name;
    bool (*exitAllowed)(UnitRecord& unit, int32_t delta);
    void (*enter)(UnitRecord& unit, int32_t delta);
};

// Indexed by ModeIndex: OFF, STANDBY, ALIGN, NAV, ATTITUDE.
extern const ModeEntry modeTable[5];

// The only way the mode changes: the current mode's exit check, then the
// mode moves by delta and the new mode's entry runs. A delta of 0 re-runs
// both for the current mode. A move that would leave the table does nothing.
void stepMode(UnitRecord& unit, int32_t delta);

// Brings the mode to the knob. Downwards in one stepMode: only the current
// mode's exit check and the target's entry run, whatever lies between.
// Upwards one mode at a time, stopping at the first refusal.
void goToKnobPosition(UnitRecord& unit, int32_t target);

// One click on the knob, direction +1 (clockwise) or -1.
void turnKnob(UnitRecord& unit, int32_t direction);

// Pulls (1) or releases (0) the knob.
void setKnobPulled(UnitRecord& unit, int32_t pulled);

// Couples the unit to the autopilot (uncoupling any other), or uncouples it.
void toggleAutopilotCoupling(UnitRecord& unit);

// Steps the mode down one position at a time until OFF, so every exit check
// and entry on the way runs with -1; the knob stays where it is.
void stepDownToOff(UnitRecord& unit);

// What a unit forgets when it is brought down to OFF.
void powerOffReset(UnitRecord& unit);

}  // namespace ins
