#include "ins/nav/geodesy.h"

#include <algorithm>
#include <cmath>

namespace ins {

namespace {

double squared(double x) { return x * x; }

double dot(const EarthVector& a, const EarthVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

EarthVector cross(const EarthVector& a, const EarthVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool samePoint(GeoPoint a, GeoPoint b) { return a.latitude == b.latitude && a.longitude == b.longitude; }

// A bearing in radians, -pi..pi, as degrees 0 <= b < 360.
double bearingDegrees(double theta) {
    double bearing = theta * kRadiansToDegrees;
    if (bearing < 0) bearing += 360.0;
    // A tiny negative angle plus 360 rounds to 360 itself, which is north.
    if (bearing >= 360.0) bearing = 0.0;
    return bearing;
}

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
    return bearingDegrees(remainderTwoPi(theta));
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
    // The sine of the new latitude is sinPhi2 itself: no sine of its arcsine.
    double dLambda = std::atan2(course.sinTheta * sinDelta * start.cosPhi, cosDelta - start.sinPhi * sinPhi2);
    double lambda2 = remainderTwoPi(lambda1 + dLambda + kPi) - kPi;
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

// Below 2 pi fmod gives x itself, and from 2 pi up to 4 pi the one
// subtraction is exact.
double remainderTwoPi(double x) {
    if (x > -kTwoPi && x < kTwoPi) return x;
    if (x >= kTwoPi && x < 2.0 * kTwoPi) return x - kTwoPi;
    return std::fmod(x, kTwoPi);
}

namespace {

EarthVector vectorOf(const TrigPoint& p, double sinLambda, double cosLambda) {
    return {p.cosPhi * cosLambda, p.cosPhi * sinLambda, p.sinPhi};
}

}  // namespace

EarthVector earthVector(const TrigPoint& p) {
    const double lambda = p.point.longitude * kDegreesToRadians;
    return vectorOf(p, std::sin(lambda), std::cos(lambda));
}

CourseCircle::CourseCircle(const TrigPoint& startAt, const TrigCourse& courseThere)
    : startPoint(startAt), course(courseThere) {
    const double lambda = startAt.point.longitude * kDegreesToRadians;
    const double sinLambda = std::sin(lambda);
    const double cosLambda = std::cos(lambda);
    start = vectorOf(startAt, sinLambda, cosLambda);
    const EarthVector north = {-startAt.sinPhi * cosLambda, -startAt.sinPhi * sinLambda, startAt.cosPhi};
    const EarthVector east = {-sinLambda, cosLambda, 0.0};
    forward = {north.x * course.cosTheta + east.x * course.sinTheta, north.y * course.cosTheta + east.y * course.sinTheta,
               north.z * course.cosTheta};
    right = cross(forward, start);
}

double greatCircleDistance(const EarthVector& a, const EarthVector& b) {
    // The chord is twice the sine of half the arc, as in the haversine.
    const EarthVector chord = {a.x - b.x, a.y - b.y, a.z - b.z};
    return 2 * std::asin(std::min(1.0, std::sqrt(dot(chord, chord)) / 2)) * kNmPerRadian;
}

double initialBearing(const TrigPoint& from, const EarthVector& f, const TrigPoint& to, const EarthVector& t) {
    // Identical points give 0, as above.
    if (samePoint(from.point, to.point)) return 0.0;
    // T's east and north parts at F, both scaled by the cosine of F's
    // latitude.
    const double east = f.x * t.y - f.y * t.x;
    const double north = t.z * (f.x * f.x + f.y * f.y) - f.z * (f.x * t.x + f.y * t.y);
    return bearingDegrees(std::atan2(east, north));
}

CrossTrackResult crossTrackGeometry(const CourseCircle& circle, const TrigPoint& p, const EarthVector& v) {
    if (samePoint(p.point, circle.startPoint.point)) return crossTrackGeometry(circle.startPoint, circle.course.degrees, p);
    const double sideways = dot(v, circle.right);    // sine of the cross-track angle
    const double ahead = dot(v, circle.forward);
    const double down = dot(v, circle.start);
    return CrossTrackResult{std::asin(std::clamp(sideways, -1.0, 1.0)) * kNmPerRadian,
                            std::atan2(sideways, ahead) * kRadiansToDegrees, std::fabs(std::atan2(ahead, down))};
}

AbeamPoint abeamPoint(const CourseCircle& circle, const EarthVector& p) {
    const double sideways = dot(p, circle.right);
    EarthVector a = {p.x - sideways * circle.right.x, p.y - sideways * circle.right.y, p.z - sideways * circle.right.z};
    const double length = std::sqrt(dot(a, a));
    if (!(length > 1e-15)) return AbeamPoint{circle.startPoint.point, circle.course.degrees};
    a = {a.x / length, a.y / length, a.z / length};
    // Along the circle at a: right x a points back, a x right ahead.
    const EarthVector ahead = cross(a, circle.right);
    // Its bearing from its east and north parts, both scaled by the cosine
    // of a's latitude (the north part reduces to ahead.z since ahead is
    // square to a).
    const double course = bearingDegrees(std::atan2(a.x * ahead.y - a.y * ahead.x, ahead.z));
    const GeoPoint point = {std::asin(std::clamp(a.z, -1.0, 1.0)) * kRadiansToDegrees,
                            std::atan2(a.y, a.x) * kRadiansToDegrees};
    return AbeamPoint{point, course};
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
