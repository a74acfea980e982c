// Position updating from DME stations. Units 1 and 2 each listen to one DME
// receiver; the crew keeps up to nine stations per unit and selects one with
// a station change. While the receiver's reading agrees with the distance
// the unit computes to that station, the unit is updating: its scenario
// becomes one of the DME scenarios and its positionCorrection moves 5 percent
// per step toward the true position. Unit 3 has no receiver; it follows units
// 1 and 2 with scenarios of its own.
#pragma once

#include <cstdint>

#include "ins/unit/unit_record.h"

namespace ins {

// Drops the active, pending and suspended station and a waiting start.
void clearDmeUpdating(UnitRecord& unit);

// The pending station is checked 4 simulated seconds from now.
void armStationStart(UnitRecord& unit);

// Forgets a waiting start (the pending station stays until it is checked or
// cleared).
void cancelStationStart(UnitRecord& unit);

// The timer of the start delay: at the deadline the pending station becomes
// the active one if its check still passes, else it is dropped.
void runStationStart(UnitRecord& unit);

// INSERT of a station change (the entry has ended): the typed station is
// checked against the receiver; a plausible one restarts updating with it
// after the start delay, anything else changes nothing.
void confirmStationChange(UnitRecord& unit);

// Once per NAV step: keeps the updating state and the DME scenarios in step
// with the receivers and moves the correction while updating.
void superviseDmeUpdating(UnitRecord& unit);

// The scenario units 1 and 2 share, chosen from this unit's station and the
// other unit's scenario.
void selectPairDmeScenario(UnitRecord& unit);

// Unit 3's scenario from how many of units 1 and 2 have an active station.
void selectUnit3DmeScenario(UnitRecord& unit);

// positionCorrection += 5 % of what still separates it from the error
// between the inertial and the true position.
void blendCorrectionTowardTrue(UnitRecord& unit);

// Unit 3 in its waiting scenario, one whole status step below its status:
// the step is not taken; unit 3 moves on by the stations of units 1 and 2.
void unit3WaitStep(UnitRecord& unit);

}  // namespace ins
