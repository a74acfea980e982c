// Simulated failures: a unit failure that shuts the unit down two minutes
// after its code, a steering fault that offsets the autopilot heading, and a
// faulty unit whose position jumps once the aircraft is airborne. Whether a
// fault strikes is drawn at STANDBY entry against the unit's three
// persistent draw numbers, so a unit stays lucky or unlucky across flights.
#pragma once

#include <cstdint>

#include "ins/unit/unit_record.h"

namespace ins {

// Draws the unit's fault schedule (STANDBY entry, after its pending fault
// times were cancelled).
void scheduleFaults(UnitRecord& unit);

// The fault timers, in three parts because the timer stage runs the knob and
// insert timers between them: the faulty-unit injection at its time; the
// ground-movement recheck; and, in NAV only, the unit failure with its
// shutdown, the steering fault and the faulty-unit code.
void checkFaultInjectionTimer(UnitRecord& unit);
void checkMotionRecheckTimer(UnitRecord& unit);
void checkNavFaultTimers(UnitRecord& unit);

// Arms the faulty-unit injection for codes 2-63, 4-57 and 4-45; any other
// code does nothing.
void armFaultyUnit(UnitRecord& unit, int32_t group, int32_t code);

// An armed injection strikes 3 s from now (takeoff accepted, or armed in
// the air).
void releaseFaultyUnit(UnitRecord& unit);

// The faulty unit: position jump, ground-speed bias, codes, status to 9.
void injectFaultyUnit(UnitRecord& unit);

// Takes back what an injection did (every STANDBY entry). The fault times
// and the steering offset stay.
void clearInjectedFault(UnitRecord& unit);

// Clears every fault of the unit and brings a shut-down unit back (STANDBY
// entry parked with the brake set).
void repairUnit(UnitRecord& unit);

}  // namespace ins
