/*
 * Computes air density relative to sea-level ISA. It takes the standard atmosphere's pressure
 * ratio at the altitude, then divides by the actual temperature, which is ISA plus the deviation.
 */
#include "host/atmosphere.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

constexpr double kSeaLevelKelvin = 288.15;
constexpr double kPressureExponent = 5.25588;  // g / (R * lapse)
constexpr double kStratosphereScaleFeet = 20805.8;  // R * 216.65 K / g

}  // namespace

double airDensityRatio(double altitudeFeet, double temperatureDeviationC) {
    const double isaKelvin = isaTemperatureC(altitudeFeet) + 273.15;
    double pressureRatio = std::pow(isaKelvin / kSeaLevelKelvin, kPressureExponent);
    // Above the tropopause the ISA temperature stays constant, so the power term holds its
    // tropopause value and pressure falls off exponentially instead.
    if (altitudeFeet > kTropopauseFeet)
        pressureRatio *= std::exp(-(altitudeFeet - kTropopauseFeet) / kStratosphereScaleFeet);
    // The 1 K floor keeps a deviation below absolute zero from dividing by zero. Example: sea
    // level at +15 gives 288.15/303.15, about 0.95.
    return pressureRatio * kSeaLevelKelvin / std::max(isaKelvin + temperatureDeviationC, 1.0);
}

}  // namespace host
