// The standard atmosphere as the host's aircraft flies through it: the
// temperature at a pressure altitude, the speed of sound that turns Mach into
// knots, and the air density. Both the aircraft's quantities and the flight
// model work in these terms.
#pragma once

#include <algorithm>
#include <cmath>

namespace host {

inline constexpr double kLapsePerFoot = 0.0019812;  // 6.5 degrees C per km
inline constexpr double kTropopauseFeet = 71.5 / kLapsePerFoot;  // where ISA reaches -56.5

// ISA temperature at a pressure altitude, degrees C: the lapse is 6.5 degrees
// C per km (1.9812 per 1000 ft) up to the tropopause at 36089 ft, -56.5 above.
// Both are asked every frame, so they are written here to be inlined.
inline double isaTemperatureC(double altitudeFeet) {
    return altitudeFeet < kTropopauseFeet ? 15.0 - kLapsePerFoot * altitudeFeet : -56.5;
}
// Speed of sound in knots at an outside air temperature: the factor the
// navigation units multiply Mach by to get the true airspeed.
inline double speedOfSoundKnots(double outsideAirTempC) {
    return 38.967854 * std::sqrt(std::max(outsideAirTempC + 273.15, 0.0));
}
// Air density relative to sea-level ISA, at an altitude with a temperature
// deviation from ISA.
double airDensityRatio(double altitudeFeet, double temperatureDeviationC);

}  // namespace host
