// Keypad entry on the CDU: typing and inserting positions, waypoints and DME
// stations, refusing what cannot be stored, the waypoint change, HOLD with
// its position update, the switches and the digit-key combinations.
#include "ins/cdu/keypad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

#include "ins/cdu/coordinate_entry.h"
#include "ins/cdu/display_pages.h"
#include "ins/cdu/position_format.h"
#include "ins/unit/code_store.h"
#include "ins/unit/unit_step.h"
#include "unit_fixture.h"

namespace ins {
namespace {

using fake::UnitFixture;

// Short names so the key sequences below read as typed.
constexpr int32_t I = kKeyInsert;
constexpr int32_t C = kKeyClear;

// N 47°36.5' W 122°18.4' typed with the CDU's own sign keys.
const std::initializer_list<int32_t> kSeattleByMouse = {2, 4, 7, 3, 6, 5, I, 4, 1, 2, 2, 1, 8, 4, I};
// 47 + 36.5/60 ≈ 47.6083°. The longitude is negative because it is west.
constexpr double kSeattleLatitude = 47.0 + 36.5 / 60.0;
constexpr double kSeattleLongitude = -(122.0 + 18.4 / 60.0);
// Less than a tenth of a minute: the stored value may sit a step above the
// exact one so that it shows as typed.
constexpr double kTenthOfMinute = 0.1 / 60.0;

// Most tests call SetUp again at the top of each loop case, so every case starts from a fresh
// fixture.
class Keypad : public UnitFixture {
protected:
    // Unit 1 switched on by hand, parked, knob and mode at `mode`, data
    // selector at `selector`, on the selector's page.
    static UnitRecord& ready(int32_t mode, int32_t selector) {
        UnitRecord& u = unit(1);
        u.powered = 1;
        u.computing = 1;
        u.supplyState = 1;
        u.mode = mode;
        u.knobPosition = mode;
        u.onGround = 1;
        u.alignStatus = 7;
        u.dataSelector = selector;
        selectPage(u, kPageOfDataSelector);
        return u;
    }

    // fromKeyboard is passed with every key; 1 makes the keys read as PC keyboard keys, where 8 is
    // north.
    static void press(UnitRecord& u, std::initializer_list<int32_t> keys, int32_t fromKeyboard = 0) {
        for (int32_t key : keys) pressKey(u, key, fromKeyboard);
    }

    // What the display shows for a latitude or longitude.
    static std::string shownLatitude(double degrees) {
        // Unit 2 is used as scratch so that formatting a value does not disturb unit 1's displays.
        // The latitude is read from the left display and the longitude from the right.
        UnitRecord& scratch = unit(2);
        showLatitude(scratch, degrees, 0);
        return scratch.leftDisplay.text;
    }
    static std::string shownLongitude(double degrees) {
        UnitRecord& scratch = unit(2);
        showLongitude(scratch, degrees, 0);
        return scratch.rightDisplay.text;
    }
};

TEST_F(Keypad, PresentPositionInsertFromEitherKeypad) {
    struct Case {
        const char* name;
        std::initializer_list<int32_t> keys;
        int32_t fromKeyboard;
    };
    const Case cases[] = {
        {"CDU keys", kSeattleByMouse, 0},
        // The PC keyboard's numeric pad has 8 at the top: 8 is north there.
        {"PC keyboard", {8, 4, 7, 3, 6, 5, I, 4, 1, 2, 2, 1, 8, 4, I}, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        UnitRecord& u = ready(kModeAlign, kDataSelectorPosition);
        // The clock value is checked below as positionInsertTime, so the insert records the time
        // it happened.
        u.simSeconds = 4242;
        press(u, c.keys, c.fromKeyboard);

        EXPECT_NEAR(u.presentPosition.latitude, kSeattleLatitude, kTenthOfMinute);
        EXPECT_NEAR(u.presentPosition.longitude, kSeattleLongitude, kTenthOfMinute);
        // The stored value may lie up to a tenth of a minute off, but the display must give back
        // exactly the digits typed.
        EXPECT_EQ(shownLatitude(u.presentPosition.latitude), "47365");
        EXPECT_EQ(shownLongitude(u.presentPosition.longitude), "122184");
        // The insert sets the inertial position to the same values, and it ends on the position
        // page with no entry left open.
        EXPECT_EQ(u.inertialPosition.latitude, u.presentPosition.latitude);
        EXPECT_EQ(u.inertialPosition.longitude, u.presentPosition.longitude);
        EXPECT_EQ(u.positionEntered, 1);
        EXPECT_EQ(u.positionInsertTime, 4242);
        EXPECT_EQ(u.entryState, kEntryNone);
        EXPECT_EQ(u.insertLamp, 0);
        EXPECT_EQ(u.currentPage, kPagePosition);
    }
}

TEST_F(Keypad, PresentPositionInsertActsOnTheAlignmentStatus) {
    struct Case {
        int32_t status;
        int32_t scenarioAfter;
        int32_t codeClass;  // of 2-63
    };
    // At 6 the alignment goes on to NAV READY; below it the insert comes too
    // late and the unit reports it.
    for (const Case c : {Case{7, kScenarioAlign7, 0}, Case{6, kScenarioAlign6, 0}, Case{5, kScenarioAlign50, kCodeActive}}) {
        SetUp();
        SCOPED_TRACE(testing::Message() << "status " << c.status);
        UnitRecord& u = ready(kModeAlign, kDataSelectorPosition);
        u.scenario = c.status == 5 ? kScenarioAlign50 : kScenarioAlign7;
        u.alignStatus = c.status;
        press(u, kSeattleByMouse);
        EXPECT_EQ(u.positionEntered, 1);
        EXPECT_EQ(u.scenario, c.scenarioAfter);
        EXPECT_EQ(findCodeClass(u, 2, 63), c.codeClass);
    }
}

// Each case types everything up to an INSERT that must be refused. The optional hook runs after
// the keys and before that INSERT.
TEST_F(Keypad, RefusedInsertLeavesEntryDisplayAndLightAsTheyWere) {
    struct Case {
        const char* name;
        int32_t selector;
        int32_t dmeMode;
        int32_t elevationArmed;
        std::initializer_list<int32_t> keys;  // everything before the refused INSERT
        std::function<void(UnitRecord&)> before = nullptr;
    };
    // 89°99.9' means 89° + 1.665° ≈ 90.67°, so minutes above 59 carry over into a value past the
    // limit. A station elevation of 16 is refused, while 15 is stored below.
    const Case cases[] = {
        {"WAYPT latitude 90 00.1", kDataSelectorWaypoint, 0, 0, {2, 9, 0, 0, 0, 1}},
        {"WAYPT latitude 89 99.9 rolls over past 90", kDataSelectorWaypoint, 0, 0, {8, 8, 9, 9, 9, 9}},
        {"WAYPT longitude 180 00.1", kDataSelectorWaypoint, 0, 0, {6, 1, 8, 0, 0, 0, 1}},
        {"WAYPT longitude 181", kDataSelectorWaypoint, 0, 0, {4, 1, 8, 1, 0, 0, 0}},
        {"POS latitude 90 00.1 at the longitude", kDataSelectorPosition, 0, 0, {2, 9, 0, 0, 0, 1, I, 6, 1, 0, 0, 0, 0}},
        {"POS longitude 180 00.1", kDataSelectorPosition, 0, 0, {2, 4, 7, 3, 6, 5, I, 6, 1, 8, 0, 0, 0, 1}},
        {"DME station elevation 16", kDataSelectorWaypoint, 1, 1, {2, 1, 6}},
        {"waypoint selector turned to 0 during the entry", kDataSelectorWaypoint, 0, 0, {2, 4, 7, 3, 6, 5},
         [](UnitRecord& u) {
             // Turning the selector from 1 to 0 leaves the entry open (the ASSERT below checks
             // this), but its INSERT is refused.
             u.waypointSelector = 1;
             stepWaypointSelector(u, -1);
         }},
        {"DME station at a selector beyond the table", kDataSelectorWaypoint, 1, 0, {2, 4, 7, 3, 6, 5},
         [](UnitRecord& u) { u.waypointSelector = 57; }},
        {"DME elevation at a selector beyond the table", kDataSelectorWaypoint, 1, 1, {2, 1, 2},
         [](UnitRecord& u) { u.waypointSelector = -3; }},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        UnitRecord& u = ready(kModeNav, c.selector);
        u.waypointSelector = 3;
        u.dmeMode = c.dmeMode;
        u.dmeElevationArmed = c.elevationArmed;
        press(u, c.keys);
        if (c.before) c.before(u);
        ASSERT_NE(u.entryState, kEntryNone);
        // A copy of the whole record. The memcmp checks below compare the displays, buffers and
        // tables byte for byte against it.
        const UnitRecord was = u;

        pressKey(u, I, 0);
        EXPECT_EQ(u.entryState, was.entryState);
        EXPECT_EQ(u.insertLamp, 1);
        EXPECT_EQ(std::memcmp(&u.leftDisplay, &was.leftDisplay, sizeof u.leftDisplay), 0);
        EXPECT_EQ(std::memcmp(&u.rightDisplay, &was.rightDisplay, sizeof u.rightDisplay), 0);
        EXPECT_EQ(std::memcmp(&u.leftEntry, &was.leftEntry, sizeof u.leftEntry), 0);
        EXPECT_EQ(std::memcmp(&u.rightEntry, &was.rightEntry, sizeof u.rightEntry), 0);
        EXPECT_EQ(std::memcmp(u.waypoints, was.waypoints, sizeof u.waypoints), 0);
        EXPECT_EQ(std::memcmp(u.waypointEntered, was.waypointEntered, sizeof u.waypointEntered), 0);
        EXPECT_EQ(std::memcmp(u.dmeStations, was.dmeStations, sizeof u.dmeStations), 0);
        EXPECT_EQ(std::memcmp(u.dmeStationElevation, was.dmeStationElevation, sizeof u.dmeStationElevation), 0);
        // In the POS cases the latitude INSERT was accepted and only the final INSERT is refused.
        // positionEntered staying 0 shows that no half position is stored.
        EXPECT_EQ(u.positionEntered, 0);
        EXPECT_EQ(u.currentPage, was.currentPage);
    }
}

// Every case must end with the entry closed, the lamp off and the value in the table slot the
// selector picks.
TEST_F(Keypad, WaypointAndStationStoresGoWhereTheSelectorPoints) {
    struct Case {
        const char* name;
        int32_t selector;
        int32_t dmeMode;
        int32_t elevationArmed;
        std::initializer_list<int32_t> keys;
        std::function<void(const UnitRecord&)> check;
    };
    const Case cases[] = {
        {"waypoint 4 longitude", 4, 0, 0, {6, 0, 1, 0, 3, 0, 0, I},
         [](const UnitRecord& u) {
             // "010300" is 10°30.0', which is 10.5°. The latitude is left at 0.
             EXPECT_NEAR(u.waypoints[4].longitude, 10.5, kTenthOfMinute);
             EXPECT_EQ(u.waypoints[4].latitude, 0.0);
             EXPECT_EQ(u.waypointEntered[4], 1);
         }},
        {"waypoint 9 latitude, south", 9, 0, 0, {8, 4, 5, 6, 0, 5, I},
         [](const UnitRecord& u) {
             // Key 8 opens a south latitude. "45605" is 45°60.5', which rolls over to 46°00.5' and
             // is stored negative.
             EXPECT_NEAR(u.waypoints[9].latitude, -(46.0 + 0.5 / 60.0), kTenthOfMinute);
             EXPECT_EQ(u.waypointEntered[9], 1);
         }},
        // Selector 0 in DME mode is station 1, the station the pages show there.
        {"station latitude at selector 0", 0, 1, 0, {2, 4, 7, 3, 6, 5, I},
         [](const UnitRecord& u) {
             EXPECT_NEAR(u.dmeStations[1].latitude, kSeattleLatitude, kTenthOfMinute);
             EXPECT_EQ(u.dmeStationEntered[1], 1);
             EXPECT_EQ(u.dmeStationEntered[0], 0);
             EXPECT_EQ(u.waypointEntered[1], 0);
         }},
        // The elevation page shows entry n itself, also at 0.
        {"station elevation at selector 0", 0, 1, 1, {2, 1, 2, I},
         [](const UnitRecord& u) {
             // The elevation digits 1 and 2 give 12 in slot 0 itself, not in slot 1, and the armed
             // flag is cleared by the insert.
             EXPECT_EQ(u.dmeStationElevation[0], 12);
             EXPECT_EQ(u.dmeStationElevation[1], 0);
             EXPECT_EQ(u.dmeElevationArmed, 0);
         }},
        {"station elevation 15 at station 7", 7, 1, 1, {2, 1, 5, I},
         [](const UnitRecord& u) { EXPECT_EQ(u.dmeStationElevation[7], 15); }},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        UnitRecord& u = ready(kModeNav, kDataSelectorWaypoint);
        u.waypointSelector = c.selector;
        u.dmeMode = c.dmeMode;
        u.dmeElevationArmed = c.elevationArmed;
        press(u, c.keys);
        EXPECT_EQ(u.entryState, kEntryNone);
        EXPECT_EQ(u.insertLamp, 0);
        c.check(u);
    }
}

// In every case one key is pressed and no entry may open and no insert lamp may light.
TEST_F(Keypad, KeysThatStartNoEntry) {
    struct Case {
        const char* name;
        int32_t mode;
        int32_t selector;
        int32_t key;
        std::function<void(UnitRecord&)> setup;
    };
    const Case cases[] = {
        {"unit not powered", kModeAlign, kDataSelectorPosition, 2, [](UnitRecord& u) { u.powered = 0; }},
        {"POS in the air", kModeAlign, kDataSelectorPosition, 2, [](UnitRecord& u) { u.onGround = 0; }},
        {"POS with a longitude key", kModeAlign, kDataSelectorPosition, 4, [](UnitRecord&) {}},
        {"POS-H outside NAV", kModeAlign, kDataSelectorPosition, 8, [](UnitRecord& u) { u.holdOn = 1; }},
        {"WAYPT at waypoint 0", kModeNav, kDataSelectorWaypoint, 2, [](UnitRecord& u) { u.waypointSelector = 0; }},
        {"WAYPT with HOLD on", kModeNav, kDataSelectorWaypoint, 6,
         [](UnitRecord& u) {
             u.waypointSelector = 2;
             u.holdOn = 1;
         }},
        {"DME station in STANDBY", kModeStandby, kDataSelectorWaypoint, 2, [](UnitRecord& u) { u.dmeMode = 1; }},
        {"DME elevation armed, key 8", kModeNav, kDataSelectorWaypoint, 8,
         [](UnitRecord& u) {
             u.dmeMode = 1;
             u.dmeElevationArmed = 1;
         }},
        {"status input outside NAV", kModeAlign, kDataSelectorStatus, 1, [](UnitRecord&) {}},
        {"a data selector beyond its scale", kModeNav, 12, 2, [](UnitRecord& u) { u.waypointSelector = 3; }},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        // ready first shows the track page; the data selector is set to the case's value
        // afterwards without changing the page.
        UnitRecord& u = ready(c.mode, kDataSelectorTrack);
        u.dataSelector = c.selector;
        c.setup(u);
        pressKey(u, c.key, 0);
        EXPECT_EQ(u.entryState, kEntryNone);
        EXPECT_EQ(u.insertLamp, 0);
    }
}

TEST_F(Keypad, CoordinatesParseWithRollOverAndShowAsTyped) {
    struct Case {
        int32_t limit;
        const char* text;
        bool ok;
        const char* shown;  // what the display makes of the stored value
    };
    // Minutes of 60 and above carry into degrees: "45605" shows as 46°00.5' and "00600" as
    // 01°00.0'. Exactly 90° or 180° is accepted, and anything beyond is refused.
    const Case cases[] = {
        {90, "47365", true, "47365"},  {90, "45605", true, "46005"},  {90, "00600", true, "01000"},
        {90, "90000", true, "90000"},  {90, "90001", false, nullptr}, {90, "89999", false, nullptr},
        {90, "90100", false, nullptr}, {180, "179599", true, "179599"}, {180, "180000", true, "180000"},
        {180, "180001", false, nullptr}, {180, "181000", false, nullptr}, {180, "000000", true, "000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Refused strings are skipped before their display is looked at, so the starting value
        // never reaches a check.
        double degrees = -1.0;
        ASSERT_EQ(parseCoordinate(c.limit, c.text, degrees), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(c.limit == 90 ? shownLatitude(degrees) : shownLongitude(degrees), c.shown);
    }
}

TEST_F(Keypad, EveryTypableLatitudeShowsBackAsTyped) {
    // The truncating display must never show one tenth less than was typed.
    char text[8];
    // 90 × 60 × 10 = 54,000 strings, from 00°00.0' to 89°59.9'.
    for (int32_t dd = 0; dd < 90; ++dd)
        for (int32_t mm = 0; mm < 60; ++mm)
            for (int32_t t = 0; t < 10; ++t) {
                // Five digits plus the terminator fit the eight-character buffer.
                std::snprintf(text, sizeof text, "%02d%02d%d", dd, mm, t);
                double degrees = 0.0;
                ASSERT_TRUE(parseCoordinate(90, text, degrees)) << text;
                ASSERT_EQ(shownLatitude(degrees), text);
            }
}

// Digits enter at the right and push the others left until count reaches maxDigits. After that a
// digit is ignored, as the last step of each case shows.
TEST_F(Keypad, DigitsShiftThroughTheBufferWindow) {
    struct Case {
        const char* start;
        int32_t maxDigits;
        std::initializer_list<int32_t> digits;
        std::initializer_list<const char*> shown;  // after each digit
    };
    const Case cases[] = {
        {"00000", 5, {4, 7, 3, 6, 5, 6}, {"00004", "00047", "00473", "04736", "47365", "47365"}},
        {"0", 2, {1, 2, 3}, {"01", "12", "12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        EntryBuffer buffer{};
        std::strcpy(buffer.text, c.start);
        buffer.maxDigits = c.maxDigits;
        DisplayField display{};
        auto shown = c.shown.begin();
        int32_t typed = 0;
        for (int32_t digit : c.digits) {
            shiftDigit(buffer, digit, display);
            // typed follows count: it rises by one for each digit that is accepted and stops at
            // maxDigits.
            typed = typed < c.maxDigits ? typed + 1 : typed;
            EXPECT_STREQ(display.text, *shown++);
            EXPECT_EQ(buffer.count, typed);
            // A digit beyond the buffer is ignored: no redraw either.
            EXPECT_EQ(display.changeCount[0], typed);
            EXPECT_EQ(display.changeCount[2], typed);
        }
    }
}

TEST_F(Keypad, WaypointChangeAlternatesFromAndTo) {
    struct Case {
        std::initializer_list<int32_t> keys;
        int32_t from;
        int32_t to;
    };
    // Digits after WPT CHG fill FROM and TO in turn. 3, 5, 7 gives FROM 7 and TO 5. CLEAR keeps 0
    // and 1. In the last case, 4, 6, 8, 1 ends with FROM 8 and TO 1.
    const Case cases[] = {
        {{kKeyWptChg, 3, 5, I}, 3, 5},
        {{kKeyWptChg, 3, 5, 7, I}, 7, 5},
        {{kKeyWptChg, 3, 5, C}, 0, 1},  // discarded
        {{kKeyWptChg, kKeyHold, kKeyRemote, 4, 6, 8, 1, I}, 8, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        UnitRecord& u = ready(kModeNav, kDataSelectorTrack);
        u.fromTo.fromWaypoint = 0;
        u.fromTo.toWaypoint = 1;
        press(u, c.keys);
        EXPECT_EQ(u.fromTo.fromWaypoint, c.from);
        EXPECT_EQ(u.fromTo.toWaypoint, c.to);
        EXPECT_EQ(u.entryState, kEntryNone);
        EXPECT_EQ(u.wptChgLamp, 0);
        EXPECT_EQ(u.insertLamp, 0);
        // HOLD and REMOTE do nothing while an entry is open.
        EXPECT_EQ(u.holdOn, 0);
        EXPECT_EQ(u.remoteOn, 0);
    }
}

TEST_F(Keypad, DataSelectorMoveCancelsTheEntry) {
    struct Case {
        int32_t selector;
        int32_t startKey;
        int32_t delta;
        int32_t selectorAfter;
    };
    // At the ends of the scale the move is refused: TRACK moved down and STATUS moved up stay
    // where they are. Each move still closes the entry, and the page always becomes 2 × selector.
    for (const Case c : {Case{kDataSelectorTrack, kKeyWptChg, -1, kDataSelectorTrack},
                         Case{kDataSelectorWaypoint, 2, 1, kDataSelectorDistanceTime},
                         Case{kDataSelectorStatus, 5, 1, kDataSelectorStatus}}) {
        SetUp();
        UnitRecord& u = ready(kModeNav, c.selector);
        u.waypointSelector = 2;
        pressKey(u, c.startKey, 0);
        ASSERT_EQ(u.insertLamp, 1);
        stepDataSelector(u, c.delta);
        EXPECT_EQ(u.entryState, kEntryNone);
        EXPECT_EQ(u.insertLamp, 0);
        EXPECT_EQ(u.wptChgLamp, 0);
        EXPECT_EQ(u.dataSelector, c.selectorAfter);
        EXPECT_EQ(u.currentPage, 2 * c.selectorAfter);
    }
}

// With the status selector in NAV, a 1 is shown as "000001". Inserting it sets the pure inertial
// scenario and navQuality 5 and zeroes both applied corrections.
TEST_F(Keypad, StatusInputOneMakesTheUnitPureInertial) {
    UnitRecord& u = ready(kModeNav, kDataSelectorStatus);
    u.scenario = kScenarioMayUpdate;
    u.navQuality = 4;
    u.appliedCorrection[0] = 0.02;
    u.appliedCorrection[1] = -0.01;
    press(u, {1});
    EXPECT_STREQ(u.rightDisplay.text, "000001");
    press(u, {I});
    EXPECT_EQ(u.scenario, kScenarioPureInertial);
    EXPECT_EQ(u.navQuality, 5);
    EXPECT_EQ(u.appliedCorrection[0], 0.0);
    EXPECT_EQ(u.appliedCorrection[1], 0.0);
    EXPECT_EQ(u.entryState, kEntryNone);
}

TEST_F(Keypad, DigitPairsSwitchDmeModeAndArmTheElevation) {
    struct Case {
        const char* name;
        int32_t mode;
        int32_t selector;
        int32_t dmeMode;
        int32_t first;
        int32_t second;
        bool keyBetween;  // any key forgets the first latch
        std::function<void(UnitRecord&)> setup;
        int32_t dmeModeAfter;
        int32_t armedAfter;
    };
    auto none = [](UnitRecord&) {};
    // 7 with 9, in either order, turns on DME mode only on WAYPT or DIS/TIME, outside STANDBY,
    // with HOLD off and no entry open. 3 with 9 arms the elevation only in DME mode on WAYPT.
    const Case cases[] = {
        {"7+9 on WAYPT in NAV", kModeNav, kDataSelectorWaypoint, 0, 7, 9, false, none, 1, 0},
        {"9+7 on DIS/TIME in ALIGN", kModeAlign, kDataSelectorDistanceTime, 0, 9, 7, false, none, 1, 0},
        {"7+9 on POS", kModeNav, kDataSelectorPosition, 0, 7, 9, false, none, 0, 0},
        {"7+9 in STANDBY", kModeStandby, kDataSelectorWaypoint, 0, 7, 9, false, none, 0, 0},
        {"7+9 with HOLD on", kModeNav, kDataSelectorWaypoint, 0, 7, 9, false,
         [](UnitRecord& u) { u.holdOn = 1; }, 0, 0},
        {"7+9 during an entry", kModeNav, kDataSelectorWaypoint, 0, 7, 9, false,
         [](UnitRecord& u) { pressKey(u, kKeyWptChg, 0); }, 0, 0},
        {"3+7", kModeNav, kDataSelectorWaypoint, 0, 3, 7, false, none, 0, 0},
        {"7, REMOTE, 9", kModeNav, kDataSelectorWaypoint, 0, 7, 9, true, none, 0, 0},
        {"3+9 in DME mode on WAYPT", kModeNav, kDataSelectorWaypoint, 1, 3, 9, false, none, 1, 1},
        {"3+9 outside DME mode", kModeNav, kDataSelectorWaypoint, 0, 3, 9, false, none, 0, 0},
        {"3+9 in DME mode on DIS/TIME", kModeNav, kDataSelectorDistanceTime, 1, 3, 9, false, none, 1, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        UnitRecord& u = ready(c.mode, c.selector);
        u.dmeMode = c.dmeMode;
        c.setup(u);
        latchDigit(u, c.first);
        // REMOTE between the two digits makes the unit forget the first latch, so the second digit
        // is left latched alone and nothing switches.
        if (c.keyBetween) pressKey(u, kKeyRemote, 0);
        latchDigit(u, c.second);
        EXPECT_EQ(u.dmeMode, c.dmeModeAfter);
        EXPECT_EQ(u.dmeElevationArmed, c.armedAfter);
        // A pair is judged and forgotten; a lone latch waits for its partner.
        for (int32_t d = 0; d < 10; ++d) EXPECT_EQ(u.digitLatch[d], c.keyBetween && d == c.second ? 1 : 0) << d;
    }
}

TEST_F(Keypad, DimmerStaysWithinItsLevels) {
    struct Case {
        int32_t level;
        int32_t delta;
        int32_t after;
    };
    // Levels stay within 0..4: 4+1 stays 4 and 0-1 stays 0.
    for (const Case c : {Case{4, 1, 4}, Case{0, -1, 0}, Case{2, 1, 3}, Case{1, -1, 0}}) {
        SetUp();
        UnitRecord& u = ready(kModeNav, kDataSelectorTrack);
        u.dimmerLevel = c.level;
        const UnitRecord was = u;
        stepDimmer(u, c.delta);
        EXPECT_EQ(u.dimmerLevel, c.after);
        // A change redraws every display in the new colour; no change, no redraw.
        const int32_t redraw = c.after != c.level ? 1 : 0;
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(u.leftDisplay.changeCount[i], was.leftDisplay.changeCount[i] + redraw);
            EXPECT_EQ(u.rightDisplay.changeCount[i], was.rightDisplay.changeCount[i] + redraw);
            EXPECT_EQ(u.fromTo.changeCount[i], was.fromTo.changeCount[i] + redraw);
        }
    }
}

TEST_F(Keypad, WaypointSelectorWrapsWhateverTheRecordHolds) {
    struct Case {
        int32_t from;
        int32_t delta;
        int32_t to;
    };
    // Values run 0..9 and wrap. Out-of-range values behave like their value mod 10: 57 acts as 7
    // and becomes 8, and -3 acts as 7 and becomes 6. A step of 3 leaves the value as it was.
    for (const Case c : {Case{0, 1, 1}, Case{9, 1, 0}, Case{0, -1, 9}, Case{5, -1, 4}, Case{57, 1, 8}, Case{-3, -1, 6},
                         Case{4, 3, 4}}) {
        UnitRecord& u = unit(1);
        u.waypointSelector = c.from;
        stepWaypointSelector(u, c.delta);
        EXPECT_EQ(u.waypointSelector, c.to) << c.from << " by " << c.delta;
    }
}

TEST_F(Keypad, TestSwitchStepsGroupThenCodesThenClears) {
    UnitRecord& u = ready(kModeNav, kDataSelectorWind);
    // Group 2 holds an ended code 13 and an active code 63, so TEST has codes to step through.
    storeCode(u, kCodeEnded, 2, 13);
    storeCode(u, kCodeActive, 2, 63);
    u.digitLatch[7] = 1;

    // With codes stored, TEST shows them and does not start the lamp test. The first press also
    // clears a pending digit latch.
    testPressed(u);  // the group's first code
    EXPECT_EQ(u.digitLatch[7], 0);
    EXPECT_EQ(u.codeStore[2].shownSlot, 0);
    testPressed(u);  // its second code
    EXPECT_EQ(u.codeStore[2].shownSlot, 1);
    // The third press removes the ended code. The active 63 moves into slot 0, and shownSlot -1
    // means no code is shown.
    testPressed(u);  // the code that ended goes
    EXPECT_EQ(u.codeStore[2].count, 1);
    EXPECT_EQ(u.codeStore[2].slots[0].code, 63);
    EXPECT_EQ(u.codeStore[2].shownSlot, -1);
    EXPECT_EQ(u.lampTest, 0);
}

// With no codes stored, TEST lights the lamp test and its page. Releasing it goes back to the page
// of the data selector, here Wind.
TEST_F(Keypad, LampTestLastsFromPressToRelease) {
    UnitRecord& u = ready(kModeNav, kDataSelectorWind);
    testPressed(u);
    EXPECT_EQ(u.lampTest, 1);
    EXPECT_EQ(u.currentPage, kPageTestMode);
    releaseTest(u);
    EXPECT_EQ(u.lampTest, 0);
    EXPECT_EQ(u.currentPage, kPageWind);
}

TEST_F(Keypad, HoldFreezesThenAppliesTheTypedPositionInNav) {
    UnitRecord& u = unit(1);
    alignToNav(u);
    // Stepping the data selector up from the lowest setting reaches the position setting, and
    // runSecond lets the unit act on it.
    for (int32_t i = 0; i < kDataSelectorPosition; ++i) stepDataSelector(u, 1);
    runSecond();

    pressKey(u, kKeyHold, 0);
    EXPECT_EQ(u.holdOn, 1);
    // HOLD takes effect at the next second: the page turns to POS-H and the present and inertial
    // positions are frozen.
    runSecond();
    EXPECT_EQ(u.currentPage, kPagePositionHold);
    EXPECT_EQ(u.heldPresentPosition[0], u.presentPosition.latitude);
    EXPECT_EQ(u.heldInertialPosition[1], u.inertialPosition.longitude);
    // The held inertial values are copied before the update, so the correction can be checked
    // against them once it is applied.
    const double heldInertial[2] = {u.heldInertialPosition[0], u.heldInertialPosition[1]};

    // Typed on POS-H: it waits until HOLD is pressed again.
    press(u, {2, 4, 8, 0, 0, 6, I, 6, 0, 1, 1, 0, 0, 0, I});
    EXPECT_EQ(u.holdUpdatePending, 1);
    EXPECT_EQ(u.holdOn, 1);
    pressKey(u, kKeyHold, 0);
    EXPECT_EQ(u.holdUpdateAccepted, 1);
    // A second later HOLD is off, the correction is typed position minus held inertial position,
    // the held present position is cleared and the position page returns.
    runSecond();
    EXPECT_EQ(u.holdOn, 0);
    EXPECT_EQ(u.holdUpdatePending, 0);
    EXPECT_EQ(u.appliedCorrection[0], u.holdUpdatePosition[0] - heldInertial[0]);
    EXPECT_EQ(u.appliedCorrection[1], u.holdUpdatePosition[1] - heldInertial[1]);
    EXPECT_EQ(u.heldPresentPosition[0], 0.0);
    EXPECT_EQ(u.currentPage, kPagePosition);

    // With nothing pending HOLD just goes on and off again.
    pressKey(u, kKeyHold, 0);
    runSecond();
    pressKey(u, kKeyHold, 0);
    EXPECT_EQ(u.holdOn, 0);
    EXPECT_EQ(u.currentPage, kPagePosition);
}

// runSecond uses up the broadcast flag. Units 1 and 3 are computing and both get HOLD; unit 2 does
// not.
TEST_F(Keypad, BroadcastHoldReachesEveryComputingUnit) {
    UnitRecord& u1 = unit(1);
    alignToNav(u1);
    UnitRecord& u3 = unit(3);
    u3.powered = 1;
    u3.computing = 1;
    u3.mode = kModeAlign;

    unitStepState.broadcastKeyRequest = 1;
    runSecond();
    EXPECT_EQ(unitStepState.broadcastKeyRequest, 0);
    EXPECT_EQ(u1.holdOn, 1);
    EXPECT_EQ(u3.holdOn, 1);
    // Unit 3 is still in ALIGN, so its freeze request waits. Unit 1 is in NAV, and its freeze is
    // served at the next second.
    EXPECT_EQ(u3.holdFreezeRequest, 1);  // served once it steps in NAV
    EXPECT_EQ(unit(2).holdOn, 0);
    runSecond();
    EXPECT_EQ(u1.holdFreezeRequest, 0);
    EXPECT_EQ(u1.heldPresentPosition[0], u1.presentPosition.latitude);
}

}  // namespace
}  // namespace ins
