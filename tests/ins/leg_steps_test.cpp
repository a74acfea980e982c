// The leg guidance inside the unit: the leg taken at NAV entry, the leg search
// on the FROM-TO blink, a waypoint change and a new waypoint position setting
// the leg up, and the leg values shown on the pages.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "ins/cdu/display_pages.h"
#include "ins/cdu/keypad.h"
#include "ins/nav/geodesy.h"
#include "ins/nav/leg_guidance.h"
#include "ins/unit/unit_step.h"
#include "unit_fixture.h"

namespace ins {
namespace {

using fake::UnitFixture;

// Short name for the insert key in the key sequences below.
constexpr int32_t I = kKeyInsert;
// Position of the data selector that shows the waypoint page.
constexpr int32_t kDataSelectorWaypoint = 4;

class LegSteps : public UnitFixture {
protected:
    static void enter(UnitRecord& u, int32_t n, GeoPoint p) {
        u.waypoints[n] = p;
        u.waypointEntered[n] = 1;
    }
    static void press(UnitRecord& u, std::initializer_list<int32_t> keys) {
        for (int32_t key : keys) pressKey(u, key, 0);
    }
    // The text the FROM-TO display shows, as two digits for the pair.
    static std::string shown(const UnitRecord& u) { return u.fromTo.text; }
};

TEST_F(LegSteps, NavEntryFliesTheSelectedLegWhenItsWaypointsAreEntered) {
    UnitRecord& u = unit(1);
    enter(u, 1, {48.5, 11.0});
    // Waypoint 0 is entered by the alignment, and waypoint 1 is entered above, so NAV entry
    // accepts 0-1 at once without a search.
    alignToNav(u);
    EXPECT_EQ(u.legActive, 1);
    EXPECT_EQ(u.fromTo.flags[0], 0);
    EXPECT_EQ(u.legFromIndex, 0);
    EXPECT_EQ(u.legToIndex, 1);
    runSecond();
    EXPECT_EQ(shown(u), "01");
    EXPECT_EQ(u.fromTo.blinkOn, 0);
    EXPECT_NEAR(u.distanceToGo, greatCircleDistance(u.presentPosition, {48.5, 11.0}), 1e-9);
    EXPECT_NEAR(u.distanceToGo, 30.0, 0.1);
}

TEST_F(LegSteps, LegSearchWalksOnTheBlinkUntilItFindsAnEnteredWaypoint) {
    UnitRecord& u = unit(1);
    enter(u, 3, {48.5, 11.5});
    alignToNav(u);
    EXPECT_EQ(u.legActive, 0);
    EXPECT_EQ(u.fromTo.flags[0], 1);
    std::vector<std::string> walked;
    // Records each new display text once per change. The walk stops when a leg becomes active,
    // with 12 seconds as an upper bound. Only waypoint 3 is entered, so the pairs go 01, 21, 23
    // and then direct as 03.
    for (int32_t second = 0; second < 12 && u.legActive == 0; ++second) {
        runSecond();
        if (walked.empty() || walked.back() != shown(u)) walked.push_back(shown(u));
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"01", "21", "23", "03"}));
    EXPECT_EQ(u.legActive, 1);
    EXPECT_EQ(u.fromTo.blinkOn, 0);
    EXPECT_EQ(u.legToIndex, 3);
    EXPECT_NEAR(u.legCourse, initialBearing(u.waypoints[0], {48.5, 11.5}), 1e-9);
}

TEST_F(LegSteps, CompletedWaypointChangeSetsUpTheTypedLeg) {
    UnitRecord& u = unit(1);
    enter(u, 1, {48.5, 11.0});
    enter(u, 2, {48.5, 12.0});
    alignToNav(u);
    u.legEnded = 1;
    u.alertBlinkOn = 1;
    // Typing WPT CHG 1 2 alone does not change the leg; the TO is still 1 until insert completes
    // the entry.
    press(u, {kKeyWptChg, 1, 2});
    EXPECT_EQ(u.legToIndex, 1);
    pressKey(u, I, 0);
    EXPECT_EQ(u.legFromIndex, 1);
    EXPECT_EQ(u.legToIndex, 2);
    EXPECT_NEAR(u.legCourse, initialBearing({48.5, 11.0}, {48.5, 12.0}), 1e-12);
    EXPECT_EQ(u.legEnded, 0);
    EXPECT_EQ(u.alertBlinkOn, 0);
}

TEST_F(LegSteps, NewPositionOfTheToWaypointSetsUpTheLegAgain) {
    UnitRecord& u = unit(1);
    enter(u, 1, {48.5, 11.0});
    alignToNav(u);
    const double before = u.legCourse;
    u.dataSelector = kDataSelectorWaypoint;
    selectPage(u, kPageOfDataSelector);
    u.waypointSelector = 1;
    // E 012°00.0'
    press(u, {6, 0, 1, 2, 0, 0, 0, I});
    // Inserting the new longitude for waypoint 1, the TO of the active leg, takes the course again
    // from waypoint 0. Moving the end a degree east swings the course by more than 30 degrees.
    EXPECT_EQ(u.waypoints[1].longitude, 12.0);
    EXPECT_NEAR(u.legCourse, initialBearing(u.waypoints[0], {48.5, 12.0}), 1e-12);
    EXPECT_GT(u.legCourse, before + 30.0);
}

}  // namespace
}  // namespace ins
