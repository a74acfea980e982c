// The control/display unit gauges from the inside: which image each light
// shows, when the displays are rewritten and in which colour, the dots and
// letters, the TEST switch's press and release, the connect index, and that
// a fault inside a CDU callback is contained.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ins/cdu/cdu_gauge.h"
#include "ins/cdu/keyboard.h"
#include "ins/cdu/keypad.h"
#include "ins/frame/gauge_table.h"
#include "ins/unit/code_store.h"
#include "ins/unit/unit_step.h"
#include "unit_fixture.h"

namespace ins {
namespace {

// Element order under the panel, as the gauge table lists them.
enum Child { kLeft, kRight, kFromTo, kHold, kRemote, kInsert, kAlert, kBattery, kWarning, kWptChg, kWaypointNumber,
             kThumbwheel, kDataSelector, kAutoMan, kLitLegends, kKeyboardLamp };

GaugeHeader& cduGauge(GaugeIndex index) { return gaugeHeaders[index]; }

ElementHeader& child(GaugeIndex gauge, int index) { return *cduGauge(gauge).elements_list->next_element[index]; }
IconElement& icon(Child c, GaugeIndex gauge = kGaugeCdu1) { return reinterpret_cast<IconElement&>(child(gauge, c)); }
TextElement& text(Child c, GaugeIndex gauge = kGaugeCdu1) { return reinterpret_cast<TextElement&>(child(gauge, c)); }

// Dots and letters of a display: upper dot 1, upper dot 2, lower dot 1,
// lower dot 2, upper letter, lower letter.
TextElement& mark(Child display, int index, GaugeIndex gauge = kGaugeCdu1) {
    return reinterpret_cast<TextElement&>(*child(gauge, display).next_element[index]);
}

// The tests write the unit record as a unit step or a click would; the
// lights, dots and letters are worked out again after either, before the
// next draw.
FLOAT64 show(IconElement& e) {
    workOutCduMarks();
    return e.callback(&e.header);
}
FLOAT64 show(TextElement& e) {
    workOutCduMarks();
    return e.callback(&e.header);
}
// The draw alone.
FLOAT64 draw(IconElement& e) { return e.callback(&e.header); }
std::string drawn(TextElement& e) {
    e.callback(&e.header);
    return e.string;
}
std::string shown(TextElement& e) {
    show(e);
    return e.string;
}

int32_t mouse(GaugeIndex gauge, MouseCallback callback, uint32_t flags) { return callback(&cduGauge(gauge), flags); }

HostLocalTime localNow = {2026, 1, 1, 12, 0, 0, 0};
void fakeLocalTime(HostLocalTime* out) { *out = localNow; }

class CduGaugeTest : public fake::UnitFixture {
protected:
    void SetUp() override {
        fake::UnitFixture::SetUp();
        HostServices.local_time = fakeLocalTime;
        setDisplayColours();
        // A unit switched on and supplied, its displays written by a page.
        UnitRecord& u = unit(1);
        u.supplyState = 1;
        u.powered = 1;
        u.mode = kModeStandby;
        u.knobPosition = kModeStandby;
        u.computing = 1;
        u.acPowerAvailable = 1;
        u.dimmerLevel = 4;
        write(u.leftDisplay, "4736");
        write(u.rightDisplay, "12218");
    }
    void TearDown() override {
        HostServices.local_time = nullptr;
        fake::UnitFixture::TearDown();
    }

    static void write(DisplayField& field, const char* value) {
        std::strcpy(field.text, value);
        for (int32_t& count : field.changeCount) ++count;
    }
};

TEST_F(CduGaugeTest, KeyLightsAreLitBacklitAtTheDimmerOrDarkWithoutTheGate) {
    struct Case {
        const char* what;
        int32_t supply, powered, dimmer, holdOn, lampTest;
        FLOAT64 frame;
    };
    const Case cases[] = {
        {"lit", 1, 1, 2, 1, 0, 4},
        {"lamp test lights it", 1, 1, 2, 0, 1, 4},
        {"backlit at level 4", 1, 1, 4, 0, 0, 3},
        {"backlit at level 1", 1, 1, 1, 0, 0, 0},
        {"level 0 shows the panel's key", 1, 1, 0, 0, 0, -1},
        {"level 0, lit", 1, 1, 0, 1, 0, 4},
        {"no supply", 0, 1, 4, 1, 1, -1},
        {"failed unit", -1, 1, 4, 1, 0, -1},
        {"not powered", 1, 0, 4, 1, 1, -1},
    };
    UnitRecord& u = unit(1);
    for (const Case& c : cases) {
        u.supplyState = c.supply;
        u.powered = c.powered;
        u.dimmerLevel = c.dimmer;
        u.holdOn = static_cast<uint8_t>(c.holdOn);
        u.lampTest = c.lampTest;
        EXPECT_EQ(show(icon(kHold)), c.frame) << c.what;
        // The lit keypad legends follow the gate alone.
        EXPECT_EQ(show(icon(kLitLegends)), c.supply == 1 && c.powered == 1 ? 0 : -1) << c.what;
    }
    // Each light reads its own flag.
    u.supplyState = 1;
    u.powered = 1;
    u.dimmerLevel = 0;
    u.holdOn = 0;
    u.lampTest = 0;
    u.remoteOn = 1;
    u.wptChgLamp = 1;
    u.batteryTestLamp = 1;
    EXPECT_EQ(show(icon(kHold)), -1);
    EXPECT_EQ(show(icon(kRemote)), 4);
    EXPECT_EQ(show(icon(kInsert)), -1);
    EXPECT_EQ(show(icon(kAlert)), -1);
    EXPECT_EQ(show(icon(kWptChg)), 4);
    EXPECT_EQ(show(icon(kBattery)), 4);
}

TEST_F(CduGaugeTest, WarningLightShowsFailuresEvenWithoutTheGate) {
    struct Case {
        const char* what;
        int32_t unitNumber, mode, knob, supply, powered, ac;
        double volts;
        int32_t warning, lampTest, batteryLow, paralleled;
        FLOAT64 frame;
    };
    const Case cases[] = {
        {"warning", 1, kModeNav, 3, 1, 1, 1, 28, 1, 0, 0, 0, 4},
        {"lamp test", 1, kModeNav, 3, 1, 1, 0, 28, 0, 1, 0, 0, 4},
        {"no power for the lamp", 1, kModeNav, 3, 1, 1, 0, 5.9, 1, 1, 0, 0, -1},
        {"warning needs the unit powered", 1, kModeNav, 3, 0, 0, 1, 28, 1, 0, 0, 0, -1},
        {"low battery", 2, kModeNav, 3, 0, 0, 0, 17, 0, 0, 1, 0, 4},
        {"low battery of a paralleled unit 3", 3, kModeNav, 3, 1, 1, 1, 17, 0, 0, 1, 1, -1},
        {"low battery of unit 1 while paralleled", 1, kModeNav, 3, 1, 1, 1, 17, 0, 0, 1, 1, 4},
        {"backlit", 1, kModeNav, 3, 1, 1, 1, 28, 0, 0, 0, 0, 3},
        {"OFF and failed, knob on", 1, kModeOff, 1, -1, 0, 0, 6, 0, 0, 0, 0, 4},
        {"OFF and failed, knob off", 1, kModeOff, 0, -1, 0, 1, 28, 0, 0, 0, 0, -1},
        {"OFF and failed, no power", 1, kModeOff, 1, -1, 0, 0, 5, 0, 0, 0, 0, -1},
        {"OFF, not failed", 1, kModeOff, 1, 0, 0, 1, 28, 1, 1, 1, 0, -1},
    };
    for (const Case& c : cases) {
        UnitRecord& u = unit(c.unitNumber);
        u.mode = c.mode;
        u.knobPosition = c.knob;
        u.supplyState = c.supply;
        u.powered = c.powered;
        u.acPowerAvailable = c.ac;
        u.batteryVoltage = c.volts;
        u.warningLamp = c.warning;
        u.lampTest = c.lampTest;
        u.batteryLowLamp = c.batteryLow;
        u.dimmerLevel = 4;
        frameState.batteryParallel = c.paralleled;
        const GaugeIndex gauge = c.unitNumber == 1 ? kGaugeCdu1 : c.unitNumber == 2 ? kGaugeCdu21 : kGaugeCdu32;
        EXPECT_EQ(show(icon(kWarning, gauge)), c.frame) << c.what;
    }
}

TEST_F(CduGaugeTest, SelectorsAndSwitchImagesFollowTheUnitEvenWhenDark) {
    UnitRecord& u = unit(1);
    u.powered = 0;
    u.supplyState = 0;
    u.waypointSelector = 7;
    u.dataSelector = 5;
    u.legSwitchManual = 1;
    EXPECT_EQ(show(icon(kWaypointNumber)), 7);
    EXPECT_EQ(show(icon(kThumbwheel)), 1);
    EXPECT_EQ(show(icon(kDataSelector)), 5);
    EXPECT_EQ(show(icon(kAutoMan)), 0);
    u.legSwitchManual = 0;
    EXPECT_EQ(show(icon(kAutoMan)), -1);
    // The keyboard lamp is on the CDUs of the unit holding the keyboard.
    keyboardState.keyboardUnit = 1;
    EXPECT_EQ(show(icon(kKeyboardLamp, kGaugeCdu12)), 0);
    EXPECT_EQ(show(icon(kKeyboardLamp, kGaugeCdu2)), -1);
    keyboardState.keyboardUnit = 0;
    EXPECT_EQ(show(icon(kKeyboardLamp)), -1);
}

TEST_F(CduGaugeTest, DisplaysAreRewrittenOnlyWhenTheirFieldChanged) {
    UnitRecord& u = unit(1);
    TextElement& left = text(kLeft);
    TextElement& right = text(kRight);
    EXPECT_EQ(shown(left), " 4736");
    EXPECT_EQ(shown(right), " 12218");
    EXPECT_EQ(left.text_colour, 0x50D2FFu);
    EXPECT_EQ(show(left), u.leftDisplay.changeCount[0]);

    // Changed without its counters: not redrawn.
    std::strcpy(u.leftDisplay.text, "1");
    EXPECT_EQ(shown(left), " 4736");
    write(u.leftDisplay, "");
    EXPECT_EQ(shown(left), "     ");

    // The dimmer bumps the counters, so the same text comes in the new colour.
    stepDimmer(u, -1);
    EXPECT_EQ(shown(right), " 12218");
    EXPECT_EQ(right.text_colour, 0xB4FFu);
    const FLOAT64 rendered = show(right);
    stepDimmer(u, +1);
    stepDimmer(u, +1);  // already at 4: nothing changes, nothing is redrawn
    EXPECT_EQ(show(right), rendered + 1);
    EXPECT_EQ(show(right), rendered + 1);
}

TEST_F(CduGaugeTest, ClosedGateBlanksTheDisplaysAndTheyReturnWithIt) {
    UnitRecord& u = unit(1);
    TextElement& left = text(kLeft);
    TextElement& right = text(kRight);
    TextElement& fromTo = text(kFromTo);
    std::strcpy(u.fromTo.text, "12");
    for (int32_t& c : u.fromTo.changeCount) ++c;
    EXPECT_EQ(shown(left), " 4736");
    EXPECT_EQ(shown(fromTo), "12");
    u.supplyState = 0;
    EXPECT_EQ(shown(left), "");
    EXPECT_EQ(shown(right), "");
    EXPECT_EQ(shown(fromTo), "");
    // The host's copy is made to differ from the empty text.
    EXPECT_STREQ(left.last_string, "0");
    EXPECT_STREQ(right.last_string, "W");
    u.supplyState = 1;
    EXPECT_EQ(shown(left), " 4736");
    EXPECT_STREQ(left.last_string, "");
    EXPECT_EQ(shown(right), " 12218");
    EXPECT_EQ(shown(fromTo), "12");
}

TEST_F(CduGaugeTest, FromToShowsTheEditCopyBlinksAndShowsEightsInTheLampTest) {
    UnitRecord& u = unit(1);
    TextElement& fromTo = text(kFromTo);
    std::strcpy(u.fromTo.text, "12");
    std::strcpy(u.fromToEdit.text, " 3");
    for (int32_t& c : u.fromTo.changeCount) ++c;
    EXPECT_EQ(shown(fromTo), "12");
    u.entryState = kEntryWaypointChange;
    EXPECT_EQ(shown(fromTo), " 3");
    u.entryState = kEntryNone;
    EXPECT_EQ(shown(fromTo), "12");

    u.lampTest = 1;
    EXPECT_EQ(shown(fromTo), "88");
    std::strcpy(fromTo.string, "xx");  // written once per lamp test
    EXPECT_EQ(shown(fromTo), "xx");
    u.lampTest = 0;
    EXPECT_EQ(shown(fromTo), "12");

    u.fromTo.blinkOn = 1;
    u.fromTo.blinkPhase = 1;
    for (int32_t& c : u.fromTo.changeCount) ++c;
    EXPECT_EQ(shown(fromTo), "");
    u.fromTo.blinkPhase = 0;
    for (int32_t& c : u.fromTo.changeCount) ++c;
    EXPECT_EQ(shown(fromTo), "12");
}

TEST_F(CduGaugeTest, DotsAndLettersFollowTheFieldsAndCountTheirCalls) {
    UnitRecord& u = unit(1);
    u.leftDisplay.dots[1] = 1;
    u.rightDisplay.dots[2] = 1;
    u.leftDisplay.sign = 2;
    u.rightDisplay.sign = 1;
    const char* left[6] = {"", "\x95", "", "", "", "S"};
    const char* right[6] = {"", "", "\x95", "", "E", ""};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(shown(mark(kLeft, i)), left[i]) << "left " << i;
        EXPECT_EQ(shown(mark(kRight, i)), right[i]) << "right " << i;
    }
    const char* all[2][6] = {{"\x95", "\x95", "\x95", "\x95", "N", "S"}, {"\x95", "\x95", "\x95", "\x95", "E", "W"}};
    u.lampTest = 1;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(shown(mark(kLeft, i)), all[0][i]);
        EXPECT_EQ(shown(mark(kRight, i)), all[1][i]);
    }
    u.powered = 0;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(shown(mark(kRight, i)), "");
    // Each mark counts its own calls: three above, one more now.
    EXPECT_EQ(show(mark(kRight, 4)), 4);
    EXPECT_EQ(show(mark(kRight, 4, kGaugeCdu11)), 1);
}

// The draw only reads what was worked out: a change to the record shows
// once the unit has stepped or after a click, and then at the very next
// draw, on every CDU of the unit.
TEST_F(CduGaugeTest, LightsDotsAndLettersFollowTheStepAndClicksAtTheNextDraw) {
    UnitRecord& u = unit(1);
    u.leftDisplay.sign = 1;
    EXPECT_EQ(drawn(mark(kLeft, 4)), "N") << "worked out at the first draw";
    EXPECT_EQ(draw(icon(kHold)), 3);
    u.leftDisplay.sign = 2;
    u.holdOn = 1;
    EXPECT_EQ(drawn(mark(kLeft, 4)), "N") << "not before the step";
    EXPECT_EQ(draw(icon(kHold)), 3);

    // The scheduler tick of unit 1's phase (its step returns at once: no MSU).
    frameState.unitsRunning = 1;
    frameState.stepPhase = 0;
    EXPECT_EQ(schedulerTick(), 1);
    EXPECT_EQ(drawn(mark(kLeft, 4)), "");
    EXPECT_EQ(drawn(mark(kLeft, 5)), "S");
    EXPECT_EQ(draw(icon(kHold)), 4);

    // The TEST press lights everything at once, on both CDUs of the unit;
    // the dimmer's colour follows its click.
    localNow.second = 20;
    mouse(kGaugeCdu1, AutoManTestMcb, MOUSE_LEFTSINGLE);
    ASSERT_EQ(u.lampTest, 1);
    for (GaugeIndex gauge : {kGaugeCdu1, kGaugeCdu11}) {
        EXPECT_EQ(draw(icon(kInsert, gauge)), 4);
        EXPECT_EQ(drawn(mark(kRight, 0, gauge)), "\x95");
        EXPECT_EQ(drawn(mark(kRight, 5, gauge)), "W");
    }
    mouse(kGaugeCdu1, DimDecrMcb, MOUSE_LEFTSINGLE);
    ASSERT_EQ(u.dimmerLevel, 3);
    drawn(mark(kRight, 0));
    EXPECT_EQ(mark(kRight, 0).text_colour, cduGaugesState.displayColours[3]);
    localNow.second = 21;
    mouse(kGaugeCdu1, AutoManTestMcb, MOUSE_LEFTRELEASE);
    ASSERT_EQ(u.lampTest, 0);
    EXPECT_EQ(draw(icon(kInsert)), 2);
}

TEST_F(CduGaugeTest, TestReleaseWithThePressTimeKeepsTheLampTest) {
    UnitRecord& u = unit(1);
    const MouseCallback test = AutoManTestMcb;
    localNow.second = 10;
    localNow.millisecond = 250;
    EXPECT_EQ(mouse(kGaugeCdu1, test, MOUSE_LEFTSINGLE), 0);
    ASSERT_EQ(u.lampTest, 1);
    mouse(kGaugeCdu1, test, MOUSE_LEFTRELEASE);
    EXPECT_EQ(u.lampTest, 1);
    // The press time is the gauge's own: another gauge's release ends it.
    localNow.millisecond = 300;
    mouse(kGaugeCdu11, test, MOUSE_LEFTSINGLE);
    localNow.millisecond = 250;
    mouse(kGaugeCdu1, test, MOUSE_LEFTDRAG);
    EXPECT_EQ(u.lampTest, 1);
    localNow.second = 11;
    mouse(kGaugeCdu1, test, MOUSE_LEFTDRAG);
    EXPECT_EQ(u.lampTest, 0);
}

TEST_F(CduGaugeTest, DigitRightClicksLatchOnlyThreeSevenAndNine) {
    UnitRecord& u = unit(1);
    const MouseCallback digits[10] = {Digit0Mcb, Digit1Mcb, Digit2Mcb, Digit3Mcb, Digit4Mcb,
                                      Digit5Mcb, Digit6Mcb, Digit7Mcb, Digit8Mcb, Digit9Mcb};
    for (int d = 0; d < 10; ++d) {
        mouse(kGaugeCdu1, digits[d], MOUSE_RIGHTSINGLE);
        EXPECT_EQ(u.digitLatch[d], d == 3 || d == 7 || d == 9 ? 1 : 0) << d;
        clearDigitLatches(u);
    }
    // A right click on HOLD is HOLD for every unit, at the next step.
    mouse(kGaugeCdu1, HoldMcb, MOUSE_RIGHTSINGLE);
    EXPECT_EQ(unitStepState.broadcastKeyRequest, 1);
    EXPECT_EQ(u.holdOn, 0);
}

TEST_F(CduGaugeTest, ConnectIndexCountsTheUnitsOpenCdusAndPostInstallRedraws) {
    UnitRecord& u = unit(1);
    const GaugeIndex gauges[] = {kGaugeCdu1, kGaugeCdu11, kGaugeCdu12, kGaugeCdu1};
    const int32_t expected[] = {0, 1, 2, 2};
    for (int i = 0; i < 4; ++i) {
        CduGcb(&cduGauge(gauges[i]), PANEL_SERVICE_CONNECT_TO_WINDOW, 0);
        EXPECT_EQ(cduGaugesState.cduConnectIndex, expected[i]);
    }
    EXPECT_EQ(u.cduConnectCount, 4);
    CduGcb(&cduGauge(kGaugeCdu12), PANEL_SERVICE_DISCONNECT, 0);
    EXPECT_EQ(u.cduConnectCount, 0);
    CduGcb(&cduGauge(kGaugeCdu11), PANEL_SERVICE_CONNECT_TO_WINDOW, 0);
    EXPECT_EQ(cduGaugesState.cduConnectIndex, 0);

    // Post-install moves the chosen counter of each display on.
    const int32_t before[3] = {u.leftDisplay.changeCount[0], u.rightDisplay.changeCount[0], u.fromTo.changeCount[0]};
    CduGcb(&cduGauge(kGaugeCdu11), PANEL_SERVICE_POST_INSTALL, 0);
    EXPECT_EQ(u.leftDisplay.changeCount[0], before[0] + 1);
    EXPECT_EQ(u.rightDisplay.changeCount[0], before[1] + 1);
    EXPECT_EQ(u.fromTo.changeCount[0], before[2] + 1);
    EXPECT_EQ(u.leftDisplay.changeCount[1], before[0] - 0);
}

// Opening a window: post-install, then connect, then the first drawing.
void openCdu(GaugeIndex gauge) {
    CduGcb(&cduGauge(gauge), PANEL_SERVICE_POST_INSTALL, 0);
    CduGcb(&cduGauge(gauge), PANEL_SERVICE_CONNECT_TO_WINDOW, 0);
}

TEST_F(CduGaugeTest, TwoCdusOfAUnitBothFollowEveryChange) {
    UnitRecord& u = unit(1);
    openCdu(kGaugeCdu1);
    EXPECT_EQ(shown(text(kLeft, kGaugeCdu1)), " 4736");
    openCdu(kGaugeCdu11);
    EXPECT_EQ(shown(text(kLeft, kGaugeCdu11)), " 4736");
    // The first gauge is not drawn again before the change comes.
    for (const char* value : {"5", "61", "702"}) {
        write(u.leftDisplay, value);
        const std::string expected = std::string(5 - std::strlen(value), ' ') + value;
        EXPECT_EQ(shown(text(kLeft, kGaugeCdu1)), expected);
        EXPECT_EQ(shown(text(kLeft, kGaugeCdu11)), expected);
    }
    EXPECT_EQ(shown(text(kLeft, kGaugeCdu2)), "");  // unit 2 is off
}

// A host whose local time faults: the TEST switch reads it inside its
// mouse callback.
__attribute__((noinline, no_sanitize("address", "undefined"))) void faultingLocalTime(HostLocalTime*) {
    *static_cast<volatile int32_t*>(nullptr) = 1;
}

TEST_F(CduGaugeTest, FaultInACduCallbackIsContained) {
    UnitRecord& u = unit(1);
    frameState.unitsRunning = 1;
    HostServices.local_time = faultingLocalTime;
    EXPECT_EQ(mouse(kGaugeCdu1, AutoManTestMcb, MOUSE_LEFTSINGLE), 0);
    EXPECT_EQ(u.lampTest, 0);  // the press was abandoned at the fault
    EXPECT_EQ(frameState.unitsRunning, 0);
    for (UnitRecord& each : units) EXPECT_EQ(findCodeClass(each, 9, 0), kCodeSevere);
    EXPECT_EQ(show(icon(kWarning)), 4);
}

}  // namespace
}  // namespace ins
