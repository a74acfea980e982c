// The CDU's display pages: which page the selectors choose, what each page
// writes with its dots and letters, when it rewrites, and the FROM-TO
// display. Leg values are set directly in the record, as the leg guidance
// leaves them.
#include "ins/cdu/display_pages.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "ins/frame/module_state.h"
#include "ins/cdu/from_to.h"
#include "ins/unit/code_store.h"
#include "ins/unit/mode_selector.h"
#include "unit_fixture.h"

namespace ins {
namespace {

using Dots = std::array<int32_t, 4>;  // upper 1, upper 2, lower 1, lower 2
// kPosition is the pattern set wherever a latitude or longitude is shown, and kTenths is the one
// on the time to go.
constexpr Dots kNone = {0, 0, 0, 0};
constexpr Dots kPosition = {0, 1, 1, 0};
constexpr Dots kTenths = {0, 0, 1, 0};

class DisplayPages : public ::testing::Test {
protected:
    void SetUp() override { reset(); }

    // Unit 1 navigating on the leg 0 -> 1, at a wall-clock second.
    static void reset() {
        // Starting from resetModuleState gives each case the same record, whatever an earlier case
        // left behind.
        resetModuleState();
        UnitRecord& u = unit();
        u.knobPosition = kModeNav;
        u.mode = kModeNav;
        u.powered = 1;
        u.computing = 1;
        u.navigating = 1;
        u.fromTo.fromWaypoint = 0;
        u.fromTo.toWaypoint = 1;
        u.wallClock = 1000;
    }

    static UnitRecord& unit() { return units[0]; }
    static std::string left() { return unit().leftDisplay.text; }
    static std::string right() { return unit().rightDisplay.text; }
    static Dots dots(const DisplayField& field) { return {field.dots[0], field.dots[1], field.dots[2], field.dots[3]}; }
    // Only the first counter is read here; CountersMoveOnEveryChangeAndNotOtherwise checks that
    // the other two track it.
    static int32_t changes(const DisplayField& field) { return field.changeCount[0]; }
};

TEST_F(DisplayPages, TheDataSelectorAndHoldChooseThePage) {
    UnitRecord& u = unit();
    // With kPageOfDataSelector the page is 2 * selector + hold, so selector 3 with HOLD gives page
    // 7.
    for (int32_t selector = 0; selector < 8; ++selector) {
        for (uint8_t hold : {0, 1}) {
            u.dataSelector = selector;
            u.holdOn = hold;
            selectPage(u, kPageOfDataSelector);
            EXPECT_EQ(u.currentPage, 2 * selector + hold);
        }
    }
    u.holdOn = 1;
    // selectPageWithHold turns the test-mode page into its held form when HOLD is on, and leaves
    // the input page as given when HOLD is off.
    selectPageWithHold(u, kPageTestMode);
    EXPECT_EQ(u.currentPage, kPageTestModeHold);
    u.holdOn = 0;
    selectPageWithHold(u, kPageInput);
    EXPECT_EQ(u.currentPage, kPageInput);

    // A selector or page index no page has leaves the current page alone.
    for (int32_t selector : {8, -1, 1000}) {
        u.dataSelector = selector;
        selectPage(u, kPageOfDataSelector);
        EXPECT_EQ(u.currentPage, kPageInput);
    }
    for (int32_t page : {20, -2}) {
        selectPage(u, page);
        EXPECT_EQ(u.currentPage, kPageInput);
    }
}

TEST_F(DisplayPages, TrackPageShowsHeadingBelowSeventyFiveKnots) {
    struct Case {
        double groundSpeed, residual, heading, track;
        const char* left;
        const char* right;
    };
    // Below 75 kt the left display shows the true heading in tenths, so 274.5 reads 2745. From 75
    // kt it shows the track: 280.04 rounds to 2800, and a track of -1.0 wraps to 3590. The right
    // display shows the speed rounded to whole knots, so 74.9 reads 75. With a residual of 80.2
    // the right display reads 80, while the left still shows the heading because groundSpeed stays
    // under 75.
    const Case cases[] = {
        {74.9, 0.0, 274.5, 280.0, "2745", "  75"},
        {75.0, 0.0, 274.5, 280.04, "2800", "  75"},
        {300.0, 0.0, 10.0, -1.0, "3590", " 300"},
        {74.9, 80.2, 274.5, 280.0, "2745", "  80"},  // the residual speed of a unit at rest
    };
    for (const Case& c : cases) {
        reset();
        UnitRecord& u = unit();
        u.groundSpeed = c.groundSpeed;
        u.residualGroundSpeed = c.residual;
        u.trueHeading = c.heading;
        u.track = c.track;
        selectPage(u, kPageTrackGroundSpeed);
        EXPECT_EQ(left(), c.left);
        EXPECT_EQ(right(), c.right);
        // Lower 1 carries the tenths dot, and upper 1 is lit as well on this page.
        EXPECT_EQ(dots(u.leftDisplay), (Dots{1, 0, 1, 0}));
        EXPECT_EQ(dots(u.rightDisplay), kNone);
    }
}

TEST_F(DisplayPages, DriftAngleIsTheRoundedWindCorrectionAngle) {
    struct Case {
        double groundSpeed, windCorrectionAngle;
        const char* right;
    };
    // The angle rounds to whole degrees, positive showing L and negative R, so 4.5 reads 5L. -0.4
    // rounds to 0 and shows no letter. At 75 kt, 0.6 reads 1L; below 75 kt the page shows 0
    // whatever the angle.
    const Case cases[] = {
        {80.0, 4.5, "5L"}, {80.0, -4.5, "5R"}, {80.0, -0.4, "0"}, {75.0, 0.6, "1L"}, {74.9, 10.0, "0"},
    };
    for (const Case& c : cases) {
        reset();
        UnitRecord& u = unit();
        u.groundSpeed = c.groundSpeed;
        u.windCorrectionAngle = c.windCorrectionAngle;
        u.trueHeading = 95.04;
        selectPage(u, kPageHeadingDrift);
        // 95.04 degrees reads 950 in tenths, right-aligned in four places.
        EXPECT_EQ(left(), " 950");
        EXPECT_EQ(right(), c.right) << c.groundSpeed << " kt, " << c.windCorrectionAngle;
    }
}

TEST_F(DisplayPages, CrossTrackAndTrackAngleError) {
    struct Case {
        const char* what;
        double groundSpeed, crossTrack, trackAngleError, heading, desiredTrack;
        uint8_t wptChg;
        const char* left;
        const char* right;
    };
    // Cross-track shows in tenths of a nautical mile, R for positive and L for negative or zero:
    // 0.5 reads 05R, -0.54 reads 05L, 0.04 reads 00L, and 1234.5 is held at 9999R. The track-angle
    // error rounds to whole degrees, -3.4 to 3L and 3.5 to 4R. Below 75 kt the right display
    // compares heading with desired track instead: heading 10 against 350 reads 20R across north,
    // and the reverse reads 20L. With WPT CHG lit, the edit leg gives 2.26 nm as 23L and 12.5
    // degrees as 13R.
    const Case cases[] = {
        {"right of the leg", 200.0, 0.5, -3.4, 0.0, 0.0, 0, "  05R", "3L"},
        {"left of the leg", 200.0, -0.54, 3.5, 0.0, 0.0, 0, "  05L", "4R"},
        {"on the leg", 200.0, 0.04, 0.0, 0.0, 0.0, 0, "  00L", "0L"},
        {"limited", 200.0, 1234.5, 0.0, 0.0, 0.0, 0, "9999R", "0L"},
        {"slow: heading right of the track", 74.9, 0.0, 50.0, 10.0, 350.0, 0, "  00L", "20R"},
        {"slow: heading left of the track", 74.9, 0.0, 50.0, 350.0, 10.0, 0, "  00L", "20L"},
        {"leg being entered", 200.0, 0.5, -3.4, 0.0, 0.0, 1, "  23L", "13R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        UnitRecord& u = unit();
        u.groundSpeed = c.groundSpeed;
        u.crossTrackDistance = c.crossTrack;
        u.trackAngleError = c.trackAngleError;
        u.trueHeading = c.heading;
        u.desiredTrack = c.desiredTrack;
        u.wptChgLamp = c.wptChg;
        // The leg being typed runs east along the equator; the aircraft is
        // 2.26 nm north of it, its track 12.5 degrees right of the leg.
        u.waypoints[1] = {0.0, 0.0};
        u.waypoints[2] = {0.0, 1.0};
        u.fromToEdit.fromWaypoint = 1;
        u.fromToEdit.toWaypoint = 2;
        u.presentPosition = {2.26 / 60.0, 0.5};
        u.track = 102.5;
        selectPage(u, kPageCrossTrack);
        EXPECT_EQ(left(), c.left);
        EXPECT_EQ(right(), c.right);
        // Cross-track takes the lower 2 dot, and the angle takes upper 1.
        EXPECT_EQ(dots(u.leftDisplay), (Dots{0, 0, 0, 1}));
        EXPECT_EQ(dots(u.rightDisplay), (Dots{1, 0, 0, 0}));
    }
}

TEST_F(DisplayPages, TimeToGoInTenthsOfAMinute) {
    struct Case {
        double measuredGroundSpeed, timeToGo;
        int32_t dmeMode;
        const char* right;
        Dots dots;
    };
    // Time to go shows in tenths of a minute: 0.04 reads 00, 0.6 reads 06, and 12.55 rounds to
    // 126. A measured ground speed under 10 kt, or a time of 999.9 minutes, shows 9999. DME mode
    // blanks the display and its dots.
    const Case cases[] = {
        {200.0, 0.04, 0, "00", kTenths},   {200.0, 0.6, 0, "06", kTenths},
        {200.0, 12.55, 0, " 126", kTenths}, {9.9, 12.55, 0, "9999", kTenths},
        {10.0, 999.9, 0, "9999", kTenths}, {200.0, 12.55, 1, "", kNone},
    };
    for (const Case& c : cases) {
        reset();
        UnitRecord& u = unit();
        u.measuredGroundSpeed = c.measuredGroundSpeed;
        u.groundSpeed = c.measuredGroundSpeed;
        u.timeToGo = c.timeToGo;
        u.dmeMode = c.dmeMode;
        // The sign starts at 2 so that the check below proves the page clears it.
        u.rightDisplay.sign = 2;
        selectPage(u, kPageDistanceTime);
        EXPECT_EQ(right(), c.right) << c.measuredGroundSpeed << " kt, " << c.timeToGo << " min";
        EXPECT_EQ(dots(u.rightDisplay), c.dots);
        EXPECT_EQ(u.rightDisplay.sign, 0);
    }
}

TEST_F(DisplayPages, DistanceOfTheLegTheStationOrTheLegBeingEntered) {
    struct Case {
        const char* what;
        int32_t knob, mode, navigating, legActive, dmeMode, selector;
        uint8_t wptChg;
        int32_t from, to;
        const char* left;
    };
    // 41.6 nm to go reads 42. The leg's own length, 2 degrees of latitude or 120 nm, shows when
    // there is no valid leg, while aligning, or before navigating. A FROM-TO of -1 reads 0. In DME
    // mode the distance is to the wheel's station: wheel 0 gives station 1 at 60 nm, and a
    // never-entered station reads 0. During a waypoint change the typed leg is measured, 10800 nm
    // held at 9999, or 0 while TO is -1. During a station change, the wheel's station is used even
    // though it was never entered: 180 nm.
    const Case cases[] = {
        {"flying the leg", kModeNav, kModeNav, 1, 1, 0, 0, 0, 0, 1, "  42"},
        {"no valid leg: its length", kModeNav, kModeNav, 1, 0, 0, 0, 0, 0, 1, " 120"},
        {"aligning: the leg's length", kModeAlign, kModeAlign, 1, 1, 0, 0, 0, 0, 1, " 120"},
        {"NAV before navigating", kModeNav, kModeNav, 0, 1, 0, 0, 0, 0, 1, " 120"},
        {"dark FROM-TO reads no waypoint", kModeNav, kModeNav, 1, 0, 0, 0, 0, -1, -1, "   0"},
        {"DME mode, wheel at 0: station 1", kModeNav, kModeNav, 1, 1, 1, 0, 0, 0, 1, "  60"},
        {"DME mode, station never entered", kModeNav, kModeNav, 1, 1, 1, 4, 0, 0, 1, "   0"},
        {"waypoint change", kModeNav, kModeNav, 1, 1, 0, 0, 1, 2, 3, "9999"},
        {"waypoint change, TO not typed", kModeNav, kModeNav, 1, 1, 0, 0, 1, 2, 255 - 256, "   0"},
        {"station change: the wheel's station", kModeNav, kModeNav, 1, 1, 1, 4, 1, 0, 1, " 180"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        UnitRecord& u = unit();
        u.knobPosition = c.knob;
        u.mode = c.mode;
        u.navigating = c.navigating;
        u.legActive = c.legActive;
        u.dmeMode = c.dmeMode;
        u.waypointSelector = c.selector;
        u.wptChgLamp = c.wptChg;
        u.fromTo.fromWaypoint = c.from;
        u.fromTo.toWaypoint = c.to;
        u.fromToEdit.fromWaypoint = c.from;
        u.fromToEdit.toWaypoint = c.to;
        u.distanceToGo = 41.6;
        u.presentPosition = {0.0, 0.0};
        u.waypoints[1] = {2.0, 0.0};    // 120 nm from waypoint 0
        u.waypoints[2] = {0.0, -90.0};  // 10800 nm from waypoint 3
        u.waypoints[3] = {0.0, 90.0};
        u.dmeStations[1] = {1.0, 0.0};  // 60 nm
        u.dmeStationEntered[1] = 1;
        u.dmeStations[4] = {0.0, 3.0};  // 180 nm, never entered
        selectPage(u, kPageDistanceTime);
        EXPECT_EQ(left(), c.left);
    }
    // The leg being entered keeps its full length for the time to go.
    EXPECT_NEAR(unit().editLegDistance, 0.0, 1e-9);
    // Waypoints 2 and 3 lie at longitudes -90 and 90 on the equator, 180 degrees apart at 60 nm
    // each, so 10800 nm. The full figure is kept even though the display stops at 9999.
    unit().fromToEdit.fromWaypoint = 2;
    unit().fromToEdit.toWaypoint = 3;
    unit().dmeMode = 0;
    refreshDisplays(unit());
    EXPECT_NEAR(unit().editLegDistance, 10800.0, 1e-6);
}

TEST_F(DisplayPages, WindNeedsSeventySixKnotsAndAPlausibleAirspeed) {
    struct Case {
        double groundSpeed, trueAirspeed;
        bool valid;
    };
    // Wind is valid from 76 kt of ground speed, so 75.6 fails, and with a true airspeed from 115
    // to 606 kt inclusive. Invalid wind reads 0 on both displays.
    const Case cases[] = {
        {75.6, 120.0, false}, {76.0, 120.0, true},   {200.0, 114.9, false},
        {200.0, 115.0, true}, {200.0, 606.0, true}, {200.0, 606.1, false},
    };
    for (const Case& c : cases) {
        reset();
        UnitRecord& u = unit();
        u.groundSpeed = c.groundSpeed;
        u.trueAirspeed = c.trueAirspeed;
        u.windDirection = 270.4;
        u.windSpeed = 44.5;
        u.headwindComponent = -12.7;
        SCOPED_TRACE(testing::Message() << c.groundSpeed << " kt, TAS " << c.trueAirspeed);
        selectPage(u, kPageWind);
        // 270.4 reads 270, and 44.5 rounds to 45.
        EXPECT_EQ(left(), c.valid ? "270" : "0");
        EXPECT_EQ(right(), c.valid ? " 45" : "0");
        EXPECT_EQ(dots(u.leftDisplay), c.valid ? (Dots{1, 0, 0, 0}) : kNone);

        // The held page shows the headwind component on the right, -12.7 as 12, with the left
        // digits blank and sign 2, as negative values carry elsewhere in these tests.
        selectPage(u, kPageWindHold);
        EXPECT_EQ(left(), "");
        EXPECT_EQ(u.leftDisplay.sign, c.valid ? 2 : 0);
        EXPECT_EQ(right(), c.valid ? "12" : "0");
    }
}

TEST_F(DisplayPages, UnsettledWindBlinksOnTheHeldWindPage) {
    UnitRecord& u = unit();
    u.groundSpeed = 300.0;
    u.trueAirspeed = 300.0;
    u.headwindComponent = 3.9;
    u.windUnstable = 1;
    selectPage(u, kPageWindHold);
    // Unsettled wind lights the left display with 88888 and sign 1, while the right still shows
    // the headwind, 3.9 cut to 3.
    EXPECT_EQ(left(), "88888");
    EXPECT_EQ(u.leftDisplay.sign, 1);
    EXPECT_EQ(right(), "3");

    // Once per wall-clock second, whatever the step rate; and the counters
    // move on every update so that each CDU redraws the blink.
    const int32_t before = changes(u.leftDisplay);
    // A second refresh within wall-clock second 1000 keeps the lit state, and each new second
    // flips it.
    refreshDisplays(u);
    EXPECT_EQ(left(), "88888");
    ++u.wallClock;
    refreshDisplays(u);
    EXPECT_EQ(left(), "");
    ++u.wallClock;
    refreshDisplays(u);
    EXPECT_EQ(left(), "88888");
    // Three refreshes step the counter three times, including the refresh that left the text
    // unchanged.
    EXPECT_EQ(changes(u.leftDisplay), before + 3);

    // Leaving the page ends the blink: the next visit starts dark... and lit
    // at its first new second.
    selectPage(u, kPageWind);
    EXPECT_EQ(u.windBlinkOn, 0);
    EXPECT_EQ(u.windBlinkTime, 0);
    u.windUnstable = 0;
    selectPage(u, kPageWindHold);
    EXPECT_EQ(left(), "");
}

TEST_F(DisplayPages, StatusPageShowsNavCodesStatusAndQuality) {
    struct Case {
        const char* what;
        int32_t knob, mode, group, code, shownSlot, status, quality;
        const char* right;
    };
    // The last two digits are the align status and the navigation quality, so 5 and 4 read 54. For
    // the same stored group 3 and code 25, shownSlot -1 makes the first three read 103 and slot 0
    // makes them read 125. An aligning unit with no code reads 0 followed by three spaces.
    const Case cases[] = {
        {"group shown", kModeNav, kModeNav, 3, 25, -1, 5, 4, "103 54"},
        {"code shown", kModeNav, kModeNav, 3, 25, 0, 5, 4, "125 54"},
        {"no codes, aligning", kModeNav, kModeAlign, 0, 0, -1, 9, 5, "0   95"},
        {"knob ahead of the mode", kModeAttitude, kModeNav, 6, 56, -1, 1, 4, "006 14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        UnitRecord& u = unit();
        u.knobPosition = c.knob;
        u.mode = c.mode;
        if (c.group != 0) storeCode(u, kCodeActive, c.group, c.code);
        if (c.group != 0) u.codeStore[c.group].shownSlot = c.shownSlot;
        u.alignStatus = c.status;
        u.navQuality = c.quality;
        u.desiredTrack = 274.4;
        selectPage(u, kPageDesiredTrackStatus);
        // The desired track of 274.4 shows in whole degrees.
        EXPECT_EQ(left(), "274");
        EXPECT_EQ(right(), c.right);
    }
}

TEST_F(DisplayPages, DesiredTrackOfTheLegBeingEnteredAndTheHeldPage) {
    UnitRecord& u = unit();
    u.desiredTrack = 10.0;
    u.wptChgLamp = 1;
    u.fromToEdit.fromWaypoint = 2;
    u.fromToEdit.toWaypoint = 3;
    u.waypoints[2] = {0.0, 0.0};
    u.waypoints[3] = {0.0, -1.0};
    // With WPT CHG lit, the desired track is that of the typed leg 2 to 3, due west along the
    // equator, so 270 replaces the stored 10.
    selectPage(u, kPageDesiredTrackStatus);
    EXPECT_EQ(left(), "270");

    selectPage(u, kPageDesiredTrackStatusHold);
    EXPECT_EQ(left(), "11 17");
    EXPECT_EQ(dots(u.leftDisplay), kNone);
}

TEST_F(DisplayPages, WaypointPageShowsWaypointsStationsAndElevations) {
    struct Case {
        const char* what;
        int32_t dmeMode, elevation, selector;
        const char* left;
        int32_t leftSign;
        const char* right;
        int32_t rightSign;
        Dots rightDots;
    };
    // Positions read as degrees, minutes and tenths: -33.875 is 33 degrees 52.5 minutes, so 33525
    // with sign 2, and 151.25 reads 151150 with sign 1. The station at 47 degrees 36.5 minutes
    // north and 122 degrees 18.4 minutes west reads 47365 with sign 1 and 122184 with sign 2.
    // Entries never entered read zeros with no sign, except waypoint 0, which carries sign 1 on
    // both displays. An armed elevation in DME mode shows the wheel's own elevation, 3 for wheel
    // 0, and blanks the right display; outside DME mode the flag is ignored.
    const Case cases[] = {
        {"never-entered waypoint", 0, 0, 3, "00000", 0, "000000", 0, kPosition},
        {"waypoint 0 always has letters", 0, 0, 0, "00000", 1, "000000", 1, kPosition},
        {"entered waypoint", 0, 0, 2, "33525", 2, "151150", 1, kPosition},
        {"DME mode, wheel at 0: station 1", 1, 0, 0, "47365", 1, "122184", 2, kPosition},
        {"DME mode, station never entered", 1, 0, 4, "00000", 0, "000000", 0, kPosition},
        {"elevation of the wheel's own entry", 1, 1, 0, "3", 1, "", 0, kNone},
        {"elevation only in DME mode", 0, 1, 2, "33525", 2, "151150", 1, kPosition},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        UnitRecord& u = unit();
        u.dmeMode = c.dmeMode;
        u.dmeElevationArmed = c.elevation;
        u.waypointSelector = c.selector;
        u.waypoints[2] = {-33.875, 151.25};
        u.waypointEntered[2] = 1;
        u.dmeStations[1] = {47.0 + 36.5 / 60.0, -(122.0 + 18.4 / 60.0)};
        u.dmeStationEntered[1] = 1;
        u.dmeStationElevation[0] = 3;
        u.dmeStationElevation[1] = 12;
        selectPage(u, kPageWaypoint);
        EXPECT_EQ(left(), c.left);
        EXPECT_EQ(u.leftDisplay.sign, c.leftSign);
        EXPECT_EQ(dots(u.leftDisplay), kPosition);
        EXPECT_EQ(right(), c.right);
        EXPECT_EQ(u.rightDisplay.sign, c.rightSign);
        EXPECT_EQ(dots(u.rightDisplay), c.rightDots);
    }
}

TEST_F(DisplayPages, LeavingTheElevationBringsThePositionBack) {
    UnitRecord& u = unit();
    u.dmeMode = 1;
    u.dmeElevationArmed = 1;
    u.waypointSelector = 1;
    u.dmeStations[1] = {10.5, 20.25};
    u.dmeStationEntered[1] = 1;
    u.dmeStationElevation[1] = 12;
    selectPage(u, kPageWaypoint);
    // Station 1's elevation of 12 shows first. Clearing the flag and refreshing, with no new
    // selection, brings back 10 degrees 30 minutes and 20 degrees 15 minutes.
    EXPECT_EQ(left(), "12");
    u.dmeElevationArmed = 0;
    refreshDisplays(u);
    EXPECT_EQ(left(), "10300");
    EXPECT_EQ(right(), "020150");
    EXPECT_EQ(u.leftDisplay.sign, 1);
    EXPECT_EQ(dots(u.rightDisplay), kPosition);
}

TEST_F(DisplayPages, HoldFreezesThePositionPages) {
    UnitRecord& u = unit();
    u.presentPosition = {47.0 + 36.5 / 60.0, -(122.0 + 18.4 / 60.0)};
    selectPage(u, kPagePosition);
    EXPECT_EQ(left(), "47365");
    EXPECT_EQ(right(), "122184");
    EXPECT_EQ(dots(u.leftDisplay), kPosition);
    // The unheld page follows the record on refresh: -1.0 reads 01000 with sign 2.
    u.presentPosition.latitude = -1.0;
    refreshDisplays(u);
    EXPECT_EQ(left(), "01000");
    EXPECT_EQ(u.leftDisplay.sign, 2);

    // HOLD on: the held position, frozen while the unit moves on.
    u.heldPresentPosition[0] = 50.5;
    u.heldPresentPosition[1] = 8.25;
    selectPage(u, kPagePositionHold);
    EXPECT_EQ(left(), "50300");
    EXPECT_EQ(right(), "008150");
    // A refresh keeps what the held page wrote when it was selected.
    u.heldPresentPosition[0] = 51.0;
    refreshDisplays(u);
    EXPECT_EQ(left(), "50300");

    // A position typed with HOLD on shows when the entry ends.
    u.holdUpdatePending = 1;
    // -20 and -30 read 20000 and 030000 with sign 2, the right field padded to three degree
    // digits.
    u.holdUpdatePosition[0] = -20.0;
    u.holdUpdatePosition[1] = -30.0;
    selectPage(u, kPagePositionHold);
    EXPECT_EQ(left(), "20000");
    EXPECT_EQ(u.leftDisplay.sign, 2);
    EXPECT_EQ(right(), "030000");
    EXPECT_EQ(u.rightDisplay.sign, 2);

    // WAYPT with HOLD: the held inertial position.
    u.heldInertialPosition[0] = 1.5;
    u.heldInertialPosition[1] = 2.5;
    selectPage(u, kPageWaypointHold);
    EXPECT_EQ(left(), "01300");
    EXPECT_EQ(right(), "002300");
}

TEST_F(DisplayPages, LampTestPageShowsEightsOrTheIdentificationWithHold) {
    UnitRecord& u = unit();
    // Without HOLD the lamp test writes eights in every digit.
    selectPageWithHold(u, kPageTestMode);
    EXPECT_EQ(left(), "88888");
    EXPECT_EQ(right(), "888888");
    EXPECT_EQ(dots(u.leftDisplay), kPosition);

    const int32_t before = changes(u.rightDisplay);
    // With nothing changed, the counter stays where it was.
    refreshDisplays(u);
    EXPECT_EQ(changes(u.rightDisplay), before);

    // HOLD changes what the page shows without a new selection.
    u.holdOn = 1;
    refreshDisplays(u);
    EXPECT_EQ(changes(u.rightDisplay), before + 1);
    EXPECT_EQ(left().size(), 5u);
    EXPECT_EQ(right().size(), 6u);
    EXPECT_NE(left(), "88888");
    EXPECT_NE(right(), "888888");
    // Only the shape of the identification is checked: five digits on the left, six on the right,
    // and nothing else.
    EXPECT_EQ(left().find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(right().find_first_not_of("0123456789"), std::string::npos);
    u.holdOn = 0;
    refreshDisplays(u);
    EXPECT_EQ(left(), "88888");
}

TEST_F(DisplayPages, CountersMoveOnEveryChangeAndNotOtherwise) {
    UnitRecord& u = unit();
    u.groundSpeed = 300.0;
    u.track = 90.0;
    selectPage(u, kPageTrackGroundSpeed);
    int32_t leftCount = changes(u.leftDisplay);
    int32_t rightCount = changes(u.rightDisplay);

    struct Step {
        const char* what;
        double track, groundSpeed;
        int32_t leftMoves, rightMoves;
    };
    // The left display shows the track in tenths and the right the speed in knots. So 90.04 still
    // rounds to 90.0 and 300.4 to 300, moving neither counter; 90.06 rounds to 90.1 and moves only
    // the left counter; 300.6 rounds to 301 and moves only the right one.
    const Step steps[] = {
        {"nothing changed", 90.0, 300.0, 0, 0},
        {"same tenth of a degree", 90.04, 300.4, 0, 0},
        {"next tenth", 90.06, 300.4, 1, 0},
        {"next knot", 90.06, 300.6, 0, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        u.track = s.track;
        u.groundSpeed = s.groundSpeed;
        refreshDisplays(u);
        EXPECT_EQ(changes(u.leftDisplay), leftCount + s.leftMoves);
        EXPECT_EQ(changes(u.rightDisplay), rightCount + s.rightMoves);
        // Counters 1 and 2 of the left display step together with counter 0.
        for (int32_t i = 1; i < 3; ++i) EXPECT_EQ(u.leftDisplay.changeCount[i], u.leftDisplay.changeCount[0]);
        leftCount = changes(u.leftDisplay);
        rightCount = changes(u.rightDisplay);
    }

    // Selecting the page that is already current writes both displays again.
    selectPage(u, kPageTrackGroundSpeed);
    EXPECT_GT(changes(u.leftDisplay), leftCount);
    EXPECT_GT(changes(u.rightDisplay), rightCount);

    // The status cells are rewritten on every update.
    selectPage(u, kPageDesiredTrackStatus);
    leftCount = changes(u.leftDisplay);
    rightCount = changes(u.rightDisplay);
    // With nothing changed, a refresh rewrites only the right display, which holds the status
    // cells.
    refreshDisplays(u);
    EXPECT_EQ(changes(u.leftDisplay), leftCount);
    EXPECT_EQ(changes(u.rightDisplay), rightCount + 1);
}

TEST_F(DisplayPages, InputSetupPreparesTheDisplayBeingTyped) {
    struct Case {
        int32_t entryState;
        const char* left;
        const char* right;
        Dots leftDots, rightDots;
        int32_t leftSign;
        int32_t count, maxDigits;  // of the buffer being typed
    };
    // States 1, 9 and 7 type into the left display, and states 2, 10 and 11 into the right. The
    // display being typed is cleared to zeros: five for the left, six for the right, two digits
    // for state 7. Its buffer is reset with that many digits as the maximum. State 11 also drops
    // the right dots and starts the count at 0 rather than -1. State 8 keeps both displays, and
    // state 0 clears only the dots.
    const Case cases[] = {
        {1, "00000", "122184", kPosition, kPosition, 0, -1, 5},
        {9, "00000", "122184", kPosition, kPosition, 0, -1, 5},
        {2, "47365", "000000", kPosition, kPosition, 1, -1, 6},
        {10, "47365", "000000", kPosition, kPosition, 1, -1, 6},
        {7, "0", "122184", kPosition, kPosition, 1, -1, 2},
        {11, "47365", "000000", kPosition, kNone, 1, 0, 6},
        {8, "47365", "122184", kPosition, kPosition, 1, 0, 0},
        {0, "47365", "122184", kNone, kNone, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry state " << c.entryState);
        reset();
        UnitRecord& u = unit();
        u.presentPosition = {47.0 + 36.5 / 60.0, -(122.0 + 18.4 / 60.0)};
        selectPage(u, kPagePosition);
        // Six bytes copy the terminator too. This text and the values of 3.0 show whether the
        // setup reset a buffer.
        std::memcpy(u.leftEntry.text, "12345", 6);
        u.leftEntry.value = 3.0;
        u.rightEntry.value = 3.0;
        u.entryState = c.entryState;
        selectPageWithHold(u, kPageInput);
        EXPECT_EQ(left(), c.left);
        EXPECT_EQ(right(), c.right);
        EXPECT_EQ(dots(u.leftDisplay), c.leftDots);
        EXPECT_EQ(dots(u.rightDisplay), c.rightDots);
        // The left sign is cleared while the left display is typed, and otherwise keeps 1 for the
        // northern latitude.
        EXPECT_EQ(u.leftDisplay.sign, c.leftSign);
        const bool typesLeft = c.entryState == 1 || c.entryState == 9 || c.entryState == 7;
        const bool typesRight = c.entryState == 2 || c.entryState == 10 || c.entryState == 11;
        if (typesLeft || typesRight) {
            const EntryBuffer& entry = typesLeft ? u.leftEntry : u.rightEntry;
            EXPECT_EQ(std::string(entry.text), typesLeft ? c.left : c.right);
            EXPECT_EQ(entry.count, c.count);
            EXPECT_EQ(entry.maxDigits, c.maxDigits);
            EXPECT_EQ(entry.sign, 0);
            EXPECT_EQ(entry.value, 0.0);
        } else {
            EXPECT_EQ(std::string(u.leftEntry.text), "12345");
        }
    }
}

// --- FROM-TO -------------------------------------------------------------------

TEST_F(DisplayPages, FromToShowsLegWaypointStationOrTheChangeBeingTyped) {
    struct Case {
        const char* what;
        int32_t knob, entryState, dmeMode, selector, wheel, noValidLeg, from, to;
        const char* fromToText;
        const char* editText;
        int32_t displayState, blinkOn;
    };
    // Leg 2 to 3 reads 23 in display state 1. With no valid leg, a unit in NAV searches in state 6
    // with a blink, while off NAV it stays in state 1. Data selector 4 shows the wheel's waypoint
    // in state 3; it blinks when that waypoint is on the leg, except FROM 0, and off NAV the state
    // is 5. DME mode on selector 5 shows active station 6 in state 4, blinking. Entry states 8 and
    // 12 write the edit record instead and leave the FROM-TO blank; a TO of -1 leaves its place
    // empty.
    const Case cases[] = {
        {"the leg", kModeNav, 0, 0, 0, 0, 0, 2, 3, "23", "", 1, 0},
        {"no valid leg: searching", kModeNav, 0, 0, 0, 0, 1, 2, 3, "23", "", 6, 1},
        {"no leg search off NAV", kModeAlign, 0, 0, 0, 0, 1, 2, 3, "23", "", 1, 0},
        {"dark FROM-TO", kModeNav, 0, 0, 0, 0, 0, -1, -1, "  ", "", 1, 0},
        {"WAYPT: a leg waypoint blinks", kModeNav, 0, 0, 4, 3, 0, 2, 3, "3", "", 3, 1},
        {"WAYPT: FROM 0 is no leg waypoint", kModeNav, 0, 0, 4, 0, 0, 0, 3, "0", "", 3, 0},
        {"WAYPT off NAV", kModeAlign, 0, 0, 4, 3, 0, 2, 3, "3", "", 5, 0},
        {"DME mode on DIS/TIME: the station", kModeNav, 0, 1, 5, 0, 0, 2, 3, " 6", "", 4, 1},
        {"DME mode elsewhere: the leg", kModeNav, 0, 1, 6, 0, 0, 2, 3, "23", "", 1, 0},
        {"waypoint change", kModeNav, 8, 0, 0, 0, 0, 4, 255 - 256, "", "4 ", 2, 0},
        {"station change: the typed station", kModeNav, 12, 1, 4, 0, 0, 2, 3, "", " 3", 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        UnitRecord& u = unit();
        u.knobPosition = c.knob;
        u.entryState = c.entryState;
        u.dmeMode = c.dmeMode;
        u.dataSelector = c.selector;
        u.waypointSelector = c.wheel;
        u.activeStation = 6;
        u.fromTo.flags[0] = c.noValidLeg;
        u.fromTo.fromWaypoint = c.from;
        u.fromTo.toWaypoint = c.to;
        // Both records start alike, so only what updateFromTo writes tells them apart.
        u.fromToEdit = u.fromTo;
        // Each update rewrites exactly one of the two records, the FROM-TO or the edit, so the sum
        // of their counters moves by one.
        const int32_t before = u.fromTo.changeCount[0] + u.fromToEdit.changeCount[0];
        updateFromTo(u);
        EXPECT_EQ(std::string(u.fromTo.text), c.fromToText);
        EXPECT_EQ(std::string(u.fromToEdit.text), c.editText);
        EXPECT_EQ(u.fromTo.displayState, c.displayState);
        EXPECT_EQ(u.fromTo.blinkOn, c.blinkOn);
        if (c.blinkOn != 0) {
            // A blink begins at the current wall-clock second.
            EXPECT_EQ(u.fromTo.blinkTime, u.wallClock);
        }
        EXPECT_EQ(u.fromTo.changeCount[0] + u.fromToEdit.changeCount[0], before + 1);
    }
}

TEST_F(DisplayPages, FromToBlinkStopsWhenTheDisplayLeavesTheLegWaypoint) {
    UnitRecord& u = unit();
    u.fromTo.fromWaypoint = 2;
    u.fromTo.toWaypoint = 3;
    u.dataSelector = 4;
    u.waypointSelector = 2;
    updateFromTo(u);
    EXPECT_EQ(u.fromTo.blinkOn, 1);
    // flags[1] is set along with the blink and cleared when the page leaves the waypoint display.
    EXPECT_EQ(u.fromTo.flags[1], 1);

    u.waypointSelector = 5;
    ++u.wallClock;
    updateFromTo(u);
    // Waypoint 5 is not on the leg 2 to 3, so the blink stops.
    EXPECT_EQ(u.fromTo.blinkOn, 0);

    // Back on the leg waypoint, then to another page: the leg, steady.
    u.waypointSelector = 3;
    updateFromTo(u);
    // Returning to TO waypoint 3 restarts the blink at the current second.
    EXPECT_EQ(u.fromTo.blinkTime, u.wallClock);
    u.dataSelector = 0;
    updateFromTo(u);
    EXPECT_EQ(u.fromTo.displayState, 1);
    EXPECT_EQ(u.fromTo.flags[1], 0);
    EXPECT_EQ(u.fromTo.blinkOn, 0);

    // A station change shows the station the keypad started it on (the one
    // in use), then what is typed.
    u.activeStation = 4;
    u.entryState = 12;
    u.fromToEdit.toWaypoint = 4;
    updateFromTo(u);
    EXPECT_EQ(std::string(u.fromToEdit.text), " 4");
    u.fromToEdit.toWaypoint = 8;
    updateFromTo(u);
    EXPECT_EQ(std::string(u.fromToEdit.text), " 8");
}

// --- Through the unit ------------------------------------------------------------

class PagesInTheUnit : public fake::UnitFixture {};

TEST_F(PagesInTheUnit, FollowPowerOnEveryStepAndTheLampTest) {
    // Unit 1 runs through the full fixture: connected, with battery and aircraft power.
    UnitRecord& u = unit(1);
    connect(u);
    u.batteryVoltage = 28.0;
    restoreAircraftPower();
    u.dataSelector = 7;
    turnKnob(u, 1);
    // Data selector 7 without HOLD gives page 2 * 7 = 14, the desired-track and status page, as
    // soon as the knob turns.
    EXPECT_EQ(u.currentPage, kPageDesiredTrackStatus);

    runSecond();
    // After a second of running, the status shows the same text as the aligning case with no codes
    // above, and the FROM-TO shows leg 0 to 1.
    EXPECT_EQ(std::string(u.rightDisplay.text), "0   95");
    EXPECT_EQ(std::string(u.fromTo.text), "01");

    testPressed(u);
    EXPECT_EQ(u.currentPage, kPageTestMode);
    EXPECT_EQ(std::string(u.leftDisplay.text), "88888");
    EXPECT_EQ(std::string(u.rightDisplay.text), "888888");

    // A return to STANDBY ends the lamp test and brings the selector's page
    // back.
    setOutsideAirTemp(80.0);
    turnPulled(u, 1);
    // runUntil returns -1 when the condition is not met within the given bound.
    ASSERT_NE(runUntil([&] { return u.mode == kModeAlign; }, 200), -1);
    testPressed(u);
    ASSERT_EQ(u.currentPage, kPageTestMode);
    turnPulled(u, -1);
    ASSERT_NE(runUntil([&] { return u.mode == kModeStandby; }, 5), -1);
    // Reaching STANDBY clears the lamp test and reselects the data selector's page.
    EXPECT_EQ(u.lampTest, 0);
    EXPECT_EQ(u.currentPage, kPageDesiredTrackStatus);
    EXPECT_EQ(std::string(u.rightDisplay.text), "0   95");
}

}  // namespace
}  // namespace ins
