// Leg guidance: the leg between two of the unit's ten waypoints, what the
// CDU shows about it on every navigation step, the switch to the next leg
// with its lead before the waypoint, the ALERT light, and the steering of a
// coupled unit with the heading it hands to the autopilot.
#pragma once

#include <cstdint>

#include "ins/unit/unit_record.h"

namespace ins {

// setupLeg modes.
enum LegSetupMode : int32_t {
    kLegRestartHere = -1,  // a direct leg restarted from the present position
    kLegNew = 0,
    kLegAtNavEntry = 1,
};

// sequenceLeg modes.
enum LegSequenceMode : int32_t {
    kLegAdvance = 0,   // the next leg, or one more try of the leg search
    kLegValidate = 1,  // NAV entry: is the selected leg flyable?
};

// Takes the FROM and TO numbers of the FROM-TO record as the leg and
// computes its course and length. A leg from waypoint 0 starts at the
// present position (except at NAV entry, where waypoint 0 is the aligned
// position already).
void setupLeg(UnitRecord& unit, int32_t mode);

// Validates the selected leg, moves on to the next one, or walks the leg
// search one pair further.
void sequenceLeg(UnitRecord& unit, int32_t mode);

// Desired track, bearing, distance and time to go, cross-track distance and
// track angle error against the leg; every navigation step.
void computeLegValues(UnitRecord& unit);

// Cross-track distance and track angle error against the leg being typed in
// a waypoint change.
void computeEditLegValues(UnitRecord& unit);

// Near the waypoint: the steady ALERT light, the switch to the next leg with
// a lead that grows with the turn, or the end of the last leg.
void checkLegSwitch(UnitRecord& unit);

// The course a coupled unit steers, with its correction toward the leg.
void steerAlongLeg(UnitRecord& unit);

// Correction toward the leg, degrees, for a cross-track distance (nm,
// positive right) and a relative bearing from the FROM waypoint.
double crossTrackCorrectionFor(double crossTrackDistance, double legRelativeBearing);

// Hands the autopilot the heading to steer (with a steering fault's offset)
// unless it has it already; the event goes only while the shared-memory
// block lets the unit steer, the published value always.
void commandAutopilotHeading(UnitRecord& unit);

// The magnetic autopilot heading of the steer course with its corrections,
// whole degrees 0..360 (360 stays 360).
int32_t autopilotHeadingCommand(const UnitRecord& unit);

// Sets the leg up again when waypoint n (not 0) is one of its ends; after a
// new position was typed for n.
void refreshLegIfAffected(UnitRecord& unit, int32_t n);

}  // namespace ins
