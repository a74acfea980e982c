// A unit's battery, its lamps and codes, supply loss and return, battery
// parallel, and the accounting of powered time.
#include "ins/unit/power.h"

#include <gtest/gtest.h>

#include "ins/frame/config_gauge.h"
#include "ins/frame/gauge_table.h"
#include "ins/unit/code_store.h"
#include "unit_fixture.h"

namespace ins {
namespace {

using fake::UnitFixture;

// Each test resets unit records and shared power state itself, or starts from the fixture's setup.
class Power : public UnitFixture {};

TEST_F(Power, ChargeAndDischargeFollowTheElapsedSeconds) {
    struct Case {
        const char* what;
        bool aircraftPower;
        int32_t mode;
        double volts;
        int32_t lastUpdate;
        // Expected volts after one update at second 1000. The cases fit a charge of 0.005 V/s and
        // a full drain of 0.0089 V/s. They also fit a STANDBY memory drain of 0.0001 V/s, 0.00001
        // V/s in mode OFF, and 1e-9 V/s at 5 V, over the 10 s from 990.
        double voltsAfter;
    };
    // Each case updates at simSeconds 1000.
    const Case cases[] = {
        {"charging", true, kModeNav, 20.0, 990, 20.05},
        {"charging stops at 28 V", true, kModeNav, 27.99, 990, 28.0},
        {"first charge counts one second", true, kModeNav, 20.0, 0, 20.005},
        {"no charge while the clock stands", true, kModeNav, 20.0, 1000, 20.0},
        {"full drain", false, kModeNav, 28.0, 990, 28.0 - 0.089},
        {"full drain down to 17.5 V", false, kModeNav, 17.5, 990, 17.5 - 0.089},
        {"memory drain", false, kModeStandby, 10.0, 990, 10.0 - 0.001},
        {"memory drain, unit off", false, kModeOff, 10.0, 990, 10.0 - 0.0001},
        {"flat battery", false, kModeNav, 5.0, 990, 5.0 - 1e-8},
        {"first drain counts one second", false, kModeNav, 28.0, 0, 28.0 - 0.0089},
        {"never below 0 V", false, kModeNav, 20.0, 990 - 10000, 0.0},
    };
    for (const Case& c : cases) {
        UnitRecord& u = unit(2);
        // The whole record is reset on each pass, so no case inherits the voltage, mode or update
        // time of the one before.
        u = UnitRecord{};
        u.unitNumber = 2;
        // Clearing the skip flag lets the first update drain. FirstDischargeAfterLoadIsSkipped
        // shows the update that would otherwise be passed over.
        powerState.skipDischarge.of(2) = 0;
        u.acPowerAvailable = c.aircraftPower;
        u.powered = 1;
        u.mode = c.mode;
        u.batteryVoltage = c.volts;
        // A last update of 0 counts as one second, not 1000. In the last case 10010 s × 0.0089
        // would drain about 89 V from 20 V, so the result stops at 0.
        u.batteryUpdateTime = c.lastUpdate;
        u.simSeconds = 1000;
        updateSupply(u);
        EXPECT_NEAR(u.batteryVoltage, c.voltsAfter, 1e-12) << c.what;
        // Charging, draining and standing cases alike move the update time to now.
        EXPECT_EQ(u.batteryUpdateTime, 1000) << c.what;
    }
}

TEST_F(Power, OnBatteryTheUnitShowsItsCodesAndTheLowLamp) {
    struct Case {
        double volts;
        int32_t lamp;
    };
    // The cases fit a lamp lit from 6.0 V to 18.0 V inclusive: 5.9 V and 18.01 V leave it dark.
    for (const Case c : {Case{5.9, 0}, Case{6.0, 1}, Case{18.0, 1}, Case{18.01, 0}}) {
        UnitRecord& u = unit(2);
        // A default record has no aircraft power, so this update puts the unit on battery.
        u = UnitRecord{};
        u.unitNumber = 2;
        u.batteryVoltage = c.volts;
        u.batteryUpdateTime = 1000;
        u.simSeconds = 1000;
        updateSupply(u);
        SCOPED_TRACE(testing::Message() << c.volts << " V");
        EXPECT_EQ(u.batteryLowLamp, c.lamp);
        EXPECT_EQ(u.onBattery, 1);
        EXPECT_EQ(findCodeClass(u, 3, 22), kCodeActive);
        EXPECT_EQ(findCodeClass(u, 3, 23), kCodeActive);
        // Group 3 is shown but lights no WARNING.
        EXPECT_EQ(u.codeGroupShown, 3);
        EXPECT_EQ(u.warningLamp, 0);

        // With aircraft power back, codes 3-22 and 3-23 are marked ended rather than removed, and
        // both battery indications drop.
        u.acPowerAvailable = 1;
        updateSupply(u);
        EXPECT_EQ(u.batteryLowLamp, 0);
        EXPECT_EQ(u.onBattery, 0);
        EXPECT_EQ(findCodeClass(u, 3, 22), kCodeEnded);
        EXPECT_EQ(findCodeClass(u, 3, 23), kCodeEnded);
    }
}

TEST_F(Power, BatteryCarriesANavUnitForAboutTwentyMinutesThenPowerBringsItBack) {
    UnitRecord& u = unit(1);
    alignToNav(u);
    cutAircraftPower();
    // From 28 V, the 10.5 V drop to 17.5 V at 0.0089 V/s takes 10.5 / 0.0089 ≈ 1180 s. That is
    // when the unit is expected to switch itself off, with the knob still at NAV.
    EXPECT_NEAR(runUntil([&] { return u.mode == kModeOff; }, 1300), 1180, 2);
    EXPECT_LT(u.batteryVoltage, 17.5);
    EXPECT_GT(u.batteryVoltage, 17.49);
    EXPECT_EQ(u.knobPosition, kModeNav);
    EXPECT_EQ(u.supplyState, 0);
    EXPECT_EQ(u.powered, 0);
    // The shutdown is the unit's own: the frame keeps running.
    EXPECT_EQ(frameState.unitsRunning, 1);

    // Switched off, the unit no longer drains its battery.
    const double volts = u.batteryVoltage;
    runSeconds(60);
    EXPECT_EQ(u.mode, kModeOff);
    EXPECT_EQ(u.batteryVoltage, volts);

    restoreAircraftPower();
    // One second with power back brings STANDBY and supply state 1. Warm-up starts over, so ALIGN
    // comes 145 s later.
    runSecond();
    EXPECT_EQ(u.mode, kModeStandby);
    EXPECT_EQ(u.supplyState, 1);
    EXPECT_EQ(u.warmUpDone, 0);
    EXPECT_EQ(runUntil([&] { return u.mode == kModeAlign; }, 200), 145);
}

TEST_F(Power, OnlyAUnitThatHasHadSupplyCanLoseIt) {
    // A unit at 10 V on battery either never had supply (state 0) and stays in STANDBY, or had it
    // (state 1) and goes OFF. Both end at state 0.
    for (int32_t supply : {0, 1}) {
        SetUp();
        UnitRecord& u = unit(1);
        connect(u);
        cutAircraftPower();
        u.batteryVoltage = 10.0;
        u.supplyState = supply;
        turnKnob(u, 1);
        runSeconds(5);
        EXPECT_EQ(u.mode, supply == 0 ? kModeStandby : kModeOff) << "supply state " << supply;
        EXPECT_EQ(u.supplyState, 0);
    }
}

TEST_F(Power, BatteryParallelHoldsUnit3AndUnit1DrainsBothAtHalfRate) {
    restoreAircraftPower();
    for (UnitRecord& u : units) {
        connect(u);
        u.batteryVoltage = 28.0;
        turnKnob(u, 1);
    }
    // Two seconds let every unit come up before paralleling. Unit 3 then goes OFF while its knob
    // stays at STANDBY.
    runSeconds(2);
    frameState.batteryParallel = 1;
    runSeconds(2);
    EXPECT_EQ(unit(3).mode, kModeOff);
    EXPECT_EQ(unit(3).knobPosition, kModeStandby);
    EXPECT_EQ(unit(1).mode, kModeStandby);

    cutAircraftPower();
    // Five seconds pass after the cut before sampling, so the 100 s measured are pure battery
    // running.
    runSeconds(5);
    double volts[3];
    for (int32_t i = 0; i < 3; ++i) volts[i] = units[i].batteryVoltage;
    runSeconds(100);
    const double drop1 = volts[0] - unit(1).batteryVoltage;
    const double drop2 = volts[1] - unit(2).batteryVoltage;
    const double drop3 = volts[2] - unit(3).batteryVoltage;
    EXPECT_NEAR(drop2, 100 * 0.0089, 1e-9);
    // Unit 2 drops 100 × 0.0089 = 0.89 V. Units 1 and 3 each drop half of that, 0.445 V, though
    // unit 3 is OFF.
    EXPECT_NEAR(drop1, drop2 / 2, 1e-9);
    EXPECT_NEAR(drop3, drop2 / 2, 1e-9);
    EXPECT_EQ(unit(3).mode, kModeOff);

    // Unparalleled with power back, unit 3 comes back by itself.
    restoreAircraftPower();
    // With power restored first, undoing the parallel lets unit 3 return to STANDBY within 2 s.
    frameState.batteryParallel = 0;
    runSeconds(2);
    EXPECT_EQ(unit(3).mode, kModeStandby);
}

TEST_F(Power, AnHourOnAircraftPowerIsNotChargedToTheBattery) {
    UnitRecord& u = unit(1);
    connect(u);
    u.batteryVoltage = 27.9;
    restoreAircraftPower();
    turnKnob(u, 1);
    // The hour charges 27.9 V up to the 28 V limit.
    runSeconds(3600);
    EXPECT_EQ(u.batteryVoltage, 28.0);
    cutAircraftPower();
    // The drain after the cut covers only the 10 s on battery, not the hour before it. The
    // tolerance allows two seconds of drain either way.
    runSeconds(10);
    EXPECT_EQ(u.onBattery, 1);
    EXPECT_NEAR(u.batteryVoltage, 28.0 - 10 * 0.0089, 2 * 0.0089);
}

TEST_F(Power, FirstDischargeAfterLoadIsSkipped) {
    UnitRecord& u = unit(1);
    u.powered = 1;
    u.mode = kModeStandby;
    u.batteryVoltage = 28.0;
    u.simSeconds = 100;
    // The first update leaves 28.0 V and clears the skip flag. One second later the drain applies.
    updateSupply(u);
    EXPECT_EQ(u.batteryVoltage, 28.0);
    EXPECT_EQ(powerState.skipDischarge.of(1), 0);
    u.simSeconds = 101;
    updateSupply(u);
    EXPECT_LT(u.batteryVoltage, 28.0);
}

TEST_F(Power, ShutdownClosesThePoweredAndNavPeriods) {
    UnitRecord& u = unit(1);
    const int32_t switchedOn = hostSeconds();
    alignToNav(u);
    const int32_t navEntered = u.navStartTime;
    runSeconds(100);
    u.operatingSeconds = 5000;
    // The Config gauge's disconnect stops the frame and closes both periods. Operating time grows
    // by the seconds since switch-on, and the NAV duration counts from NAV entry.
    gaugeHeaders[kGaugeConfig].gauge_callback(&gaugeHeaders[kGaugeConfig], PANEL_SERVICE_DISCONNECT, 0);
    EXPECT_EQ(frameState.unitsRunning, 0);
    EXPECT_EQ(u.operatingSeconds, 5000 + u.simSeconds - switchedOn);
    EXPECT_EQ(u.powerOnStart, 0);
    EXPECT_EQ(u.lastNavDuration, u.simSeconds - navEntered);
    EXPECT_EQ(u.navTiming, 0);
}

// The first unit is often switched on at the simulator's second 0; its
// powered period counts like any other, and a unit never switched on counts
// nothing.
TEST_F(Power, APoweredPeriodOpenedAtSecondZeroIsCounted) {
    struct Case {
        int32_t openedAt;  // -1: never opened
        int32_t closedAt;
        int32_t counted;
    } cases[] = {{0, 3600, 3600}, {0, 0, 0}, {250, 900, 650}, {-1, 900, 0}};
    for (const Case& c : cases) {
        UnitRecord& u = unit(1);
        u.operatingSeconds = 1000;
        u.powerOnStart = 0;
        // powerOnStart is 0 in every case, so only the open flag tells a period opened at second 0
        // (3600 counted) from none at all (0 counted).
        u.poweredPeriodOpen = 0;
        if (c.openedAt >= 0) {
            u.simSeconds = c.openedAt;
            openPoweredPeriod(u);
        }
        u.simSeconds = c.closedAt;
        closePoweredPeriod(u);
        EXPECT_EQ(u.operatingSeconds, 1000 + c.counted) << "opened at " << c.openedAt << ", closed at " << c.closedAt;
        // Closed once: a second close adds nothing.
        closePoweredPeriod(u);
        EXPECT_EQ(u.operatingSeconds, 1000 + c.counted) << "opened at " << c.openedAt;
    }
}

}  // namespace
}  // namespace ins
