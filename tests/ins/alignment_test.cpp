// The alignment from status 9 to NAV READY and NAV: its stages, the
// inserted position it waits for, the check of the entered latitude and the
// immediate alignment.
#include "ins/unit/alignment.h"

#include <gtest/gtest.h>

#include "ins/unit/code_store.h"
#include "unit_fixture.h"

namespace ins {
namespace {

using fake::UnitFixture;

class Alignment : public UnitFixture {
protected:
    // Unit 1 switched on with the knob at `knob`, warmed up and just entered
    // ALIGN; immediate alignment when `fast`. The unit remembers where it
    // stands, as from its last flight.
    static UnitRecord& startAlignment(int32_t knob, bool fast) {
        UnitRecord& u = unit(1);
        connect(u);
        u.storedPosition = truePosition();
        u.batteryVoltage = 28.0;
        restoreAircraftPower();
        turnKnob(u, 1);
        if (fast) immediateAlignment();
        turnPulled(u, 1);
        if (knob == kModeNav) turnKnob(u, 1);
        EXPECT_NE(runUntil([&] { return u.mode == kModeAlign; }, 200), -1);
        EXPECT_EQ(u.alignStatus, 9);
        return u;
    }
};

TEST_F(Alignment, ReachesNavReadyAndNavAtTheRatesOfTheTable) {
    struct Case {
        const char* what;
        bool fast;
        int32_t navReadySeconds;
    };
    for (const Case c : {Case{"normal rates", false, 670}, Case{"immediate alignment", true, 17}}) {
        SetUp();
        SCOPED_TRACE(c.what);
        UnitRecord& u = startAlignment(kModeNav, c.fast);
        insertPresentPosition(u, truePosition());
        const int32_t ready = runUntil(
            [&] {
                EXPECT_EQ(u.mode, u.alignStatus > 5 ? kModeAlign : kModeNav);
                return u.alignStatus <= 5;
            },
            1000);
        EXPECT_EQ(ready, c.navReadySeconds);
        EXPECT_EQ(u.mode, kModeNav);
        EXPECT_EQ(u.navStartTime, u.simSeconds);
        EXPECT_EQ(u.waypointEntered[0], 1);
        // With the knob already at NAV the NAV READY lamp only flashes.
        EXPECT_EQ(u.navReadyLamp, 1);
        runSecond();
        EXPECT_EQ(u.navReadyLamp, 0);
        EXPECT_EQ(u.scenario, kScenarioAlign50);
        EXPECT_EQ(u.waypoints[0].latitude, truePosition().latitude);
        EXPECT_EQ(u.codeGroupShown, 0);
    }
}

TEST_F(Alignment, WaitsAtStatusSixForThePresentPosition) {
    UnitRecord& u = startAlignment(kModeAlign, false);
    EXPECT_EQ(runUntil([&] { return u.alignStatus == 6; }, 1000), 126 + 32 + 256);
    runSeconds(600);
    EXPECT_EQ(u.alignStatus, 6);
    EXPECT_EQ(u.mode, kModeAlign);

    insertPresentPosition(u, truePosition());
    EXPECT_EQ(runUntil([&] { return u.alignStatus == 5; }, 1000), 256);
    // The knob is at ALIGN: the lamp stays lit and the unit waits in ALIGN
    // while the status goes on down.
    runSeconds(5);
    EXPECT_EQ(u.navReadyLamp, 1);
    EXPECT_EQ(u.mode, kModeAlign);
    EXPECT_EQ(runUntil([&] { return u.alignStatus == 0; }, 1000), 203 - 5);

    // Turned to NAV, the unit navigates at once.
    turnKnob(u, 1);
    EXPECT_EQ(u.mode, kModeNav);
    runSecond();
    EXPECT_EQ(u.navigating, 1);
}

TEST_F(Alignment, EnteredLatitudeMustBeNearTheTrueOneAndAlignable) {
    struct Case {
        double trueLatitude;
        double enteredLatitude;
        bool code;
    };
    const Case cases[] = {
        {48.0, 48.0, false},
        {48.0, 48.0 + 2.9 / 60.0, false},
        {48.0, 48.0 + 4.0 / 60.0, true},
        {80.0, 80.0, false},
        {80.5, 80.5, true},
        {-80.5, -80.5, true},
    };
    for (const Case& c : cases) {
        SetUp();
        setPosition(c.trueLatitude, 11.0);
        UnitRecord& u = startAlignment(kModeAlign, true);
        insertPresentPosition(u, {c.enteredLatitude, 11.0});
        runUntil([&] { return u.alignStatus == 5; }, 30);
        EXPECT_EQ(findCodeClass(u, 4, 45), c.code ? kCodeActive : 0)
            << "true " << c.trueLatitude << ", entered " << c.enteredLatitude;
        EXPECT_EQ(u.warningLamp, c.code ? 1 : 0);
    }
}

TEST_F(Alignment, BatteryLightIsTestedAtStatusEightOnlyWithTheKnobAtAlign) {
    for (int32_t knob : {kModeAlign, kModeNav}) {
        SetUp();
        UnitRecord& u = startAlignment(knob, true);
        ASSERT_NE(runUntil([&] { return u.alignStatus == 8; }, 10), -1);
        const bool tested = knob == kModeAlign;
        EXPECT_EQ(u.batteryTestLamp, tested ? 1 : 0) << "knob " << knob;
        runSeconds(9);
        EXPECT_EQ(u.batteryTestLamp, tested ? 1 : 0) << "knob " << knob;
        runSecond();
        EXPECT_EQ(u.batteryTestLamp, 0) << "knob " << knob;
    }
}

TEST_F(Alignment, ImmediateAlignmentLastsUntilAUnitEntersStandby) {
    UnitRecord& first = unit(1);
    connect(first);
    restoreAircraftPower();
    turnKnob(first, 1);
    runSeconds(10);
    immediateAlignment();
    EXPECT_EQ(first.warmUpDeadline, first.simSeconds);
    EXPECT_EQ(errorModelState.scenarioTable[kScenarioAlign9].rate, 0.5);
    turnPulled(first, 1);
    runSecond();
    EXPECT_EQ(first.mode, kModeAlign);

    // Unit 2 switched on puts the normal rates back, for every unit.
    connect(unit(2));
    turnKnob(unit(2), 1);
    EXPECT_NEAR(errorModelState.scenarioTable[kScenarioAlign9].rate, 1.0 / 126, 1e-9);
    EXPECT_EQ(runUntil([&] { return first.alignStatus == 8; }, 200), 126);
}

}  // namespace
}  // namespace ins
