// DME updating: the station change and its start delay, the supervision on
// every NAV step with the shared scenarios of units 1 and 2, unit 3's
// scenarios with its wait step, and the convergence of the correction.
#include "ins/radio/dme_updating.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ins/cdu/display_pages.h"
#include "ins/cdu/keypad.h"
#include "ins/nav/error_model.h"
#include "ins/nav/flight_data.h"
#include "ins/nav/geodesy.h"
#include "unit_fixture.h"

namespace ins {
namespace {

using fake::UnitFixture;

// The one point used as present, inertial and true position for every unit, so each station
// distance below is measured from here.
constexpr GeoPoint kAircraft = {50.0, -30.0};

// Three units navigating at kAircraft with status 3 and scenario 7; units 1
// and 2 keep stations 2 (60 nm east) and 5 (150 nm north) and their
// receivers read station 2.
class DmeUpdating : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        for (UnitRecord& u : units) {
            u.mode = kModeNav;
            u.powered = 1;
            u.navQuality = 4;
            u.alignStatus = 3;
            // The clock and the last status step time are equal, so status steps count from second
            // 5000.
            u.simSeconds = 5000;
            u.statusStepTime = 5000;
            // alignStatus is set before the scenario is selected because selectScenario
            // resynchronises the status level to the current status, so every unit starts level at
            // 3.
            selectScenario(u, kScenarioMayUpdate);
            u.presentPosition = kAircraft;
            u.inertialPosition = kAircraft;
            u.trueLatitude = kAircraft.latitude;
            u.trueLongitude = kAircraft.longitude;
            // Station 2 is 1.56 degrees of longitude east at latitude 50 (1.56 × cos 50° × 60 ≈ 60
            // nm); station 5 is 2.5 degrees of latitude north (2.5 × 60 = 150 nm).
            u.dmeStations[2] = {50.0, -28.44};
            u.dmeStations[5] = {52.5, -30.0};
            u.dmeStationEntered[2] = 1;
            u.dmeStationEntered[5] = 1;
            // -1 marks a lost reading, as the tests below use it, so unit 3 reads nothing. Units 1
            // and 2 read exactly the computed distance to station 2, so a check of station 2
            // agrees.
            u.dmeDistance = u.unitNumber == 3 ? -1.0 : distanceTo(u, 2);
        }
    }

    // The distance a receiver tuned to that station reads in these tests: great-circle distance
    // from the unit's present position.
    static double distanceTo(const UnitRecord& u, int32_t station) {
        return greatCircleDistance(u.presentPosition, u.dmeStations[station]);
    }

    // WPT CHG in DME mode, the digit, INSERT.
    static void changeStation(UnitRecord& u, int32_t digit) {
        // Sets DME mode so that WPT CHG opens kEntryStationChange, as the first assert requires.
        // An ASSERT failing in this void helper returns only from the helper, so the calling test
        // goes on running.
        u.dmeMode = 1;
        pressKey(u, kKeyWptChg, 0);
        ASSERT_EQ(u.entryState, kEntryStationChange);
        pressKey(u, digit, 0);
        pressKey(u, kKeyInsert, 0);
        ASSERT_EQ(u.entryState, kEntryNone);
    }

    // The clock moves first, then the start check runs. A pending station becomes active once four
    // seconds have passed since INSERT, as the first test shows.
    static void advance(UnitRecord& u, int32_t seconds) {
        u.simSeconds += seconds;
        runStationStart(u);
    }

    // One scheduler cycle of NAV supervision: unit 1, then 2, then 3.
    static void superviseAll() {
        // The order matters: unit 2 sees unit 1's new scenario in the same cycle, but unit 1 sees
        // unit 2's only on the next cycle. The shared-scenario test relies on this.
        for (UnitRecord& u : units) superviseDmeUpdating(u);
    }

    // The unit's reading must already agree with the station, or the start check at the deadline
    // abandons it.
    static void makeActive(UnitRecord& u, int32_t station) {
        changeStation(u, station);
        advance(u, 4);
        ASSERT_EQ(u.activeStation, station);
    }
};

TEST_F(DmeUpdating, AStationChangeStartsTheStationFourSecondsAfterInsert) {
    UnitRecord& u = unit(1);
    changeStation(u, 2);
    EXPECT_EQ(u.pendingStation, 2);
    EXPECT_EQ(u.activeStation, 0);
    // Three seconds after INSERT the start is still pending.
    advance(u, 3);
    EXPECT_EQ(u.activeStation, 0) << "not before the fourth second";
    advance(u, 1);
    // The fourth second starts the station and clears both the pending station and the deadline.
    EXPECT_EQ(u.activeStation, 2);
    EXPECT_EQ(u.pendingStation, 0);
    EXPECT_EQ(u.dmeStartDeadline, 0);
}

TEST_F(DmeUpdating, TheTypedStationIsCheckedItselfNotTheOneItsDigitNamesElsewhere) {
    // Station 5 is set aside (no reading); station 2 is typed. Digit 2 is
    // also the selector of the suspended station, which would be refused.
    UnitRecord& u = unit(1);
    u.suspendedStation = 5;
    changeStation(u, 2);
    // Accepting a typed station clears the suspension even though its digit names another
    // selector.
    EXPECT_EQ(u.suspendedStation, 0);
    EXPECT_EQ(u.pendingStation, 2);
    advance(u, 4);
    EXPECT_EQ(u.activeStation, 2);
}

TEST_F(DmeUpdating, TheStationChangeShowsTheDigitAsTyped) {
    // A PC-keyboard batch can open the change and type the digit within one
    // step; the display refresh that follows must not undo the digit.
    UnitRecord& u = unit(1);
    u.dmeMode = 1;
    u.dataSelector = kDataSelectorWaypoint;
    // Opened while the station display flashes dark: the change is shown.
    u.fromTo.blinkOn = 1;
    u.fromTo.blinkPhase = 1;
    pressKey(u, kKeyWptChg, 0);
    // Opening the change shows the edit field lit, not in the dark half of the blink.
    EXPECT_EQ(u.fromToEdit.blinkOn, 0);
    pressKey(u, 2, 0);
    // The refresh right after the digit still shows it, right-aligned in two characters.
    refreshDisplays(u);
    EXPECT_STREQ(u.fromToEdit.text, " 2");
    pressKey(u, kKeyInsert, 0);
    EXPECT_EQ(u.pendingStation, 2);
}

TEST_F(DmeUpdating, RefusedStationChangesLeaveTheUpdatingStateAsItWas) {
    struct Case {
        const char* what;
        int32_t unitNumber;
        int32_t digit;  // 0: no digit typed
        void (*prepare)(UnitRecord&);
    };
    // Each case breaks one condition after the suspension is set, so a refused INSERT must leave
    // station 5 suspended and start nothing. A reading 6 nm off the computed distance is refused,
    // and so is navQuality 5.
    const Case cases[] = {
        {"unit 3 refuses every station", 3, 2, [](UnitRecord&) {}},
        {"digit 0 with no station active", 1, 0, [](UnitRecord&) {}},
        {"a station never entered, though it has coordinates", 1, 7,
         [](UnitRecord& u) { u.dmeStations[7] = u.dmeStations[2]; }},
        {"the reading disagrees", 1, 2, [](UnitRecord& u) { u.dmeDistance += 6.0; }},
        {"pure inertial", 1, 2, [](UnitRecord& u) { u.navQuality = 5; }},
    };
    for (const Case& c : cases) {
        // SetUp runs again for each case so one case's changes do not reach the next; TearDown is
        // not run between them.
        SetUp();
        UnitRecord& u = unit(c.unitNumber);
        u.suspendedStation = 5;
        c.prepare(u);
        u.dmeMode = 1;
        pressKey(u, kKeyWptChg, 0);
        if (c.digit != 0) pressKey(u, c.digit, 0);
        pressKey(u, kKeyInsert, 0);
        EXPECT_EQ(u.entryState, kEntryNone) << c.what;
        // A refused change keeps the suspended station, unlike the accepted change above, which
        // clears it.
        EXPECT_EQ(u.suspendedStation, 5) << c.what;
        EXPECT_EQ(u.pendingStation, 0) << c.what;
        EXPECT_EQ(u.dmeStartDeadline, 0) << c.what;
    }
}

TEST_F(DmeUpdating, InsertingTheActiveStationRestartsItAfterTheDelay) {
    UnitRecord& u = unit(1);
    makeActive(u, 2);
    // WPT CHG opens on the active station; INSERT at once.
    u.dmeMode = 1;
    // With station 2 active, WPT CHG preloads 2 as the to-waypoint, so INSERT with no digit
    // selects it again.
    pressKey(u, kKeyWptChg, 0);
    EXPECT_EQ(u.fromToEdit.toWaypoint, 2);
    pressKey(u, kKeyInsert, 0);
    EXPECT_EQ(u.activeStation, 0) << "updating stops at once";
    advance(u, 3);
    EXPECT_EQ(u.activeStation, 0);
    advance(u, 1);
    EXPECT_EQ(u.activeStation, 2);
}

TEST_F(DmeUpdating, AStartWhoseCheckFailsAtTheDeadlineIsAbandoned) {
    UnitRecord& u = unit(1);
    changeStation(u, 2);
    u.dmeDistance = -1.0;  // lost: a start needs a reading
    advance(u, 4);
    // At the deadline the failed check activates nothing and clears the pending state instead of
    // retrying.
    EXPECT_EQ(u.activeStation, 0);
    EXPECT_EQ(u.pendingStation, 0);
    EXPECT_EQ(u.dmeStartDeadline, 0);
}

TEST_F(DmeUpdating, UnitsOneAndTwoShareTheirScenarioAsStationsComeAndGo) {
    UnitRecord& u1 = unit(1);
    UnitRecord& u2 = unit(2);
    makeActive(u1, 2);
    // Unit 1 enters single DME 1 on its own step. Unit 2, supervised after it in the same cycle,
    // takes the same scenario.
    superviseAll();
    EXPECT_EQ(u1.scenario, kScenarioSingleDme1);
    EXPECT_EQ(u2.scenario, kScenarioSingleDme1) << "unit 2 follows on its own step";

    makeActive(u2, 2);
    // Now both units update on station 2. Unit 2 moves to dual DME in this cycle; unit 1 was
    // stepped before unit 2 changed, so it moves only on the next cycle.
    superviseAll();
    EXPECT_EQ(u2.scenario, kScenarioDualDme);
    superviseAll();
    EXPECT_EQ(u1.scenario, kScenarioDualDme);

    // Unit 1 tuned to station 5, 150 nm away, and the reading lost.
    u1.dmeDistance = distanceTo(u1, 5);
    // The reading is set to station 5 first so its start check passes.
    makeActive(u1, 5);
    u1.dmeDistance = -1.0;
    // Losing the reading suspends station 5 rather than dropping it, because it lies within 200
    // nm. Both units fall back to single DME 2 in the same cycle.
    superviseAll();
    EXPECT_EQ(u1.suspendedStation, 5);
    EXPECT_EQ(u1.activeStation, 0);
    EXPECT_EQ(u1.scenario, kScenarioSingleDme2);
    EXPECT_EQ(u2.scenario, kScenarioSingleDme2);

    // With the reading back, one cycle resumes station 5; dual DME returns for both units on the
    // cycle after.
    u1.dmeDistance = distanceTo(u1, 5);
    superviseAll();
    EXPECT_EQ(u1.activeStation, 5);
    EXPECT_EQ(u1.suspendedStation, 0);
    superviseAll();
    EXPECT_EQ(u1.scenario, kScenarioDualDme);
    EXPECT_EQ(u2.scenario, kScenarioDualDme);
}

TEST_F(DmeUpdating, AFailingStationOfTheOnlyUpdatingUnitEndsUpdatingForBoth) {
    UnitRecord& u1 = unit(1);
    UnitRecord& u2 = unit(2);
    makeActive(u1, 2);
    superviseAll();
    ASSERT_EQ(u2.scenario, kScenarioSingleDme1);
    // A reading 20 nm off fails unit 1's own check during supervision, so updating ends and unit 1
    // returns to may update (scenario 7).
    u1.dmeDistance += 20.0;
    superviseDmeUpdating(u1);
    EXPECT_EQ(u1.activeStation, 0);
    EXPECT_EQ(u1.scenario, kScenarioMayUpdate);
    EXPECT_EQ(u2.scenario, kScenarioSingleDme1) << "unit 2 waits for its own step";
    superviseDmeUpdating(u2);
    EXPECT_EQ(u2.scenario, kScenarioMayUpdate);
}

TEST_F(DmeUpdating, BothUnitsInSingleDme1WithoutStationsStayAndConverge) {
    // A station change accepted at INSERT whose start then failed.
    UnitRecord& u1 = unit(1);
    UnitRecord& u2 = unit(2);
    selectScenario(u1, kScenarioSingleDme1);
    selectScenario(u2, kScenarioSingleDme1);
    // The truth is moved 0.1 degree north of the inertial position so the correction has an error
    // to close.
    u1.trueLatitude += 0.1;
    // Three cycles with no active station in either unit keep the scenario, and the latitude
    // correction moves toward the truth.
    for (int i = 0; i < 3; ++i) superviseAll();
    EXPECT_EQ(u1.scenario, kScenarioSingleDme1);
    EXPECT_EQ(u2.scenario, kScenarioSingleDme1);
    EXPECT_GT(u1.positionCorrection[0], 0.0);
}

TEST_F(DmeUpdating, ASuspendedStationOutsideTheUpdatingScenariosResumesOrIsDropped) {
    UnitRecord& u1 = unit(1);
    u1.suspendedStation = 5;
    // Outside the updating scenarios, a suspended station within 200 nm with no reading stays
    // suspended.
    u1.dmeDistance = -1.0;
    superviseAll();
    EXPECT_EQ(u1.suspendedStation, 5) << "no reading, within 200 nm: it waits";
    u1.dmeDistance = distanceTo(u1, 5);
    superviseAll();
    EXPECT_EQ(u1.activeStation, 5);
    EXPECT_EQ(u1.scenario, kScenarioSingleDme1);

    // Fresh state: a 3 nm reading disagrees with station 5's 150 nm, so the suspension is dropped
    // and the unit stays in may update.
    SetUp();
    unit(1).suspendedStation = 5;
    unit(1).dmeDistance = 3.0;
    superviseAll();
    EXPECT_EQ(unit(1).suspendedStation, 0);
    EXPECT_EQ(unit(1).scenario, kScenarioMayUpdate);
}

// Unit 3 stepped once per simulated second by its status integrator and its
// supervision, as the unit step does.
void stepUnit3(UnitRecord& u3, int32_t seconds) {
    // The clock moves first so each status step sees a new second. Supervision runs after the
    // status step, so it sees any scenario change made in that second.
    for (int32_t i = 0; i < seconds; ++i) {
        ++u3.simSeconds;
        stepStatus(u3);
        superviseDmeUpdating(u3);
    }
}

TEST_F(DmeUpdating, UnitThreeWaitsOneStatusStepThenFollowsHowManyUnitsUpdate) {
    UnitRecord& u3 = unit(3);
    // Setting activeStation directly skips the start delay; unit 3 follows the stations active in
    // units 1 and 2.
    unit(1).activeStation = 2;
    superviseDmeUpdating(u3);
    EXPECT_EQ(u3.scenario, kScenarioUnit3DmeWait);
    // One status step: a hundred additions of 0.01 fall just short of it,
    // so it comes at the 101st second.
    stepUnit3(u3, 100);
    EXPECT_EQ(u3.scenario, kScenarioUnit3DmeWait);
    stepUnit3(u3, 1);
    EXPECT_EQ(u3.scenario, kScenarioUnit3DmeSingle) << "one status step after the wait began";
    EXPECT_EQ(u3.alignStatus, 3) << "the wait step shows no new status";

    // With a second unit updating, unit 3 moves to its dual scenario on the next second without
    // another wait.
    unit(2).activeStation = 2;
    stepUnit3(u3, 1);
    EXPECT_EQ(u3.scenario, kScenarioUnit3DmeDual);
    unit(1).activeStation = 0;
    stepUnit3(u3, 1);
    EXPECT_EQ(u3.scenario, kScenarioUnit3DmeSingle);
    unit(2).suspendedStation = 2;
    unit(2).activeStation = 0;
    stepUnit3(u3, 1);
    EXPECT_EQ(u3.scenario, kScenarioMayUpdate) << "suspended stations do not count";
}

TEST_F(DmeUpdating, UnitThreeWaitStepWithNoStationLeftReturnsToSeven) {
    UnitRecord& u3 = unit(3);
    selectScenario(u3, kScenarioUnit3DmeWait);
    // With no unit updating, the wait step returns unit 3 to may update.
    unit3WaitStep(u3);
    EXPECT_EQ(u3.scenario, kScenarioMayUpdate);
}

TEST_F(DmeUpdating, UnitThreeAtStatusZeroStaysInItsWaitScenario) {
    UnitRecord& u3 = unit(3);
    // At status 0 the wait row's target is already reached on selection, yet 300 seconds later
    // unit 3 is still waiting.
    u3.alignStatus = 0;
    unit(1).activeStation = 2;
    superviseDmeUpdating(u3);
    EXPECT_EQ(u3.scenario, kScenarioUnit3DmeWait);
    EXPECT_EQ(u3.statusTargetReached, 1);
    stepUnit3(u3, 300);
    EXPECT_EQ(u3.scenario, kScenarioUnit3DmeWait);
}

TEST_F(DmeUpdating, TheCorrectionClosesFivePercentOfTheRemainingErrorPerStep) {
    UnitRecord& u = unit(1);
    u.trueLatitude = kAircraft.latitude + 0.2;
    u.trueLongitude = kAircraft.longitude - 0.4;
    // Each call closes 5% of the remaining gap, so n calls close 1 − 0.95^n of it: 0.95^20 ≈
    // 0.3585, share ≈ 0.6415.
    for (int i = 0; i < 20; ++i) blendCorrectionTowardTrue(u);
    const double share = 1.0 - std::pow(0.95, 20);
    EXPECT_NEAR(share, 0.64, 0.005);
    EXPECT_NEAR(u.positionCorrection[0], 0.2 * share, 1e-12);
    EXPECT_NEAR(u.positionCorrection[1], -0.4 * share, 1e-12);
}

TEST_F(DmeUpdating, TheCorrectionTakesTheShortWayAcrossTheDateLine) {
    UnitRecord& u = unit(1);
    // Inertial 179.9 E, truth 179.9 W: the short way is +0.2 degrees across the date line, not
    // −359.8, so one 5% step gives 0.01.
    u.inertialPosition = {10.0, 179.9};
    u.trueLatitude = 10.0;
    u.trueLongitude = -179.9;
    blendCorrectionTowardTrue(u);
    EXPECT_NEAR(u.positionCorrection[1], 0.05 * 0.2, 1e-9);
}

TEST_F(DmeUpdating, LeavingDmeModeKeepsTheActiveStation) {
    UnitRecord& u = unit(1);
    u.dataSelector = kDataSelectorWaypoint;
    makeActive(u, 2);
    // Stepping the data selector back leaves DME mode, but the active station stays and
    // supervision still counts it.
    stepDataSelector(u, -1);
    EXPECT_EQ(u.dmeMode, 0);
    EXPECT_EQ(u.activeStation, 2);
    superviseAll();
    EXPECT_EQ(u.scenario, kScenarioSingleDme1);
}

TEST_F(DmeUpdating, PureInertialStatusInputEndsUpdating) {
    UnitRecord& u = unit(1);
    makeActive(u, 2);
    u.dmeMode = 0;
    // On the status selector, digit 1 then INSERT selects pure inertial, which ends updating at
    // once.
    u.dataSelector = kDataSelectorStatus;
    pressKey(u, 1, 0);
    pressKey(u, kKeyInsert, 0);
    EXPECT_EQ(u.activeStation, 0);
    EXPECT_EQ(u.scenario, kScenarioPureInertial);
}

}  // namespace
}  // namespace ins
