#include "ins/nav/geodesy.h"

#include <algorithm>
#include <cmath>

namespace ins {

namespace {

double squared(double x) { return x * x; }

}  // namespace

double greatCircleDistance(GeoPoint a, GeoPoint b) {
    double phiA = a.latitude * kDegreesToRadians;
    double phiB = b.latitude * kDegreesToRadians;
    double dLambda = (a.longitude - b.longitude) * kDegreesToRadians;
    if (dLambda > kPi) dLambda = kTwoPi - dLambda;
    // h may exceed 1 by an ulp for antipodes, but its square root then
    // rounds to exactly 1, so asin stays defined.
    double h = squared(std::sin((phiA - phiB) / 2)) +
               std::cos(phiA) * std::cos(phiB) * squared(std::sin(dLambda / 2));
    return 2 * std::asin(std::sqrt(h)) * kNmPerRadian;
}

double initialBearing(GeoPoint from, GeoPoint to) {
    double phi1 = from.latitude * kDegreesToRadians;
    double phi2 = to.latitude * kDegreesToRadians;
    double dLambda = (to.longitude - from.longitude) * kDegreesToRadians;
    double theta = std::atan2(std::sin(dLambda) * std::cos(phi2),
                              std::cos(phi1) * std::sin(phi2) -
                                  std::sin(phi1) * std::cos(phi2) * std::cos(dLambda));
    double bearing = std::fmod(theta, kTwoPi) * kRadiansToDegrees;
    if (bearing < 0) bearing += 360.0;
    // A tiny negative angle plus 360 rounds to 360 itself, which is north.
    if (bearing >= 360.0) bearing = 0.0;
    return bearing;
}

GeoPoint destinationPoint(GeoPoint start, double course, double angularDistance) {
    double phi1 = start.latitude * kDegreesToRadians;
    double lambda1 = start.longitude * kDegreesToRadians;
    double theta = course * kDegreesToRadians;
    double delta = angularDistance;
    // Reaching a pole exactly can round the sine a hair above 1; asin would
    // then give NaN and poison the position for good.
    double sinPhi2 = std::clamp(
        std::sin(phi1) * std::cos(delta) + std::cos(phi1) * std::sin(delta) * std::cos(theta),
        -1.0, 1.0);
    double phi2 = std::asin(sinPhi2);
    double dLambda = std::atan2(std::sin(theta) * std::sin(delta) * std::cos(phi1),
                                std::cos(delta) - std::sin(phi1) * std::sin(phi2));
    double lambda2 = std::fmod(lambda1 + dLambda + kPi, kTwoPi) - kPi;
    return GeoPoint{phi2 * kRadiansToDegrees, lambda2 * kRadiansToDegrees};
}

void movePoint(int32_t bearing, double distanceMetres, GeoPoint& point) {
    double delta = distanceMetres * kNmPerMetre / kNmPerRadian;
    point = destinationPoint(point, static_cast<double>(bearing), delta);
}

CrossTrackResult crossTrackGeometry(GeoPoint a, double course, GeoPoint p) {
    double relative = initialBearing(a, p) - course;
    double d = greatCircleDistance(a, p) / kNmPerRadian;
    double x = std::asin(std::sin(d) * std::sin(relative * kDegreesToRadians));
    // Near abeam the ratio can round just above 1; acos of it would be NaN.
    // cos x is never exactly 0 for an asin result, so the ratio is finite.
    double ratio = std::clamp(std::cos(d) / std::cos(x), -1.0, 1.0);
    return CrossTrackResult{x * kNmPerRadian, wrap180(relative), std::acos(ratio)};
}

double minutesToGo(double distance, double groundSpeed) {
    if (groundSpeed <= 10.0) return 999.9;
    double t = distance / groundSpeed * 60.0;
    if (t < 0) return 0.0;
    if (t > 999.9) return 999.9;
    return t;
}

double wrap360(double angle) {
    if (angle < 0) return angle + 360.0;
    if (angle > 360.0) {
        // fmod reaches exactly the remainder that subtracting 360 again and
        // again would, but also ends for angles too large for a subtraction
        // to change (infinity gives NaN instead of a hang).
        double rest = std::fmod(angle, 360.0);
        return rest == 0.0 ? 360.0 : rest;
    }
    return angle;
}

double wrap180(double angle) {
    if (angle > 180.0) return angle - 360.0;
    if (angle < -180.0) return angle + 360.0;
    return angle;
}

void wrapLatLon(GeoPoint& point) {
    if (point.latitude > 90.0)
        point.latitude -= 180.0;
    else if (point.latitude < -90.0)
        point.latitude += 180.0;
    if (point.longitude > 180.0)
        point.longitude -= 360.0;
    else if (point.longitude < -180.0)
        point.longitude += 360.0;
}

}  // namespace ins
