#include "ins/nav/geodesy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "ins/common/rounding.h"

namespace ins {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Geodesy, GreatCircleDistance) {
    struct Case {
        GeoPoint a, b;
        double nm;
    };
    const Case cases[] = {
        {{47.3, 8.5}, {47.3, 8.5}, 0.0},
        {{0, 0}, {0, 1}, 60.0},
        {{0, 179.5}, {0, -179.5}, 60.0},   // across the date line, either way round
        {{0, -179.5}, {0, 179.5}, 60.0},
        {{0, 0}, {1, 0}, 60.0},
        {{0, 0}, {0, 180}, 10800.0},
        // Antipodes where the haversine term rounds above 1.
        {{-87.5, -179.9}, {87.5, 0.1}, 10800.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(greatCircleDistance(c.a, c.b), c.nm, 1e-9)
            << "(" << c.a.latitude << "," << c.a.longitude << ")-(" << c.b.latitude << ","
            << c.b.longitude << ")";
    }
}

TEST(Geodesy, InitialBearing) {
    struct Case {
        GeoPoint from, to;
        double bearing;
    };
    const Case cases[] = {
        {{0, 0}, {0, 1}, 90.0},
        {{0, 0}, {0, -1}, 270.0},
        {{0, 0}, {1, 0}, 0.0},
        {{0, 0}, {-1, 0}, 180.0},
        {{12.5, -3.25}, {12.5, -3.25}, 0.0},
        // A hair west of north: -tiny + 360 rounds to 360, which must read 0.
        {{0, 0}, {1, -1e-16}, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(initialBearing(c.from, c.to), c.bearing, 1e-9)
            << "to (" << c.to.latitude << "," << c.to.longitude << ")";
    }
}

TEST(Geodesy, InitialBearingStaysBelow360) {
    // Targets a hair west of due north, down to angles far below one ulp of 360.
    const double westOffsets[] = {-1e-300, -1e-16, -1e-15, -1e-14, -3e-14, -1e-13, -1e-12};
    for (double lat = -80; lat <= 80; lat += 20) {
        for (double dLon : westOffsets) {
            double b = initialBearing({lat, 10.0}, {lat + 1, 10.0 + dLon});
            EXPECT_GE(b, 0.0);
            EXPECT_LT(b, 360.0) << lat << " " << dLon;
        }
    }
}

TEST(Geodesy, DestinationPointAcrossTheDateLine) {
    GeoPoint east = destinationPoint({0, 179.9}, 90, 0.2 * kDegreesToRadians);
    EXPECT_NEAR(east.latitude, 0.0, 1e-9);
    EXPECT_NEAR(east.longitude, -179.9, 1e-9);

    // Westward the longitude is left below -180 until the caller wraps it.
    GeoPoint west = destinationPoint({0, -179.9}, 270, 0.2 * kDegreesToRadians);
    EXPECT_NEAR(west.longitude, -180.1, 1e-9);
    wrapLatLon(west);
    EXPECT_NEAR(west.longitude, 179.9, 1e-9);
}

TEST(Geodesy, DestinationPointReachingThePoleStaysANumber) {
    // From 8 degrees north, 82 degrees due north: the sine of the new
    // latitude rounds to 1.0000000000000002 before it is clamped.
    GeoPoint pole = destinationPoint({8.0, 0.0}, 0, (90 - 8.0) * kDegreesToRadians);
    ASSERT_FALSE(std::isnan(pole.latitude));
    ASSERT_FALSE(std::isnan(pole.longitude));
    EXPECT_EQ(pole.latitude, 90.0);
}

TEST(Geodesy, MovePoint) {
    struct Case {
        int32_t bearing;
        double metres;
        GeoPoint from, to;
    };
    const Case cases[] = {
        {90, 1852, {0, 0}, {0, 1.0 / 60}},
        {270, 1852, {0, 0}, {0, -1.0 / 60}},
        {0, 1852 * 60, {10, 20}, {11, 20}},
        {180, 1852 * 60, {-10, 20}, {-11, 20}},
        {45, 0, {33, 44}, {33, 44}},
    };
    for (const Case& c : cases) {
        GeoPoint p = c.from;
        movePoint(c.bearing, c.metres, p);
        EXPECT_NEAR(p.latitude, c.to.latitude, 1e-12) << "bearing " << c.bearing;
        EXPECT_NEAR(p.longitude, c.to.longitude, 1e-12) << "bearing " << c.bearing;
    }
}

TEST(Geodesy, CrossTrackGeometry) {
    struct Case {
        const char* what;
        GeoPoint a;
        double course;
        GeoPoint p;
        double crossTrack, relative, along;
    };
    const double oneDegree = kDegreesToRadians;
    const Case cases[] = {
        {"left of an eastbound leg", {0, 0}, 90, {1, 1}, -60.0, -45.004363, oneDegree},
        {"right of an eastbound leg", {0, 0}, 90, {-1, 1}, 60.0, 45.004363, oneDegree},
        {"on the leg ahead", {0, 0}, 90, {0, 2}, 0.0, 0.0, 2 * oneDegree},
        {"behind the start", {0, 0}, 90, {0, -2}, 0.0, 180.0, 2 * oneDegree},
        // bearing 90 minus course 350 is -260 before the wrap
        {"relative bearing wraps", {0, 0}, 350, {0, 1}, 0.0, 100.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CrossTrackResult r = crossTrackGeometry(c.a, c.course, c.p);
        EXPECT_NEAR(r.relativeBearing, c.relative, 1e-3);
        if (c.along == 0.0) continue;  // only the wrap matters for this case
        EXPECT_NEAR(r.crossTrackDistance, c.crossTrack, 0.01);
        EXPECT_NEAR(r.alongTrackAngle, c.along, 1e-6);
    }
}

TEST(Geodesy, CrossTrackNearAbeamIsNotNaN) {
    // cos d / cos x rounds to 1.0000000000000002 here.
    CrossTrackResult r = crossTrackGeometry({-31.6, -40.8}, 55.402706, {-38.3, -34.8});
    ASSERT_FALSE(std::isnan(r.alongTrackAngle));
    EXPECT_GE(r.alongTrackAngle, 0.0);
    EXPECT_LT(r.alongTrackAngle, 1e-6);
    EXPECT_FALSE(std::isnan(r.crossTrackDistance));
    EXPECT_NEAR(std::fabs(r.relativeBearing), 90.0, 1.0);
}

// The leg values of every navigation step come from the points' vectors;
// they must say what the bearings, distances and sines say, wherever the
// leg and the aircraft are.
TEST(Geodesy, VectorFormsAgreeWithTheTrigonometricOnes) {
    struct Case {
        const char* what;
        GeoPoint start;
        double course;
        GeoPoint p;
        double degrees;  // how closely the angles agree
    };
    // Within a hair of the start the angles rest on differences of nearly
    // equal vectors: a centimetre off, thousandths of a degree.
    const Case cases[] = {
        {"left of an eastbound leg", {0, 0}, 90, {1, 1}, 1e-9},
        {"right of a northbound leg", {51.5, -0.5}, 0, {52.5, 0.3}, 1e-9},
        {"behind the start", {10, 20}, 45, {9, 19}, 1e-9},
        {"across the date line", {-20, 179.5}, 260, {-21, -179.2}, 1e-9},
        {"near the pole", {88.9, 10}, 170, {89.5, -150}, 1e-9},
        {"southern ocean", {-55.2, -70.1}, 123.4, {-60.0, -40.0}, 1e-9},
        {"a centimetre from the start", {47.3, 8.5}, 300, {47.3 + 1e-7, 8.5}, 1e-3},
        {"at the start", {47.3, 8.5}, 300, {47.3, 8.5}, 0.0},
        {"far ahead", {0, 0}, 90, {0, 120}, 1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TrigPoint start(c.start);
        const TrigPoint p(c.p);
        const EarthVector v = earthVector(p);
        const CourseCircle circle(start, TrigCourse(c.course));
        const CrossTrackResult expected = crossTrackGeometry(c.start, c.course, c.p);
        const CrossTrackResult got = crossTrackGeometry(circle, p, v);
        EXPECT_NEAR(got.crossTrackDistance, expected.crossTrackDistance, 1e-8);
        EXPECT_NEAR(got.relativeBearing, expected.relativeBearing, c.degrees);
        EXPECT_NEAR(got.alongTrackAngle, expected.alongTrackAngle, 1e-7);

        EXPECT_NEAR(greatCircleDistance(earthVector(start), v), greatCircleDistance(c.start, c.p), 1e-8);
        EXPECT_NEAR(initialBearing(start, earthVector(start), p, v), initialBearing(c.start, c.p), c.degrees);

        // The point abeam lies on the leg as far along as P, and the leg's
        // course there leads on along it.
        if (std::fabs(expected.relativeBearing) > 90.0) continue;
        const AbeamPoint abeam = abeamPoint(circle, v);
        const GeoPoint along = destinationPoint(c.start, c.course, expected.alongTrackAngle);
        EXPECT_NEAR(abeam.point.latitude, along.latitude, 1e-7);
        EXPECT_NEAR(abeam.point.longitude, along.longitude, 1e-7);
        const GeoPoint further = destinationPoint(c.start, c.course, expected.alongTrackAngle + 0.1);
        if (expected.alongTrackAngle > 0.0)
            EXPECT_NEAR(abeam.course, initialBearing(abeam.point, further), std::max(c.degrees, 1e-9));
    }
}

// A step leaves out the library's fmod where it would give its argument or
// one subtraction: the result must be fmod's to the bit.
TEST(Geodesy, RemainderOfTwoPiIsFmodToTheBit) {
    const double values[] = {0.0,     -0.0,        1.0,        -1.0,       kPi,           -kPi,
                             kTwoPi,  -kTwoPi,     kTwoPi + kPi, 2 * kTwoPi, std::nextafter(2 * kTwoPi, 0.0),
                             -3 * kPi, 7 * kTwoPi + 0.5, 1e300,   kInf,       -kInf,         kNaN};
    for (double x : values) {
        const double want = std::fmod(x, kTwoPi);
        const double got = remainderTwoPi(x);
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got)) << x;
            continue;
        }
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << x;
        EXPECT_EQ(got, want) << x;
    }
}

TEST(Geodesy, MinutesToGo) {
    struct Case {
        double distance, groundSpeed, minutes;
    };
    const Case cases[] = {
        {120, 480, 15.0},  {100, 10, 999.9}, {100, 9, 999.9},  {10000, 100, 999.9},
        {-5, 100, 0.0},    {0, 300, 0.0},    {1, 10.5, 60.0 / 10.5},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(minutesToGo(c.distance, c.groundSpeed), c.minutes)
            << c.distance << " nm at " << c.groundSpeed << " kt";
    }
}

TEST(Geodesy, AngleWrapping) {
    struct Case {
        double angle, wrapped360, wrapped180;
    };
    const Case cases[] = {
        {720, 360, 360},   {360, 360, 0},     {-10, 350, -10},  {-400, -40, -40},
        {400, 40, 40},     {1080.5, 360.5 - 360, 720.5}, {0, 0, 0},
        {180, 180, 180},   {-180, 180, -180}, {190, 190, -170}, {-190, 170, 170},
        {540, 180, 180},   {-600, -240, -240}, {600, 240, 240},  // one correction only
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrap360(c.angle), c.wrapped360) << "wrap360 " << c.angle;
        EXPECT_EQ(wrap180(c.angle), c.wrapped180) << "wrap180 " << c.angle;
    }
}

TEST(Geodesy, Wrap360EndsForHugeAngles) {
    double w = wrap360(1e20);
    EXPECT_GT(w, 0.0);
    EXPECT_LE(w, 360.0);
    EXPECT_TRUE(std::isnan(wrap360(kInf)));
}

TEST(Geodesy, WrapLatLon) {
    struct Case {
        GeoPoint in, out;
    };
    const Case cases[] = {
        {{95, -190}, {-85, 170}},
        {{91, 0}, {-89, 0}},  // not mirrored over the pole
        {{-91, 181}, {89, -179}},
        {{90, 180}, {90, 180}},
        {{-90, -180}, {-90, -180}},
        {{200, 0}, {20, 0}},  // one correction only
    };
    for (const Case& c : cases) {
        GeoPoint p = c.in;
        wrapLatLon(p);
        EXPECT_EQ(p.latitude, c.out.latitude) << c.in.latitude << "," << c.in.longitude;
        EXPECT_EQ(p.longitude, c.out.longitude) << c.in.latitude << "," << c.in.longitude;
    }
}

TEST(Rounding, HalfAwayFromZero) {
    struct Case {
        double x;
        int32_t rounded;
    };
    const Case cases[] = {
        {0.49999999999999994, 1},  // the sum rounds up; std::round would say 0
        {-0.49999999999999994, -1},
        {0.5, 1},     {-0.5, -1},  {1.4999, 1}, {-1.5, -2}, {2.5, 3},
        {-0.4, 0},    {0.0, 0},    {-0.0, 0},   {45.5, 46}, {-4.5, -5},
        {2147483646.6, INT32_MAX}, {-2147483648.4, INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(roundToInt(c.x), c.rounded) << c.x;
}

TEST(Rounding, NoUndefinedConversions) {
    struct Case {
        double x;
        int32_t rounded, truncated;
    };
    const Case cases[] = {
        {kNaN, 0, 0},
        {kInf, INT32_MAX, INT32_MAX},
        {-kInf, INT32_MIN, INT32_MIN},
        {1e10, INT32_MAX, INT32_MAX},
        {-1e10, INT32_MIN, INT32_MIN},
        {2147483647.7, INT32_MAX, INT32_MAX},
        {-2147483648.7, INT32_MIN, INT32_MIN},
        {1.9, 2, 1},
        {-1.9, -2, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roundToInt(c.x), c.rounded) << c.x;
        EXPECT_EQ(truncateToInt(c.x), c.truncated) << c.x;
    }
}

}  // namespace
}  // namespace ins
