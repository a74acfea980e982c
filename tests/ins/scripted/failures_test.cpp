// The simulated failures against scripted draws: the exact windows of the
// STANDBY draw, the delays, the steering offsets and the faulty unit's
// jumps; arming, release at takeoff, and repair on the ground.
#include "ins/nav/failures.h"

#include <gtest/gtest.h>

#include "ins/nav/error_model.h"
#include "ins/unit/code_store.h"
#include "ins/unit/mode_selector.h"
#include "scripted_random.h"
#include "unit_fixture.h"

namespace ins {
namespace {

using fake::UnitFixture;

class Failures : public UnitFixture {
protected:
    // Unit 1 with its MSU connected, at sim second 5000 and wall clock 1000, the base of the
    // expected times below.
    static UnitRecord& connected() {
        UnitRecord& u = unit(1);
        connect(u);
        u.simSeconds = 5000;
        u.wallClock = 1000;
        return u;
    }
};

TEST_F(Failures, StandbyDrawSchedulesWithinTheFaultsWindow) {
    struct Case {
        const char* fault;
        int32_t UnitRecord::*draw;
        int32_t UnitRecord::*time;
        int32_t first;  // of the three draw-and-delay pairs, which one this is
        // These are draws that still hit the fault's number 500: within ±9 for the unit failure
        // and ±14 for the other two.
        int32_t lowest, highest;
    };
    const Case cases[] = {
        {"unit failure", &UnitRecord::failureDrawUnit, &UnitRecord::unitFailureTime, 0, 491, 509},
        {"steering fault", &UnitRecord::failureDrawSteering, &UnitRecord::steeringFaultTime, 1, 486, 514},
        {"faulty unit", &UnitRecord::failureDrawFaulty, &UnitRecord::faultyCodeTime, 2, 486, 514},
    };
    for (const Case& c : cases) {
        for (int32_t r : {c.lowest - 1, c.lowest, 500, c.highest, c.highest + 1}) {
            SetUp();
            UnitRecord& u = connected();
            u.*c.draw = 500;
            u.*c.time = 77;
            // The other two faults draw far from their numbers.
            int32_t draws[3] = {999, 999, 999};
            draws[c.first] = r;
            const bool inWindow = r >= c.lowest && r <= c.highest;
            // The script gives each fault's draw in turn. The 500 is the delay draw, taken right
            // after its fault's draw only when that draw hits, so a miss leaves it unused.
            if (c.first == 0) scripted::script({draws[0], 500, draws[1], draws[2]});
            if (c.first == 1) scripted::script({draws[0], draws[1], 500, draws[2]});
            if (c.first == 2) scripted::script({draws[0], draws[1], draws[2], 500});
            scheduleFaults(u);
            // A delay draw of 500 gives 28800 s, half of sixteen hours.
            EXPECT_EQ(u.*c.time, inWindow ? 5000 + 28800 : 77) << c.fault << ", draw " << r;
            EXPECT_EQ(scripted::remaining(), inWindow ? 0 : 1) << c.fault << ", draw " << r;
        }
    }
}

TEST_F(Failures, DelayRunsUpToSixteenHours) {
    struct Case {
        int32_t delayDraw, delay;
    };
    // The cases fit draw × 57.6 s, rounded: 1 → 57.6 → 58, and 999 → 57542.4 → 57542, short of
    // 57600 s.
    const Case cases[] = {{0, 0}, {1, 58}, {999, 57542}};
    for (const Case& c : cases) {
        UnitRecord& u = connected();
        u.failureDrawUnit = 300;
        u.unitFailureTime = 0;
        // 300 hits the unit's number, the next draw is its delay, and the two 999s miss the other
        // faults.
        scripted::script({300, c.delayDraw, 999, 999});
        scheduleFaults(u);
        EXPECT_EQ(u.unitFailureTime, 5000 + c.delay) << "delay draw " << c.delayDraw;
    }
}

TEST_F(Failures, UnitWithoutItsMsuDrawsNothing) {
    UnitRecord& u = unit(1);
    u.failureDrawUnit = 500;
    scripted::script({500, 500, 500, 500, 500, 500});
    scheduleFaults(u);
    // All six scripted draws remain: a unit without its MSU takes none.
    EXPECT_EQ(scripted::remaining(), 6);
    EXPECT_EQ(u.unitFailureTime, 0);
}

TEST_F(Failures, SteeringFaultOffsetsByZeroOrThreeToNine) {
    struct Case {
        int32_t offsetDraw, signDraw;
        int32_t offset;
    };
    // The cases fit the offset draw's last digit, with 1 and 2 raised to 3 and 0 kept, negated by
    // an odd sign draw. For example, 19 with 3 gives −9 and 998 with 4 gives +8.
    const Case cases[] = {{0, 0, 0}, {10, 1, 0}, {1, 0, 3}, {2, 1, -3}, {3, 0, 3}, {7, 2, 7}, {19, 3, -9}, {998, 4, 8}};
    for (const Case& c : cases) {
        UnitRecord& u = connected();
        u.mode = kModeNav;
        u.steeringFaultTime = u.simSeconds;
        scripted::script({c.offsetDraw, c.signDraw});
        checkNavFaultTimers(u);
        EXPECT_EQ(u.headingOffset, c.offset) << c.offsetDraw << " " << c.signDraw;
        // The fault fires once, and its timer is cleared.
        EXPECT_EQ(u.steeringFaultTime, 0);
    }
}

TEST_F(Failures, FaultyUnitJumpsByItsDraws) {
    struct Case {
        int32_t draws[6];
        double bias, latitude, longitude;
    };
    // Six draws in three pairs set the bias, latitude and longitude. In every case an odd second
    // draw of a pair gives a negative value, as 41 with 3 gives −41.0.
    const Case cases[] = {
        {{0, 1, 10, 0, 3, 1}, -63.5, 2.5, -0.5},
        {{79, 0, 149, 1, 179, 0}, 79.0, -14.9, 17.9},
        {{160, 2, 24, 2, 4, 2}, 63.5, 2.5, 0.5},
        {{41, 3, 60, 5, 185, 7}, -41.0, -6.0, -0.5},
    };
    for (const Case& c : cases) {
        SetUp();
        UnitRecord& u = connected();
        u.mode = kModeNav;
        u.faultyArmed = 1;
        // A pending motion recheck is set here so the injection can be seen clearing it.
        u.motionRecheckTime = 1;
        u.faultyInjectTime = u.simSeconds;
        scripted::script({c.draws[0], c.draws[1], c.draws[2], c.draws[3], c.draws[4], c.draws[5]});
        checkFaultInjectionTimer(u);
        EXPECT_EQ(scripted::remaining(), 0);
        EXPECT_DOUBLE_EQ(u.groundSpeedBias, c.bias);
        EXPECT_DOUBLE_EQ(u.latitudeOffset, c.latitude);
        EXPECT_DOUBLE_EQ(u.longitudeOffset, c.longitude);
        for (int32_t code : {13, 14, 15, 63}) EXPECT_EQ(findCodeClass(u, 2, code), kCodeActive) << code;
        EXPECT_EQ(u.scenario, kScenarioFaultyUnit);
        EXPECT_EQ(u.faultyArmed, 0);
        EXPECT_EQ(u.faultyInjectTime, 0);
        EXPECT_EQ(u.motionRecheckTime, 0);
    }
}

TEST_F(Failures, ArmingDependsOnTheCodeAndWhereTheAircraftIs) {
    struct Case {
        const char* what;
        int32_t onGround, armedBefore, group, code;
        int32_t armed, injectIn, recheckIn;  // -1: not set
    };
    // On the ground, 2-63, 4-45 and 4-57 arm the unit, and 4-57 also sets a recheck 15 s ahead on
    // the wall clock. In the air an unarmed unit instead schedules the injection 3 s of sim time
    // ahead; other codes do nothing.
    const Case cases[] = {
        {"2-63 on the ground", 1, 0, 2, 63, 1, -1, -1},
        {"4-45 on the ground", 1, 0, 4, 45, 1, -1, -1},
        {"4-57 on the ground", 1, 0, 4, 57, 1, -1, 15},
        {"4-57 on the ground, already armed", 1, 1, 4, 57, 1, -1, 15},
        {"2-63 in the air", 0, 0, 2, 63, 0, 3, -1},
        {"4-57 in the air", 0, 0, 4, 57, 0, 3, -1},
        {"in the air, already armed", 0, 1, 2, 63, 1, -1, -1},
        {"6-41", 0, 0, 6, 41, 0, -1, -1},
        {"2-13", 1, 0, 2, 13, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SetUp();
        UnitRecord& u = connected();
        u.onGround = c.onGround;
        u.faultyArmed = c.armedBefore;
        armFaultyUnit(u, c.group, c.code);
        EXPECT_EQ(u.faultyArmed, c.armed) << c.what;
        EXPECT_EQ(u.faultyInjectTime, c.injectIn < 0 ? 0 : u.simSeconds + c.injectIn) << c.what;
        EXPECT_EQ(u.motionRecheckTime, c.recheckIn < 0 ? 0 : u.wallClock + c.recheckIn) << c.what;
    }
}

TEST_F(Failures, StandbyEntryTakesBackTheInjectionButNotTheSteeringOffset) {
    UnitRecord& u = connected();
    u.groundSpeedBias = 20.0;
    u.latitudeOffset = 3.0;
    u.longitudeOffset = -4.0;
    u.faultyArmed = 1;
    u.faultyInjectTime = 9;
    u.headingOffset = 5;
    u.unitFailureTime = 7;
    // This clears the bias, both offsets, the arming and the injection time, but leaves the
    // steering offset and the unit failure timer.
    clearInjectedFault(u);
    EXPECT_EQ(u.groundSpeedBias, 0.0);
    EXPECT_EQ(u.latitudeOffset, 0.0);
    EXPECT_EQ(u.longitudeOffset, 0.0);
    EXPECT_EQ(u.faultyArmed, 0);
    EXPECT_EQ(u.faultyInjectTime, 0);
    EXPECT_EQ(u.headingOffset, 5);
    EXPECT_EQ(u.unitFailureTime, 7);
}

TEST_F(Failures, FaultArmedOnTheGroundStrikesThreeSecondsAfterTheTakeoff) {
    UnitRecord& u = unit(1);
    alignToNav(u);
    // The code time is one second ahead, so the next second raises 2-63 and arms the unit while
    // still on the ground.
    u.faultyCodeTime = u.simSeconds + 1;
    runSecond();
    ASSERT_EQ(findCodeClass(u, 2, 63), kCodeActive);
    ASSERT_EQ(u.faultyArmed, 1);
    // On the ground the armed fault waits: 30 s bring no injection and no offset.
    runSeconds(30);
    EXPECT_EQ(u.faultyInjectTime, 0);
    EXPECT_EQ(u.latitudeOffset, 0.0);

    // Airborne: the takeoff is accepted after 5 s, the injection 3 s later.
    setOnGround(false);
    scripted::script({41, 3, 60, 5, 185, 7});
    const GeoPoint before = u.presentPosition;
    // The takeoff is accepted after 5 s, and on the sixth second the injection is scheduled 3 s
    // ahead.
    EXPECT_EQ(runUntil([&] { return u.faultyInjectTime != 0; }, 20), 6);
    EXPECT_EQ(u.faultyInjectTime, u.simSeconds + 3);
    EXPECT_EQ(runUntil([&] { return u.latitudeOffset != 0.0; }, 20), 3);
    EXPECT_EQ(u.groundSpeedBias, -41.0);
    for (int32_t code : {13, 14, 15, 63}) EXPECT_EQ(findCodeClass(u, 2, code), kCodeActive) << code;
    runSecond();
    // The scripted pairs 60/5 and 185/7 give a latitude jump of −6.0 and a longitude jump of −0.5,
    // seen in the position one second later.
    EXPECT_NEAR(u.presentPosition.latitude - before.latitude, -6.0, 0.01);
    EXPECT_NEAR(u.presentPosition.longitude - before.longitude, -0.5, 0.01);
    // The status runs up to 9.
    EXPECT_NE(runUntil([&] { return u.alignStatus == 9; }, 60), -1);
}

TEST_F(Failures, FailedUnitComesBackOnlyParkedWithTheBrakeSetAtRest) {
    struct Case {
        const char* what;
        bool brake;
        double groundSpeed;
        bool back;
    };
    const Case cases[] = {
        {"parked with the brake set", true, 0.0, true},
        {"brake released", false, 0.0, false},
        {"rolling with the brake set", true, 0.5, false},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.what);
        UnitRecord& u = unit(1);
        alignToNav(u);
        u.unitFailureTime = u.simSeconds;
        u.headingOffset = 4;
        // The failure takes the unit to OFF with supply state −1.
        ASSERT_NE(runUntil([&] { return u.mode == kModeOff; }, 200), -1);
        ASSERT_EQ(u.supplyState, -1);

        fake::hostValues[TOKEN_PARKING_BRAKE] = c.brake ? 32767.0 : 0.0;
        setGroundSpeedKnots(c.groundSpeed);
        // The knob goes down to OFF and back up. The unit recovers (supply state 1, steering
        // offset cleared) only when parked, brake set and at rest.
        turnPulled(u, -1, 3);
        turnKnob(u, -1);
        ASSERT_EQ(u.knobPosition, kModeOff);
        runSecond();
        turnKnob(u, 1);
        runSeconds(2);
        EXPECT_EQ(u.supplyState, c.back ? 1 : -1);
        EXPECT_EQ(u.headingOffset, c.back ? 0 : 4);
    }
}

}  // namespace
}  // namespace ins
