// The verdict comes from the aircraft's true path alone: closest approach to
// each route point in the plan's order, the arrival where the path ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/crew/verdict.h"

namespace {

using crew::TrackPoint;

crew::FlightPlan plan(std::vector<host::LatLon> points) {
    crew::FlightPlan p;
    p.departure = {"DEP", points.front(), 0.0, 1};
    p.destination = {"DST", points.back(), 0.0, 2};
    for (std::size_t i = 0; i < points.size(); ++i) p.waypoints.push_back({"P" + std::to_string(i), points[i], 0.0, int(3 + i)});
    return p;
}

// A path along the given corners, a point every 0.02 degrees.
std::vector<TrackPoint> path(std::vector<host::LatLon> corners) {
    std::vector<TrackPoint> t;
    double time = 0.0;
    for (std::size_t i = 0; i + 1 < corners.size(); ++i)
        for (int k = 0; k < 100; ++k) {
            const double f = k / 100.0;
            t.push_back({time++, {corners[i].latitude + f * (corners[i + 1].latitude - corners[i].latitude),
                                  corners[i].longitude + f * (corners[i + 1].longitude - corners[i].longitude)}});
        }
    t.push_back({time, corners.back()});
    return t;
}

TEST(Verdict, JudgedFromThePathInThePlansOrder) {
    // Along the equator from 0 E to 3 E through points at 1 E and 2 E.
    const crew::FlightPlan p = plan({{0, 0}, {0, 1}, {0, 2}, {0, 3}});
    struct Case {
        const char* what;
        std::vector<host::LatLon> corners;
        bool flown;
        std::vector<bool> within;  // route points before the destination
        bool arrival;
        int exit;
    } cases[] = {
        {"on the route", {{0, 0}, {0, 3}}, true, {true, true}, true, 0},
        {"3 nm north of it", {{0.05, 0}, {0.05, 3}}, true, {true, true}, true, 0},
        {"6 nm north of it", {{0.1, 0}, {0.1, 3}}, true, {false, false}, true, 1},
        // Past 2 E first, then back to 1 E: in the plan's order 1 E comes
        // first, so 2 E is judged only after it and is missed by the return.
        {"the points in the wrong order", {{0, 0}, {1, 0.5}, {0, 2}, {1, 1.5}, {0, 1}, {1, 2}, {0, 3}}, true, {true, false}, true, 1},
        {"stopped before the end", {{0, 0}, {0, 2.5}}, false, {true, true}, false, 1},
        {"ends 12 nm short", {{0, 0}, {0, 2.8}}, true, {true, true}, false, 1},
    };
    for (const Case& c : cases) {
        const crew::Verdict v = crew::judgeFlight(p, path(c.corners), c.flown, c.flown ? "" : "stopped");
        ASSERT_EQ(v.points.size(), c.within.size()) << c.what;
        for (std::size_t i = 0; i < c.within.size(); ++i) EXPECT_EQ(v.points[i].within, c.within[i]) << c.what << ", point " << i;
        EXPECT_EQ(v.arrivalWithin, c.arrival) << c.what;
        EXPECT_EQ(v.exitStatus(), c.exit) << c.what;
    }
}

TEST(Verdict, NoPathNoArrival) {
    const crew::Verdict v = crew::judgeFlight(plan({{0, 0}, {0, 1}}), {}, false, "the units did not align");
    EXPECT_FALSE(v.arrivalNm.has_value());
    EXPECT_FALSE(v.arrivalWithin);
    EXPECT_EQ(v.exitStatus(), 1);
}

// The share of the route flown follows the true position across the
// antimeridian, over the pole and round a sharp turn.
TEST(RouteProgress, ShareFlownAcrossTheAntimeridianAndThePole) {
    struct Case {
        std::vector<host::LatLon> route;
        std::vector<host::LatLon> flown;
        double share;
    } cases[] = {
        {{{-17, 179}, {-17, -179}, {-17, -177}}, {{-17, 179}, {-17, -179}, {-17, -178}}, 0.75},
        {{{80, 0}, {90, 0}, {80, 180}}, {{80, 0}, {85, 0}, {89.99, 0}, {85, 180}}, 0.75},
        // Out and back: the turn is cut 9 nm short of the far point, which
        // still counts as passed once the aircraft heads back.
        {{{0, 0}, {0, 2}, {0, 0}}, {{0, 0}, {0, 1}, {0, 1.8}, {0.05, 1.85}, {0, 1.5}, {0, 1}}, 0.75},
    };
    for (const Case& c : cases) {
        crew::RouteProgress progress(plan(c.route));
        for (const host::LatLon& at : c.flown) progress.update(at);
        EXPECT_NEAR(progress.shareFlown(), c.share, 0.01);
    }
}

TEST(FlightBound, GrowsWithTheRoute) {
    const double hop = crew::flightBoundSeconds(plan({{51, 0}, {53, -6}}));
    const double ocean = crew::flightBoundSeconds(plan({{51, 0}, {40, -74}}));
    EXPECT_GT(hop, 1.5 * (1800 + 3600));
    EXPECT_NEAR(ocean - hop, 1.5 * (crew::routeLengthNm(plan({{51, 0}, {40, -74}})) - crew::routeLengthNm(plan({{51, 0}, {53, -6}}))) /
                                 400.0 * 3600.0,
                1.0);
}

}  // namespace
