/*
 * Tests the per-unit code store. storeCode files a class, group and code into that group's slots
 * and sets the shown group, WARNING lamp, severity and NAV READY lamp. testPressed steps through
 * the shown group's slots and then clears its ended codes. clearInactiveCodes, clearCodesAtStandby
 * and clearAllCodes empty the store to different depths. Every test works on the fixture's one
 * UnitRecord and reads the group's count, shownSlot and slot texts both directly and through
 * findCodeClass.
 */
#include "ins/unit/code_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace ins {
namespace {

// One stored code in the order storeCode takes it; findCodeClass answers 0 for a code that is not
// stored.
struct Code {
    int32_t cls;
    int32_t group;
    int32_t code;
};

// SetUp makes the zero-initialised record unit 1, computing and navigating; every other field
// starts at zero.
class CodeStore : public ::testing::Test {
protected:
    void SetUp() override {
        unit.unitNumber = 1;
        unit.computing = 1;
        unit.navigating = 1;  // the alignment-freeze cases turn it off themselves
    }
    void store(const Code& c) { storeCode(unit, c.cls, c.group, c.code); }
    // Indexes codeStore by the group number itself, so groups 1 to 9 are read at those indexes.
    const CodeGroup& group(int32_t g) const { return unit.codeStore[g]; }

    UnitRecord unit{};
};

// Each code goes into a fresh record with NAV READY lit. A class 3 code gives severity 2 and the
// others give 1. Texts are two digits, and shownSlot stays -1 until TEST is pressed.
TEST_F(CodeStore, StoringSetsShownGroupLampsAndSeverity) {
    struct Case {
        Code code;
        int32_t warningLamp, severity, navReadyLamp;
        const char* groupText;
        const char* codeText;
    };
    const Case cases[] = {
        {{2, 3, 22}, 0, 1, 0, "03", "22"},  // battery codes light no WARNING
        {{1, 8, 81}, 1, 1, 1, "08", "81"},  // an action code leaves NAV READY alone
        {{3, 9, 0}, 1, 2, 0, "09", "00"},
        {{2, 6, 43}, 1, 1, 0, "06", "43"},
    };
    for (const Case& c : cases) {
        UnitRecord fresh{};
        // Copying a fresh record over the unit keeps one case's codes from counting toward the
        // next case's shown group or slot limit.
        unit = fresh;
        unit.navReadyLamp = 1;
        store(c.code);
        SCOPED_TRACE(std::to_string(c.code.group) + "-" + std::to_string(c.code.code));
        EXPECT_EQ(unit.codeGroupShown, c.code.group);
        EXPECT_EQ(unit.warningLamp, c.warningLamp);
        EXPECT_EQ(unit.codeSeverity, c.severity);
        EXPECT_EQ(unit.navReadyLamp, c.navReadyLamp);
        const CodeGroup& g = group(c.code.group);
        EXPECT_EQ(g.group, c.code.group);
        EXPECT_STREQ(g.groupText, c.groupText);
        EXPECT_STREQ(g.slots[0].text, c.codeText);
        EXPECT_EQ(g.count, 1);
        EXPECT_EQ(g.shownSlot, -1);
        EXPECT_EQ(findCodeClass(unit, c.code.group, c.code.code), c.code.cls);
    }
}

// Storing 6-56 again with class 1 rewrites its class in place instead of adding a slot.
// clearInactiveCodes then drops only that class 1 code.
TEST_F(CodeStore, RestoringACodeOnlyChangesItsClassAndClassOneIsClearedNext) {
    store({2, 6, 56});
    store({2, 6, 43});
    store({1, 6, 56});  // the correction is back within its limit
    EXPECT_EQ(group(6).count, 2);
    EXPECT_EQ(findCodeClass(unit, 6, 56), 1);

    clearInactiveCodes(unit);
    EXPECT_EQ(group(6).count, 1);
    EXPECT_EQ(findCodeClass(unit, 6, 56), 0);
    EXPECT_EQ(findCodeClass(unit, 6, 43), 2);
    EXPECT_EQ(unit.codeGroupShown, 6);
}

// Four codes fill group 8. Storing 3-22 moves the shown group to 3. The refused fifth code still
// moves the shown group back to 8 and raises severity to 2.
TEST_F(CodeStore, AFifthCodeIsDroppedButStillUpdatesShownGroupAndLamps) {
    for (int32_t code : {80, 81, 82, 83}) store({1, 8, code});
    store({2, 3, 22});
    store({3, 8, 90});
    EXPECT_EQ(group(8).count, 4);
    EXPECT_EQ(findCodeClass(unit, 8, 90), 0);
    EXPECT_EQ(unit.codeGroupShown, 8);
    EXPECT_EQ(unit.warningLamp, 1);
    EXPECT_EQ(unit.codeSeverity, 2);
}

// Each case is refused: group 0, 10 and -1, code 100 and -1, and class 0 and 4. The byte
// comparison of the whole record shows that none of them changes anything.
TEST_F(CodeStore, CodesOutsideTheStoreAreIgnored) {
    const Code cases[] = {{2, 0, 1}, {2, 10, 1}, {2, -1, 1}, {2, 4, 100}, {2, 4, -1}, {0, 4, 45}, {4, 4, 45}};
    for (const Code& c : cases) {
        UnitRecord before = unit;
        store(c);
        EXPECT_EQ(std::memcmp(&before, &unit, sizeof unit), 0)
            << c.cls << " " << c.group << "-" << c.code;
    }
}

// A freeze sets navigating and moves the inertial and present positions to storedPosition. It sets
// initialError to stored minus true, which gives 47.5 - 47.25 = 0.25 and 8.5 - 8.75 = -0.25, and
// it zeroes the applied correction. The other cases show what does not freeze: a code alone,
// groups 3 and 6, a class 1 second code, a repeated code, or a unit already navigating.
TEST_F(CodeStore, SecondActiveCodeOfAGroupFreezesTheAlignment) {
    struct Case {
        const char* what;
        Code first, second;
        int32_t navigating;
        bool freezes;
    };
    const Case cases[] = {
        {"second active code", {2, 4, 45}, {2, 4, 57}, 0, true},
        {"second severe code", {1, 8, 81}, {3, 8, 82}, 0, true},
        {"first code alone", {2, 4, 45}, {0, 0, 0}, 0, false},
        {"battery group", {2, 3, 22}, {2, 3, 23}, 0, false},
        {"position-check group", {2, 6, 43}, {2, 6, 56}, 0, false},
        {"action code appended", {2, 4, 45}, {1, 4, 57}, 0, false},
        {"same code again", {2, 4, 45}, {2, 4, 45}, 0, false},
        {"already navigating", {2, 4, 45}, {2, 4, 57}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitRecord fresh{};
        unit = fresh;
        unit.navigating = c.navigating;
        unit.storedPosition = {47.5, 8.5};
        unit.inertialPosition = {47.0, 8.0};
        unit.presentPosition = {47.1, 8.1};
        unit.trueLatitude = 47.25;
        unit.trueLongitude = 8.75;
        unit.appliedCorrection[0] = 0.1;
        unit.appliedCorrection[1] = 0.1;
        store(c.first);
        // A second code with group 0 means the case stores only one code.
        if (c.second.group) store(c.second);

        EXPECT_EQ(unit.navigating, c.freezes ? 1 : c.navigating);
        if (!c.freezes) {
            EXPECT_EQ(unit.inertialPosition.latitude, 47.0);
            EXPECT_EQ(unit.appliedCorrection[0], 0.1);
            continue;
        }
        EXPECT_EQ(unit.inertialPosition.latitude, 47.5);
        EXPECT_EQ(unit.inertialPosition.longitude, 8.5);
        EXPECT_EQ(unit.presentPosition.latitude, 47.5);
        EXPECT_EQ(unit.presentPosition.longitude, 8.5);
        EXPECT_DOUBLE_EQ(unit.initialError[0], 0.25);
        EXPECT_DOUBLE_EQ(unit.initialError[1], -0.25);
        EXPECT_EQ(unit.appliedCorrection[0], 0.0);
        EXPECT_EQ(unit.appliedCorrection[1], 0.0);
    }
}

// The first press shows slot 0 and the second shows slot 1. The third press goes past the last
// slot and clears group 8's class 1 codes. That empties group 8, so the shown group falls to the
// lowest group left, which is 5 and not 7. Its class 3 code keeps severity 2, and NAV READY goes
// off.
TEST_F(CodeStore, TestStepsThroughTheGroupThenClearsAndShowsTheLowestGroupLeft) {
    store({2, 7, 1});
    store({3, 5, 2});   // lower group with a severe code: shown after the clear
    store({1, 8, 80});
    store({1, 8, 81});  // shown group: two ended codes
    unit.navReadyLamp = 1;

    testPressed(unit);
    EXPECT_EQ(group(8).shownSlot, 0);
    testPressed(unit);
    EXPECT_EQ(group(8).shownSlot, 1);
    testPressed(unit);
    EXPECT_EQ(group(8).count, 0);
    EXPECT_EQ(unit.codeGroupShown, 5);
    EXPECT_EQ(group(5).shownSlot, -1);
    EXPECT_EQ(unit.codeSeverity, 2);
    EXPECT_EQ(unit.warningLamp, 1);
    EXPECT_EQ(unit.navReadyLamp, 0);
}

// The fifth press clears codes 13 and 15 (class 1). Codes 14 and 63 (class 2) close up into slots
// 0 and 1 in their stored order, with their texts, and group 2 stays shown.
TEST_F(CodeStore, ClearingKeepsActiveCodesInOrderAndTheGroupShown) {
    store({1, 2, 13});
    store({2, 2, 14});
    store({1, 2, 15});
    store({2, 2, 63});
    for (int i = 0; i < 4; ++i) testPressed(unit);
    testPressed(unit);  // after the last code
    EXPECT_EQ(unit.codeGroupShown, 2);
    ASSERT_EQ(group(2).count, 2);
    EXPECT_EQ(group(2).slots[0].code, 14);
    EXPECT_EQ(group(2).slots[1].code, 63);
    EXPECT_STREQ(group(2).slots[1].text, "63");
    EXPECT_EQ(group(2).shownSlot, -1);
    EXPECT_EQ(findCodeClass(unit, 2, 15), 0);
}

// The first press shows the single code and the second clears it. With no group left, the shown
// group is 0 and the lamp and severity are off.
TEST_F(CodeStore, ClearingTheLastGroupTurnsEverythingOff) {
    store({1, 8, 83});
    testPressed(unit);
    testPressed(unit);
    EXPECT_EQ(unit.codeGroupShown, 0);
    EXPECT_EQ(unit.warningLamp, 0);
    EXPECT_EQ(unit.codeSeverity, 0);
}

// With no group shown, TEST starts the lamp test only while the unit is computing and the WARNING
// lamp is dark.
TEST_F(CodeStore, TestWithoutAShownGroupStartsTheLampTestOnlyWithTheWarningLampOff) {
    struct Case {
        int32_t computing, warningLamp, lampTest;
    };
    const Case cases[] = {{1, 0, 1}, {1, 1, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        UnitRecord fresh{};
        unit = fresh;
        unit.computing = c.computing;
        unit.warningLamp = c.warningLamp;
        testPressed(unit);
        EXPECT_EQ(unit.lampTest, c.lampTest) << "computing " << c.computing << " warning " << c.warningLamp;
        EXPECT_EQ(unit.codeGroupShown, 0);
    }
}

// Stepping onto code 6-56 turns the lamp off only when it is the only code stored. A second code
// (6-43) keeps the lamp lit.
TEST_F(CodeStore, LookingAtTheCorrectionLimitCodeAloneTurnsTheWarningLampOff) {
    struct Case {
        const char* what;
        Code extra;
        int32_t warningLamp;
    };
    const Case cases[] = {
        {"code 56 alone", {0, 0, 0}, 0},
        {"with another code", {2, 6, 43}, 1},
    };
    for (const Case& c : cases) {
        UnitRecord fresh{};
        unit = fresh;
        unit.computing = 1;
        unit.navigating = 1;
        store({2, 6, 56});
        if (c.extra.group) store(c.extra);
        testPressed(unit);
        EXPECT_EQ(unit.warningLamp, c.warningLamp) << c.what;
    }
}

// Standby keeps group 1's class 2 code, which holds the lamp lit, and empties group 9. With only
// group 4 stored, standby leaves nothing at all.
TEST_F(CodeStore, StandbyKeepsGroupOneOnly) {
    store({2, 1, 38});
    store({3, 9, 0});
    clearCodesAtStandby(unit);
    EXPECT_EQ(findCodeClass(unit, 1, 38), 2);
    EXPECT_EQ(group(9).count, 0);
    EXPECT_EQ(group(9).shownSlot, -1);
    EXPECT_EQ(unit.warningLamp, 1);

    UnitRecord fresh{};
    unit = fresh;
    store({2, 4, 45});
    clearCodesAtStandby(unit);
    EXPECT_EQ(group(4).count, 0);
    EXPECT_EQ(unit.codeGroupShown, 0);
    EXPECT_EQ(unit.warningLamp, 0);
    EXPECT_EQ(unit.codeSeverity, 0);
}

TEST_F(CodeStore, ClearAllEmptiesEveryGroup) {
    store({2, 1, 38});
    store({2, 3, 22});
    store({3, 9, 0});
    clearAllCodes(unit);
    for (int32_t g = 1; g <= 9; ++g) EXPECT_EQ(group(g).count, 0) << "group " << g;
    EXPECT_EQ(unit.codeGroupShown, 0);
    EXPECT_EQ(unit.warningLamp, 0);
    EXPECT_EQ(unit.codeSeverity, 0);
}

// setCodeClass changes only a code that is already stored. shownGroupHasCode is true only for a
// stored code in the group currently shown.
TEST_F(CodeStore, ClassQueriesAndChanges) {
    store({2, 3, 25});
    store({2, 6, 56});
    setCodeClass(unit, 3, 25, 1);
    setCodeClass(unit, 3, 99, 2);  // not stored: nothing happens
    EXPECT_EQ(findCodeClass(unit, 3, 25), 1);
    EXPECT_EQ(findCodeClass(unit, 3, 99), 0);
    EXPECT_EQ(group(3).count, 1);
    EXPECT_EQ(unit.codeGroupShown, 6);  // changing a class does not show its group

    EXPECT_EQ(shownGroupHasCode(unit, 6, 56), 1);
    EXPECT_EQ(shownGroupHasCode(unit, 3, 25), 0);  // stored, but not in the shown group
    EXPECT_EQ(shownGroupHasCode(unit, 6, 43), 0);
}

}  // namespace
}  // namespace ins
