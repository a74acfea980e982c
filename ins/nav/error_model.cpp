#include "ins/nav/error_model.h"

#include <cmath>

#include "ins/common/rounding.h"
#include "ins/common/seconds.h"
#include "ins/nav/failures.h"
#include "ins/nav/geodesy.h"
#include "ins/nav/random_source.h"
#include "ins/radio/dme_updating.h"
#include "ins/shared/shared_block.h"

namespace ins {

namespace {

// Status rates of rows 0..5. The normal ones are truncated decimals of 1/126,
// 1/31 and 1/255 and stay that way: alignment times follow from them.
constexpr double kNormalAlignmentRates[6] = {0, 0.00793650794, 0.032258064516129, 0.00392156862745098,
                                             0.00392156862745098, 0.025};
constexpr double kFastAlignmentRates[6] = {0, 0.5, 0.5, 0.5, 0.1, 0.025};

constexpr double kMixSlew = 3.6e-05;
constexpr double kDmeSlew = 9e-05;
constexpr double kLargestStatusStep = 0.9;  // one call never moves a whole status step
constexpr int32_t kGroundChangeSeconds = 5;
constexpr double kResidualLeast = 1.0;
constexpr double kResidualMost = 15.0;

// A fourth drift start in one module run finds every rate taken; it gets the
// medium rate again, so a unit that is restarted is neither the best nor the
// worst of the three.
constexpr int32_t kReusedDriftRate = 1;

bool isNavQualityRow(int32_t s) { return s >= kScenarioMayUpdate && s <= kScenarioUnit3DmeDual; }

// The updating scenarios whose earned correction the position takes over.
bool appliesPositionCorrection(int32_t s) {
    return s == kScenarioTripleMix || s == kScenarioSingleDme1 || s == kScenarioSingleDme2 ||
           s == kScenarioDualDme || s == kScenarioUnit3DmeSingle || s == kScenarioUnit3DmeDual;
}

const ScenarioRecord& rowOf(const UnitRecord& unit) {
    const int32_t s = unit.scenario >= 0 && unit.scenario < kScenarioCount ? unit.scenario : kScenarioOff;
    return errorModelState.scenarioTable[s];
}

void setNavQuality(UnitRecord& unit, int32_t s) {
    if (s == kScenarioPureInertial) {
        unit.navQuality = kPureInertialQuality;
    } else if (isNavQualityRow(s)) {
        unit.navQuality = kUpdatableQuality;
    } else if (s == kScenarioAlign50) {
        // Reaching NAV READY with the knob already at NAV may be updated.
        unit.navQuality = unit.alignStatus >= kPositionNeededStatus ? kPureInertialQuality
                          : (unit.knobPosition == kModeNav ? kUpdatableQuality : kPureInertialQuality);
    }
}

void setAlignmentRates(const double (&rates)[6]) {
    for (int32_t s = 0; s < 6; ++s) errorModelState.scenarioTable[s].rate = rates[s];
}

// Moves one component toward its target by at most step.
double approach(double value, double target, double step) {
    const double remaining = target - value;
    if (std::fabs(remaining) <= step) return target;
    return remaining > 0.0 ? value + step : value - step;
}

int32_t wrapDirection(int32_t degrees) { return degrees > 360 ? degrees % 360 : degrees; }

}  // namespace

namespace {

constexpr ErrorModelState kErrorModelAtLoad = {.scenarioTable = {
    {0, "Off", 0, 9, 0, 0},
    {1, "Align-9", -1, 8, 0.00793650794, 0},
    {2, "Align-8", -1, 7, 0.032258064516129, 0},
    {3, "Align-7", -1, 6, 0.00392156862745098, 0},
    {4, "Align-6", -1, 5, 0.00392156862745098, 0},
    {5, "Align-50", -1, 0, 0.025, 0},
    {6, "MI-5", +1, 9, 0.004166666666666667, 0},
    {7, "Fake MI-4", +1, 9, 0.004166666666666667, 0},
    {8, "TripleMix", +1, 9, 0.002777777777777778, kMixSlew},
    {9, "SingleDME1", -1, 1, 0.01, kDmeSlew},
    {10, "SingleDME2", -1, 1, 0.01, kDmeSlew},
    {11, "Dual DME", -1, 1, 0.018333333333333, kDmeSlew},
    {12, "DME INS3 W", -1, 0, 0.01, 0},
    {13, "DME INS3 S", -1, 1, 0.01, kDmeSlew},
    {14, "DME INS3 D", -1, 1, 0.018333333333333, kDmeSlew},
    {15, "FaultyUnit", +1, 9, 0.2, 0},
}};

}  // namespace

constinit ErrorModelState errorModelState = kErrorModelAtLoad;

void ErrorModelState::reset() { *this = kErrorModelAtLoad; }

void setNormalAlignmentRates() { setAlignmentRates(kNormalAlignmentRates); }
void setFastAlignmentRates() { setAlignmentRates(kFastAlignmentRates); }

int32_t scenarioTargetReached(int32_t scenario, int32_t status) {
    if (scenario < 0 || scenario >= kScenarioCount) return 0;
    const ScenarioRecord& row = errorModelState.scenarioTable[scenario];
    if (row.direction == +1) return status >= row.target ? 1 : 0;
    if (row.direction == -1) return status <= row.target ? 1 : 0;
    return 0;
}

void setDriftDirections(int32_t a, int32_t b) {
    errorModelState.driftDirections.of(1) = wrapDirection(a);
    errorModelState.driftDirections.of(2) = wrapDirection(a + b);
    errorModelState.driftDirections.of(3) = wrapDirection(a + b + (360 - b) / 2);
}

void drawDriftPattern() {
    // a is 1..359 and b 50..149, as the two clock readings would give.
    const int32_t a = 1 + randomThousand() * 359 / 1000;
    int32_t b = randomThousand() % 150;
    if (b < 50) b += 50;
    setDriftDirections(a, b);

    // One fast, one medium and one slow drift, up to about 1 m/s.
    double r0 = randomThousand() * 0.001;
    const double r2 = randomThousand() * 0.001 * 0.5;
    if (r2 > r0) r0 = r0 + r2;
    const double r1 = r2 + (r0 - r2) * 0.5;
    errorModelState.driftRates[0] = r0;
    errorModelState.driftRates[1] = r1;
    errorModelState.driftRates[2] = r2;
    for (int32_t& taken : errorModelState.driftRateTaken) taken = 0;
}

double takeDriftRate() {
    if (errorModelState.driftRateTaken[0] && errorModelState.driftRateTaken[1] && errorModelState.driftRateTaken[2]) return errorModelState.driftRates[kReusedDriftRate];
    int32_t k = roundToInt(randomFraction() * 2);
    if (k < 0) k = 0;
    if (k > 2) k = 2;
    while (errorModelState.driftRateTaken[k]) k = randomFraction() < 0.5 ? (k + 1) % 3 : (k + 2) % 3;
    errorModelState.driftRateTaken[k] = 1;
    return errorModelState.driftRates[k];
}

namespace {

// Each unit's drift bearing with its sine and cosine, taken again only when
// the bearing changes (it is drawn once per alignment).
struct DriftCourse {
    bool valid;
    int32_t bearing;
    TrigCourse course;
};
PerUnit<DriftCourse> driftCourses = {};

const TrigCourse& driftCourseOf(const UnitRecord& unit, DriftCourse& scratch) {
    const bool oneOfUnits = unit.unitNumber >= 1 && unit.unitNumber <= kUnitCount;
    DriftCourse& drift = oneOfUnits ? driftCourses.of(unit.unitNumber) : scratch;
    if (!drift.valid || drift.bearing != unit.driftBearing) {
        drift.course = TrigCourse(static_cast<double>(unit.driftBearing));
        drift.bearing = unit.driftBearing;
        drift.valid = true;
    }
    return drift.course;
}

}  // namespace

void propagatePosition(UnitRecord& unit) {
    GeoPoint p = {unit.trueLatitude + unit.initialError[0], unit.trueLongitude + unit.initialError[1]};
    DriftCourse scratch = {};
    movePoint(driftCourseOf(unit, scratch), unit.driftDistance, p);
    p.latitude += unit.latitudeOffset;
    p.longitude += unit.longitudeOffset;
    wrapLatLon(p);
    unit.inertialPosition = p;

    // A correction earned while updating stays applied after the unit leaves
    // the updating scenario; only these scenarios take a new one over.
    if (unit.correctionSlewing == 0 && appliesPositionCorrection(unit.scenario)) {
        unit.appliedCorrection[0] = unit.positionCorrection[0];
        unit.appliedCorrection[1] = unit.positionCorrection[1];
    }
    GeoPoint present = {p.latitude + unit.appliedCorrection[0], p.longitude + unit.appliedCorrection[1]};
    wrapLatLon(present);
    unit.presentPosition = present;
}

void updateDrift(UnitRecord& unit) {
    if (unit.driftTime == 0) {
        const int32_t n = unit.unitNumber;
        unit.driftBearing = n >= 1 && n <= kUnitCount ? errorModelState.driftDirections.of(n) : 0;
        unit.driftRate = takeDriftRate();
        // A unit that navigates before full alignment drifts faster, and an
        // older one a little faster again: 0.0001 m/s per whole hour of
        // operation.
        if (unit.alignStatus != 0) unit.driftRate += 0.01 * unit.alignStatus;
        unit.driftRate += static_cast<uint32_t>(unit.operatingSeconds) / 3600u * 0.0001;
        // At simSeconds 0 driftTime stays "not started" and the next step
        // starts the drift again with another rate.
        unit.driftTime = unit.simSeconds;
        return;
    }
    if (unit.simSeconds == unit.driftTime) return;
    // Differences in 64 bits: a host clock at either end of the range must
    // not overflow them.
    int64_t dt = int64_t{unit.simSeconds} - unit.driftTime;
    if (dt > 2) dt += 1;
    unit.driftDistance += static_cast<double>(dt) * unit.driftRate;
    unit.driftTime = unit.simSeconds;
}

void selectScenario(UnitRecord& unit, int32_t s) {
    if (s == unit.scenario) return;
    if (s != kScenarioKeep) {
        if (s < 0 || s >= kScenarioCount) return;
        unit.scenario = s;
        setNavQuality(unit, s);
    }
    unit.statusLevel = unit.alignStatus;
    unit.statusTargetReached = scenarioTargetReached(unit.scenario, unit.alignStatus);
    unit.correctionSlewing = rowOf(unit).slew != 0.0 ? 1 : 0;
}

void stepStatus(UnitRecord& unit) {
    const ScenarioRecord& row = rowOf(unit);
    const int64_t dt = int64_t{unit.simSeconds} - unit.statusStepTime;
    if (dt == 0) return;
    // A pending code freezes alignment and updating, but not a rising error.
    if (unit.codeSeverity != 0 && row.direction != +1 && (unit.warningLamp != 0 || unit.scenario < 6)) return;

    if (row.direction != 0 && unit.statusTargetReached == 0) {
        double step = row.direction * row.rate * static_cast<double>(dt);
        if (step > kLargestStatusStep) step = kLargestStatusStep;
        if (step < -kLargestStatusStep) step = -kLargestStatusStep;
        unit.statusLevel += step;
        if (row.direction > 0 && unit.statusLevel > row.target) unit.statusLevel = row.target;
        if (row.direction < 0 && unit.statusLevel < row.target) unit.statusLevel = row.target;

        const bool due = row.direction > 0 ? unit.statusLevel - unit.alignStatus >= 1.0
                                           : unit.alignStatus - unit.statusLevel >= 1.0;
        if (due && unit.unitNumber == 3 && unit.scenario == kScenarioUnit3DmeWait) {
            // Unit 3 waits here for the DME stations of units 1 and 2.
            unit3WaitStep(unit);
        } else if (due) {
            unit.alignStatus = roundToInt(unit.statusLevel);
            publishStatus(unit.unitNumber, unit.alignStatus);
            unit.statusLevel = unit.alignStatus;
            unit.statusTargetReached = scenarioTargetReached(unit.scenario, unit.alignStatus);
        }
    }
    if (unit.correctionSlewing == 1) slewCorrection(unit);
    unit.statusStepTime = unit.simSeconds;
}

void slewCorrection(UnitRecord& unit) {
    const double f = rowOf(unit).slew;
    const double dLat = std::fabs(unit.appliedCorrection[0] - unit.positionCorrection[0]);
    const double dLon = std::fabs(unit.appliedCorrection[1] - unit.positionCorrection[1]);
    if (dLat <= f && dLon <= f) {
        unit.appliedCorrection[0] = unit.positionCorrection[0];
        unit.appliedCorrection[1] = unit.positionCorrection[1];
        unit.correctionSlewing = 0;
        return;
    }
    // A straight line in latitude and longitude: the larger difference moves
    // by f, the other in proportion (the larger one is above f, so not 0).
    const double latStep = dLon > dLat ? f * dLat / dLon : f;
    const double lonStep = dLon > dLat ? f : f * dLon / dLat;
    unit.appliedCorrection[0] = approach(unit.appliedCorrection[0], unit.positionCorrection[0], latStep);
    unit.appliedCorrection[1] = approach(unit.appliedCorrection[1], unit.positionCorrection[1], lonStep);
}

void detectTakeoffLanding(UnitRecord& unit) {
    if (unit.onGround == unit.groundStateSettled) {
        unit.groundChangeStart = 0;
        return;
    }
    if (unit.groundChangeStart == 0) {
        unit.groundChangeStart = unit.simSeconds;
        return;
    }
    // The change must last 5 seconds; it dates from 5 s before it was seen.
    if (int64_t{unit.simSeconds} - unit.groundChangeStart < kGroundChangeSeconds) return;
    if (unit.groundStateSettled != 0) {
        unit.landingTime = 0;
        unit.takeoffTime = secondsAfter(unit.groundChangeStart, -kGroundChangeSeconds);
        releaseFaultyUnit(unit);
    } else if (unit.takeoffTime != 0) {
        unit.landingTime = secondsAfter(unit.groundChangeStart, -kGroundChangeSeconds);
        setResidualGroundSpeeds();
        unit.takeoffTime = 0;
    }
    unit.groundStateSettled = unit.onGround;
}

void setResidualGroundSpeeds() {
    for (const UnitRecord& unit : units)
        if (unit.residualGroundSpeed != 0.0) return;
    // Real hours: the residual speed grows smoothly with the time navigated.
    const double h = static_cast<double>(secondsSince(units[0].navStartTime, units[0].simSeconds)) / 3600.0;
    const int32_t first = randomThousand() % 3;
    const double speeds[3] = {std::fmin(std::fmax(h, kResidualLeast), kResidualMost),
                              std::fmin(std::fmax(h - 1.0, kResidualLeast), kResidualMost),
                              std::fmin(h + 1.0, kResidualMost)};
    for (int32_t i = 0; i < 3; ++i) units[(first + i) % 3].residualGroundSpeed = speeds[i];
}

}  // namespace ins
