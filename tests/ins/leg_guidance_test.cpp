/*
 * Exercises the leg guidance functions on one UnitRecord: checking and searching for the FROM-TO
 * pair, setting a leg up, the leg values (cross-track, track angle error, distance and time to
 * go), the leg switch with its alerts, steering and the autopilot heading. The fixture makes a
 * fresh unit in NAV for each test, with waypoints 0, 1 and 2 entered. Most tests follow the unit's
 * own order of calls: setupLeg takes the leg's ends and course, computeLegValues measures the
 * present position against them, and only then do checkLegSwitch or steerAlongLeg read those
 * values. Expected numbers come from the geometry on the equator, where a degree is 60 nm.
 */
#include "ins/nav/leg_guidance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ins/nav/geodesy.h"

namespace ins {
namespace {

// A unit in NAV on a route along the equator: waypoint 1 at 0/0, 2 at 0/1
// (60 nm east), 3 a right turn of `turn` degrees beyond 2.
class LegGuidance : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test starts from a value-initialised record, so no leg, alert or steering state
        // carries over between tests. Only waypoint 0's entered flag is set here, not its
        // position. At 480 kt the unit covers 8 nm a minute, and the alert and switch cases turn
        // their times into distances with that rate.
        u = UnitRecord{};
        u.unitNumber = 1;
        u.mode = kModeNav;
        u.knobPosition = kModeNav;
        u.wallClock = 1000;
        u.waypointEntered[0] = 1;
        enter(1, {0.0, 0.0});
        enter(2, {0.0, 1.0});
        u.groundSpeed = 480.0;
        u.track = 90.0;
    }

    void enter(int32_t n, GeoPoint p) {
        u.waypoints[n] = p;
        u.waypointEntered[n] = 1;
    }

    // Waypoint 3 after a turn of `turn` degrees at waypoint 2.
    void enterThirdAfterTurn(double turn) {
        // The distance of 60 nm is turned into an angle in radians for destinationPoint. The
        // bearing is 90 plus the turn, so a positive turn bends the route right, clockwise from
        // east, and a negative turn bends it left.
        enter(3, destinationPoint(u.waypoints[2], 90.0 + turn, 60.0 / kNmPerRadian));
    }

    // Marks the leg as active and sets it up as a new leg. This gives later calls a course and
    // length to measure against.
    void flyLeg(int32_t from, int32_t to) {
        u.fromTo.fromWaypoint = from;
        u.fromTo.toWaypoint = to;
        u.legActive = 1;
        setupLeg(u, kLegNew);
    }

    // The aircraft on the leg 1 -> 2, `nm` before waypoint 2.
    void placeBeforeSecond(double nm) {
        // On the equator a degree of longitude is 60 nm, so 16 nm before waypoint 2 is longitude 1
        // - 16/60 = 0.7333. The leg values are computed right away so that distanceToGo and
        // timeToGo match the new place before checkLegSwitch reads them.
        u.presentPosition = {0.0, 1.0 - nm / 60.0};
        computeLegValues(u);
    }

    // Renders the selected pair as "from-to", so that whole walks of the leg search can be
    // compared as strings.
    std::string pair() const {
        return std::to_string(u.fromTo.fromWaypoint) + "-" + std::to_string(u.fromTo.toWaypoint);
    }

    UnitRecord u;
};

TEST_F(LegGuidance, NavEntryValidatesTheSelectedLeg) {
    struct Case {
        int32_t from, to;
        int32_t active;
    };
    // Waypoints 0, 1 and 2 are entered, so 0-1 and 1-2 are accepted. A leg touching 5, which is
    // not entered, is refused, and so is -1-1. flags[0] is set exactly when the leg is refused,
    // which is why it is checked against 1 minus the expected active flag.
    const Case cases[] = {{0, 1, 1}, {1, 2, 1}, {0, 5, 0}, {5, 1, 0}, {-1, -1, 0}};
    for (const Case& c : cases) {
        u.fromTo.fromWaypoint = c.from;
        u.fromTo.toWaypoint = c.to;
        sequenceLeg(u, kLegValidate);
        EXPECT_EQ(u.legActive, c.active) << c.from << "-" << c.to;
        EXPECT_EQ(u.fromTo.flags[0], 1 - c.active) << c.from << "-" << c.to;
    }
}

TEST_F(LegGuidance, NavEntryKeepsTheAlignedPositionAsWaypointZero) {
    // Waypoint 0 holds the aligned position and the aircraft has since moved. Validating at NAV
    // entry must not move waypoint 0 to the present position, so the course is still taken from
    // 10/20.
    u.waypoints[0] = {10.0, 20.0};
    u.presentPosition = {10.5, 20.5};
    u.fromTo.fromWaypoint = 0;
    u.fromTo.toWaypoint = 1;
    sequenceLeg(u, kLegValidate);
    EXPECT_EQ(u.waypoints[0].latitude, 10.0);
    EXPECT_EQ(u.legFromIndex, 0);
    EXPECT_EQ(u.legToIndex, 1);
    EXPECT_NEAR(u.legCourse, initialBearing({10.0, 20.0}, {0.0, 0.0}), 1e-12);
}

TEST_F(LegGuidance, SetupLegStartsADirectLegHereAndRearmsItsRestart) {
    struct Case {
        int32_t from, mode;
        bool movesWaypointZero;
        int32_t reanchoredAfter;
    };
    // From waypoint 0, kLegNew and kLegRestartHere both move waypoint 0 to the present position,
    // while kLegAtNavEntry leaves it alone. The restart flag ends at 1 after a restart or a NAV
    // entry and at 0 after a new leg. For a leg from waypoint 1 the flag always ends at 0. Every
    // mode clears the leg-ended flag, the lamp and the blink.
    const Case cases[] = {
        {0, kLegNew, true, 0},
        {0, kLegRestartHere, true, 1},
        {0, kLegAtNavEntry, false, 1},
        {1, kLegNew, false, 0},
        {1, kLegRestartHere, false, 0},
    };
    for (const Case& c : cases) {
        u.waypoints[0] = {5.0, 5.0};
        u.presentPosition = {0.5, 0.5};
        u.directLegReanchored = 1;
        u.legEnded = 1;
        u.alertLamp = 1;
        u.alertBlinkOn = 1;
        u.fromTo.fromWaypoint = c.from;
        u.fromTo.toWaypoint = 2;
        setupLeg(u, c.mode);
        // The present latitude is 0.5 and the stored latitude is 5.0, so a latitude of 0.5 can
        // only mean waypoint 0 was moved to the present position.
        EXPECT_EQ(u.waypoints[0].latitude == 0.5, c.movesWaypointZero) << c.from << " mode " << c.mode;
        EXPECT_EQ(u.directLegReanchored, c.reanchoredAfter) << c.from << " mode " << c.mode;
        EXPECT_EQ(u.legEnded, 0);
        EXPECT_EQ(u.alertLamp, 0);
        EXPECT_EQ(u.alertBlinkOn, 0);
    }
}

TEST_F(LegGuidance, NextLegAfterNineIsOne) {
    // Waypoint 9 lies at 0/2 and waypoint 1 at 0/0. After 9 the sequence wraps to 1, so the leg
    // runs west (course 270) over two degrees of the equator: 120 nm.
    enter(9, {0.0, 2.0});
    flyLeg(8, 9);
    sequenceLeg(u, kLegAdvance);
    EXPECT_EQ(pair(), "9-1");
    EXPECT_EQ(u.legFromIndex, 9);
    EXPECT_EQ(u.legToIndex, 1);
    EXPECT_NEAR(u.legCourse, 270.0, 1e-9);
    EXPECT_NEAR(u.legLength, 120.0, 1e-9);
}

TEST_F(LegGuidance, LegSearchWalksThePairsUntilAWaypointIsEntered) {
    // Only waypoint 0 stays entered. Each advance moves the FROM to the next even number and the
    // TO to the next odd number, alternately. After 8-9 the walk returns to 0-1, so nine steps
    // make one full cycle with no leg found, and the refused flag stays set.
    u.waypointEntered[1] = 0;
    u.waypointEntered[2] = 0;
    u.fromTo.fromWaypoint = 0;
    u.fromTo.toWaypoint = 1;
    u.fromTo.flags[0] = 1;
    u.legActive = 0;
    std::vector<std::string> walked = {pair()};
    for (int i = 0; i < 9; ++i) {
        sequenceLeg(u, kLegAdvance);
        walked.push_back(pair());
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"0-1", "2-1", "2-3", "4-3", "4-5", "6-5", "6-7", "8-7", "8-9", "0-1"}));
    EXPECT_EQ(u.legActive, 0);
    EXPECT_EQ(u.fromTo.flags[0], 1);

    // Waypoint 3 entered: the search finds it at 2-3 and flies there direct.
    enter(3, {1.0, 1.0});
    // Waypoint 2 of the pair 2-3 is not entered, so the leg starts from waypoint 0, which takes
    // the present position 0.25/0.25 before the course is taken from there.
    u.presentPosition = {0.25, 0.25};
    walked = {pair()};
    for (int i = 0; i < 3; ++i) {
        sequenceLeg(u, kLegAdvance);
        walked.push_back(pair());
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"0-1", "2-1", "2-3", "0-3"}));
    EXPECT_EQ(pair(), "0-3");
    EXPECT_EQ(u.legActive, 1);
    EXPECT_EQ(u.fromTo.flags[0], 0);
    EXPECT_EQ(u.waypoints[0].latitude, 0.25);
    EXPECT_NEAR(u.legCourse, initialBearing({0.25, 0.25}, {1.0, 1.0}), 1e-12);
}

TEST_F(LegGuidance, LegSearchTakesAnEnteredFromWaypointFirst) {
    // At 4-2, waypoint 4 is entered and waypoint 2 is not. The first advance already flies direct
    // to 4 as 0-4 and does not walk on to the next pair.
    enter(4, {2.0, 2.0});
    u.fromTo.fromWaypoint = 4;
    u.fromTo.toWaypoint = 2;
    u.legActive = 0;
    sequenceLeg(u, kLegAdvance);
    EXPECT_EQ(pair(), "0-4");
}

TEST_F(LegGuidance, LegValuesAlongTheLeg) {
    flyLeg(1, 2);
    struct Case {
        GeoPoint position;
        double track;
        int32_t legPosition;
        double crossTrack;        // nm, right positive
        double trackAngleError;   // degrees
    };
    // A latitude of -0.05 lies 0.05 * 60 = 3 nm south of the eastbound leg, which is to its right,
    // and a track of 100 against the desired 90 gives +10. Flying west at 260 gives 260 - 90 =
    // 170. legPosition is -1 behind the FROM waypoint, 0 along the leg and 1 beyond the TO
    // waypoint.
    const Case cases[] = {
        {{0.0, -0.1}, 90.0, -1, 0.0, 0.0},          // behind the FROM waypoint
        {{0.0, 0.5}, 90.0, 0, 0.0, 0.0},            // half way, on the leg
        {{-0.05, 0.5}, 100.0, 0, 3.0, 10.0},        // 3 nm right, heading off right
        {{0.05, 0.5}, 80.0, 0, -3.0, -10.0},        // 3 nm left, heading off left
        {{0.0, 1.1}, 90.0, 1, 0.0, 0.0},            // beyond the TO waypoint
        {{0.0, 0.5}, 260.0, 0, 0.0, 170.0},         // flying it backwards
    };
    for (const Case& c : cases) {
        u.presentPosition = c.position;
        u.track = c.track;
        computeLegValues(u);
        const std::string at = std::to_string(c.position.latitude) + "/" + std::to_string(c.position.longitude);
        EXPECT_EQ(u.legPosition, c.legPosition) << at;
        EXPECT_NEAR(u.crossTrackDistance, c.crossTrack, 1e-3) << at;
        EXPECT_NEAR(u.trackAngleError, c.trackAngleError, 1e-3) << at;
        EXPECT_NEAR(u.desiredTrack, 90.0, 1e-3) << at;
        EXPECT_NEAR(u.distanceToGo, greatCircleDistance(c.position, {0.0, 1.0}), 1e-9) << at;
        EXPECT_NEAR(u.timeToGo, minutesToGo(u.distanceToGo, 480.0), 1e-9) << at;
    }
}

// The leg's ends and course are taken again only when they change: after
// every change below the values agree to the last bit with those of a
// record no unit has measured before (one that is none of the three units).
TEST_F(LegGuidance, LegValuesFollowEveryChangeOfTheLegToTheLastBit) {
    // The copy gets unit number 0 so that none of the three units' measuring applies to it. memcmp
    // compares bit patterns, so even a last-bit difference or 0.0 against -0.0 fails, which
    // EXPECT_EQ on doubles would let pass.
    const auto sameAsFresh = [this](const char* what) {
        computeLegValues(u);
        UnitRecord fresh = u;
        fresh.unitNumber = 0;
        computeLegValues(fresh);
        const double values[][2] = {{u.bearingToWaypoint, fresh.bearingToWaypoint},
                                    {u.distanceToGo, fresh.distanceToGo},
                                    {u.crossTrackDistance, fresh.crossTrackDistance},
                                    {u.legRelativeBearing, fresh.legRelativeBearing},
                                    {u.alongTrackAngle, fresh.alongTrackAngle},
                                    {u.desiredTrack, fresh.desiredTrack},
                                    {u.legReferencePoint.latitude, fresh.legReferencePoint.latitude},
                                    {u.legReferencePoint.longitude, fresh.legReferencePoint.longitude}};
        for (const auto& v : values) EXPECT_EQ(std::memcmp(&v[0], &v[1], sizeof(double)), 0) << what << ": " << v[0] << " " << v[1];
    };
    u.presentPosition = {0.03, 0.4};
    flyLeg(1, 2);
    sameAsFresh("first step");
    u.presentPosition = {0.02, 0.45};
    sameAsFresh("moved on");
    // The TO waypoint moves without setupLeg, so the leg course stays as it was. The values must
    // still match a fresh measurement against the moved end.
    u.waypoints[2] = {0.2, 1.0};
    sameAsFresh("TO waypoint moved, course kept");
    setupLeg(u, kLegNew);
    sameAsFresh("course taken again");
    u.waypoints[1] = {0.1, -0.2};
    setupLeg(u, kLegNew);
    sameAsFresh("FROM waypoint moved");
    enterThirdAfterTurn(30.0);
    flyLeg(2, 3);
    sameAsFresh("next leg");
    // The present position is placed exactly on waypoint 2, the FROM end of leg 2-3. The distance
    // from there is zero.
    u.presentPosition = {0.2, 1.0};
    sameAsFresh("at the FROM waypoint");
}

TEST_F(LegGuidance, DesiredTrackIsTheCourseFromThePointAbeam) {
    // A long leg north-east: the great circle's course turns along it.
    enter(3, {50.0, 0.0});
    enter(4, {50.0, 40.0});
    flyLeg(3, 4);
    // The aircraft is put 600 nm along the leg's initial course, on the great circle, so the
    // cross-track is about zero and the point abeam is the present position itself. Its course to
    // waypoint 4 has turned more than 5 degrees past the initial course.
    u.presentPosition = destinationPoint({50.0, 0.0}, u.legCourse, 600.0 / kNmPerRadian);
    computeLegValues(u);
    EXPECT_EQ(u.legPosition, 0);
    EXPECT_NEAR(u.crossTrackDistance, 0.0, 1e-6);
    EXPECT_NEAR(u.desiredTrack, initialBearing(u.presentPosition, {50.0, 40.0}), 1e-6);
    EXPECT_GT(u.desiredTrack, u.legCourse + 5.0);
}

TEST_F(LegGuidance, ZeroLengthLegCountsAsPassedOnceNotBehind) {
    // A leg from a waypoint to itself has a course and length of 0, so its course points north. A
    // point north of the waypoint then counts as passed (1), and a point south counts as behind
    // (-1).
    u.fromTo.fromWaypoint = 1;
    u.fromTo.toWaypoint = 1;
    setupLeg(u, kLegNew);
    EXPECT_EQ(u.legCourse, 0.0);
    EXPECT_EQ(u.legLength, 0.0);
    u.presentPosition = {0.1, 0.0};
    computeLegValues(u);
    EXPECT_EQ(u.legPosition, 1);
    u.presentPosition = {-0.1, 0.0};
    computeLegValues(u);
    EXPECT_EQ(u.legPosition, -1);
}

TEST_F(LegGuidance, EditLegValuesMeasureAgainstTheTypedLeg) {
    // The typed leg 1-2 is measured without making it the active leg. The position and track are
    // the ones in the "3 nm right" case above, so the numbers are again 3 nm and 10 degrees.
    u.presentPosition = {-0.05, 0.5};
    u.track = 100.0;
    u.fromToEdit.fromWaypoint = 1;
    u.fromToEdit.toWaypoint = 2;
    computeEditLegValues(u);
    EXPECT_NEAR(u.editCrossTrack, 3.0, 1e-3);
    EXPECT_NEAR(u.editTrackAngleError, 10.0, 1e-9);

    // From 0 the typed leg starts at the present position: no cross-track.
    u.fromToEdit.fromWaypoint = 0;
    computeEditLegValues(u);
    EXPECT_NEAR(u.editCrossTrack, 0.0, 1e-9);
    EXPECT_NEAR(u.editTrackAngleError, 100.0 - initialBearing({-0.05, 0.5}, {0.0, 1.0}), 1e-9);

    // A number not typed yet leaves the values alone.
    u.fromToEdit.toWaypoint = 255;
    // 255 stands for a TO number not typed yet. The 7.0 set beforehand shows that the computation
    // is skipped.
    u.editCrossTrack = 7.0;
    computeEditLegValues(u);
    EXPECT_EQ(u.editCrossTrack, 7.0);
}

TEST_F(LegGuidance, SteadyAlertInTheLastTwoMinutesAtSpeed) {
    struct Case {
        double groundSpeed, nmToGo;
        int32_t lamp;
    };
    // The lamp comes on within two minutes to go: 480 kt is 8 nm a minute, so the limit is 16 nm,
    // and 300 kt gives 10 nm. At 250 kt the limit is 8.33 nm, so 8 nm lights the lamp. At 240 kt,
    // 7 nm is only 1.75 minutes yet the lamp stays dark, so these cases also need a speed floor
    // above 240 kt and no higher than 250 kt.
    const Case cases[] = {
        {480.0, 15.99, 1}, {480.0, 16.01, 0}, {300.0, 9.99, 1}, {300.0, 10.01, 0}, {250.0, 8.0, 1}, {240.0, 7.0, 0},
    };
    for (const Case& c : cases) {
        flyLeg(1, 2);
        u.groundSpeed = c.groundSpeed;
        u.alertLamp = 0;
        placeBeforeSecond(c.nmToGo);
        checkLegSwitch(u);
        EXPECT_EQ(u.alertLamp, c.lamp) << c.groundSpeed << " kt, " << c.nmToGo << " nm";
        EXPECT_EQ(u.legEnded, 0);
    }
}

TEST_F(LegGuidance, LegSwitchesWithTheLeadOfItsTurn) {
    struct Case {
        double turn, secondsToGo;
        bool switches;
    };
    // The lead before waypoint 2 grows with the turn at it: 50 s for 90 degrees either way, 20 s
    // for 30, and 10 s for turns of up to 10 degrees. Each pair of cases sits 0.2 s on either side
    // of that lead.
    const Case cases[] = {
        {90.0, 50.2, false}, {90.0, 49.8, true},   // 90 degrees: 50 s
        {-90.0, 49.8, true},                       // either way round
        {30.0, 20.2, false}, {30.0, 19.8, true},   // 30 degrees: 20 s
        {5.0, 10.2, false},  {5.0, 9.8, true},     // up to 10 degrees: 10 s
    };
    for (const Case& c : cases) {
        // Each case enters waypoint 3 again and flies 1-2 afresh, so a switch made in the previous
        // case does not carry over.
        enterThirdAfterTurn(c.turn);
        flyLeg(1, 2);
        // Seconds become nm at 480 kt: 49.8 s is 49.8 / 3600 * 480 = 6.64 nm. That is also well
        // inside the 16 nm steady-alert limit, so the lamp is lit whenever the leg does not
        // switch.
        placeBeforeSecond(c.secondsToGo / 3600.0 * 480.0);
        checkLegSwitch(u);
        EXPECT_EQ(pair(), c.switches ? "2-3" : "1-2") << c.turn << " deg, " << c.secondsToGo << " s";
        EXPECT_EQ(u.legToIndex, c.switches ? 3 : 2);
        // The next leg's setup puts the steady light out.
        EXPECT_EQ(u.alertLamp, c.switches ? 0 : 1);
    }
}

TEST_F(LegGuidance, PassingAbeamTheWaypointSwitchesEarly) {
    enterThirdAfterTurn(90.0);
    flyLeg(1, 2);
    // Abeam and beyond waypoint 2, 1.3 nm to the side: more than 10 s to go
    // at 200 kt, but past the end of the leg.
    u.groundSpeed = 200.0;
    // -1.3/60 degrees is 1.3 nm south, and longitude 1.0001 is just past waypoint 2. The
    // assertions make sure the aircraft is really beyond the leg's end, with over 20 s to go,
    // before the switch is checked.
    u.presentPosition = {-1.3 / 60.0, 1.0001};
    computeLegValues(u);
    ASSERT_EQ(u.legPosition, 1);
    ASSERT_GT(u.timeToGo * 60.0, 20.0);
    checkLegSwitch(u);
    EXPECT_EQ(pair(), "2-3");
}

TEST_F(LegGuidance, LastLegEndsWithTheBlinkingAlert) {
    struct Case {
        int32_t manual;
        bool nextEntered;
    };
    // In MAN there is no next leg even when the next waypoint is entered.
    const Case cases[] = {{1, true}, {0, false}};
    for (const Case& c : cases) {
        u.waypointEntered[3] = 0;
        if (c.nextEntered) enterThirdAfterTurn(90.0);
        u.legSwitchManual = c.manual;
        flyLeg(1, 2);
        // 9.5 s at 480 kt is about 1.27 nm, inside the 10 s lead of any turn. With no next leg to
        // take, the pair stays 1-2 and the leg ends instead.
        placeBeforeSecond(9.5 / 3600.0 * 480.0);
        checkLegSwitch(u);
        EXPECT_EQ(pair(), "1-2");
        EXPECT_EQ(u.legEnded, 1);
        EXPECT_EQ(u.alertLamp, 1);
        EXPECT_EQ(u.alertBlinkOn, 1);
        // The blink starts at the wall clock that SetUp set to 1000.
        EXPECT_EQ(u.alertBlinkTime, 1000);
    }
}

TEST_F(LegGuidance, CrossTrackCorrectionTable) {
    struct Case {
        double crossTrack, relativeBearing, correction;
    };
    // Up to 0.05 nm gives no correction. 0.3 nm gives 3 degrees, 0.5 nm and 1 nm give 7.5, and 2
    // or 3 nm at a small bearing give 10. At 30 or 150 degrees, 30 degrees is used. The sign
    // follows the relative bearing, not the cross-track: a positive bearing gives a negative
    // (left) correction, and the 0.3 nm case at bearing 0.0 gives +3.
    const Case cases[] = {
        {0.05, 1.0, 0.0},     {0.06, 1.0, -0.6},   {0.3, 1.0, -3.0},    {-0.3, -1.0, 3.0},
        {0.5, 1.0, -7.5},     {1.0, 10.0, -7.5},   {-1.0, -10.0, 7.5},  {2.0, 3.0, -10.0},
        {3.0, 3.0, -10.0},    {-3.0, -3.0, 10.0},  {3.0, 30.0, -30.0},  {-3.0, -30.0, 30.0},
        {3.0, 150.0, -30.0},  // behind the FROM waypoint: the angle to the leg
        {0.3, 0.0, 3.0},      // a zero bearing turns right
    };
    for (const Case& c : cases)
        EXPECT_NEAR(crossTrackCorrectionFor(c.crossTrack, c.relativeBearing), c.correction, 1e-12)
            << c.crossTrack << " nm at " << c.relativeBearing;
}

TEST_F(LegGuidance, SteeringHeadsForTheLegWhenFarFromIt) {
    flyLeg(1, 2);
    // A latitude of -0.5 is 30 nm south, which is right of the eastbound leg. The point abeam lies
    // on the equator due north, so the steer course points north and the 4-degree correction is
    // dropped.
    u.presentPosition = {-0.5, 0.5};  // 30 nm right of the leg
    u.track = 90.0;
    computeLegValues(u);
    u.crossTrackCorrection = 4.0;
    steerAlongLeg(u);
    EXPECT_NEAR(u.steerCourse, initialBearing(u.presentPosition, u.legReferencePoint), 1e-12);
    EXPECT_NEAR(wrap180(u.steerCourse), 0.0, 1e-6);  // due north
    EXPECT_EQ(u.crossTrackCorrection, 0.0);
}

TEST_F(LegGuidance, SteeringCorrectsTowardTheLegWhenClose) {
    flyLeg(1, 2);
    // At 0.3 nm off, the unit steers the bearing to the waypoint. The -3 correction agrees with
    // the 0.3 nm row of the table.
    u.presentPosition = {-0.3 / 60.0, 0.5};  // 0.3 nm right
    u.track = 90.0;
    computeLegValues(u);
    steerAlongLeg(u);
    EXPECT_NEAR(u.steerCourse, u.bearingToWaypoint, 1e-12);
    EXPECT_NEAR(u.crossTrackCorrection, -3.0, 1e-3);
}

TEST_F(LegGuidance, SlowSteeringKeepsTheCourseAndDropsTheCorrection) {
    flyLeg(1, 2);
    u.presentPosition = {-0.3 / 60.0, 0.5};
    computeLegValues(u);
    // At 50 kt the steer course keeps its earlier 123 degrees and the correction is cleared.
    u.groundSpeed = 50.0;
    u.steerCourse = 123.0;
    u.crossTrackCorrection = 5.0;
    steerAlongLeg(u);
    EXPECT_EQ(u.steerCourse, 123.0);
    EXPECT_EQ(u.crossTrackCorrection, 0.0);
}

TEST_F(LegGuidance, DirectLegIsRestartedOnceWhenTheTrackComesWithinEightDegrees) {
    u.presentPosition = {0.2, -0.2};
    flyLeg(0, 2);
    const double firstCourse = u.legCourse;
    struct Step {
        double trackOffset;  // from the leg's desired track
        int32_t reanchored;
    };
    // 8.5 degrees off: no restart; 7.9: the restart; later never again.
    const Step steps[] = {{8.5, 0}, {7.9, 1}, {0.0, 1}};
    for (const Step& s : steps) {
        // The first computation gives the desired track for this position, and the track is set
        // relative to it. The second computation measures the track angle error with the new track
        // before steerAlongLeg reads it.
        computeLegValues(u);
        u.track = u.desiredTrack + s.trackOffset;
        computeLegValues(u);
        const GeoPoint before = u.waypoints[0];
        steerAlongLeg(u);
        EXPECT_EQ(u.directLegReanchored, s.reanchored) << s.trackOffset;
        // Only the 7.9-degree step restarts the direct leg, which moves waypoint 0 to the present
        // position. At the 0-degree step the flag is already 1, so waypoint 0 stays where it is.
        if (s.trackOffset == 7.9) {
            EXPECT_EQ(u.waypoints[0].latitude, u.presentPosition.latitude);
        } else {
            EXPECT_EQ(u.waypoints[0].latitude, before.latitude);
        }
        // The aircraft moves 1 nm along the course, then 0.01 degrees (0.6 nm) south, so each step
        // starts off the leg again.
        u.presentPosition = destinationPoint(u.presentPosition, u.legCourse, 1.0 / kNmPerRadian);
        u.presentPosition.latitude -= 0.01;  // drifted off the leg again
    }
    EXPECT_NE(u.legCourse, firstCourse);
}

TEST_F(LegGuidance, AutopilotHeadingRoundsAndWraps) {
    struct Case {
        double steer, magVar, wind, correction;
        int32_t heading;
    };
    // The heading is steer plus variation plus wind plus correction, rounded. 350 + 5 + 4 + 3 =
    // 362 gives 2, 10 - 12 - 3 = -5 gives 355, and 90 + 2.25 - 4.5 - 7.5 = 80.25 gives 80. A sum
    // of -0.4 gives 0, while 359.6 and 360.4 give 360, so both ends of the range occur. 0.5 gives
    // 1 and -0.5 gives 359.
    const Case cases[] = {
        {-0.4, 0, 0, 0, 0},     {359.6, 0, 0, 0, 360}, {-3, 0, 0, 0, 357},   {0.5, 0, 0, 0, 1},
        {-0.5, 0, 0, 0, 359},   {350, 5, 4, 3, 2},     {10, -12, -3, 0, 355}, {360.4, 0, 0, 0, 360},
        {90, 2.25, -4.5, -7.5, 80},
    };
    for (const Case& c : cases) {
        u.steerCourse = c.steer;
        u.magVarCorrection = c.magVar;
        u.windCorrectionAngle = c.wind;
        u.crossTrackCorrection = c.correction;
        EXPECT_EQ(autopilotHeadingCommand(u), c.heading) << c.steer << " " << c.magVar << " " << c.wind;
    }
}

TEST_F(LegGuidance, NewPositionOfALegEndSetsTheLegUpAgain) {
    flyLeg(1, 2);
    // Waypoint 2 is moved without setupLeg. Reporting waypoint 3 leaves the course at 90, and only
    // reporting waypoint 2, an end of the leg, takes the course again to 1/1.
    u.waypoints[2] = {1.0, 1.0};
    refreshLegIfAffected(u, 3);
    EXPECT_NEAR(u.legCourse, 90.0, 1e-9);
    refreshLegIfAffected(u, 2);
    EXPECT_NEAR(u.legCourse, initialBearing({0, 0}, {1, 1}), 1e-12);

    // A leg from 0: a waypoint typed as 0 never matches.
    flyLeg(0, 2);
    // The leg-ended flag would be cleared by a new setup. Still being 1 shows that waypoint 0 set
    // nothing up.
    u.legEnded = 1;
    refreshLegIfAffected(u, 0);
    EXPECT_EQ(u.legEnded, 1);
}

}  // namespace
}  // namespace ins
