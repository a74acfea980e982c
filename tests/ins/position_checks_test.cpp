// The position checks: movement during alignment, the inserted position
// against the one the unit remembers, and the aligning units against each
// other.
#include "ins/nav/position_checks.h"

#include <gtest/gtest.h>

#include "ins/nav/geodesy.h"
#include "ins/unit/code_store.h"
#include "unit_fixture.h"

namespace ins {
namespace {

using fake::UnitFixture;

class PositionChecks : public UnitFixture {};

TEST_F(PositionChecks, MovedMeansMoreThanATenThousandthOfAMinuteOrSo) {
    struct Case {
        double dLatitude, dLongitude;
        int32_t moved;
    };
    // The boundary sits between 0.00001 and 0.0000101 degrees from the align start position.
    // Exactly 0.00001 on one axis, of either sign, still reads as not moved, and anything past it
    // on either axis reads as moved.
    const Case cases[] = {
        {0.0, 0.0, 0},       {0.00001, 0.0, 0},  {-0.00001, 0.0, 0}, {0.0, 0.00001, 0},
        {0.0000101, 0.0, 1}, {0.0, -0.0000101, 1}, {0.5, 0.0, 1},
    };
    for (const Case& c : cases) {
        UnitRecord& u = unit(1);
        u.alignStartPosition[0] = 0.0;
        u.alignStartPosition[1] = 0.0;
        u.trueLatitude = c.dLatitude;
        u.trueLongitude = c.dLongitude;
        EXPECT_EQ(hasMoved(u), c.moved) << c.dLatitude << " " << c.dLongitude;
    }
}

TEST_F(PositionChecks, MovementDuringAlignmentIsReportedOnceAndStartsNavigation) {
    struct Case {
        int32_t onGround, group, code;
    };
    // On the ground, movement files group 4 code 57. In the air it files group 2 code 63.
    for (const Case& c : {Case{1, 4, 57}, Case{0, 2, 63}}) {
        SetUp();
        UnitRecord& u = unit(1);
        u.mode = kModeAlign;
        u.onGround = c.onGround;
        u.simSeconds = 100;
        u.wallClock = 200;
        // The true position equals the align start, so the first call must find no movement and
        // leave the unit not navigating.
        u.alignStartPosition[0] = 48.0;
        u.alignStartPosition[1] = 11.0;
        u.trueLatitude = 48.0;
        u.trueLongitude = 11.0;
        checkAlignmentMotion(u);
        EXPECT_EQ(findCodeClass(u, c.group, c.code), 0);
        EXPECT_EQ(u.navigating, 0);

        // A shift of 0.001 degrees of longitude, a hundred times the movement threshold.
        u.trueLongitude = 11.001;
        checkAlignmentMotion(u);
        EXPECT_EQ(findCodeClass(u, c.group, c.code), kCodeActive) << c.code;
        EXPECT_EQ(u.navigating, 1);
        // On the ground the injection waits for the takeoff and the movement
        // is looked at again; in the air it strikes in 3 s.
        EXPECT_EQ(u.faultyArmed, c.onGround);
        // The recheck runs on the wall clock, 200 + 15 = 215, while the injection runs on sim
        // time, 100 + 3 = 103. Each case leaves the other at zero.
        EXPECT_EQ(u.motionRecheckTime, c.onGround ? 215 : 0);
        EXPECT_EQ(u.faultyInjectTime, c.onGround ? 0 : 103);

        // Once only: moving on, a crew that cleared the recheck sees nothing new.
        u.motionRecheckTime = 0;
        u.faultyInjectTime = 0;
        u.trueLongitude = 11.01;
        checkAlignmentMotion(u);
        EXPECT_EQ(u.motionRecheckTime, 0);
        EXPECT_EQ(u.faultyInjectTime, 0);
        // A single entry in the case's group shows that the second movement filed nothing new.
        EXPECT_EQ(u.codeStore[c.group].count, 1);
    }
}

TEST_F(PositionChecks, RollingDuringAlignmentStartsNavigationAndStillRollingIsAFault) {
    for (bool stillRolling : {true, false}) {
        SetUp();
        UnitRecord& u = unit(1);
        connect(u);
        u.batteryVoltage = 28.0;
        restoreAircraftPower();
        turnKnob(u, 1);
        turnPulled(u, 1);
        // The -1 check stops the case if the unit never reaches ALIGN within the 300 limit.
        ASSERT_NE(runUntil([&] { return u.mode == kModeAlign; }, 300), -1);
        runSeconds(10);
        ASSERT_EQ(u.navigating, 0);

        // Moving 0.001 degrees north at 5 knots on the ground files group 4 code 57 on the next
        // second and starts navigation. The recheck falls due 15 wall seconds later.
        setPosition(48.001, 11.0);
        setGroundSpeedKnots(5.0);
        runSecond();
        EXPECT_EQ(findCodeClass(u, 4, 57), kCodeActive);
        EXPECT_EQ(u.navigating, 1);
        EXPECT_EQ(u.motionRecheckTime, fake::wallSeconds + 15);
        runSeconds(5);
        EXPECT_EQ(u.codeStore[4].count, 1);
        if (!stillRolling) setGroundSpeedKnots(0.0);
        // Five plus nine seconds is one short of the 15 s recheck, so code 2/63 must still be
        // absent. The following second decides it from the ground speed at that time.
        runSeconds(9);
        EXPECT_EQ(findCodeClass(u, 2, 63), 0);
        runSecond();
        EXPECT_EQ(findCodeClass(u, 2, 63), stillRolling ? kCodeActive : 0) << stillRolling;
        EXPECT_EQ(u.motionRecheckTime, 0);
    }
}

TEST_F(PositionChecks, InsertedPositionMustLieNearTheStoredOne) {
    struct Case {
        double nm;
        int32_t lastNavDuration;
        bool code;
    };
    // With a last navigation duration of 0 the limit is 3 nm, and at 7200 it is 5 nm. A negative
    // duration is held to 3 nm.
    const Case cases[] = {
        {3.0, 0, false}, {3.01, 0, true}, {5.0, 7200, false}, {5.01, 7200, true}, {3.01, -60, true},
    };
    for (const Case& c : cases) {
        SetUp();
        UnitRecord& u = unit(1);
        // North along a meridian from N48, where 3 and 5 nm come out a
        // hair short of the limit rather than a hair beyond it.
        u.storedPosition = {48.0, 11.0};
        u.inertialPosition = {48.0 + c.nm / 60.0, 11.0};
        u.lastNavDuration = c.lastNavDuration;
        checkLastPosition(u);
        EXPECT_EQ(findCodeClass(u, 6, 41), c.code ? kCodeEnded : 0) << c.nm << " nm after " << c.lastNavDuration;
        // The check is marked done whether or not the code was filed.
        EXPECT_EQ(u.positionInsertChecked, 1);
    }
}

TEST_F(PositionChecks, LastPositionIsCheckedSixSecondsAfterTheInsert) {
    UnitRecord& u = unit(1);
    connect(u);
    u.batteryVoltage = 28.0;
    restoreAircraftPower();
    turnKnob(u, 1);
    turnPulled(u, 1);
    ASSERT_NE(runUntil([&] { return u.mode == kModeAlign; }, 300), -1);
    u.storedPosition = {47.9, 11.0};  // 6 nm south of the true position
    insertPresentPosition(u, truePosition());
    // Five seconds after the insert nothing is filed and the insert time is still pending. The
    // sixth second runs the check, files 6/41 as ended and clears the insert time.
    runSeconds(5);
    EXPECT_EQ(findCodeClass(u, 6, 41), 0);
    EXPECT_NE(u.positionInsertTime, 0);
    runSecond();
    EXPECT_EQ(findCodeClass(u, 6, 41), kCodeEnded);
    EXPECT_EQ(u.positionInsertTime, 0);
    EXPECT_EQ(u.positionInsertChecked, 1);
}

class UnitsAgree : public UnitFixture {
protected:
    // Unit n in `mode` at `status`, its position `nm` north of 0/0 (where
    // 0.84 nm comes out a hair short of 0.84).
    static UnitRecord& place(int32_t n, int32_t mode, int32_t status, double nm) {
        UnitRecord& u = unit(n);
        u.mode = mode;
        u.alignStatus = status;
        // Only an ALIGN unit is given an entered position here; other modes get 0.
        u.positionEntered = mode == kModeAlign ? 1 : 0;
        u.inertialPosition = {nm / 60.0, 0.0};
        return u;
    }
};

TEST_F(UnitsAgree, UnitsMoreThanPointEightFourApartBothGetTheCode) {
    struct Case {
        const char* what;
        int32_t otherMode, otherStatus;
        double apart;
        bool codes;
    };
    // The checking unit sits at ALIGN status 6. The other unit counts only past status 6 in ALIGN
    // or while navigating; status 6, STANDBY and ATTITUDE are ignored even 5 nm away. The limit is
    // strictly more than 0.84 nm.
    const Case cases[] = {
        {"past its insert, 0.84 nm", kModeAlign, 5, 0.84, false},
        {"past its insert, 0.85 nm", kModeAlign, 5, 0.85, true},
        {"navigating, 0.85 nm", kModeNav, 0, 0.85, true},
        {"still at status 6", kModeAlign, 6, 5.0, false},
        {"in STANDBY", kModeStandby, 9, 5.0, false},
        {"in ATTITUDE", kModeAttitude, 0, 5.0, false},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.what);
        UnitRecord& checking = place(1, kModeAlign, 6, 0.0);
        UnitRecord& other = place(2, c.otherMode, c.otherStatus, c.apart);
        checkUnitsAgree(checking);
        EXPECT_EQ(findCodeClass(checking, 6, 43), c.codes ? kCodeActive : 0);
        EXPECT_EQ(findCodeClass(other, 6, 43), c.codes ? kCodeActive : 0);
        // Unit 3 is never placed, so it must not be drawn into the pair.
        EXPECT_EQ(findCodeClass(unit(3), 6, 43), 0);
    }
}

TEST_F(UnitsAgree, OnlyAnAligningUnitWithItsPositionChecks) {
    // NAV and STANDBY units do not run the check, even with another unit 3 nm off.
    for (int32_t mode : {kModeNav, kModeStandby}) {
        SetUp();
        UnitRecord& checking = place(1, mode, 5, 0.0);
        place(2, kModeNav, 0, 3.0);
        checkUnitsAgree(checking);
        EXPECT_EQ(findCodeClass(checking, 6, 43), 0);
        EXPECT_EQ(findCodeClass(unit(2), 6, 43), 0);
    }
    UnitRecord& checking = place(1, kModeAlign, 6, 0.0);
    // An aligning unit without an entered position does not check either.
    checking.positionEntered = 0;
    place(2, kModeNav, 0, 3.0);
    checkUnitsAgree(checking);
    EXPECT_EQ(findCodeClass(checking, 6, 43), 0);
}

TEST_F(UnitsAgree, ThreeUnitsMarkEachPairAndNeverClear) {
    UnitRecord& checking = place(1, kModeAlign, 6, 0.0);
    place(2, kModeNav, 0, 0.5);
    place(3, kModeNav, 0, 1.0);
    // Units 1 and 3 are 1 nm apart; 2 lies within 0.84 of both.
    storeCode(unit(2), kCodeActive, 6, 43);
    checkUnitsAgree(checking);
    EXPECT_EQ(findCodeClass(unit(1), 6, 43), kCodeActive);
    EXPECT_EQ(findCodeClass(unit(2), 6, 43), kCodeActive);
    EXPECT_EQ(findCodeClass(unit(3), 6, 43), kCodeActive);
    // Unit 1 holds one entry in group 6, from its pair with unit 3.
    EXPECT_EQ(unit(1).codeStore[6].count, 1);
}

}  // namespace
}  // namespace ins
