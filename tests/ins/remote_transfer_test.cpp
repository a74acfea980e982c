// REMOTE: values inserted on the WAYPT page reach every unit whose REMOTE is
// on, under the entering unit's number, when the entering unit's REMOTE is
// on; otherwise only the entering unit.
#include "ins/radio/remote_transfer.h"

#include <gtest/gtest.h>

#include "ins/cdu/keypad.h"
#include "ins/frame/module_state.h"
#include "ins/nav/leg_guidance.h"

namespace ins {
namespace {

class Remote : public ::testing::Test {
protected:
    // Every unit starts powered in NAV on the WAYPT page with selector 4, so cases differ only in
    // their REMOTE settings.
    void SetUp() override {
        resetModuleState();
        for (UnitRecord& u : units) {
            u.powered = 1;
            u.mode = kModeNav;
            u.knobPosition = kModeNav;
            u.dataSelector = kDataSelectorWaypoint;
            u.waypointSelector = 4;
        }
    }
    void TearDown() override { resetModuleState(); }
    static void remoteOn(std::initializer_list<int32_t> numbers) {
        for (int32_t n : numbers) pressKey(*unitByNumber(n), kKeyRemote, 0);
    }
    static void keys(UnitRecord& u, std::initializer_list<int32_t> pressed) {
        for (int32_t key : pressed) pressKey(u, key, 0);
    }
    // N 12 34.5 on the WAYPT page.
    static void typeLatitude(UnitRecord& u) { keys(u, {2, 1, 2, 3, 4, 5, kKeyInsert}); }
};

// N 12 34.5 in degrees: 12 + 34.5 / 60 = 12.575.
constexpr double kTypedLatitude = 12.0 + 34.5 / 60.0;

TEST_F(Remote, AWaypointReachesTheUnitsWithRemoteOnUnderTheSameNumber) {
    struct Case {
        const char* what;
        std::initializer_list<int32_t> remote;
        bool written[3];
    };
    // Unit 1 always enters. Others are written only when unit 1's own REMOTE is on, as the case
    // with unit 2 alone shows.
    const Case cases[] = {
        {"REMOTE on at units 1 and 3", {1, 3}, {true, false, true}},
        {"REMOTE on at unit 2 only", {2}, {true, false, false}},
        {"REMOTE off everywhere", {}, {true, false, false}},
        {"REMOTE on at every unit", {1, 2, 3}, {true, true, true}},
    };
    for (const Case& c : cases) {
        // SetUp runs again per case, so the previous case's REMOTE settings and values do not
        // carry over.
        SetUp();
        remoteOn(c.remote);
        units[1].waypointSelector = 7;  // the entering unit's number counts
        typeLatitude(units[0]);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(units[i].waypointEntered[4], c.written[i] ? 1 : 0) << c.what << ", unit " << i + 1;
            EXPECT_NEAR(units[i].waypoints[4].latitude, c.written[i] ? kTypedLatitude : 0.0, 1e-3)
                << c.what << ", unit " << i + 1;
            // Waypoint 7, unit 2's own selection, is never written: the entering unit's number 4
            // is used on every unit.
            EXPECT_EQ(units[i].waypointEntered[7], 0) << c.what;
        }
    }
}

TEST_F(Remote, EachUnitWrittenSetsUpItsLegAgainWhenTheLegRunsToTheWaypoint) {
    // Units 2 and 3 fly 3 -> 4; unit 1 flies 1 -> 2. Waypoint 4 lies north
    // of waypoint 3, and is moved east of it.
    for (int i = 1; i < 3; ++i) {
        UnitRecord& u = units[i];
        u.waypoints[3] = {10.0, 20.0};
        u.waypoints[4] = {11.0, 20.0};
        u.waypointEntered[3] = u.waypointEntered[4] = 1;
        u.fromTo.fromWaypoint = 3;
        u.fromTo.toWaypoint = 4;
        // The leg is set before the transfer: waypoint 4 due north of waypoint 3 gives course 0.
        setupLeg(u, kLegNew);
        ASSERT_NEAR(u.legCourse, 0.0, 1e-9);
    }
    remoteOn({1, 3});
    // Waypoint 4: N 10°00.0' on unit 1, then E 021°00.0'.
    keys(units[0], {2, 1, 0, 0, 0, 0, kKeyInsert});
    keys(units[0], {6, 0, 2, 1, 0, 0, 0, kKeyInsert});
    // Waypoint 4 at N 10 E 021 lies due east of waypoint 3. One degree of longitude at 10° N is 60
    // × cos 10° ≈ 59.1 nm.
    EXPECT_NEAR(units[2].legCourse, 90.0, 0.1) << "unit 3 flies the new leg";
    EXPECT_NEAR(units[2].legLength, 59.1, 0.1);
    // Unit 2's REMOTE is off, so its leg keeps course 0.
    EXPECT_NEAR(units[1].legCourse, 0.0, 1e-9) << "unit 2 is not touched";
}

TEST_F(Remote, StationCoordinatesAndElevationsGoTheSameWay) {
    remoteOn({1, 3});
    for (UnitRecord& u : units) u.dmeMode = 1;
    // Longitude W 001 30.0, then the elevation 12 after 3+9.
    keys(units[0], {4, 0, 0, 1, 3, 0, 0, kKeyInsert});
    // Latching 3 then 9 arms the elevation entry, which the assertion below checks before the
    // elevation keys.
    latchDigit(units[0], 3);
    latchDigit(units[0], 9);
    ASSERT_EQ(units[0].dmeElevationArmed, 1);
    keys(units[0], {2, 1, 2, kKeyInsert});
    const bool written[3] = {true, false, true};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(units[i].dmeStationEntered[4], written[i] ? 1 : 0) << "unit " << i + 1;
        EXPECT_NEAR(units[i].dmeStations[4].longitude, written[i] ? -1.5 : 0.0, 1e-3) << "unit " << i + 1;
        EXPECT_EQ(units[i].dmeStationElevation[4], written[i] ? 12 : 0) << "unit " << i + 1;
    }
}

TEST_F(Remote, OtherPagesActOnTheEnteringUnitOnly) {
    remoteOn({1, 2, 3});
    units[0].dataSelector = kDataSelectorStatus;
    keys(units[0], {1, kKeyInsert});
    // On the STATUS page only unit 1's value changes, though REMOTE is on everywhere.
    EXPECT_EQ(units[0].navQuality, 5);
    EXPECT_EQ(units[1].navQuality, 0);
}

}  // namespace
}  // namespace ins
