#include "ins/nav/geodesy.h"

#include <algorithm>
#include <cmath>

namespace ins {

namespace {

double squared(double x) { return x * x; }

// The distance needs only the cosines of the latitudes.
double haversineDistance(double phiA, double cosPhiA, double lonA, double phiB, double cosPhiB, double lonB) {
    double dLambda = (lonA - lonB) * kDegreesToRadians;
    if (dLambda > kPi) dLambda = kTwoPi - dLambda;
    // h may exceed 1 by an ulp for antipodes, but its square root then
    // rounds to exactly 1, so asin stays defined.
    double h = squared(std::sin((phiA - phiB) / 2)) + cosPhiA * cosPhiB * squared(std::sin(dLambda / 2));
    return 2 * std::asin(std::sqrt(h)) * kNmPerRadian;
}

}  // namespace

TrigPoint::TrigPoint(GeoPoint p)
    : point(p), phi(p.latitude * kDegreesToRadians), sinPhi(std::sin(phi)), cosPhi(std::cos(phi)) {}

TrigCourse::TrigCourse(double course)
    : degrees(course), sinTheta(std::sin(course * kDegreesToRadians)), cosTheta(std::cos(course * kDegreesToRadians)) {}

double greatCircleDistance(GeoPoint a, GeoPoint b) {
    const double phiA = a.latitude * kDegreesToRadians;
    const double phiB = b.latitude * kDegreesToRadians;
    return haversineDistance(phiA, std::cos(phiA), a.longitude, phiB, std::cos(phiB), b.longitude);
}

double greatCircleDistance(const TrigPoint& a, const TrigPoint& b) {
    return haversineDistance(a.phi, a.cosPhi, a.point.longitude, b.phi, b.cosPhi, b.point.longitude);
}

double initialBearing(GeoPoint from, GeoPoint to) { return initialBearing(TrigPoint(from), TrigPoint(to)); }

double initialBearing(const TrigPoint& from, const TrigPoint& to) {
    double dLambda = (to.point.longitude - from.point.longitude) * kDegreesToRadians;
    double theta = std::atan2(std::sin(dLambda) * to.cosPhi,
                              from.cosPhi * to.sinPhi - from.sinPhi * to.cosPhi * std::cos(dLambda));
    double bearing = std::fmod(theta, kTwoPi) * kRadiansToDegrees;
    if (bearing < 0) bearing += 360.0;
    // A tiny negative angle plus 360 rounds to 360 itself, which is north.
    if (bearing >= 360.0) bearing = 0.0;
    return bearing;
}

GeoPoint destinationPoint(GeoPoint start, double course, double angularDistance) {
    return destinationPoint(TrigPoint(start), TrigCourse(course), angularDistance);
}

GeoPoint destinationPoint(const TrigPoint& start, const TrigCourse& course, double angularDistance) {
    double lambda1 = start.point.longitude * kDegreesToRadians;
    double delta = angularDistance;
    double sinDelta = std::sin(delta);
    double cosDelta = std::cos(delta);
    // Reaching a pole exactly can round the sine a hair above 1; asin would
    // then give NaN and poison the position for good.
    double sinPhi2 =
        std::clamp(start.sinPhi * cosDelta + start.cosPhi * sinDelta * course.cosTheta, -1.0, 1.0);
    double phi2 = std::asin(sinPhi2);
    double dLambda = std::atan2(course.sinTheta * sinDelta * start.cosPhi, cosDelta - start.sinPhi * std::sin(phi2));
    double lambda2 = std::fmod(lambda1 + dLambda + kPi, kTwoPi) - kPi;
    return GeoPoint{phi2 * kRadiansToDegrees, lambda2 * kRadiansToDegrees};
}

void movePoint(int32_t bearing, double distanceMetres, GeoPoint& point) {
    movePoint(TrigCourse(static_cast<double>(bearing)), distanceMetres, point);
}

void movePoint(const TrigCourse& bearing, double distanceMetres, GeoPoint& point) {
    double delta = distanceMetres * kNmPerMetre / kNmPerRadian;
    point = destinationPoint(TrigPoint(point), bearing, delta);
}

CrossTrackResult crossTrackGeometry(GeoPoint a, double course, GeoPoint p) {
    return crossTrackGeometry(TrigPoint(a), course, TrigPoint(p));
}

CrossTrackResult crossTrackGeometry(const TrigPoint& a, double course, const TrigPoint& p) {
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
