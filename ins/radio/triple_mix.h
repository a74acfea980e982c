// Triple mix: with three units installed, powered, free of warnings and in
// NAV, and neither unit 1 nor unit 2 updating from a DME station, the three
// inertial positions are mixed into one: the centre of the circle inscribed
// in the spherical triangle they form. Every unit in the mixing scenario
// takes the correction that moves it onto that position.
#pragma once

#include <cstdint>

#include "ins/common/geo_point.h"
#include "ins/unit/unit_record.h"

namespace ins {

// 1 when the three units may mix (then units in scenario 7 move up to the
// mixing scenario), else 0 (units mixing drop back to 7).
int32_t checkTripleMix();

// The scenario a unit takes when it starts navigating: mixing when three
// powered units without warnings are installed, else 7.
void chooseMixScenario(UnitRecord& unit);

// The mixed position of three positions; p1 itself when the triangle is
// degenerate or the spherical trigonometry fails.
GeoPoint tripleMixPosition(GeoPoint p1, GeoPoint p2, GeoPoint p3);

// After unit 3's step: checks eligibility, mixes the inertial positions into
// mixedPosition of all three units and sets the correction of each mixing
// unit.
void computeTripleMix();

}  // namespace ins
