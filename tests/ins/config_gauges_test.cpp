// The coupling selectors, the DME-update indicators, the battery-parallel
// switch and the panel icons from the inside: what their elements show, what
// their clicks do, and that their records place every area where the panel
// expects it.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "ins/frame/config_gauges.h"
#include "ins/frame/gauge_table.h"
#include "ins/frame/module_state.h"
#include "ins/frame/panel_icons.h"
#include "ins/shared/shared_block.h"
#include "platform/shared_memory.h"
#include "unit_fixture.h"

namespace ins {
namespace {

// The icon elements drawn on a gauge's background, in drawing order.
std::vector<IconElement*> iconsOf(GaugeIndex index) {
    std::vector<IconElement*> icons;
    // The background is the head of the list, and its next_element field is a null-terminated
    // array of element pointers, read here as icons. The record test below checks each entry's
    // kind, so the cast is verified there.
    ElementHeader** next = gaugeHeaders[index].elements_list->next_element;
    for (; next != nullptr && *next != nullptr; ++next) icons.push_back(reinterpret_cast<IconElement*>(*next));
    return icons;
}

// Calls the icon's own callback as the host would before drawing. The tests treat the returned
// value as the frame index, so 0.0 is the first of frame_count frames.
FLOAT64 show(IconElement* icon) { return icon->callback(&icon->header); }

// The clickable areas of a gauge in list order.
std::vector<const MouseRect*> clickAreas(GaugeIndex index) {
    std::vector<const MouseRect*> areas;
    // The list ends at a MOUSE_LIST_END entry. Only MOUSE_CHILD entries are kept, so entries of
    // any other kind never receive clicks here.
    for (const MouseRect* r = gaugeHeaders[index].mouse_rect; r != nullptr && r->kind != MOUSE_LIST_END; ++r)
        if (r->kind == MOUSE_CHILD) areas.push_back(r);
    return areas;
}

// A click where the host would send it: the innermost area under the pixel
// whose mask takes the flags.
int32_t click(GaugeIndex index, int32_t x, int32_t y, uint32_t flags = MOUSE_LEFTSINGLE) {
    // Areas are tested in list order, and a later match replaces an earlier one, so the last
    // matching area wins. Bounds are half-open, so area {12, 33, 30, 55} covers x 12 to 41 and y
    // 33 to 87.
    const MouseRect* hit = nullptr;
    for (const MouseRect* r : clickAreas(index))
        if (x >= r->x && x < r->x + r->width && y >= r->y && y < r->y + r->height && (r->event_mask & flags) != 0)
            hit = r;
    // A miss records a failure but returns -1 instead of aborting, so the rest of the test still
    // runs.
    EXPECT_NE(hit, nullptr) << gaugeHeaders[index].gauge_name << ": no area at " << x << ", " << y;
    return hit != nullptr ? hit->callback(&gaugeHeaders[index], flags) : -1;
}

// Pins the layout of the selector, indicator and switch gauges: the background, each icon's
// bitmap, frame count and position, and each clickable area.
TEST(ConfigRecords, EveryGaugeHasItsBitmapsAndAreas) {
    struct Area {
        int32_t x, y, w, h;
    };
    struct Icon {
        int32_t bitmap, frames, x, y;
    };
    struct Case {
        GaugeIndex gauge;
        int32_t background;
        std::vector<Icon> icons;
        std::vector<Area> areas;
    };
    // Each selector icon sits directly over its click area, one per unit, 48 pixels apart. The
    // update-flags gauge has icons but no areas. The battery-parallel icon has three frames,
    // matching the three values its callback returns in the switch tests below.
    const Case cases[] = {
        {kGaugeNavModeSingle, 6210, {{6213, 2, 12, 33}}, {{12, 33, 30, 55}}},
        {kGaugeNavModeDual, 6211, {{6213, 2, 12, 33}, {6213, 2, 60, 33}}, {{12, 33, 30, 55}, {60, 33, 30, 55}}},
        {kGaugeNavModeTriple, 6212, {{6213, 2, 12, 33}, {6213, 2, 60, 33}, {6213, 2, 108, 33}},
         {{12, 33, 30, 55}, {60, 33, 30, 55}, {108, 33, 30, 55}}},
        {kGaugeUpdateFlags, 6220, {{6221, 2, 56, 56}, {6223, 2, 139, 56}}, {}},
        {kGaugeBatParallel, 6300, {{6300, 3, 0, 0}}, {{19, 60, 43, 41}, {19, 103, 43, 65}}},
    };
    for (const Case& c : cases) {
        const GaugeHeader& gauge = gaugeHeaders[c.gauge];
        SCOPED_TRACE(gauge.gauge_name);
        // These gauges work only through their element and mouse callbacks, so none has a gauge
        // callback, unlike the panel icons.
        EXPECT_EQ(gauge.gauge_callback, nullptr);
        const ElementHeader* background = gauge.elements_list;
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->kind, ELEMENT_STATIC_IMAGE);
        EXPECT_EQ(background->resource_id, c.background);
        EXPECT_EQ(background->gauge, &gauge);
        const std::vector<IconElement*> icons = iconsOf(c.gauge);
        ASSERT_EQ(icons.size(), c.icons.size());
        for (std::size_t i = 0; i < icons.size(); ++i) {
            EXPECT_EQ(icons[i]->header.kind, ELEMENT_ICON);
            EXPECT_EQ(icons[i]->header.resource_id, c.icons[i].bitmap);
            EXPECT_EQ(icons[i]->frame_count, c.icons[i].frames);
            EXPECT_EQ(icons[i]->header.position.x, c.icons[i].x);
            EXPECT_EQ(icons[i]->header.position.y, c.icons[i].y);
            EXPECT_EQ(icons[i]->header.gauge, &gauge);
            EXPECT_NE(icons[i]->callback, nullptr);
        }
        const std::vector<const MouseRect*> areas = clickAreas(c.gauge);
        ASSERT_EQ(areas.size(), c.areas.size());
        for (std::size_t i = 0; i < areas.size(); ++i) {
            EXPECT_EQ(areas[i]->x, c.areas[i].x);
            EXPECT_EQ(areas[i]->y, c.areas[i].y);
            EXPECT_EQ(areas[i]->width, c.areas[i].w);
            EXPECT_EQ(areas[i]->height, c.areas[i].h);
            EXPECT_EQ(areas[i]->cursor, CURSOR_HAND);
            EXPECT_EQ(areas[i]->event_mask, MOUSE_LEFTSINGLE);
        }
        // This loop covers every entry up to the end marker, not only the child areas, so no entry
        // of any kind may carry a tooltip.
        for (const MouseRect* r = gauge.mouse_rect; r != nullptr && r->kind != MOUSE_LIST_END; ++r)
            EXPECT_EQ(r->tooltip, nullptr);
    }
}

// The six panel icons share one gauge callback and one 19 by 19 area that takes left and right
// clicks. Only the bitmap and the image flags vary between them.
TEST(ConfigRecords, PanelIconsDifferOnlyInBitmapAndImageFlags) {
    struct Case {
        GaugeIndex gauge;
        int32_t bitmap;
        uint32_t flags;
    };
    const Case cases[] = {
        {kGaugeMsuPanelIcon, 6306, 0x0},    {kGaugeCduPanelIcon, 6305, 0x0},
        {kGaugeMsuPanelIconB, 6306, 0x4},   {kGaugeCduPanelIconB, 6305, 0x4},
        {kGaugeMsuPanelIconL, 6306, 0x4000}, {kGaugeCduPanelIconL, 6305, 0x4000},
    };
    for (const Case& c : cases) {
        const GaugeHeader& gauge = gaugeHeaders[c.gauge];
        SCOPED_TRACE(gauge.gauge_name);
        EXPECT_EQ(gauge.gauge_callback, &PanelIconGcb);
        const ElementHeader* image = gauge.elements_list;
        EXPECT_EQ(image->kind, ELEMENT_STATIC_IMAGE);
        EXPECT_EQ(image->resource_id, c.bitmap);
        EXPECT_EQ(image->image_flags, c.flags);
        // A panel icon is a single static image with nothing drawn over it.
        EXPECT_EQ(image->next_element, nullptr);
        EXPECT_EQ(image->gauge, &gauge);
        const std::vector<const MouseRect*> areas = clickAreas(c.gauge);
        ASSERT_EQ(areas.size(), 1u);
        EXPECT_EQ(areas[0]->x, 0);
        EXPECT_EQ(areas[0]->y, 0);
        EXPECT_EQ(areas[0]->width, 19);
        EXPECT_EQ(areas[0]->height, 19);
        EXPECT_EQ(areas[0]->cursor, CURSOR_HAND);
        EXPECT_EQ(areas[0]->event_mask, MOUSE_LEFTSINGLE | MOUSE_RIGHTSINGLE);
        EXPECT_EQ(areas[0]->tooltip, nullptr);
    }
}

// --- coupling selectors and indicators, on units switched on and aligned

using ConfigGaugeTest = fake::UnitFixture;

TEST_F(ConfigGaugeTest, EachButtonCouplesItsOwnUnitAndUncouplesTheOther) {
    alignToNav(unit(1));
    alignToNav(unit(2));
    const std::vector<IconElement*> buttons = iconsOf(kGaugeNavModeDual);
    ASSERT_EQ(buttons.size(), 2u);

    // x 20 lies in the first area (x 12 to 41) and x 70 in the second (x 60 to 89). The mouse
    // callback returns 0 for a handled click.
    EXPECT_EQ(click(kGaugeNavModeDual, 20, 50), 0);
    EXPECT_EQ(unit(1).autopilotCoupled, 1);
    EXPECT_EQ(show(buttons[0]), 1.0);
    EXPECT_EQ(show(buttons[1]), 0.0);

    // Unit 2's button takes the autopilot over.
    click(kGaugeNavModeDual, 70, 50);
    // Coupling unit 2 cleared unit 1's coupling, and each button shows only its own unit's state.
    EXPECT_EQ(unit(1).autopilotCoupled, 0);
    EXPECT_EQ(unit(2).autopilotCoupled, 1);
    EXPECT_EQ(show(buttons[0]), 0.0);
    EXPECT_EQ(show(buttons[1]), 1.0);

    // A lit button uncouples.
    click(kGaugeNavModeDual, 70, 50);
    EXPECT_EQ(unit(2).autopilotCoupled, 0);
    EXPECT_EQ(show(buttons[1]), 0.0);
}

// A refused click must also leave another unit's coupling alone: unit 1 stays coupled through both
// clicks.
TEST_F(ConfigGaugeTest, AButtonOfAUnitNotInNavChangesNothing) {
    alignToNav(unit(1));
    click(kGaugeNavModeTriple, 20, 50);
    ASSERT_EQ(unit(1).autopilotCoupled, 1);
    // Unit 2 in ATTITUDE, unit 3 never switched on.
    alignToNav(unit(2));
    turnPulled(unit(2), 1);
    ASSERT_EQ(unit(2).mode, kModeAttitude);
    // x 70 and x 118 hit the second and third areas of the triple selector (x 60 to 89 and x 108
    // to 137).
    click(kGaugeNavModeTriple, 70, 50);
    click(kGaugeNavModeTriple, 118, 50);
    EXPECT_EQ(unit(1).autopilotCoupled, 1);
    EXPECT_EQ(unit(2).autopilotCoupled, 0);
    EXPECT_EQ(unit(3).autopilotCoupled, 0);
}

TEST_F(ConfigGaugeTest, TheThreeSelectorsShowTheSameUnits) {
    alignToNav(unit(1));
    // 12, 33 is the area's top-left pixel, which the inclusive lower bounds in click count as
    // inside.
    click(kGaugeNavModeSingle, 12, 33);
    // The three selectors read the same unit records, so a coupling made on one shows on button i
    // of each, for unit i + 1.
    for (GaugeIndex gauge : {kGaugeNavModeSingle, kGaugeNavModeDual, kGaugeNavModeTriple}) {
        SCOPED_TRACE(gaugeHeaders[gauge].gauge_name);
        const std::vector<IconElement*> buttons = iconsOf(gauge);
        for (std::size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(show(buttons[i]), i == 0 ? 1.0 : 0.0);
    }
    // The last pixel of unit 1's area on the single selector uncouples.
    click(kGaugeNavModeSingle, 41, 87);
    EXPECT_EQ(unit(1).autopilotCoupled, 0);
}

TEST_F(ConfigGaugeTest, IndicatorsShowUpdatingOrTheLampTest) {
    const std::vector<IconElement*> indicators = iconsOf(kGaugeUpdateFlags);
    ASSERT_EQ(indicators.size(), 2u);
    struct Case {
        int32_t unit, activeStation, lampTest;
        FLOAT64 frame1, frame2;
    };
    // Indicator 0 follows unit 1 and indicator 1 follows unit 2. Each shows frame 1 when its unit
    // has a nonzero active station or its lamp test set, and frame 0 otherwise.
    const Case cases[] = {
        {1, 0, 0, 0, 0}, {1, 4, 0, 1, 0}, {1, 0, 1, 1, 0}, {2, 7, 0, 0, 1}, {2, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " station " << c.activeStation << " lamp test "
                                        << c.lampTest);
        // Every unit is cleared before each case so that a value left from the previous case
        // cannot light an indicator.
        for (UnitRecord& u : units) u.activeStation = u.lampTest = 0;
        unit(c.unit).activeStation = c.activeStation;
        unit(c.unit).lampTest = c.lampTest;
        EXPECT_EQ(show(indicators[0]), c.frame1);
        EXPECT_EQ(show(indicators[1]), c.frame2);
    }
    // Unit 3 has no indicator.
    for (UnitRecord& u : units) u.activeStation = u.lampTest = 0;
    // Even with unit 3 both active and under lamp test, neither indicator lights.
    unit(3).activeStation = 2;
    unit(3).lampTest = 1;
    EXPECT_EQ(show(indicators[0]), 0.0);
    EXPECT_EQ(show(indicators[1]), 0.0);
}

// --- the battery-parallel switch

constexpr int32_t kGuard[] = {40, 80};
// kGuard at 40, 80 lies in the first area (x 19 to 61, y 60 to 100), and kSwitch at 40, 130 lies
// in the second (y 103 to 167).
constexpr int32_t kSwitch[] = {40, 130};

// The switch icon reads 0 with the guard closed, 1 with the guard lifted and the switch off, and 2
// with the switch on.
TEST_F(ConfigGaugeTest, TheSwitchTurnsOnOnlyUnderALiftedGuard) {
    IconElement* sw = iconsOf(kGaugeBatParallel).at(0);
    EXPECT_EQ(show(sw), 0.0);

    // Under the closed guard the switch cannot be turned on.
    EXPECT_EQ(click(kGaugeBatParallel, kSwitch[0], kSwitch[1]), 0);
    EXPECT_EQ(frameState.batteryParallel, 0);
    EXPECT_EQ(show(sw), 0.0);

    click(kGaugeBatParallel, kGuard[0], kGuard[1]);
    EXPECT_EQ(configGaugesState.batteryParallelGuard, 1);
    EXPECT_EQ(show(sw), 1.0);
    click(kGaugeBatParallel, kSwitch[0], kSwitch[1]);
    EXPECT_EQ(frameState.batteryParallel, 1);
    EXPECT_EQ(show(sw), 2.0);
    click(kGaugeBatParallel, kSwitch[0], kSwitch[1]);
    EXPECT_EQ(frameState.batteryParallel, 0);
    EXPECT_EQ(show(sw), 1.0);
}

// Closing the guard over a switch that is on clears the flag along with the guard, so lifting the
// guard again shows frame 1, not 2.
TEST_F(ConfigGaugeTest, ClosingTheGuardTurnsBatteryParallelOff) {
    IconElement* sw = iconsOf(kGaugeBatParallel).at(0);
    click(kGaugeBatParallel, kGuard[0], kGuard[1]);
    click(kGaugeBatParallel, kSwitch[0], kSwitch[1]);
    ASSERT_EQ(frameState.batteryParallel, 1);
    click(kGaugeBatParallel, kGuard[0], kGuard[1]);
    EXPECT_EQ(configGaugesState.batteryParallelGuard, 0);
    EXPECT_EQ(frameState.batteryParallel, 0);
    EXPECT_EQ(show(sw), 0.0);
    // Lifting it again leaves the switch off.
    click(kGaugeBatParallel, kGuard[0], kGuard[1]);
    EXPECT_EQ(frameState.batteryParallel, 0);
    EXPECT_EQ(show(sw), 1.0);
}

TEST_F(ConfigGaugeTest, AFlagSetFromOutsideIsTurnedOffEvenUnderTheGuard) {
    // Another program may set the flag while the guard stays closed; the
    // switch still turns it off, and the closed guard still shows.
    frameState.batteryParallel = 1;
    IconElement* sw = iconsOf(kGaugeBatParallel).at(0);
    // The closed guard outranks the flag: frame 0 shows although batteryParallel is 1.
    EXPECT_EQ(show(sw), 0.0);
    click(kGaugeBatParallel, kSwitch[0], kSwitch[1]);
    EXPECT_EQ(frameState.batteryParallel, 0);
    // Turning the flag off does not lift the guard.
    EXPECT_EQ(configGaugesState.batteryParallelGuard, 0);
}

// The flag as another program reads it: the byte of unit 3's area.
TEST_F(ConfigGaugeTest, EveryChangeOfTheFlagIsPublished) {
    // Removing any block left from an earlier run makes openSharedBlock create a fresh one, and
    // the OpenExisting open below fails unless it did.
    platform::unlinkSharedMemory(fake::sharedBlockName());
    openSharedBlock();
    ASSERT_TRUE(sharedBlockOpen());
    platform::SharedMemory watcher;
    ASSERT_TRUE(platform::openSharedMemory(fake::sharedBlockName(), kSharedBlockSize,
                                           platform::SharedMemoryOpen::OpenExisting, &watcher));
    // Each unit has an area of kUnitAreaSize bytes in the block, so unit 3's flag byte sits at 2 *
    // kUnitAreaSize + kAreaBatteryParallelOn. It is read through a separate mapping, as another
    // program would read it.
    const auto published = [&] {
        return static_cast<const uint8_t*>(watcher.view)[kUnitAreaSize * 2 + kAreaBatteryParallelOn];
    };
    click(kGaugeBatParallel, kGuard[0], kGuard[1]);
    click(kGaugeBatParallel, kSwitch[0], kSwitch[1]);
    EXPECT_EQ(published(), 1);
    click(kGaugeBatParallel, kSwitch[0], kSwitch[1]);
    EXPECT_EQ(published(), 0);
    click(kGaugeBatParallel, kSwitch[0], kSwitch[1]);
    ASSERT_EQ(published(), 1);
    // Closing the guard turns it off, and says so.
    click(kGaugeBatParallel, kGuard[0], kGuard[1]);
    EXPECT_EQ(published(), 0);
    // The flag is written into unit 3's area only; the same byte in the areas of units 1 and 2
    // stays 0.
    for (int32_t unit = 1; unit <= 2; ++unit)
        EXPECT_EQ(static_cast<const uint8_t*>(watcher.view)[kUnitAreaSize * (unit - 1) + kAreaBatteryParallelOn], 0);
    // Closing the watcher, resetting the block state and unlinking the block leave nothing behind
    // for later tests.
    platform::closeSharedMemory(&watcher);
    sharedBlockState.reset();
    platform::unlinkSharedMemory(fake::sharedBlockName());
}

// --- panel icons

TEST(PanelIcons, WindowIdentifierIsTheLeadingNumber) {
    struct Case {
        const char* parameter;
        int32_t window;
    };
    // Leading spaces and tabs are skipped, and an optional sign must come directly before the
    // digits. Parsing stops at the first non-digit, text with no digits gives 0, and values beyond
    // the int32 range clamp to INT32_MAX or INT32_MIN.
    const Case cases[] = {
        {"12", 12},       {"  12", 12},    {"\t7", 7},     {"12x", 12},       {"12 34", 12},
        {"x12", 0},       {"", 0},         {" ", 0},       {"-3", -3},        {"+5", 5},
        {"0", 0},         {"007", 7},      {"- 3", 0},     {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(windowIdentifier(c.parameter), c.window) << '"' << c.parameter << '"';
}

// Keeps the first four toggled windows but counts every call, so an unexpected extra call still
// shows in toggleCount.
int32_t toggled[4];
int32_t toggleCount = 0;
void recordToggle(int32_t window) {
    if (toggleCount < 4) toggled[toggleCount] = window;
    ++toggleCount;
}

class PanelIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetModuleState();
        toggleCount = 0;
        // The panel-services table is the import the icons look up. Putting recordToggle in the
        // toggle-window slot routes each icon click here.
        services.entry[panelSlotIndex(SLOT_TOGGLE_WINDOW)] = reinterpret_cast<void*>(&recordToggle);
        frameState.moduleImports = &imports;
    }
    void TearDown() override {
        // imports and services belong to this fixture and end with it, and each test's parameters
        // point at its own literals, so both are cleared before the next test.
        frameState.moduleImports = nullptr;
        for (GaugeHeader& g : gaugeHeaders) g.parameters = nullptr;
    }

    static void install(GaugeIndex index, const char* parameter) {
        gaugeHeaders[index].parameters = parameter;
        // Runs the gauge callback for PANEL_SERVICE_PRE_INSTALL, the service that reads the
        // parameter string, as the host does when it places an instance.
        gaugeHeaders[index].gauge_callback(&gaugeHeaders[index], PANEL_SERVICE_PRE_INSTALL, 0);
    }

    PanelServices services = {};
    // The zero record ends the import table.
    ImportTableRecord imports = {{PANEL_SERVICES_ID, 0, &services}, {0, 0, nullptr}};
};

TEST_F(PanelIconTest, AClickTogglesTheWindowOfTheParameter) {
    install(kGaugeCduPanelIconB, "12");
    // 0, 0 and 18, 18 are opposite corners of the 19 by 19 area, and a right click toggles the
    // same window as a left one.
    EXPECT_EQ(click(kGaugeCduPanelIconB, 0, 0), 0);
    click(kGaugeCduPanelIconB, 18, 18, MOUSE_RIGHTSINGLE);
    ASSERT_EQ(toggleCount, 2);
    EXPECT_EQ(toggled[0], 12);
    EXPECT_EQ(toggled[1], 12);
}

TEST_F(PanelIconTest, NoNumberNoToggle) {
    // A null, non-numeric or empty parameter leaves the icon without a window, and its click calls
    // nothing.
    install(kGaugeMsuPanelIcon, nullptr);
    install(kGaugeCduPanelIcon, "x12");
    install(kGaugeMsuPanelIconL, "");
    for (GaugeIndex icon : {kGaugeMsuPanelIcon, kGaugeCduPanelIcon, kGaugeMsuPanelIconL}) click(icon, 5, 5);
    EXPECT_EQ(toggleCount, 0);
}

TEST_F(PanelIconTest, EachIconGaugeKeepsItsOwnWindowAndTheLastInstanceWins) {
    // Each gauge keeps its own identifier, so installing one icon does not change another's.
    install(kGaugeMsuPanelIcon, "3");
    install(kGaugeMsuPanelIconB, "4");
    install(kGaugeCduPanelIconL, "5");
    // A second instance of the same gauge overwrites; one without a
    // parameter leaves the identifier as it was.
    install(kGaugeMsuPanelIcon, "8");
    install(kGaugeMsuPanelIconB, nullptr);
    for (GaugeIndex icon : {kGaugeMsuPanelIcon, kGaugeMsuPanelIconB, kGaugeCduPanelIconL}) click(icon, 9, 9);
    ASSERT_EQ(toggleCount, 3);
    EXPECT_EQ(toggled[0], 8);
    EXPECT_EQ(toggled[1], 4);
    EXPECT_EQ(toggled[2], 5);
}

TEST_F(PanelIconTest, OnlyPreInstallReadsTheParameter) {
    gaugeHeaders[kGaugeCduPanelIcon].parameters = "6";
    // None of these other services sets the identifier, so the click below has no window to
    // toggle.
    for (int32_t service : {PANEL_SERVICE_POST_INSTALL, PANEL_SERVICE_PRE_UPDATE, PANEL_SERVICE_CONNECT_TO_WINDOW,
                            PANEL_SERVICE_DISCONNECT, PANEL_SERVICE_PRE_KILL})
        PanelIconGcb(&gaugeHeaders[kGaugeCduPanelIcon], service, 0);
    click(kGaugeCduPanelIcon, 9, 9);
    EXPECT_EQ(toggleCount, 0);
}

}  // namespace
}  // namespace ins
