// Navigation on a spherical earth on which one minute of great-circle arc is
// one nautical mile. Pure functions on values: no state, no unit record.
// Angles are degrees unless named radians, bearings are true and clockwise
// from north, distances nautical miles.
#pragma once

#include <cstdint>

#include "ins/common/geo_point.h"

namespace ins {

// The constants are fixed to these exact values so that every build and
// every caller agrees to the last bit.
inline constexpr double kDegreesToRadians = 0.017453292519943295;
inline constexpr double kRadiansToDegrees = 57.29577951308232;
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kNmPerRadian = 3437.7467707849396;     // 10800 / pi
inline constexpr double kNmPerMetre = 0.0005399568034557236;   // 1 / 1852

// A point with the sine and cosine of its latitude, for callers that measure
// from or to the same point more than once: every function below gives the
// same result to the last bit for a TrigPoint as for its plain point.
struct TrigPoint {
    TrigPoint() = default;
    explicit TrigPoint(GeoPoint p);

    GeoPoint point{};
    double phi = 0.0;  // latitude, radians
    double sinPhi = 0.0;
    double cosPhi = 0.0;
};

// A course (degrees) with the sine and cosine of its angle.
struct TrigCourse {
    TrigCourse() = default;
    explicit TrigCourse(double course);

    double degrees = 0.0;
    double sinTheta = 0.0;
    double cosTheta = 0.0;
};

double greatCircleDistance(GeoPoint a, GeoPoint b);
double greatCircleDistance(const TrigPoint& a, const TrigPoint& b);

// Initial great-circle bearing, 0 <= b < 360; identical points give 0.
double initialBearing(GeoPoint from, GeoPoint to);
double initialBearing(const TrigPoint& from, const TrigPoint& to);

// The point reached from start along the great circle leaving it on course
// (degrees) after an angular distance (radians). The longitude is not
// brought back below -180; callers that keep the point apply wrapLatLon.
GeoPoint destinationPoint(GeoPoint start, double course, double angularDistance);
GeoPoint destinationPoint(const TrigPoint& start, const TrigCourse& course, double angularDistance);

// Moves the point in place by a whole-degree bearing and a distance in metres.
void movePoint(int32_t bearing, double distanceMetres, GeoPoint& point);
// The same for the bearing as a TrigCourse.
void movePoint(const TrigCourse& bearing, double distanceMetres, GeoPoint& point);

struct CrossTrackResult {
    double crossTrackDistance;  // nm, positive right of the course
    double relativeBearing;     // bearing A->P minus course, -180..180
    double alongTrackAngle;     // radians from A, never negative
};

// Position of P against the great circle leaving A on course.
CrossTrackResult crossTrackGeometry(GeoPoint a, double course, GeoPoint p);
CrossTrackResult crossTrackGeometry(const TrigPoint& a, double course, const TrigPoint& p);

// Minutes to go, 0..999.9; 999.9 at 10 kt or less.
double minutesToGo(double distance, double groundSpeed);

// Below 0: one addition of 360. Above 360: down into (0, 360], so 360 and
// 720 both give 360.
double wrap360(double angle);

// One correction into -180..180; exactly +-180 stays.
double wrap180(double angle);

// One correction per component: latitude by 180 (91 gives -89, not a
// reflection over the pole), longitude by 360. Also used on differences of
// positions.
void wrapLatLon(GeoPoint& point);

}  // namespace ins
