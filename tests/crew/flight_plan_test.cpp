// The .pln reader: the simulator's notation read back to the hundredth of a
// minute, both waypoint layouts the simulator writes, and every refusal
// naming the file and the line at fault.
#include <gtest/gtest.h>

#include <string>

#include "host/crew/flight_plan.h"

namespace {

using crew::FlightPlan;
using crew::parseFlightPlan;
using crew::parsePlanCoordinate;
using crew::PlanError;

// The plan uses both waypoint layouts. waypoint.0 is the long form, with empty fields and the
// ident in the fourth field. waypoint.1 names its ident 5315N and gives its longitude in seconds.
// waypoint.2 is the short form. The "; a comment" line is skipped, and waypoint.7 under [other] is
// ignored, so exactly three waypoints are read.
const char* const kPlan =
    "[flightplan]\n"
    "title=EINN to CYQX\n"
    "cruising_altitude=35000\n"
    "departure_id=EINN, N52* 42.12', W8* 55.49', +000046.00\n"
    "destination_id=CYQX, N48* 56.20', W54* 34.06', +000461.00\n"
    "; a comment\n"
    "waypoint.0=, EINN, , EINN, A, N52* 42.12', W8* 55.49', +000046.00,\n"
    "waypoint.1=K1, 5315N, I, N53* 0.00', W15* 0' 30.00\", +000000.00,\n"
    "waypoint.2=CYQX, A, N48* 56.20', W54* 34.06', +000461.00\n"
    "[other]\n"
    "waypoint.7=whatever\n";

// The expected values are traced through kPlan.
TEST(FlightPlan, ReadsAirportsWaypointsAndBothLayouts) {
    FlightPlan p = parseFlightPlan(kPlan, "p.pln");
    EXPECT_EQ(p.title, "EINN to CYQX");
    EXPECT_EQ(p.cruiseAltitudeFeet, 35000.0);
    EXPECT_EQ(p.departure.ident, "EINN");
    // N52* 42.12' gives 52 + 42.12/60 = 52.702 degrees.
    EXPECT_NEAR(p.departure.position.latitude, 52.0 + 42.12 / 60.0, 1e-12);
    // A W hemisphere makes the longitude negative.
    EXPECT_NEAR(p.departure.position.longitude, -(8.0 + 55.49 / 60.0), 1e-12);
    EXPECT_EQ(p.destination.elevationFeet, 461.0);
    ASSERT_EQ(p.waypoints.size(), 3u);
    EXPECT_EQ(p.waypoints[0].ident, "EINN");
    EXPECT_EQ(p.waypoints[1].ident, "5315N");
    // W15* 0' 30.00" gives -(15 + 30/3600), about -15.00833 degrees.
    EXPECT_NEAR(p.waypoints[1].position.longitude, -(15.0 + 30.0 / 3600.0), 1e-12);
    EXPECT_EQ(p.waypoints[1].line, 8);
    EXPECT_EQ(p.waypoints[2].ident, "CYQX");
    // route() leaves out the first waypoint, so three waypoints give a route of two. The check at
    // the end of RefusalsNameFileAndLine shows the same: 100 waypoints give a route of 99.
    ASSERT_EQ(p.route().size(), 2u);
    EXPECT_EQ(p.route().back().ident, "CYQX");
}

// The latitude flag decides which hemisphere letters and which range are accepted. That is why
// "E51..." is refused as a latitude and "N1234..." is refused as a longitude.
TEST(FlightPlan, CoordinateNotation) {
    struct Case {
        const char* text;
        bool latitude;
        bool ok;
        double degrees;
    } cases[] = {
        {"N51* 28.65'", true, true, 51.4775},
        {"S33* 56.76'", true, true, -(33.0 + 56.76 / 60.0)},
        {"W0* 27.68'", false, true, -(27.68 / 60.0)},
        {"E179* 59.99'", false, true, 179.0 + 59.99 / 60.0},
        {"N90* 0.00'", true, true, 90.0},
        {"N89* 59' 59.99\"", true, true, 89.0 + 59.0 / 60.0 + 59.99 / 3600.0},
        {"N90* 0.01'", true, false, 0},
        {"E180* 0.01'", false, false, 0},
        {"N51* 60.00'", true, false, 0},
        {"N51 28.65'", true, false, 0},
        {"N51* 28.65", true, false, 0},
        {"E51* 28.65'", true, false, 0},
        {"N51* 28.65' 61\"", true, false, 0},
        {"N51* -2.00'", true, false, 0},
        {"N1234* 0.00'", false, false, 0},
        {"", true, false, 0},
    };
    for (const Case& c : cases) {
        // d is checked only for cases that are accepted; a refused case may leave d untouched.
        double d = -999.0;
        EXPECT_EQ(parsePlanCoordinate(c.text, c.latitude, d), c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(d, c.degrees, 1e-12) << c.text;
        }
    }
    double back = 0.0;
    // formatPlanCoordinate's text, parsed again, must give back the same degrees to within 1e-9.
    ASSERT_TRUE(parsePlanCoordinate(crew::formatPlanCoordinate(-(8.0 + 55.49 / 60.0), false), false, back));
    EXPECT_NEAR(back, -(8.0 + 55.49 / 60.0), 1e-9);
}

std::string planWith(const std::string& lines) {
    return "[flightplan]\n"
           "departure_id=EINN, N52* 42.12', W8* 55.49', +000046.00\n"
           "destination_id=CYQX, N48* 56.20', W54* 34.06', +000461.00\n" +
           lines;
}

// n waypoints from EINN to CYQX, the ones between at N50 W20.
std::string manyWaypoints(int n) {
    // The first and last waypoints sit on the departure and destination airports, so the ends of
    // the route agree with them. The middle ones all sit at N50 W20, named W1, W2 and so on in the
    // short layout.
    std::string s;
    for (int i = 0; i < n; ++i) {
        const char* at = i == 0 ? "N52* 42.12', W8* 55.49'" : i == n - 1 ? "N48* 56.20', W54* 34.06'" : "N50* 0.00', W20* 0.00'";
        s += "waypoint." + std::to_string(i) + "=W" + std::to_string(i) + ", I, " + at + "\n";
    }
    return s;
}

TEST(FlightPlan, RefusalsNameFileAndLine) {
    const std::string two = "waypoint.0=EINN, A, N52* 42.12', W8* 55.49'\nwaypoint.1=CYQX, A, N48* 56.20', W54* 34.06'\n";
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"[other]\nx=1\n", "p.pln:2: no [flightplan] section"},
        {"[flightplan]\ndestination_id=CYQX, N48* 56.20', W54* 34.06'\n" + two, "p.pln:4: [flightplan] has no departure_id"},
        {planWith("this line has no equals sign\n" + two), "p.pln:4: not a [section] header"},
        {planWith("[flightplan\n"), "p.pln:4: not a [section] header"},
        {planWith(two + "waypoint.3=X, I, N50* 0.00', W20* 0.00'\n"), "p.pln:6: waypoint.3 follows no waypoint.2"},
        {planWith("waypoint.0=EINN, A, N52* 42.12', W8* 55.49'\nwaypoint.1=X, I, N95* 0.00', W20* 0.00'\n"),
         "p.pln:5: waypoint.1: no latitude"},
        {planWith("waypoint.0=EINN, A, N52* 42.12', W8* 55.49'\nwaypoint.1=X, I, N50* 0.00', W200* 0.00'\n"),
         "p.pln:5: waypoint.1: 'W200* 0.00'' is not a longitude"},
        {planWith("waypoint.0=EINN, A, N52* 42.12', W8* 55.49'\nwaypoint.1=X, I, N50* 0.00', W20* 0.00', high\n"),
         "p.pln:5: waypoint.1: 'high' is not an altitude"},
        {planWith("waypoint.0=EINN, A, N52* 42.12', W8* 55.49'\nwaypoint.1=X, I, N50* 0.00', \x1b[2J\n"),
         "p.pln:5: waypoint.1: '\\x1B[2J' is not a longitude"},
        {planWith("waypoint.0=, , A, N52* 42.12', W8* 55.49'\n"), "p.pln:4: waypoint.0: no identifier"},
        {planWith(two + "departure_id=EGLL, N51* 28.65', W0* 27.68'\n"), "p.pln:6: 'departure_id' given twice"},
        {planWith("cruising_altitude=99000\n" + two), "p.pln:4: cruising_altitude must be feet 1000..45000"},
        {planWith("waypoint.x=X, I, N50* 0.00', W20* 0.00'\n"), "p.pln:4: 'waypoint.x': a waypoint number"},
        {planWith("title=" + std::string(300, 'x') + "\n" + two), "p.pln:4: line longer than"},
        {planWith(std::string("title=a\0b\n", 10) + two), "p.pln:4: a NUL byte"},
        {planWith(""), "p.pln:3: the plan has no waypoint.N lines: nothing to fly"},
        {planWith("waypoint.0=EINN, A, N52* 42.12', W8* 55.49'\n"), "p.pln:4: the plan has only its departure"},
        {planWith(manyWaypoints(101)), "the plan has 101 waypoints; the crew flies at most 100"},
        {"[flightplan]\ndeparture_id=EINN, N52* 42.12'\n", "p.pln:2: departure_id needs 'IDENT, LATITUDE, LONGITUDE"},
        // The airports and the ends of the route must agree: a plan judged
        // against an airport it never flies to is refused.
        {"[flightplan]\ndeparture_id=EINN, N52* 42.12', W8* 55.49'\ndestination_id=PHNL, N21* 19.07', W157* 55.35'\n" + two,
         "p.pln:3: destination_id PHNL is"},
        {"[flightplan]\ndeparture_id=EGLL, N51* 28.65', W0* 27.68'\ndestination_id=CYQX, N48* 56.20', W54* 34.06'\n" + two,
         "p.pln:2: departure_id EGLL is 320.3 nm from the first waypoint EINN (line 4)"},
    };
    // Each case must throw PlanError whose message contains the expected text. An accepted plan is
    // recorded as a failure; any other exception type escapes the test.
    for (const Case& c : cases) {
        try {
            parseFlightPlan(c.text, "p.pln");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const PlanError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what() << "\nwanted: " << c.message;
        }
    }
    // 100 waypoints is the most accepted, one fewer than the refused 101-waypoint case; leaving
    // out the first waypoint gives a route of 99.
    EXPECT_EQ(parseFlightPlan(planWith(manyWaypoints(100)), "p.pln").route().size(), 99u);
}

TEST(FlightPlan, UnreadableFileIsNamed) {
    try {
        crew::readFlightPlan("/nonexistent/plan.pln");
        FAIL();
    } catch (const PlanError& e) {
        // An unopened file has no line to name, so the message is exactly the path followed by
        // "cannot be opened".
        EXPECT_STREQ(e.what(), "/nonexistent/plan.pln: cannot be opened");
    }
}

}  // namespace
