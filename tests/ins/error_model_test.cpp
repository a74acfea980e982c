// The status integrator and its scenario table, the drift, the position
// built from the true position, the correction slew and the takeoff and
// landing detector with the residual ground speeds.
#include "ins/nav/error_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ins/frame/module_state.h"
#include "ins/nav/random_source.h"

namespace ins {
namespace {

class ErrorModel : public ::testing::Test {
protected:
    // Every test starts from the module's load state with seed 7 and a drift pattern of 0.9, 0.5
    // and 0.1, fast to slow. Looping tests call SetUp again between cases to reset.
    void SetUp() override {
        resetModuleState();
        seedRandomSources(7);
        errorModelState.driftRates[0] = 0.9;
        errorModelState.driftRates[1] = 0.5;
        errorModelState.driftRates[2] = 0.1;
    }
    // The records are module-wide: leave them as they are at load for the
    // tests that run after these in the same process.
    void TearDown() override {
        resetModuleState();
        setNormalAlignmentRates();
    }
    // A reference into the module-wide array, so code that reads units[0] sees every change made
    // through it.
    UnitRecord& unit = units[0];
};

// Steps the unit once per simulated second, moving on through the alignment
// rows whenever a row's target is reached, as the alignment sequence does.
// Returns the second at which the status first showed each value 0..9.
struct StatusTimes {
    // Indexed by status value; -1 means the status never appeared within the run.
    int32_t at[10];
};
StatusTimes runAlignment(UnitRecord& unit, int32_t seconds) {
    StatusTimes times{};
    for (int32_t& t : times.at) t = -1;
    // The run starts at status 9 in Align-9.
    unit.alignStatus = 9;
    selectScenario(unit, kScenarioAlign9);
    for (int32_t t = 1; t <= seconds; ++t) {
        unit.simSeconds = t;
        stepStatus(unit);
        // Only the first second each status appears is recorded.
        if (times.at[unit.alignStatus] < 0) times.at[unit.alignStatus] = t;
        // Advancing by scenario + 1 needs the alignment rows to be consecutive numbers up to
        // Align-50. The last row is selected once and then kept.
        if (unit.statusTargetReached && unit.scenario < kScenarioAlign50) selectScenario(unit, unit.scenario + 1);
    }
    return times;
}

TEST_F(ErrorModel, AlignmentTakesTheTimesTheTableRatesGive) {
    // The rates are truncated decimals, so each step comes a second after the
    // rounded figure: 126, 32, 256 and 256 s to NAV READY, 203 s on to 0.
    const StatusTimes normal = runAlignment(unit, 1000);
    EXPECT_EQ(normal.at[8], 126);
    EXPECT_EQ(normal.at[7], 126 + 32);
    EXPECT_EQ(normal.at[6], 126 + 32 + 256);
    // 126 + 32 + 256 + 256 = 670 seconds to status 5.
    EXPECT_EQ(normal.at[5], 670);
    EXPECT_EQ(normal.at[0], 670 + 203);

    SetUp();
    setFastAlignmentRates();
    const StatusTimes fast = runAlignment(unit, 100);
    // Fast rates reach status 5 by second 17.
    EXPECT_EQ(fast.at[5], 17);

    // The normal rates come back for every unit.
    SetUp();
    setFastAlignmentRates();
    setNormalAlignmentRates();
    EXPECT_EQ(runAlignment(unit, 700).at[5], 670);
}

TEST_F(ErrorModel, FaultyUnitRisesFromZeroToNineInFortySevenSeconds) {
    unit.alignStatus = 0;
    selectScenario(unit, kScenarioFaultyUnit);
    int32_t t = 0;
    // The t < 100 bound ends the loop if status 9 is never reached.
    while (unit.alignStatus < 9 && t < 100) {
        unit.simSeconds = ++t;
        stepStatus(unit);
    }
    EXPECT_EQ(t, 47);
    EXPECT_EQ(unit.statusTargetReached, 1);
}

TEST_F(ErrorModel, OneStatusStepMovesAtMostNineTenthsAndNeverPassesTheTarget) {
    struct Case {
        const char* what;
        int32_t scenario, status;
        double level;
        int32_t lastStep, now;
        double newLevel;
        int32_t newStatus, reached;
    };
    // Align-9, one second after its last step, falls by 1/126 to 8.99206 but keeps status 9. A
    // first step after load (last step 0) moves the full 0.9 either way but leaves the status. The
    // faulty unit, three seconds on from 8.5, is capped at its target 9, and reaching it counts as
    // a due step. A due step fifty seconds on takes 3.8 to exactly 4.0 and status 4.
    const Case cases[] = {
        {"one second of Align-9", kScenarioAlign9, 9, 9.0, 999, 1000, 8.99206349206, 9, 0},
        {"first step after load, rising", kScenarioPureInertial, 2, 2.0, 0, 5000, 2.9, 2, 0},
        {"first step after load, falling", kScenarioSingleDme1, 5, 5.0, 0, 5000, 4.1, 5, 0},
        {"capped at the target, which is a due step", kScenarioFaultyUnit, 8, 8.5, 10, 13, 9.0, 9, 1},
        {"due step rounds the level", kScenarioPureInertial, 3, 3.8, 10, 60, 4.0, 4, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        unit.alignStatus = c.status;
        selectScenario(unit, c.scenario);
        unit.statusLevel = c.level;
        unit.statusStepTime = c.lastStep;
        unit.simSeconds = c.now;
        stepStatus(unit);
        EXPECT_NEAR(unit.statusLevel, c.newLevel, 1e-10) << c.what;
        EXPECT_EQ(unit.alignStatus, c.newStatus) << c.what;
        EXPECT_EQ(unit.statusTargetReached, c.reached) << c.what;
        // The step time is recorded in every case, whether or not the status changed.
        EXPECT_EQ(unit.statusStepTime, c.now) << c.what;
    }
}

TEST_F(ErrorModel, PendingCodeFreezesAlignmentAndUpdatingButNotARisingError) {
    struct Case {
        const char* what;
        int32_t scenario, severity, warningLamp;
        bool moves;
    };
    // Alignment rows freeze on any pending code. A rising error keeps moving even with the WARNING
    // lamp lit. DME rows freeze only when the lamp is lit.
    const Case cases[] = {
        {"alignment with a code", kScenarioAlign7, 1, 0, false},
        {"alignment without codes", kScenarioAlign7, 0, 0, true},
        {"rising error with the WARNING lamp on", kScenarioPureInertial, 2, 1, true},
        {"DME updating with the WARNING lamp on", kScenarioSingleDme1, 1, 1, false},
        {"DME updating with a code that lights no lamp", kScenarioSingleDme1, 1, 0, true},
    };
    for (const Case& c : cases) {
        SetUp();
        unit.alignStatus = 8;
        selectScenario(unit, c.scenario);
        unit.codeSeverity = c.severity;
        unit.warningLamp = c.warningLamp;
        unit.statusStepTime = 100;
        unit.simSeconds = 110;
        stepStatus(unit);
        // Moving means the level has left its starting 8.0 after ten seconds.
        EXPECT_EQ(unit.statusLevel != 8.0, c.moves) << c.what;
        // A frozen unit keeps its step time, so the wait counts once it thaws.
        EXPECT_EQ(unit.statusStepTime, c.moves ? 110 : 100) << c.what;
    }
}

TEST_F(ErrorModel, UnitThreeWaitingForDmeTakesNoStatusStep) {
    // Unit 1 updates, so the wait ends in unit 3's single-DME scenario,
    // which goes on falling from the status it waited at.
    units[0].activeStation = 2;
    // Unit 3 takes no status step while waiting. After it switches to single DME, the level falls
    // below 4 but the status stays 4 within 150 seconds.
    UnitRecord& third = units[2];
    third.alignStatus = 4;
    selectScenario(third, kScenarioUnit3DmeWait);
    for (int32_t t = 1; t <= 150; ++t) {
        third.simSeconds = t;
        stepStatus(third);
    }
    EXPECT_EQ(third.scenario, kScenarioUnit3DmeSingle);
    EXPECT_EQ(third.alignStatus, 4);
    EXPECT_LT(third.statusLevel, 4.0);
    EXPECT_GT(third.statusLevel, 3.0);

    // Unit 1 in the same row does step down.
    unit.alignStatus = 4;
    selectScenario(unit, kScenarioUnit3DmeWait);
    for (int32_t t = 1; t <= 150; ++t) {
        unit.simSeconds = t;
        stepStatus(unit);
    }
    // 150 seconds in the same row take unit 1 down one status step, from 4 to 3.
    EXPECT_EQ(unit.alignStatus, 3);
}

TEST_F(ErrorModel, SelectingAScenarioSetsNavQualityAndResynchronises) {
    struct Case {
        const char* what;
        int32_t status, knob, s;
        int32_t navQuality, reached, slewing;
    };
    // NAV READY at status 5 gives navQuality 4 with the knob at NAV, and 5 at ALIGN or at status
    // 6. Rows already at their target set reached at once. DME and triple-mix rows start a slew;
    // unit 3's wait row does not. Faulty and alignment rows leave the 7 as it was.
    const Case cases[] = {
        {"NAV READY reached below 6, knob at NAV", 5, kModeNav, kScenarioAlign50, 4, 0, 0},
        {"NAV READY, knob at ALIGN", 5, kModeAlign, kScenarioAlign50, 5, 0, 0},
        {"Align-50 at status 6", 6, kModeNav, kScenarioAlign50, 5, 0, 0},
        {"pure inertial", 3, kModeNav, kScenarioPureInertial, 5, 0, 0},
        {"may update, already at its target", 9, kModeNav, kScenarioMayUpdate, 4, 1, 0},
        {"triple mix slews", 3, kModeNav, kScenarioTripleMix, 4, 0, 1},
        {"DME updating at its target", 1, kModeNav, kScenarioSingleDme1, 4, 1, 1},
        {"unit 3 waiting: no slew", 3, kModeNav, kScenarioUnit3DmeWait, 4, 0, 0},
        {"faulty unit leaves navQuality", 3, kModeNav, kScenarioFaultyUnit, 7, 0, 0},
        {"alignment leaves navQuality", 9, kModeAlign, kScenarioAlign9, 7, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        unit.navQuality = 7;  // a value no row sets
        unit.alignStatus = c.status;
        unit.knobPosition = c.knob;
        // A fraction no status has, so the check shows selection resets the level to the status.
        unit.statusLevel = 0.25;
        // The slew flag starts opposite to the expected value so the assert sees it written.
        unit.correctionSlewing = 1 - c.slewing;
        selectScenario(unit, c.s);
        EXPECT_EQ(unit.scenario, c.s) << c.what;
        EXPECT_EQ(unit.navQuality, c.navQuality) << c.what;
        EXPECT_EQ(unit.statusLevel, c.status) << c.what;
        EXPECT_EQ(unit.statusTargetReached, c.reached) << c.what;
        EXPECT_EQ(unit.correctionSlewing, c.slewing) << c.what;
    }
}

TEST_F(ErrorModel, SelectingTheSameScenarioChangesNothingButKeepResynchronises) {
    unit.alignStatus = 4;
    selectScenario(unit, kScenarioPureInertial);
    unit.statusLevel = 4.6;
    // Selecting the same row again keeps the level at 4.6. kScenarioKeep resynchronises the level
    // to the status without changing the row, and 16 is ignored.
    selectScenario(unit, kScenarioPureInertial);
    EXPECT_EQ(unit.statusLevel, 4.6);
    selectScenario(unit, kScenarioKeep);
    EXPECT_EQ(unit.scenario, kScenarioPureInertial);
    EXPECT_EQ(unit.statusLevel, 4.0);
    selectScenario(unit, 16);  // no such row
    EXPECT_EQ(unit.scenario, kScenarioPureInertial);
}

TEST_F(ErrorModel, SlewMovesAlongAStraightLineAtTheRowsLimit) {
    // Triple mix uses 3.6e-05 instead, as the slew test below shows.
    const double f = 9e-05;  // DME updating
    struct Case {
        const char* what;
        double dLat, dLon;       // applied minus target, in units of f
        double stepLat, stepLon;  // movement toward the target, in units of f
        int32_t slewing;
    };
    // The larger difference moves by the full limit and the other by the same proportion, so the
    // path is a straight line: 10 and 5 move 1 and 0.5; −2 and 8 move 0.25 and 1. When both
    // differences fit within the limit, the target is taken and slewing ends.
    const Case cases[] = {
        {"latitude leads", 10, 5, 1, 0.5, 1},
        {"longitude leads, signs differ", -2, 8, 0.25, 1, 1},
        {"equal differences", -4, -4, 1, 1, 1},
        {"within the limit: taken over", 0.5, -1, 0.5, 1, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        selectScenario(unit, kScenarioSingleDme1);
        unit.positionCorrection[0] = 0.01;
        unit.positionCorrection[1] = -0.02;
        unit.appliedCorrection[0] = 0.01 + c.dLat * f;
        unit.appliedCorrection[1] = -0.02 + c.dLon * f;
        slewCorrection(unit);
        // The movement is recovered from the new applied value and scaled to units of f. The sign
        // checks below show it points toward the target.
        const double movedLat = (0.01 + c.dLat * f - unit.appliedCorrection[0]) / f;
        const double movedLon = (-0.02 + c.dLon * f - unit.appliedCorrection[1]) / f;
        EXPECT_NEAR(std::abs(movedLat), c.stepLat, 1e-9) << c.what;
        EXPECT_NEAR(std::abs(movedLon), c.stepLon, 1e-9) << c.what;
        EXPECT_GE(movedLat * c.dLat, 0.0) << c.what << ": toward the target";
        EXPECT_GE(movedLon * c.dLon, 0.0) << c.what << ": toward the target";
        EXPECT_EQ(unit.correctionSlewing, c.slewing) << c.what;
    }
}

TEST_F(ErrorModel, StatusStepSlewsTheCorrectionOncePerSecond) {
    selectScenario(unit, kScenarioTripleMix);
    unit.positionCorrection[0] = 10 * 3.6e-05;
    unit.statusStepTime = 1;
    for (int32_t t = 1; t <= 12; ++t) {
        // Over twelve calls, t/2 + 1 gives seconds 1, 2, 2, 3, 3 … 7. That is six seconds newer
        // than the start time 1, so six slews of 3.6e-05 are made while ten are needed, and
        // slewing goes on.
        unit.simSeconds = t / 2 + 1;  // two steps in each second
        stepStatus(unit);
    }
    EXPECT_NEAR(unit.appliedCorrection[0], 6 * 3.6e-05, 1e-12);
    EXPECT_EQ(unit.correctionSlewing, 1);
}

TEST_F(ErrorModel, PositionIsTruthPlusErrorsPlusCorrection) {
    unit.trueLatitude = 10.0;
    unit.trueLongitude = 179.9;
    unit.initialError[0] = 0.1;
    unit.initialError[1] = 0.2;  // takes it past the date line
    unit.driftBearing = 0;
    unit.driftDistance = 1852.0;  // one minute of latitude north
    unit.latitudeOffset = 2.5;
    unit.longitudeOffset = -0.05;
    unit.positionCorrection[0] = -0.3;
    unit.positionCorrection[1] = 0.1;
    unit.appliedCorrection[0] = 0.02;
    selectScenario(unit, kScenarioSingleDme1);
    unit.correctionSlewing = 0;  // slew finished: new corrections are taken at once
    propagatePosition(unit);
    // Latitude is 10 + 0.1 initial error + 1/60 drift + 2.5 offset. Longitude is 179.9 + 0.2 −
    // 0.05 = 180.05, wrapped by −360 to −179.95.
    EXPECT_NEAR(unit.inertialPosition.latitude, 10.0 + 0.1 + 1.0 / 60 + 2.5, 1e-9);
    EXPECT_NEAR(unit.inertialPosition.longitude, 179.9 + 0.2 - 0.05 - 360.0, 1e-9);
    // The slew is finished in a DME row, so the applied correction takes −0.3 at once and the
    // present position adds it; longitude becomes −179.95 + 0.1.
    EXPECT_EQ(unit.appliedCorrection[0], -0.3);
    EXPECT_NEAR(unit.presentPosition.latitude, unit.inertialPosition.latitude - 0.3, 1e-9);
    EXPECT_NEAR(unit.presentPosition.longitude, -179.95 + 0.1, 1e-9);
}

TEST_F(ErrorModel, OnlyFinishedUpdatingScenariosTakeTheCorrectionOver) {
    struct Case {
        int32_t scenario;
        int32_t slewing;
        bool takenOver;
    };
    const Case cases[] = {
        {kScenarioTripleMix, 0, true},   {kScenarioSingleDme1, 0, true},     {kScenarioSingleDme2, 0, true},
        {kScenarioDualDme, 0, true},     {kScenarioUnit3DmeSingle, 0, true}, {kScenarioUnit3DmeDual, 0, true},
        {kScenarioSingleDme1, 1, false}, {kScenarioUnit3DmeWait, 0, false},  {kScenarioMayUpdate, 0, false},
        {kScenarioPureInertial, 0, false},
    };
    // The scenario is assigned directly, not through selectScenario, so the slew flag stays as
    // each case sets it.
    for (const Case& c : cases) {
        SetUp();
        unit.scenario = c.scenario;
        unit.correctionSlewing = c.slewing;
        unit.positionCorrection[0] = 0.5;
        unit.positionCorrection[1] = 0.25;
        unit.appliedCorrection[0] = 0.125;
        unit.appliedCorrection[1] = 0.0625;
        propagatePosition(unit);
        const double lat = c.takenOver ? 0.5 : 0.125;
        EXPECT_EQ(unit.appliedCorrection[0], lat) << "scenario " << c.scenario;
        EXPECT_EQ(unit.appliedCorrection[1], c.takenOver ? 0.25 : 0.0625) << "scenario " << c.scenario;
        // The reset state adds nothing else, so present latitude equals the applied correction
        // alone.
        EXPECT_NEAR(unit.presentPosition.latitude, lat, 1e-12) << "scenario " << c.scenario;
    }
}

TEST_F(ErrorModel, DriftStartsWithARateAndDirectionThenGrowsWithTime) {
    // Unit 2's bearing is 300 + 100 = 400, less 360, giving 40.
    setDriftDirections(300, 100);
    UnitRecord& second = units[1];
    second.alignStatus = 3;                  // navigating before full alignment
    second.operatingSeconds = 2 * 3600 + 1800;  // two whole hours
    second.driftDistance = 5.0;              // kept at the start
    second.simSeconds = 1000;
    // The first call takes one pattern rate and marks it taken, dates the drift to now and keeps
    // the distance already there.
    updateDrift(second);
    EXPECT_EQ(second.driftBearing, 40);
    EXPECT_EQ(second.driftTime, 1000);
    EXPECT_EQ(second.driftDistance, 5.0);
    int32_t takenIndex = -1;
    for (int32_t k = 0; k < 3; ++k)
        if (errorModelState.driftRateTaken[k]) takenIndex = k;
    ASSERT_GE(takenIndex, 0);
    const double rate = errorModelState.driftRates[takenIndex] + 0.03 + 0.0002;
    EXPECT_NEAR(second.driftRate, rate, 1e-12);

    struct Gap {
        int32_t seconds;
        double steps;  // a gap above two seconds counts one more
    };
    double expected = 5.0;
    // Gaps of 1 and 2 seconds add one rate per second; a gap of 3 counts 4 and a gap of 10 counts
    // 11; no gap adds nothing. Every call re-dates the drift.
    for (const Gap& g : {Gap{1, 1}, Gap{2, 2}, Gap{3, 4}, Gap{0, 0}, Gap{10, 11}}) {
        second.simSeconds += g.seconds;
        updateDrift(second);
        expected += g.steps * rate;
        EXPECT_NEAR(second.driftDistance, expected, 1e-9) << "gap " << g.seconds;
        EXPECT_EQ(second.driftTime, second.simSeconds);
    }
}

TEST_F(ErrorModel, DriftStartedAtTimeZeroStartsAgainWithAnotherRate) {
    unit.simSeconds = 0;
    // A drift dated second 0 counts as not started, so the next call starts it again with a second
    // rate, and two rates end up taken.
    updateDrift(unit);
    EXPECT_EQ(unit.driftTime, 0);
    unit.simSeconds = 1;
    updateDrift(unit);
    EXPECT_EQ(unit.driftTime, 1);
    EXPECT_EQ(errorModelState.driftRateTaken[0] + errorModelState.driftRateTaken[1] + errorModelState.driftRateTaken[2], 2);
}

TEST_F(ErrorModel, EveryDriftRateIsTakenOnceThenTheMediumOneIsReused) {
    for (uint32_t seed = 1; seed <= 25; ++seed) {
        SetUp();
        seedRandomSources(seed);
        // Three starts take each pattern rate once, in an order set by the seed. A fourth start,
        // with none left, gets the medium 0.5.
        double taken[3] = {takeDriftRate(), takeDriftRate(), takeDriftRate()};
        std::sort(taken, taken + 3);
        EXPECT_EQ(taken[0], 0.1) << "seed " << seed;
        EXPECT_EQ(taken[1], 0.5) << "seed " << seed;
        EXPECT_EQ(taken[2], 0.9) << "seed " << seed;
        EXPECT_EQ(takeDriftRate(), 0.5) << "seed " << seed << ": a fourth start";
    }
}

TEST_F(ErrorModel, DriftDirectionsSpreadTheUnitsRoundTheCompass) {
    struct Case {
        int32_t a, b;
        int32_t unit1, unit2, unit3;
    };
    // Unit 1 takes a, and unit 2 takes a + b wrapped past 360 (1 + 50 = 51, 359 + 149 − 360 =
    // 148). A sum of exactly 360 is not wrapped to 0.
    const Case cases[] = {
        {300, 100, 300, 40, 170},  // 300 + 100 + 130 = 530
        {1, 50, 1, 51, 206},
        {359, 149, 359, 148, 253},
        {260, 100, 260, 360, 130},  // exactly 360 stays 360
    };
    for (const Case& c : cases) {
        setDriftDirections(c.a, c.b);
        EXPECT_EQ(errorModelState.driftDirections.of(1), c.unit1) << c.a << ", " << c.b;
        EXPECT_EQ(errorModelState.driftDirections.of(2), c.unit2) << c.a << ", " << c.b;
        EXPECT_EQ(errorModelState.driftDirections.of(3), c.unit3) << c.a << ", " << c.b;
    }
}

TEST_F(ErrorModel, DrawnPatternHasAFastAMediumAndASlowDrift) {
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        seedRandomSources(seed);
        // One rate is marked taken so the sum below shows that drawing clears every mark.
        errorModelState.driftRateTaken[1] = 1;
        drawDriftPattern();
        // Rates are ordered fast to slow, none negative, at most 1.5. Unit 1's direction is in
        // 1..359 and the others' in 0..360.
        EXPECT_GE(errorModelState.driftRates[0], errorModelState.driftRates[1]);
        EXPECT_GE(errorModelState.driftRates[1], errorModelState.driftRates[2]);
        EXPECT_GE(errorModelState.driftRates[2], 0.0);
        EXPECT_LE(errorModelState.driftRates[0], 1.5);
        EXPECT_EQ(errorModelState.driftRateTaken[0] + errorModelState.driftRateTaken[1] + errorModelState.driftRateTaken[2], 0);
        EXPECT_GE(errorModelState.driftDirections.of(1), 1);
        EXPECT_LE(errorModelState.driftDirections.of(1), 359);
        for (int32_t n = 2; n <= 3; ++n) {
            EXPECT_GE(errorModelState.driftDirections.of(n), 0);
            EXPECT_LE(errorModelState.driftDirections.of(n), 360);
        }
    }
}

TEST_F(ErrorModel, RandomSourcesKeepTheirRangesAndRepeatForASeed) {
    seedRandomSources(42);
    int32_t first[20];
    for (int32_t& r : first) {
        r = randomThousand();
        EXPECT_GE(r, 0);
        EXPECT_LE(r, 999);
        const double f = randomFraction();
        EXPECT_GE(f, 0.001);
        EXPECT_LE(f, 1.0);
    }
    seedRandomSources(42);
    for (int32_t r : first) {
        EXPECT_EQ(randomThousand(), r);
        // Each round of the first pass drew from both sources, so the replay draws randomFraction
        // too to keep the sequences in step.
        randomFraction();
    }
}

TEST_F(ErrorModel, TakeoffAndLandingMustLastFiveSeconds) {
    struct Step {
        int32_t t, onGround;
        int32_t settled, changeStart, takeoff, landing;
    };
    unit.onGround = 1;
    unit.groundStateSettled = 1;
    units[1].navStartTime = 0;
    // A ground-state change must hold five seconds and is then dated back to when it began. A
    // change undone sooner, such as the bounce at 200, is forgotten. A landing clears the takeoff
    // time.
    const Step steps[] = {
        {100, 0, 1, 100, 0, 0},   // lift-off seen
        {104, 0, 1, 100, 0, 0},   // four seconds: not yet
        {105, 0, 0, 100, 95, 0},  // takeoff dated five seconds before it was seen
        {106, 0, 0, 0, 95, 0},
        {200, 1, 0, 200, 95, 0},  // a bounce
        {202, 0, 0, 0, 95, 0},
        {300, 1, 0, 300, 95, 0},
        {305, 1, 1, 300, 0, 295},  // landing
        {306, 1, 1, 0, 0, 295},
    };
    for (const Step& s : steps) {
        unit.simSeconds = s.t;
        unit.onGround = s.onGround;
        detectTakeoffLanding(unit);
        SCOPED_TRACE("at " + std::to_string(s.t));
        EXPECT_EQ(unit.groundStateSettled, s.settled);
        EXPECT_EQ(unit.groundChangeStart, s.changeStart);
        EXPECT_EQ(unit.takeoffTime, s.takeoff);
        EXPECT_EQ(unit.landingTime, s.landing);
    }
    // A landing after a takeoff leaves a residual ground speed on at least one unit.
    EXPECT_NE(unit.residualGroundSpeed + units[1].residualGroundSpeed + units[2].residualGroundSpeed, 0.0);
}

TEST_F(ErrorModel, LandingWithoutTakeoffSetsNoResidualSpeed) {
    unit.groundStateSettled = 0;
    unit.onGround = 1;
    unit.simSeconds = 50;
    // Five seconds on the ground settle the state, but with no takeoff before it no landing is
    // dated.
    detectTakeoffLanding(unit);
    unit.simSeconds = 55;
    detectTakeoffLanding(unit);
    EXPECT_EQ(unit.groundStateSettled, 1);
    EXPECT_EQ(unit.landingTime, 0);
    for (const UnitRecord& u : units) EXPECT_EQ(u.residualGroundSpeed, 0.0);
}

TEST_F(ErrorModel, ResidualGroundSpeedsGrowWithTheHoursNavigated) {
    struct Case {
        int32_t navigatedSeconds;
        double first, second, third;  // in the order of the units drawn
    };
    // Half an hour is divided as a real number, not truncated to zero hours. Zero hours give 1 for
    // each unit, and 20 hours give 15 for each.
    const Case cases[] = {
        {1800, 1.0, 1.0, 1.5},  // a real division: half an hour
        {5 * 3600, 5.0, 4.0, 6.0},
        {20 * 3600, 15.0, 15.0, 15.0},
        {0, 1.0, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            SetUp();
            seedRandomSources(seed);
            units[0].navStartTime = 1000;
            units[0].simSeconds = 1000 + c.navigatedSeconds;
            setResidualGroundSpeeds();
            // Whichever unit comes first, the others follow it in turn.
            int32_t j = 0;
            // The seed picks which unit comes first, so all three rotations are tried for the
            // expected order.
            while (j < 3 && !(units[j].residualGroundSpeed == c.first &&
                              units[(j + 1) % 3].residualGroundSpeed == c.second &&
                              units[(j + 2) % 3].residualGroundSpeed == c.third))
                ++j;
            EXPECT_LT(j, 3) << c.navigatedSeconds << " s: " << units[0].residualGroundSpeed << ", "
                            << units[1].residualGroundSpeed << ", " << units[2].residualGroundSpeed;
        }
    }
    // A unit that already shows one keeps all three as they are.
    SetUp();
    // A residual speed already shown by any unit stops all three from being set.
    units[2].residualGroundSpeed = 3.0;
    units[0].simSeconds = 5 * 3600;
    setResidualGroundSpeeds();
    EXPECT_EQ(units[0].residualGroundSpeed, 0.0);
    EXPECT_EQ(units[1].residualGroundSpeed, 0.0);
    EXPECT_EQ(units[2].residualGroundSpeed, 3.0);
}

}  // namespace
}  // namespace ins
