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

// A unit vector from the earth's centre: x toward latitude 0 longitude 0,
// y toward latitude 0 longitude 90 E, z toward the North Pole.
// (Three coordinates always: a pair in braces is a GeoPoint.)
struct EarthVector {
    constexpr EarthVector() = default;
    constexpr EarthVector(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// The vector of a point whose latitude's sine and cosine are taken.
EarthVector earthVector(const TrigPoint& p);

// The great circle leaving a point on a course, kept for measuring position
// after position against it: its start, the course's direction there and
// the circle's pole on the right of the course, as vectors.
struct CourseCircle {
    CourseCircle() = default;
    CourseCircle(const TrigPoint& start, const TrigCourse& course);

    TrigPoint startPoint;
    TrigCourse course;
    EarthVector start;
    EarthVector forward;
    EarthVector right;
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

// The distance from the points' vectors: no sines of the differences of
// their latitudes and longitudes. It agrees with the functions above to
// within rounding, not to the last bit; identical points give 0.
double greatCircleDistance(const EarthVector& a, const EarthVector& b);

// The initial bearing from the points' vectors: no sine or cosine of their
// longitudes' difference. It agrees with the functions above to within
// rounding, not to the last bit; identical points give 0.
double initialBearing(const TrigPoint& from, const EarthVector& fromVector, const TrigPoint& to,
                      const EarthVector& toVector);

// The same against a CourseCircle, from P's vector: three inverse functions
// of dot products instead of a bearing, a distance and their sines. It
// agrees with the functions above to within rounding, not to the last bit;
// P exactly at the circle's start gives exactly what they give.
CrossTrackResult crossTrackGeometry(const CourseCircle& circle, const TrigPoint& p, const EarthVector& v);

// The point of the circle abeam P (the circle's nearest point to P) and the
// circle's course there, 0 <= course < 360. P at a pole of the circle, with
// no point abeam, gives the start and its course.
struct AbeamPoint {
    GeoPoint point;
    double course;
};
AbeamPoint abeamPoint(const CourseCircle& circle, const EarthVector& p);

// std::fmod(x, 2 pi) to the last bit, without the library call for the
// angles a step meets (below 4 pi).
double remainderTwoPi(double x);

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
