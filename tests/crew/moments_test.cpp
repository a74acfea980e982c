// The moments of the event-named panel pictures: the ocean leg of a plan,
// each event taken once and when it happens, and the log's words for the
// events a flight never had.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/crew/moments.h"
#include "host/crew/verdict.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = EXAMPLES_DIR;

double routeLength(const crew::FlightPlan& plan) {
    crew::RouteProgress p(plan);
    return p.totalNm();
}

TEST(Moments, OceanLegIsTheLongestStretchBeyondEveryStation) {
    const crew::FlightPlan atlantic = crew::readFlightPlan(kExamples / "ocean" / "EINN-CYQX.pln");
    const auto stations = host::readNavaids(kExamples / "navaids" / "EINN-CYQX.txt");
    const double length = routeLength(atlantic);

    // With the coasts' stations: it begins past 180 nm of Shannon and ends
    // short of the stations at Gander and St. John's.
    const auto leg = crew::oceanLeg(atlantic, stations);
    ASSERT_TRUE(leg.has_value());
    EXPECT_GT(leg->startNm, 150.0);
    EXPECT_LT(leg->startNm, 260.0);
    EXPECT_LT(leg->endNm, length - 150.0);
    EXPECT_GT(leg->endNm, length - 400.0);

    // Without a list the whole route is beyond reach.
    const auto whole = crew::oceanLeg(atlantic, {});
    ASSERT_TRUE(whole.has_value());
    EXPECT_NEAR(whole->startNm, 0.0, 1e-9);
    EXPECT_NEAR(whole->endNm, length, 1.0);

    // A short hop with a station at each end has none.
    const crew::FlightPlan hop = crew::readFlightPlan(kExamples / "atlas" / "EGLL-EIDW.pln");
    EXPECT_FALSE(crew::oceanLeg(hop, {{"LON", hop.departure.position, 80.0}, {"DUB", hop.destination.position, 200.0}}));
}

TEST(Moments, EachEventOnceWhenItHappens) {
    const crew::FlightPlan plan = crew::readFlightPlan(kExamples / "ocean" / "EINN-CYQX.pln");
    const auto stations = host::readNavaids(kExamples / "navaids" / "EINN-CYQX.txt");
    const auto leg = crew::oceanLeg(plan, stations);
    ASSERT_TRUE(leg.has_value());
    crew::MomentWatch watch(plan, stations);
    using M = crew::Moment;
    EXPECT_TRUE(watch.happened(M::nav));
    EXPECT_FALSE(watch.happened(M::nav)) << "a second NAV picture";

    const double elevation = plan.destination.elevationFeet;
    // What the flight shows (phase, on the ground, altitude, the
    // destination's elevation, nm flown along the route, a DME update
    // begun, the mix's conditions), and the pictures due then.
    const struct {
        const char* what;
        crew::FlightNow now;
        std::vector<M> due;
    } steps[] = {
        {"taxi: nothing yet, though the mix's conditions hold", {"taxi", true, 46, elevation, 0, false, true}, {}},
        {"climbing, DME updating began", {"climb", false, 9000, elevation, 40, true, false}, {M::firstDmeUpdate}},
        {"still updating", {"climb", false, 20000, elevation, 80, true, false}, {}},
        {"the mix begins", {"cruise", false, 35000, elevation, 300, true, true}, {M::mixStart}},
        {"just short of halfway along the ocean leg", {"cruise", false, 35000, elevation, leg->middleNm() - 1.0, true, true}, {}},
        {"halfway", {"cruise", false, 35000, elevation, leg->middleNm() + 1.0, true, true}, {M::midOcean}},
        {"top of descent", {"descent", false, 34900, elevation, 1500, true, false}, {M::topOfDescent}},
        {"descending, high", {"descent", false, 8000, elevation, 1600, true, false}, {}},
        {"before landing", {"descent", false, 3000, elevation, 1650, true, false}, {M::beforeLanding}},
        {"touchdown", {"rollout", true, 496, elevation, 1660, true, false}, {}},
    };
    for (const auto& s : steps) EXPECT_EQ(watch.due(s.now), s.due) << s.what;
    // Every event had its picture but the alignment and takeoff, which the
    // crew takes itself and this test did not.
    const auto missed = watch.missed(true);
    ASSERT_EQ(missed.size(), 2u);
    EXPECT_EQ(missed[0], "no picture 1-align.png of the alignment: the flight had no such moment");
    EXPECT_EQ(missed[1], "no picture 3-takeoff.png of takeoff: the flight had no such moment");
}

TEST(Moments, AFlightWithoutAnEventGetsNoPictureOfItAndSaysWhy) {
    const crew::FlightPlan hop = crew::readFlightPlan(kExamples / "atlas" / "EGLL-EIDW.pln");
    const std::vector<host::Navaid> stations{{"LON", hop.departure.position, 80.0}, {"DUB", hop.destination.position, 200.0}};
    crew::MomentWatch watch(hop, stations);
    for (crew::Moment m : {crew::Moment::align, crew::Moment::nav, crew::Moment::takeoff}) watch.happened(m);
    crew::FlightNow now;
    now.phase = "cruise";
    now.onGround = false;
    now.altitudeFeet = 20000;
    for (double flown = 0; flown < 250; flown += 10) {
        now.flownNm = flown;
        EXPECT_TRUE(watch.due(now).empty()) << flown;
    }
    const std::vector<std::string> expected = {
        "no picture 4-first-dme-update.png of the first DME update: no DME update in this flight",
        "no picture 5-mix-start.png of the start of the triple mix: the triple mix never began in this flight",
        "no picture 6-mid-ocean.png of halfway along the ocean leg: every part of the route is within 180 nm of a DME station: no "
        "ocean leg",
        "no picture 7-top-of-descent.png of top of descent: the flight stopped before it",
        "no picture 8-before-landing.png of the approach before landing: the flight stopped before it",
    };
    // A stopped flight says so for every event it did not reach; it had no
    // ocean leg to reach.
    const std::vector<std::string> stopped = {
        "no picture 4-first-dme-update.png of the first DME update: the flight stopped before it",
        "no picture 5-mix-start.png of the start of the triple mix: the flight stopped before it",
        expected[2],
        expected[3],
        expected[4],
    };
    EXPECT_EQ(watch.missed(false), stopped);
    watch.due({"descent", false, 20000, 0, 200, false, false});
    watch.due({"descent", false, 1000, 0, 240, false, false});
    EXPECT_EQ(watch.missed(true), std::vector<std::string>(expected.begin(), expected.begin() + 3));
}

}  // namespace
