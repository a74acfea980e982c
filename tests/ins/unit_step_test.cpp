// The unit step: what runs when, the timers, the wind-change monitor, the
// correction-limit monitor and the HOLD position update.
#include "ins/unit/unit_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ins/nav/geodesy.h"
#include "ins/unit/code_store.h"
#include "ins/unit/monitors.h"
#include "unit_fixture.h"

namespace ins {
namespace {

using fake::UnitFixture;

// Adds a second in which only the wall clock moves, so tests can tell which parts of the step
// follow sim time and which follow wall time.
class UnitStep : public UnitFixture {
protected:
    // Only the wall clock moves: the host is paused.
    static void runWallSecond() {
        // The six ticks match runSecond, so each connected unit still gets its turn while the
        // host's sim time stays put.
        ++fake::wallSeconds;
        for (int tick = 0; tick < 6; ++tick) schedulerTick();
    }
};

TEST_F(UnitStep, AUnitWithoutItsMsuIsNotTouched) {
    UnitRecord& u = unit(1);
    alignToNav(u);
    u.msuConnected = 0;
    // A whole-record copy is taken before ten scheduled seconds and one direct unitStep call; any
    // write to the record makes memcmp differ.
    const UnitRecord before = u;
    runSeconds(10);
    unitStep(u);
    EXPECT_EQ(std::memcmp(&before, &u, sizeof u), 0);
}

TEST_F(UnitStep, AttitudeRunsClocksSupplyAndTimersButNoNavigation) {
    UnitRecord& u = unit(1);
    alignToNav(u);
    turnPulled(u, 1);
    ASSERT_EQ(u.mode, kModeAttitude);
    // A low battery and a test lamp started now. After ten seconds the battery must have charged
    // and the lamp gone out, while the moved host latitude must not reach trueLatitude.
    u.batteryVoltage = 20.0;
    u.batteryTestLamp = 1;
    u.batteryTestStart = u.simSeconds;
    const double latitude = u.trueLatitude;
    setPosition(latitude + 1.0, 11.0);
    runSeconds(10);
    EXPECT_EQ(u.simSeconds, hostSeconds());
    EXPECT_EQ(u.wallClock, fake::wallSeconds);
    EXPECT_GT(u.batteryVoltage, 20.0);
    EXPECT_EQ(u.batteryTestLamp, 0);
    EXPECT_EQ(u.trueLatitude, latitude);
}

TEST_F(UnitStep, APausedHostStopsSimTimeButNotTheWallClock) {
    UnitRecord& u = unit(1);
    connect(u);
    u.batteryVoltage = 20.0;
    restoreAircraftPower();
    turnKnob(u, 1);
    turnPulled(u, 1);
    runUntil([&] { return u.mode == kModeAlign; }, 200);
    runSeconds(50);
    const double level = u.statusLevel;
    const double volts = u.batteryVoltage;
    EXPECT_LT(level, 9.0);

    // The knob is turned back while the host is paused. The status level and the battery stay
    // frozen, and the unit reaches STANDBY only on the third wall second.
    turnPulled(u, -1);
    for (int i = 0; i < 2; ++i) runWallSecond();
    EXPECT_EQ(u.mode, kModeAlign);
    EXPECT_EQ(u.statusLevel, level);
    EXPECT_EQ(u.batteryVoltage, volts);
    runWallSecond();
    EXPECT_EQ(u.mode, kModeStandby);
    EXPECT_EQ(u.batteryVoltage, volts);
}

TEST_F(UnitStep, WindIsUnstableAfterTenDegreesOfTurningAndStableAfterThirtyCalmSeconds) {
    struct Case {
        const char* what;
        std::vector<double> directions;  // one a second, after the first
        std::vector<int32_t> unstable;   // after each
    };
    // A 20-degree turn, then 29 calm seconds. Next comes one 5-degree second that keeps the flag
    // without resetting the calm count, and a last calm second clears it.
    std::vector<double> calming = {0, 20};
    std::vector<int32_t> calmingUnstable = {1};
    for (int i = 0; i < 29; ++i) calming.push_back(20), calmingUnstable.push_back(1);
    calming.push_back(25), calmingUnstable.push_back(1);  // a turning second does not reset the count
    calming.push_back(25), calmingUnstable.push_back(0);
    const Case cases[] = {
        {"359 to 1 is a turn of 358", {359, 1}, {1}},
        {"two degrees a second", {0, 2, 4, 6, 8, 10}, {0, 0, 0, 0, 1}},
        {"under a degree a second never counts", {0, 0.9, 1.8, 2.7, 3.6, 4.5, 5.4, 6.3, 7.2, 8.1, 9.0, 9.9, 10.8},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a calm second starts the count again", {0, 2, 4, 6, 8, 8, 10, 12, 14, 16, 18},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"thirty calm seconds", calming, calmingUnstable},
    };
    // Each case starts from a blank record with windCheckTime equal to simSeconds. Every entry
    // after the first is fed one second later. For example, 0 to 8 in 2-degree steps, one still
    // second, then 10 to 18 turns unstable only at 18, ten degrees after the calm second.
    for (const Case& c : cases) {
        UnitRecord& u = unit(1);
        u = UnitRecord{};
        u.simSeconds = 100;
        u.windCheckTime = 100;
        u.lastWindDirection = c.directions[0];
        for (std::size_t i = 1; i < c.directions.size(); ++i) {
            ++u.simSeconds;
            u.windDirection = c.directions[i];
            windChangeMonitor(u);
            EXPECT_EQ(u.windUnstable, c.unstable[i - 1]) << c.what << ", second " << i;
        }
    }

    // A second look in the same second changes nothing.
    UnitRecord& u = unit(1);
    // A call in the same second as windCheckTime must leave the accumulator and the last direction
    // untouched, although the direction has moved 50 degrees.
    u = UnitRecord{};
    u.simSeconds = 100;
    u.windCheckTime = 100;
    u.windDirection = 50;
    windChangeMonitor(u);
    EXPECT_EQ(u.windChangeAccumulator, 0.0);
    EXPECT_EQ(u.lastWindDirection, 0.0);
}

TEST_F(UnitStep, CorrectionLimitGrowsWithTimeInNavAndItsCodeEndsBackWithinIt) {
    UnitRecord& u = unit(1);
    u.simSeconds = 10000;
    u.navStartTime = 10000 - 1200;  // limit 4 nm
    u.inertialPosition = {48.0, 11.0};
    // Starts nm/60 degrees north and steps the latitude down one ulp at a time until the
    // great-circle distance is no more than nm. The point therefore lies at the asked distance or
    // just inside it.
    auto presentAt = [&](double nm) {
        GeoPoint p = {48.0 + nm / 60.0, 11.0};
        while (greatCircleDistance(u.inertialPosition, p) > nm) p.latitude = std::nextafter(p.latitude, 0.0);
        u.presentPosition = p;
    };

    presentAt(4.0);
    EXPECT_TRUE(correctionWithinLimit(u));
    correctionLimitMonitor(u);
    EXPECT_EQ(findCodeClass(u, 6, 56), 0);

    // At 4.1 nm the position is over the limit: code 6/56 goes active, the excess holds the whole
    // distance and the warning lamp lights.
    presentAt(4.1);
    EXPECT_FALSE(correctionWithinLimit(u));
    correctionLimitMonitor(u);
    EXPECT_EQ(findCodeClass(u, 6, 56), kCodeActive);
    EXPECT_NEAR(u.correctionExcess, 4.1, 1e-9);
    EXPECT_EQ(u.warningLamp, 1);

    // Back at 4 nm the code is marked ended and the excess returns to zero.
    presentAt(4.0);
    correctionLimitMonitor(u);
    EXPECT_EQ(findCodeClass(u, 6, 56), kCodeEnded);
    EXPECT_EQ(u.correctionExcess, 0.0);

    // An hour later the same 4.1 nm is well within the limit.
    u.simSeconds += 3600;
    presentAt(4.1);
    EXPECT_TRUE(correctionWithinLimit(u));
}

TEST_F(UnitStep, FaultTimersFireOnlyInNav) {
    struct Case {
        const char* what;
        int32_t* (*timer)(UnitRecord&);
        bool (*fired)(const UnitRecord&);
    };
    const Case cases[] = {
        {"unit failure", [](UnitRecord& u) { return &u.unitFailureTime; },
         [](const UnitRecord& u) { return findCodeClass(u, 1, 38) == kCodeActive && u.shutdownTime == u.simSeconds + 120; }},
        {"steering fault", [](UnitRecord& u) { return &u.steeringFaultTime; },
         [](const UnitRecord& u) {
             // The steering-fault check only asks that the heading offset's magnitude is 0 or
             // between 3 and 9.
             const int32_t m = std::abs(u.headingOffset);
             return m == 0 || (m >= 3 && m <= 9);
         }},
        {"faulty unit", [](UnitRecord& u) { return &u.faultyCodeTime; },
         [](const UnitRecord& u) { return findCodeClass(u, 2, 63) == kCodeActive; }},
    };
    for (const Case& c : cases) {
        for (int32_t mode : {kModeAlign, kModeNav}) {
            SetUp();
            SCOPED_TRACE(testing::Message() << c.what << " in mode " << mode);
            UnitRecord& u = unit(1);
            alignToNav(u);
            // One click back, then three seconds, must leave the unit in ALIGN for the non-NAV
            // run.
            if (mode == kModeAlign) {
                turnKnob(u, -1);
                runSeconds(3);
                ASSERT_EQ(u.mode, kModeAlign);
            }
            int32_t& timer = *c.timer(u);
            // Each timer falls due five seconds ahead and is still set after four. On the fifth it
            // is cleared and acted on in NAV, while in ALIGN it is moved on to the current
            // simSeconds instead.
            timer = u.simSeconds + 5;
            runSeconds(4);
            EXPECT_NE(timer, 0);
            runSecond();
            if (mode == kModeNav) {
                EXPECT_EQ(timer, 0);
                EXPECT_TRUE(c.fired(u));
            } else {
                EXPECT_EQ(timer, u.simSeconds);
            }
        }
    }
}

TEST_F(UnitStep, AFailedUnitDiesTwoMinutesAfterItsCodeAndStaysOff) {
    UnitRecord& u = unit(1);
    alignToNav(u);
    u.unitFailureTime = u.simSeconds + 1;
    runSecond();
    ASSERT_EQ(findCodeClass(u, 1, 38), kCodeActive);
    // Exactly 120 seconds from the code to OFF, matching the shutdownTime of simSeconds + 120 set
    // when the failure fires. Afterwards the supply state is -1, the knob is still at NAV, and
    // thirty more seconds do not bring the unit back.
    EXPECT_EQ(runUntil([&] { return u.mode == kModeOff; }, 200), 120);
    EXPECT_EQ(u.supplyState, -1);
    EXPECT_EQ(u.knobPosition, kModeNav);
    EXPECT_EQ(u.shutdownTime, 0);
    runSeconds(30);
    EXPECT_EQ(u.mode, kModeOff);
}

TEST_F(UnitStep, GroundMovementIsRecheckedOnTheWallClock) {
    for (double knots : {0.0, 3.0}) {
        SetUp();
        UnitRecord& u = unit(1);
        alignToNav(u);
        setGroundSpeedKnots(knots);
        // The recheck falls due two wall seconds ahead while the host is paused. It fires on the
        // second runWallSecond and raises code 2/63 only when the ground speed is not zero.
        u.motionRecheckTime = fake::wallSeconds + 2;
        runWallSecond();
        EXPECT_NE(u.motionRecheckTime, 0);
        runWallSecond();
        EXPECT_EQ(u.motionRecheckTime, 0);
        EXPECT_EQ(findCodeClass(u, 2, 63), knots > 0 ? kCodeActive : 0) << knots << " kt";
    }
}

TEST_F(UnitStep, HoldUpdateCountsAsAFreshFixOnlyWhenItsCorrectionIsPlausible) {
    struct Case {
        double offsetNm;
        bool fix;
    };
    // A 1 nm offset counts as a fix (alignStatus 1) and a 30 nm offset does not. Either way the
    // hold flags clear and the offset is applied as a correction of nm/60 degrees of latitude.
    for (const Case c : {Case{1.0, true}, Case{30.0, false}}) {
        SetUp();
        UnitRecord& u = unit(1);
        alignToNav(u);
        const GeoPoint held = u.inertialPosition;
        u.holdOn = 1;
        u.heldInertialPosition[0] = held.latitude;
        u.heldInertialPosition[1] = held.longitude;
        u.holdUpdatePosition[0] = held.latitude + c.offsetNm / 60.0;
        u.holdUpdatePosition[1] = held.longitude;
        u.holdUpdatePending = 1;
        u.holdUpdateAccepted = 1;
        const int32_t status = u.alignStatus;
        runSecond();
        SCOPED_TRACE(testing::Message() << c.offsetNm << " nm");
        EXPECT_EQ(u.holdUpdateAccepted, 0);
        EXPECT_EQ(u.holdUpdatePending, 0);
        EXPECT_EQ(u.holdOn, 0);
        EXPECT_NEAR(u.appliedCorrection[0], c.offsetNm / 60.0, 1e-12);
        EXPECT_NEAR(u.presentPosition.latitude, u.inertialPosition.latitude + c.offsetNm / 60.0, 1e-9);
        EXPECT_EQ(u.alignStatus, c.fix ? 1 : status);
    }
}

}  // namespace
}  // namespace ins
