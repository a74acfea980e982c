// The mode select unit gauges from the inside: when each lamp lights, that
// every gauge reads and operates its own unit only, what connecting to a
// window does, and that a fault inside an MSU callback is contained.
#include <gtest/gtest.h>

#include <cstring>

#include "ins/frame/gauge_table.h"
#include "ins/frame/host_panel.h"
#include "ins/frame/module_state.h"
#include "ins/unit/code_store.h"
#include "ins/unit/msu_gauge.h"
#include "ins/unit/unit_record.h"

namespace ins {
namespace {

constexpr GaugeIndex kMsuGauges[kUnitCount] = {kGaugeMsu1, kGaugeMsu2, kGaugeMsu3};

GaugeHeader& msuGauge(int32_t unitNumber) { return gaugeHeaders[kMsuGauges[unitNumber - 1]]; }

// The elements drawn on the MSU panel, in drawing order: knob, BATTERY light,
// NAV READY light.
IconElement& child(int32_t unitNumber, int index) {
    return *reinterpret_cast<IconElement*>(msuGauge(unitNumber).elements_list->next_element[index]);
}
IconElement& knobIcon(int32_t n) { return child(n, 0); }
IconElement& batteryIcon(int32_t n) { return child(n, 1); }
IconElement& navReadyIcon(int32_t n) { return child(n, 2); }

FLOAT64 show(IconElement& icon) { return icon.callback(&icon.header); }

// The callback of the innermost clickable area under a gauge pixel, found the
// way the host finds it: the last listed child rectangle wins.
MouseCallback areaAt(const GaugeHeader& gauge, int32_t x, int32_t y) {
    MouseCallback found = nullptr;
    for (const MouseRect* r = gauge.mouse_rect; r->kind != MOUSE_LIST_END; ++r) {
        const bool inside = x >= r->x && x < r->x + r->width && y >= r->y && y < r->y + r->height;
        if (r->kind == MOUSE_CHILD && inside && (r->event_mask & MOUSE_LEFTSINGLE) != 0) found = r->callback;
    }
    return found;
}

int32_t click(int32_t unitNumber, int32_t x, int32_t y) {
    GaugeHeader& gauge = msuGauge(unitNumber);
    MouseCallback callback = areaAt(gauge, x, y);
    EXPECT_NE(callback, nullptr) << "no area at " << x << ", " << y;
    return callback != nullptr ? callback(&gauge, MOUSE_LEFTSINGLE) : -1;
}

// Gauge pixels inside the knob's three areas.
constexpr int32_t kKnobLeft[] = {48, 50};
constexpr int32_t kKnobCentre[] = {80, 50};
constexpr int32_t kKnobRight[] = {110, 50};

class MsuGaugeTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetModuleState();
    }
};

TEST_F(MsuGaugeTest, BatteryLightNeedsPowerASupplyAndAReason) {
    struct Case {
        const char* what;
        int32_t unit, powered, acPower;
        double volts;
        int32_t batteryLow, lampTest, paralleled;
        FLOAT64 frame;
    };
    const Case cases[] = {
        {"low battery on aircraft power", 1, 1, 1, 0.0, 1, 0, 0, 0},
        {"low battery at 6 V", 1, 1, 0, 6.0, 1, 0, 0, 0},
        {"lamp test on 28 V", 2, 1, 0, 28.0, 0, 1, 0, 0},
        {"below 6 V nothing lights it", 1, 1, 0, 5.99, 1, 1, 0, -1},
        {"unit not powered", 1, 0, 1, 28.0, 1, 1, 0, -1},
        {"no low battery, no lamp test", 1, 1, 1, 28.0, 0, 0, 0, -1},
        {"unit 3 with battery parallel", 3, 1, 1, 28.0, 1, 1, 1, -1},
        {"unit 3 without battery parallel", 3, 1, 1, 28.0, 1, 0, 0, 0},
        {"battery parallel leaves unit 1 alone", 1, 1, 1, 28.0, 1, 0, 1, 0},
        {"battery parallel leaves unit 2 alone", 2, 1, 0, 10.0, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        UnitRecord& unit = *unitByNumber(c.unit);
        unit.powered = c.powered;
        unit.acPowerAvailable = c.acPower;
        unit.batteryVoltage = c.volts;
        unit.batteryLowLamp = c.batteryLow;
        unit.lampTest = c.lampTest;
        frameState.batteryParallel = c.paralleled;
        EXPECT_EQ(show(batteryIcon(c.unit)), c.frame) << c.what;
    }
}

TEST_F(MsuGaugeTest, NavReadyLightIsDarkWithoutSupplyEvenInLampTest) {
    struct Case {
        int32_t navReady, lampTest, supplyState;
        FLOAT64 frame;
    };
    const Case cases[] = {
        {1, 0, 1, 0},  {0, 1, 1, 0},  {1, 1, 1, 0},  {0, 0, 1, -1},
        {1, 0, 0, -1}, {0, 1, 0, -1}, {1, 1, -1, -1}, {0, 1, -1, -1},
    };
    for (const Case& c : cases) {
        SetUp();
        units[1].navReadyLamp = c.navReady;
        units[1].lampTest = c.lampTest;
        units[1].supplyState = c.supplyState;
        EXPECT_EQ(show(navReadyIcon(2)), c.frame)
            << "navReady " << c.navReady << ", lampTest " << c.lampTest << ", supply " << c.supplyState;
    }
}

TEST_F(MsuGaugeTest, EachGaugeShowsAndOperatesOnlyItsOwnUnit) {
    // Distinct states in the three units, so a gauge that read a neighbour
    // would show the wrong frame.
    const int32_t positions[kUnitCount] = {0, 3, 4};
    const int32_t pulled[kUnitCount] = {0, 1, 0};
    for (int32_t n = 1; n <= kUnitCount; ++n) {
        unitByNumber(n)->knobPosition = positions[n - 1];
        unitByNumber(n)->knobPulled = pulled[n - 1];
        unitByNumber(n)->mode = positions[n - 1];
    }
    units[1].supplyState = 1;
    units[1].navReadyLamp = 1;
    for (int32_t n = 1; n <= kUnitCount; ++n) {
        SCOPED_TRACE(testing::Message() << "MSU" << n);
        EXPECT_EQ(show(knobIcon(n)), positions[n - 1] + 5 * pulled[n - 1]);
        EXPECT_EQ(show(navReadyIcon(n)), n == 2 ? 0 : -1);
    }

    // Unit 3's knob is at ATTITUDE: pulling it lets it turn back to NAV,
    // which releases the pull at once. The other units do not move.
    EXPECT_EQ(click(3, kKnobCentre[0], kKnobCentre[1]), 0);
    EXPECT_EQ(show(knobIcon(3)), 4 + 5);
    EXPECT_EQ(click(3, kKnobLeft[0], kKnobLeft[1]), 0);
    EXPECT_EQ(show(knobIcon(3)), 3);
    EXPECT_EQ(units[0].knobPosition, 0);
    EXPECT_EQ(units[1].knobPosition, 3);
    EXPECT_EQ(units[1].knobPulled, 1);

    // Unit 1 switched on from its own gauge; units 2 and 3 stay as they were.
    EXPECT_EQ(click(1, kKnobRight[0], kKnobRight[1]), 0);
    EXPECT_EQ(show(knobIcon(1)), 1);
    EXPECT_EQ(units[0].mode, kModeStandby);
    EXPECT_EQ(units[0].powered, 1);
    EXPECT_EQ(units[1].powered, 0);
    EXPECT_EQ(units[2].powered, 0);
}

TEST_F(MsuGaugeTest, TheHiddenAreaEndsEveryUnitsWarmUpFromAnyMsu) {
    for (int32_t n = 1; n <= kUnitCount; ++n) {
        unitByNumber(n)->simSeconds = 100 * n;
        unitByNumber(n)->warmUpDeadline = 1000;
    }
    EXPECT_EQ(click(2, 306, 22), 0);
    for (int32_t n = 1; n <= kUnitCount; ++n) EXPECT_EQ(unitByNumber(n)->warmUpDeadline, 100 * n) << "unit " << n;
}

TEST_F(MsuGaugeTest, ConnectingRerunsTheModeEntryAndIsCountedForGood) {
    // Unit 1 was left coupled in NAV while its window was closed; unit 2 was
    // left OFF with something on its displays.
    UnitRecord& nav = units[0];
    nav.mode = nav.knobPosition = kModeNav;
    nav.powered = nav.computing = 1;
    nav.autopilotCoupled = 1;
    nav.navTiming = 1;
    UnitRecord& off = units[1];
    std::strcpy(off.leftDisplay.text, "12345");
    off.navReadyLamp = 1;

    const int32_t before = msuGaugeState.msuConnectCount;
    MsuGcb(&msuGauge(1), PANEL_SERVICE_CONNECT_TO_WINDOW, 0);
    MsuGcb(&msuGauge(2), PANEL_SERVICE_CONNECT_TO_WINDOW, 0);
    EXPECT_EQ(msuGaugeState.msuConnectCount, before + 2);
    EXPECT_EQ(nav.msuConnected, 1);
    EXPECT_EQ(nav.mode, kModeNav);
    EXPECT_EQ(nav.autopilotCoupled, 0);
    EXPECT_EQ(nav.navTiming, 0);
    EXPECT_EQ(off.msuConnected, 1);
    EXPECT_STREQ(off.leftDisplay.text, "");
    EXPECT_EQ(off.navReadyLamp, 0);
    EXPECT_EQ(units[2].msuConnected, 0);

    // Closing the window only takes the unit off the scheduler; reopening it
    // counts again.
    MsuGcb(&msuGauge(1), PANEL_SERVICE_DISCONNECT, 0);
    EXPECT_EQ(nav.msuConnected, 0);
    EXPECT_EQ(nav.mode, kModeNav);
    EXPECT_EQ(msuGaugeState.msuConnectCount, before + 2);
    MsuGcb(&msuGauge(1), PANEL_SERVICE_CONNECT_TO_WINDOW, 0);
    EXPECT_EQ(nav.msuConnected, 1);
    EXPECT_EQ(msuGaugeState.msuConnectCount, before + 3);
}

// A host whose variable lookup faults: switching a unit on reads the flight
// data, so the fault happens deep inside the knob's mouse callback.
__attribute__((noinline, no_sanitize("address", "undefined"))) void faultingLookup(VariableRecord*) {
    volatile int* volatile target = nullptr;
    *target = 1;
}

TEST_F(MsuGaugeTest, AFaultInsideAKnobClickIsContained) {
    static PanelServices services = {};
    static ImportTableRecord imports = {{PANEL_SERVICES_ID, 0, &services}, {0, 0, nullptr}};
    services.entry[panelSlotIndex(SLOT_LOOKUP_VARIABLE)] = reinterpret_cast<void*>(&faultingLookup);
    frameState.moduleImports = &imports;
    frameState.unitsRunning = 1;

    EXPECT_EQ(click(2, kKnobRight[0], kKnobRight[1]), 0);
    EXPECT_EQ(frameState.unitsRunning, 0);
    for (const UnitRecord& unit : units) EXPECT_EQ(findCodeClass(unit, 9, 0), kCodeSevere) << unit.unitNumber;
    // The gauges keep drawing from the frozen records.
    EXPECT_EQ(show(knobIcon(2)), 1);
    EXPECT_EQ(show(batteryIcon(2)), -1);
}

}  // namespace
}  // namespace ins
