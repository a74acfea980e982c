#include "ins/radio/triple_mix.h"

#include <cmath>

#include "ins/nav/error_model.h"
#include "ins/nav/geodesy.h"
#include "ins/unit/msu_gauge.h"

namespace ins {
namespace {

constexpr int32_t kInstalledUnits = 3;

bool poweredWithoutWarning(const UnitRecord& unit) { return unit.powered == 1 && unit.warningLamp == 0; }

bool threeUnitsHealthy() {
    if (msuGaugeState.msuConnectCount != kInstalledUnits) return false;
    for (const UnitRecord& unit : units)
        if (!poweredWithoutWarning(unit)) return false;
    return true;
}

// acos and asin that report a value outside -1..1 (or not a number) instead
// of returning NaN; the mix falls back to unit 1's position then.
bool checkedAcos(double x, double& result) {
    if (!(x >= -1.0 && x <= 1.0)) return false;
    result = std::acos(x);
    return true;
}
bool checkedAsin(double x, double& result) {
    if (!(x >= -1.0 && x <= 1.0)) return false;
    result = std::asin(x);
    return true;
}

// A side of the triangle in radians, the short way round.
double sideRadians(const TrigPoint& a, const TrigPoint& b) {
    const double side = greatCircleDistance(a, b) / kNmPerRadian;
    return side > kPi ? kTwoPi - side : side;
}

// A side of the triangle with its sine and cosine, each taken once.
struct Side {
    double sine, cosine;
};

Side sideOf(const TrigPoint& a, const TrigPoint& b) {
    const double side = sideRadians(a, b);
    return {std::sin(side), std::cos(side)};
}

// The angle of the triangle opposite side a, from its three sides.
bool cornerAngle(Side a, Side b, Side c, double& angle) {
    if (!checkedAcos((a.cosine - b.cosine * c.cosine) / (b.sine * c.sine), angle)) return false;
    if (angle >= kPi) angle -= kPi;
    return true;
}

// Bearing from p1 along the bisector of the triangle's angle at p1. Half-way
// clockwise from the bearing to p2 round to the bearing to p3; when p3 lies
// more than 180 degrees clockwise of p2 that half-way line bisects the
// outside angle, and the bisector into the triangle is its opposite.
double bisectorBearing(const TrigPoint& p1, const TrigPoint& p2, const TrigPoint& p3) {
    const double toP2 = initialBearing(p1, p2);
    const double toP3 = initialBearing(p1, p3);
    double clockwise = toP3 - toP2;
    if (clockwise < 0.0) clockwise += 360.0;
    double w = toP2 + clockwise / 2.0;
    if (w > 360.0)
        w -= 360.0;
    else if (w < 0.0)
        w += 360.0;
    if (clockwise > 180.0) {
        w -= 180.0;
        if (w < 0.0) w += 360.0;
    }
    return w;
}

// Each corner's latitude has its sine and cosine taken once for every side
// and bearing that starts or ends there.
bool mixInto(const TrigPoint& p1, const TrigPoint& p2, const TrigPoint& p3, GeoPoint& mixed) {
    const Side a = sideOf(p2, p3);
    const Side b = sideOf(p1, p3);
    const Side c = sideOf(p1, p2);
    double angleAt1 = 0.0;
    double angleAt2 = 0.0;
    if (!cornerAngle(a, b, c, angleAt1) || !cornerAngle(b, c, a, angleAt2)) return false;
    const double sinHalf1 = std::sin(angleAt1 / 2.0);
    const double cosHalf1 = std::cos(angleAt1 / 2.0);
    const double sinHalf2 = std::sin(angleAt2 / 2.0);
    const double cosHalf2 = std::cos(angleAt2 / 2.0);
    // The angle at the centre in the triangle p1, p2, centre.
    double atCentre = 0.0;
    if (!checkedAcos(c.cosine * sinHalf1 * sinHalf2 - cosHalf1 * cosHalf2, atCentre)) return false;
    // The distance from p1 to the centre, radians.
    const double t = std::atan2(sinHalf1 * sinHalf2 * c.sine, std::cos(atCentre) * cosHalf1 + cosHalf2);
    const double w = bisectorBearing(p1, p2, p3) * kDegreesToRadians;
    const double lon1 = p1.point.longitude * kDegreesToRadians;
    const double sinT = std::sin(t);
    double lat = 0.0;
    if (!checkedAsin(p1.sinPhi * std::cos(t) + p1.cosPhi * sinT * std::cos(w), lat)) return false;
    double lon = lon1;
    const double cosLat = std::cos(lat);
    if (cosLat != 0.0) {
        double turn = 0.0;
        if (!checkedAsin(std::sin(w) * sinT / cosLat, turn)) return false;
        lon = remainderTwoPi(turn + lon1 + kPi) - kPi;
    }
    mixed = {lat * kRadiansToDegrees, lon * kRadiansToDegrees};
    return true;
}

}  // namespace

int32_t checkTripleMix() {
    bool eligible = threeUnitsHealthy();
    for (const UnitRecord& unit : units) eligible = eligible && unit.mode == kModeNav;
    for (UnitRecord& unit : units) {
        if (eligible && unit.scenario == kScenarioMayUpdate)
            selectScenario(unit, kScenarioTripleMix);
        else if (!eligible && unit.scenario == kScenarioTripleMix)
            selectScenario(unit, kScenarioMayUpdate);
    }
    return eligible ? 1 : 0;
}

void chooseMixScenario(UnitRecord& unit) {
    selectScenario(unit, threeUnitsHealthy() ? kScenarioTripleMix : kScenarioMayUpdate);
}

GeoPoint tripleMixPosition(GeoPoint p1, GeoPoint p2, GeoPoint p3) {
    GeoPoint mixed = p1;
    return mixInto(TrigPoint(p1), TrigPoint(p2), TrigPoint(p3), mixed) ? mixed : p1;
}

void computeTripleMix() {
    if (checkTripleMix() == 0) return;
    const GeoPoint mixed =
        tripleMixPosition(units[0].inertialPosition, units[1].inertialPosition, units[2].inertialPosition);
    for (UnitRecord& unit : units) {
        unit.mixedPosition = mixed;
        if (unit.scenario != kScenarioTripleMix) continue;
        // The plain differences, not wrapped.
        unit.positionCorrection[0] = mixed.latitude - unit.inertialPosition.latitude;
        unit.positionCorrection[1] = mixed.longitude - unit.inertialPosition.longitude;
    }
}

}  // namespace ins
