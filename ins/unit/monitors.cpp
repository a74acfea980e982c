#include "ins/unit/monitors.h"

#include <cmath>

#include "ins/common/seconds.h"
#include "ins/nav/geodesy.h"
#include "ins/unit/code_store.h"

namespace ins {
namespace {

constexpr double kTurningDegreesPerCheck = 1.0;
constexpr double kUnstableAfterDegrees = 10.0;
constexpr double kStableAfterCalmSeconds = 30.0;

constexpr double kCorrectionLimitNm = 3.0;
constexpr double kCorrectionGrowthNmPerHour = 3.0;
constexpr int32_t kCorrectionGroup = 6;
constexpr int32_t kCorrectionCode = 56;

double correctionDistance(const UnitRecord& unit) {
    return greatCircleDistance(unit.inertialPosition, unit.presentPosition);
}

// No shorter than the great circle from the inertial to the present
// position: along the meridian (60 nm a degree), then along the parallel,
// whose degrees are never longer than the meridian's.
double correctionDistanceBound(const UnitRecord& unit) {
    return 60.0 * (std::fabs(unit.presentPosition.latitude - unit.inertialPosition.latitude) +
                   std::fabs(unit.presentPosition.longitude - unit.inertialPosition.longitude));
}

double correctionLimit(const UnitRecord& unit) {
    return kCorrectionLimitNm + kCorrectionGrowthNmPerHour * static_cast<double>(secondsSince(unit.navStartTime, unit.simSeconds)) / 3600.0;
}

}  // namespace

void windChangeMonitor(UnitRecord& unit) {
    if (secondsSince(unit.windCheckTime, unit.simSeconds) < 1) return;
    unit.windCheckTime = unit.simSeconds;
    // No wrap at north: a wind veering through 360 looks like a big turn,
    // which only makes the unit call the wind unstable sooner.
    const double turn = std::fabs(unit.windDirection - unit.lastWindDirection);
    double& accumulator = unit.windChangeAccumulator;
    if (turn >= kTurningDegreesPerCheck) {
        // While unstable, a turning second neither adds nor breaks the count
        // of calm seconds.
        if (unit.windUnstable == 0) {
            accumulator = accumulator < 0.0 ? turn : accumulator + turn;
            if (accumulator >= kUnstableAfterDegrees) unit.windUnstable = 1;
        }
    } else if (unit.windUnstable == 0) {
        accumulator = 0.0;
    } else {
        // Calm seconds count down from -1.
        accumulator = accumulator > 0.0 ? -1.0 : accumulator - 1.0;
        if (accumulator <= -kStableAfterCalmSeconds) {
            unit.windUnstable = 0;
            accumulator = 0.0;
        }
    }
    unit.lastWindDirection = unit.windDirection;
}

void correctionLimitMonitor(UnitRecord& unit) {
    const double limit = correctionLimit(unit);
    // Nothing to report or to end while the correction is within a bound
    // that needs no trigonometry.
    if (unit.correctionExcess == 0.0 && correctionDistanceBound(unit) < limit * (1.0 - 1e-9)) return;
    const double distance = correctionDistance(unit);
    if (distance > limit) {
        // Only a growing excess is reported again; a steady one stays as
        // it was stored.
        if (distance > unit.correctionExcess) {
            storeCode(unit, kCodeActive, kCorrectionGroup, kCorrectionCode);
            unit.correctionExcess = distance;
        }
    } else if (unit.correctionExcess != 0.0) {
        setCodeClass(unit, kCorrectionGroup, kCorrectionCode, kCodeEnded);
        unit.correctionExcess = 0.0;
    }
}

bool correctionWithinLimit(const UnitRecord& unit) { return correctionDistance(unit) <= correctionLimit(unit); }

}  // namespace ins
