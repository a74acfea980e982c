// The mode selector: knob rules, the warm-up before ALIGN, the deferred
// turn-down, switching off, the power-off reset and autopilot coupling.
#include "ins/unit/mode_selector.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ins/unit/code_store.h"
#include "unit_fixture.h"

namespace ins {
namespace {

using fake::UnitFixture;

class ModeSelector : public UnitFixture {};

TEST_F(ModeSelector, KnobMovesOnlyWhereItsRulesAllow) {
    // The knob alone: the unit is OFF and a turn-down is already waiting, so
    // no click reaches the mode.
    struct Case {
        int32_t from;
        int32_t direction;
        bool pulled;
        int32_t to;
        bool pulledAfter;
    };
    // Each row is a knob position, a direction and whether the knob was pulled. Leaving OFF upward
    // is free. STANDBY to ALIGN, ALIGN down, NAV to ATTITUDE and ATTITUDE down all need the pull,
    // and such a move uses the pull up. ALIGN to NAV and NAV to ALIGN are free, and a free move
    // keeps a pull already made. Nothing lies above ATTITUDE or below OFF.
    const Case cases[] = {
        {kModeOff, 1, false, kModeStandby, false},
        {kModeOff, -1, true, kModeOff, true},
        {kModeStandby, 1, false, kModeStandby, false},
        {kModeStandby, 1, true, kModeAlign, false},
        {kModeAlign, 1, false, kModeNav, false},
        {kModeAlign, 1, true, kModeNav, true},  // a free move leaves the pull alone
        {kModeAlign, -1, false, kModeAlign, false},
        {kModeAlign, -1, true, kModeStandby, false},
        {kModeNav, -1, false, kModeAlign, false},
        {kModeNav, 1, false, kModeNav, false},
        {kModeNav, 1, true, kModeAttitude, false},
        {kModeAttitude, 1, true, kModeAttitude, true},
        {kModeAttitude, -1, false, kModeAttitude, false},
        {kModeAttitude, -1, true, kModeNav, false},
    };
    for (const Case& c : cases) {
        UnitRecord& u = unit(1);
        u = UnitRecord{};
        u.unitNumber = 1;
        u.knobPosition = c.from;
        u.knobDownDeadline = 99;
        if (c.pulled) setKnobPulled(u, 1);
        turnKnob(u, c.direction);
        SCOPED_TRACE(testing::Message() << "from " << c.from << " by " << c.direction << (c.pulled ? " pulled" : ""));
        EXPECT_EQ(u.knobPosition, c.to);
        EXPECT_EQ(u.knobPulled, c.pulledAfter ? 1 : 0);
        // Across all cases the mode stays OFF; only the knob position is checked.
        EXPECT_EQ(u.mode, kModeOff);
    }
}

TEST_F(ModeSelector, AlignFollowsThePulledKnobOnceTheWarmUpIsOver) {
    struct Case {
        double celsius;
        int32_t warmUpSeconds;
    };
    // SetUp is called again so that each temperature starts from a fresh fixture with no powered
    // units. The warm-up is 145 s at 15 C and 277 s at -40 C.
    for (const Case c : {Case{15.0, 145}, Case{-40.0, 277}}) {
        SetUp();
        SCOPED_TRACE(testing::Message() << c.celsius << " C");
        setOutsideAirTemp(c.celsius);
        restoreAircraftPower();
        UnitRecord& u = unit(1);
        connect(u);
        // The units have not been stepped since load: the warm-up must still
        // count from the moment of switching on.
        setSimSeconds(5000);
        turnKnob(u, 1);
        EXPECT_EQ(u.mode, kModeStandby);
        EXPECT_EQ(u.powered, 1);
        EXPECT_EQ(frameState.unitsRunning, 1);

        turnKnob(u, 1);
        EXPECT_EQ(u.knobPosition, kModeStandby) << "not pulled";
        turnPulled(u, 1);
        EXPECT_EQ(u.knobPosition, kModeAlign);
        EXPECT_EQ(u.mode, kModeStandby) << "refused during the warm-up";

        // runUntil returns how many seconds ran before the mode reached ALIGN, so the result is
        // the warm-up itself.
        EXPECT_EQ(runUntil([&] { return u.mode == kModeAlign; }, 400), c.warmUpSeconds);
        EXPECT_EQ(u.scenario, kScenarioAlign9);
        EXPECT_EQ(u.alignStartPosition[0], truePosition().latitude);
    }
}

TEST_F(ModeSelector, TurnDownThroughAlignReachesStandbyInOneStepAfterThreeSeconds) {
    UnitRecord& u = unit(1);
    alignToNav(u);
    const int32_t navEntered = u.navStartTime;
    runSeconds(10);

    // NAV to ALIGN is a free move, and ALIGN to STANDBY needs the pull. The mode follows only
    // three seconds after the turn, and it goes straight to STANDBY without stopping in ALIGN.
    turnKnob(u, -1);
    turnPulled(u, -1);
    EXPECT_EQ(u.knobPosition, kModeStandby);
    const int32_t turned = u.simSeconds;
    EXPECT_EQ(runUntil([&] { return u.mode != kModeNav; }, 10), 3);
    EXPECT_EQ(u.mode, kModeStandby);
    // The NAV period was closed on the way out, and STANDBY was entered from
    // above: no new warm-up, no alignment kept.
    EXPECT_EQ(u.navTiming, 0);
    // The closed NAV period runs from NAV entry to the moment the mode left, three seconds after
    // the knob turned.
    EXPECT_EQ(u.lastNavDuration, turned + 3 - navEntered);
    EXPECT_EQ(u.warmUpDone, 1);
    EXPECT_EQ(u.alignStatus, 9);
    EXPECT_EQ(u.scenario, kScenarioOff);
    EXPECT_EQ(u.positionEntered, 0);
    runSeconds(3);
    EXPECT_EQ(u.mode, kModeStandby);
}

TEST_F(ModeSelector, SwitchingOffIsImmediateAndCancelsAWaitingTurnDown) {
    UnitRecord& u = unit(1);
    alignToNav(u);
    // The free move down from NAV arms a turn-down deadline. The knob then goes on through STANDBY
    // to OFF, and reaching OFF acts at once and clears the deadline.
    turnKnob(u, -1);
    EXPECT_NE(u.knobDownDeadline, 0);
    turnPulled(u, -1);
    turnKnob(u, -1);
    EXPECT_EQ(u.knobPosition, kModeOff);
    EXPECT_EQ(u.mode, kModeOff);
    EXPECT_EQ(u.powered, 0);
    EXPECT_EQ(u.knobDownDeadline, 0);
    // With every knob at OFF the units stop.
    EXPECT_EQ(frameState.unitsRunning, 0);
}

TEST_F(ModeSelector, UnitsRunWhileAnyKnobIsOn) {
    for (int32_t n : {1, 2}) {
        connect(unit(n));
        turnKnob(unit(n), 1);
    }
    EXPECT_EQ(frameState.unitsRunning, 1);
    turnKnob(unit(1), -1);
    EXPECT_EQ(unit(1).mode, kModeOff);
    EXPECT_EQ(frameState.unitsRunning, 1);
    turnKnob(unit(2), -1);
    EXPECT_EQ(frameState.unitsRunning, 0);

    // The next switch-on starts them again, with a fresh drift pattern.
    errorModelState.driftDirections = {};
    turnKnob(unit(2), 1);
    EXPECT_EQ(frameState.unitsRunning, 1);
    EXPECT_NE(errorModelState.driftDirections.of(1), 0);
}

TEST_F(ModeSelector, TurnsUpWhileATurnDownWaitsCannotSkipTheWarmUp) {
    // Knob to NAV during the warm-up, back to ALIGN and up to NAV again:
    // when the delayed turn-down acts the mode must still climb one mode at
    // a time, not jump from a cold STANDBY into NAV.
    restoreAircraftPower();
    UnitRecord& u = unit(1);
    connect(u);
    // The knob goes to STANDBY, then pulled to ALIGN, then freely to NAV, back to ALIGN and up to
    // NAV again, all while warming up.
    turnKnob(u, 1);
    turnPulled(u, 1);
    turnKnob(u, 1);
    turnKnob(u, -1);
    turnKnob(u, 1);
    EXPECT_EQ(u.knobPosition, kModeNav);
    runSeconds(5);
    EXPECT_EQ(u.mode, kModeStandby);
    EXPECT_EQ(u.knobDownDeadline, 0);
    // Counting from switch-on, the 145 s warm-up ends 140 s after the first 5, and only then does
    // the mode climb one step, to ALIGN.
    EXPECT_EQ(runUntil([&] { return u.mode != kModeStandby; }, 200), 145 - 5);
    EXPECT_EQ(u.mode, kModeAlign);
}

TEST_F(ModeSelector, ExitChecksGuardTheWayUp) {
    struct Case {
        const char* what;
        int32_t mode;
        void (*prepare)(UnitRecord&);
        int32_t delta;
        int32_t modeAfter;
    };
    // Going up from STANDBY needs a finished warm-up. Going up from ALIGN is refused at status 6
    // and allowed at status 5, or at status 8 once navigating is set. Going down from ALIGN is
    // allowed at status 9.
    const Case cases[] = {
        {"STANDBY warming up", kModeStandby, [](UnitRecord& u) { u.warmUpDone = 0; }, 1, kModeStandby},
        {"STANDBY warm", kModeStandby, [](UnitRecord& u) { u.warmUpDone = 1; }, 1, kModeAlign},
        {"ALIGN at status 6", kModeAlign, [](UnitRecord& u) { u.alignStatus = 6; }, 1, kModeAlign},
        {"ALIGN at NAV READY", kModeAlign, [](UnitRecord& u) { u.alignStatus = 5; }, 1, kModeNav},
        {"ALIGN navigating early", kModeAlign, [](UnitRecord& u) {
             u.alignStatus = 8;
             u.navigating = 1;
         }, 1, kModeNav},
        {"ALIGN down at status 9", kModeAlign, [](UnitRecord& u) { u.alignStatus = 9; }, -1, kModeStandby},
        {"NAV up", kModeNav, [](UnitRecord&) {}, 1, kModeAttitude},
        {"ATTITUDE down", kModeAttitude, [](UnitRecord&) {}, -1, kModeNav},
        {"nothing above ATTITUDE", kModeAttitude, [](UnitRecord&) {}, 1, kModeAttitude},
        {"nothing below OFF", kModeOff, [](UnitRecord&) {}, -1, kModeOff},
    };
    for (const Case& c : cases) {
        // The fixture is reset for each row so that fields set by one row's prepare do not reach
        // the next.
        SetUp();
        UnitRecord& u = unit(1);
        u.mode = c.mode;
        u.knobPosition = c.mode;
        u.powered = c.mode != kModeOff;
        c.prepare(u);
        stepMode(u, c.delta);
        EXPECT_EQ(u.mode, c.modeAfter) << c.what;
    }
}

TEST_F(ModeSelector, AttitudeStopsComputingAndDarkensTheUnit) {
    UnitRecord& u = unit(1);
    alignToNav(u);
    u.holdOn = 1;
    u.warningLamp = 1;
    std::memcpy(u.leftDisplay.text, "12345", 6);
    const int32_t countBefore = u.leftDisplay.changeCount[0];
    // NAV to ATTITUDE needs the pull. The unit stays powered but stops computing, its hold and
    // warning lamps go out, the left display is blanked with one change counted, and the FROM
    // waypoint becomes -1.
    turnPulled(u, 1);
    EXPECT_EQ(u.mode, kModeAttitude);
    EXPECT_EQ(u.computing, 0);
    EXPECT_EQ(u.powered, 1);
    EXPECT_EQ(u.holdOn, 0);
    EXPECT_EQ(u.warningLamp, 0);
    EXPECT_STREQ(u.leftDisplay.text, "");
    EXPECT_EQ(u.leftDisplay.changeCount[0], countBefore + 1);
    EXPECT_EQ(u.fromTo.fromWaypoint, -1);
}

// --- Power-off reset ---------------------------------------------------------

constexpr unsigned char kPattern = 0x11;

// Fills every byte of the value with the pattern, giving the value a kept int32_t field must still
// hold after the reset.
int32_t patternInt() {
    int32_t v;
    std::memset(&v, kPattern, sizeof v);
    return v;
}

// The same byte pattern as a double, for kept floating-point fields.
double patternDouble() {
    double v;
    std::memset(&v, kPattern, sizeof v);
    return v;
}

TEST_F(ModeSelector, PowerOffResetKeepsWhatTheUnitRemembersAndClearsTheRest) {
    // Every byte of the unit holds a pattern; the knob goes to OFF from
    // ALIGN with a failed supply and an open powered period.
    for (int32_t supply : {1, -1}) {
        SetUp();
        UnitRecord& u = unit(2);
        // Every byte of the unit gets the pattern, so a field the reset leaves alone still reads
        // as the pattern, and a field it writes reads differently.
        std::memset(&u, kPattern, sizeof u);
        u.unitNumber = 2;
        u.mode = kModeAlign;
        u.knobPosition = kModeOff;
        u.supplyState = supply;
        u.simSeconds = 5000;
        u.powerOnStart = 4000;
        u.operatingSeconds = 100;
        u.inertialPosition = {47.5, 8.5};
        goToKnobPosition(u, kModeOff);

        const int32_t p = patternInt();
        const double d = patternDouble();
        struct Field {
            const char* name;
            double actual;
            double expected;
        };
        // One-byte fields are compared with a single pattern byte: the elevation as a signed byte
        // and the entered flag as the byte itself. The operating time closes the powered period as
        // 100 + (5000 - 4000) = 1100. The present position takes the inertial latitude 47.5. A
        // failed supply of -1 is kept, while a supply of 1 becomes 0.
        const Field fields[] = {
            // kept
            {"unitNumber", double(u.unitNumber), 2},
            {"msuConnected", double(u.msuConnected), double(p)},
            {"knobPulled", double(u.knobPulled), double(p)},
            {"knobPullTime", double(u.knobPullTime), double(p)},
            {"storedPosition", u.storedPosition.longitude, d},
            {"inertialPosition", u.inertialPosition.latitude, 47.5},
            {"dmeStations", u.dmeStations[9].latitude, d},
            {"dmeStationElevation", double(u.dmeStationElevation[3]), double(int8_t(kPattern))},
            {"dmeStationEntered", double(u.dmeStationEntered[1]), double(kPattern)},
            {"batteryVoltage", u.batteryVoltage, d},
            {"lastNavDuration", double(u.lastNavDuration), double(p)},
            {"failureDrawUnit", double(u.failureDrawUnit), double(p)},
            {"failureDrawFaulty", double(u.failureDrawFaulty), double(p)},
            {"unitFailureTime", double(u.unitFailureTime), double(p)},
            {"steeringFaultTime", double(u.steeringFaultTime), double(p)},
            {"headingOffset", double(u.headingOffset), double(p)},
            // set
            {"operatingSeconds (powered period closed)", double(u.operatingSeconds), 1100},
            {"powerOnStart", double(u.powerOnStart), 0},
            {"stateHeaderWord1", double(u.stateHeaderWord1), 10},
            {"presentPosition", u.presentPosition.latitude, 47.5},
            {"alignStatus", double(u.alignStatus), 9},
            {"navQuality", double(u.navQuality), 0},
            {"supplyState", double(u.supplyState), supply == -1 ? -1.0 : 0.0},
            {"powered", double(u.powered), 0},
            {"computing", double(u.computing), 0},
            {"codeGroupShown", double(u.codeGroupShown), 0},
            {"group 4 count", double(u.codeStore[4].count), 0},
            {"group 4 shownSlot", double(u.codeStore[4].shownSlot), -1},
            // cleared
            {"warmUpDeadline", double(u.warmUpDeadline), 0},
            {"warmUpDone", double(u.warmUpDone), 0},
            {"positionEntered", double(u.positionEntered), 0},
            {"navigating", double(u.navigating), 0},
            {"navStartTime", double(u.navStartTime), 0},
            {"correctionExcess", u.correctionExcess, 0},
            {"initialError", u.initialError[1], 0},
            {"appliedCorrection", u.appliedCorrection[0], 0},
            {"driftTime", double(u.driftTime), 0},
            {"driftDistance", u.driftDistance, 0},
            {"driftRate", u.driftRate, 0},
            {"waypoints", u.waypoints[4].longitude, 0},
            {"waypointEntered", double(u.waypointEntered[0]), 0},
            {"heldInertialPosition", u.heldInertialPosition[0], 0},
            {"heldPresentPosition", u.heldPresentPosition[1], 0},
            {"holdUpdatePosition", u.holdUpdatePosition[0], 0},
            {"holdUpdatePending", double(u.holdUpdatePending), 0},
            {"holdUpdateAccepted", double(u.holdUpdateAccepted), 0},
            {"alignStartPosition", u.alignStartPosition[0], 0},
            {"dmeMode", double(u.dmeMode), 0},
            {"dmeElevationArmed", double(u.dmeElevationArmed), 0},
            {"activeStation", double(u.activeStation), 0},
            {"pendingStation", double(u.pendingStation), 0},
            {"autopilotCoupled", double(u.autopilotCoupled), 0},
            {"holdOn", double(u.holdOn), 0},
            {"remoteOn", double(u.remoteOn), 0},
            {"warningLamp", double(u.warningLamp), 0},
            {"entryState", double(u.entryState), 0},
            {"trueLatitude", u.trueLatitude, 0},
            {"groundSpeed", u.groundSpeed, 0},
            {"takeoffTime", double(u.takeoffTime), 0},
            {"legActive", double(u.legActive), 0},
            {"distanceToGo", u.distanceToGo, 0},
            {"windUnstable", double(u.windUnstable), 0},
            {"windChangeAccumulator", u.windChangeAccumulator, 0},
            {"scenario", double(u.scenario), 0},
            {"statusLevel", u.statusLevel, 0},
            {"positionCorrection", u.positionCorrection[1], 0},
            {"residualGroundSpeed", u.residualGroundSpeed, 0},
        };
        for (const Field& f : fields) EXPECT_EQ(f.actual, f.expected) << f.name << ", supply " << supply;
    }
}

// --- Autopilot coupling ------------------------------------------------------

TEST_F(ModeSelector, OneUnitAtATimeSteersAndUncouplingEndsTheSteeringCode) {
    // Every unit is made able to couple, with an MSU connected, power on, computing and in NAV.
    for (UnitRecord& u : units) {
        u.msuConnected = 1;
        u.powered = 1;
        u.computing = 1;
        u.mode = kModeNav;
    }
    toggleAutopilotCoupling(unit(1));
    // Unit 1 holds an active code 3/25 while it is coupled. Coupling unit 2 uncouples unit 1, and
    // that code becomes ended.
    storeCode(unit(1), kCodeActive, 3, 25);
    toggleAutopilotCoupling(unit(2));
    EXPECT_EQ(unit(1).autopilotCoupled, 0);
    EXPECT_EQ(unit(2).autopilotCoupled, 1);
    EXPECT_EQ(findCodeClass(unit(1), 3, 25), kCodeEnded);

    // A lit button uncouples.
    toggleAutopilotCoupling(unit(2));
    EXPECT_EQ(unit(2).autopilotCoupled, 0);

    // Only a connected, powered, computing unit in NAV can couple.
    struct Case {
        const char* what;
        void (*spoil)(UnitRecord&);
    };
    const Case refusals[] = {
        {"MSU not connected", [](UnitRecord& u) { u.msuConnected = 0; }},
        {"not powered", [](UnitRecord& u) { u.powered = 0; }},
        {"not computing", [](UnitRecord& u) { u.computing = 0; }},
        {"in ALIGN", [](UnitRecord& u) { u.mode = kModeAlign; }},
    };
    // Unit 1 is coupled again. It must stay coupled through every refused attempt by unit 3.
    toggleAutopilotCoupling(unit(1));
    for (const Case& c : refusals) {
        // Unit 3 is saved before each spoil and restored after, so each refusal tests a single
        // missing condition.
        UnitRecord candidate = unit(3);
        c.spoil(unit(3));
        toggleAutopilotCoupling(unit(3));
        EXPECT_EQ(unit(3).autopilotCoupled, 0) << c.what;
        EXPECT_EQ(unit(1).autopilotCoupled, 1) << c.what;
        unit(3) = candidate;
    }
}

TEST_F(ModeSelector, ReenteringNavUncouplesAndEndsTheMeasuredNavPeriod) {
    // What the MSU's connection does to a unit found in NAV.
    UnitRecord& u = unit(1);
    alignToNav(u);
    toggleAutopilotCoupling(u);
    ASSERT_EQ(u.autopilotCoupled, 1);
    runSeconds(20);
    // A step of 0 enters NAV again from NAV. It uncouples the autopilot and closes the NAV period
    // begun at alignment, which counts the 20 seconds just run.
    stepMode(u, 0);
    EXPECT_EQ(u.mode, kModeNav);
    EXPECT_EQ(u.autopilotCoupled, 0);
    EXPECT_EQ(u.navTiming, 0);
    EXPECT_EQ(u.lastNavDuration, 20);
}

}  // namespace
}  // namespace ins
