// The gauge table as the host sees it through Linkage, and the module's use
// of the host's panel services.
#include <gtest/gtest.h>

#include <cstring>

#include "ins/cdu/cdu_records.h"
#include "ins/frame/config_gauge.h"
#include "ins/frame/gauge_table.h"
#include "ins/frame/host_panel.h"
#include "ins/frame/module_state.h"
#include "ins/unit/msu_gauge.h"

namespace ins {
namespace {

// The linkage head must carry the fixed module id and version and callable init and deinit hooks.
// It must then list 24 gauges in a set order, each tagged with its user_data and each sharing the
// same seven element-list routines.
TEST(GaugeTable, LinkageListsTheTwentyFourGaugesInOrder) {
    static constexpr InsLinkage linkage = insLinkage();
    EXPECT_EQ(linkage.head.module_id, 0x13);
    EXPECT_EQ(linkage.head.module_version, 0x800);
    ASSERT_NE(linkage.head.module_init, nullptr);
    ASSERT_NE(linkage.head.module_deinit, nullptr);
    // The two hooks are called back to back only to show that both can be called; the test checks
    // no effect of either.
    linkage.head.module_init();
    linkage.head.module_deinit();

    struct Expected {
        const char* name;
        // The user_data each gauge carries: 1 to 3 for the MSU and CDU gauges, 0 to 5 in order for
        // the six panel icons, and 0 for the rest.
        uintptr_t unit;
    };
    const Expected expected[] = {
        {"MSU1", 1}, {"MSU2", 2}, {"MSU3", 3},
        {"CDU1", 1}, {"CDU2", 2}, {"CDU3", 3},
        {"CDU11", 1}, {"CDU21", 2}, {"CDU31", 3},
        {"CDU12", 1}, {"CDU22", 2}, {"CDU32", 3},
        {"NavModeSingle", 0}, {"NavModeDual", 0}, {"NavModeTriple", 0},
        {"Config", 0}, {"UpdateFlags", 0}, {"BatParallel", 0},
        {"MsuPanelIcon", 0}, {"CduPanelIcon", 1},
        {"MsuPanelIconB", 2}, {"CduPanelIconB", 3},
        {"MsuPanelIconL", 4}, {"CduPanelIconL", 5},
    };
    // This ties the table's length to kGaugeCount, so a gauge added to one but not the other fails
    // to compile rather than misreading an index.
    static_assert(std::size(expected) == kGaugeCount);

    GaugeHeader* const* gauges = linkageGauges(&linkage.head);
    for (int i = 0; i < kGaugeCount; ++i) {
        SCOPED_TRACE(expected[i].name);
        const GaugeHeader* gauge = gauges[i];
        ASSERT_NE(gauge, nullptr);
        EXPECT_STREQ(gauge->gauge_name, expected[i].name);
        EXPECT_EQ(gauge->header_version, 0x320);
        EXPECT_EQ(gauge->default_width_mm, 100);
        EXPECT_EQ(gauge->user_data, expected[i].unit);
        // All gauges point at the very same routines, so the host cannot tell gauges apart by
        // routine; HostPanelTest below shows where these calls go.
        EXPECT_EQ(gauge->query_routine, &elementListQuery);
        EXPECT_EQ(gauge->install_routine, &elementListInstall);
        EXPECT_EQ(gauge->initialize_routine, &elementListInitialize);
        EXPECT_EQ(gauge->update_routine, &elementListUpdate);
        EXPECT_EQ(gauge->generate_routine, &elementListGenerate);
        EXPECT_EQ(gauge->draw_routine, &elementListDraw);
        EXPECT_EQ(gauge->kill_routine, &elementListKill);
    }
    // The pointer list ends with a null entry at index kGaugeCount, so it holds 25 pointers for 24
    // gauges.
    EXPECT_EQ(gauges[kGaugeCount], nullptr);

    // Of the callbacks, only those of the three MSU gauges and Config are checked here.
    for (GaugeIndex msu : {kGaugeMsu1, kGaugeMsu2, kGaugeMsu3}) EXPECT_EQ(gauges[msu]->gauge_callback, &MsuGcb);
    EXPECT_EQ(gauges[kGaugeConfig]->gauge_callback, &ConfigGcb);
}

// Each CDU header finds the record set whose elements name it; any other
// address finds none.
TEST(GaugeTable, CduSlotsFollowTheirRecordSets) {
    // Slot s runs from 0 to kCduGaugeCount - 1. Its record set's background element must name the
    // header at kGaugeCdu1 + s, and cduGaugeSlot must map that header back to s.
    for (int32_t slot = 0; slot < kCduGaugeCount; ++slot) {
        const GaugeHeader* gauge = cduRecordSets[slot].background.header.gauge;
        EXPECT_STREQ(gauge->gauge_name, gaugeHeaders[kGaugeCdu1 + slot].gauge_name);
        EXPECT_EQ(cduGaugeSlot(gauge), slot) << gauge->gauge_name;
    }
    // This address lies 8 bytes inside the CDU2 header, within the table but not at a header's
    // start; it must still give -1, so a range check on the table is not enough.
    const auto* inside = reinterpret_cast<const GaugeHeader*>(reinterpret_cast<const char*>(&gaugeHeaders[kGaugeCdu2]) + 8);
    const GaugeHeader stray = {};
    // A header outside the table, headers of other kinds, and nullptr must all give -1 rather than
    // a slot or a crash.
    const GaugeHeader* others[] = {&gaugeHeaders[kGaugeMsu3], &gaugeHeaders[kGaugeNavModeSingle], &stray, inside,
                                   nullptr};
    for (const GaugeHeader* other : others)
        EXPECT_EQ(cduGaugeSlot(other), -1);
}

TEST(GaugeTable, ConfigDrawsOnlyItsOnePixelBackground) {
    const ElementHeader* background = gaugeHeaders[kGaugeConfig].elements_list;
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->kind, ELEMENT_STATIC_IMAGE);
    EXPECT_EQ(background->resource_id, 6215);
    EXPECT_EQ(background->position.x, 0);
    EXPECT_EQ(background->position.y, 0);
    EXPECT_EQ(background->next_element, nullptr);
    // The element's back-pointer must name the Config header itself, not a copy of it.
    EXPECT_EQ(background->gauge, &gaugeHeaders[kGaugeConfig]);
    EXPECT_EQ(gaugeHeaders[kGaugeConfig].mouse_rect, nullptr);
}

// A host that records the last call of each service it offers.
struct Call {
    // Which service was called, or 0 after a reset when none was.
    int32_t slot;
    ElementHeader* root;
    // The second argument of install and generate; 0 for the other services.
    uintptr_t arg;
    // The integer arguments of toggle and key event, or the token of a lookup.
    int32_t first;
    int32_t second;
};
Call lastCall;

// Each instantiation is a distinct function, so one shape of routine can record under each of the
// seven element-list slots.
template <int32_t Slot>
void recordList(ElementHeader* root) {
    lastCall = {Slot, root, 0, 0, 0};
}
template <int32_t Slot>
void recordListArg(ElementHeader* root, uintptr_t arg) {
    lastCall = {Slot, root, arg, 0, 0};
}
void recordToggle(int32_t window) { lastCall = {SLOT_TOGGLE_WINDOW, nullptr, 0, window, 0}; }
void recordKeyEvent(int32_t event, int32_t value) { lastCall = {SLOT_SEND_KEY_EVENT, nullptr, 0, event, value}; }
void answerLookup(VariableRecord* record) {
    lastCall = {SLOT_LOOKUP_VARIABLE, nullptr, 0, record->token, 0};
    // Writing token * 0.5 back lets a test check that lookupVariable returns what the host stored:
    // 604 gives 302.0.
    record->value = record->token * 0.5;
}

class HostPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        setSlot(SLOT_ELEMENT_LIST_QUERY, &recordList<SLOT_ELEMENT_LIST_QUERY>);
        setSlot(SLOT_ELEMENT_LIST_INSTALL, &recordListArg<SLOT_ELEMENT_LIST_INSTALL>);
        setSlot(SLOT_ELEMENT_LIST_INITIALIZE, &recordList<SLOT_ELEMENT_LIST_INITIALIZE>);
        setSlot(SLOT_ELEMENT_LIST_UPDATE, &recordList<SLOT_ELEMENT_LIST_UPDATE>);
        setSlot(SLOT_ELEMENT_LIST_GENERATE, &recordListArg<SLOT_ELEMENT_LIST_GENERATE>);
        setSlot(SLOT_ELEMENT_LIST_DRAW, &recordList<SLOT_ELEMENT_LIST_DRAW>);
        setSlot(SLOT_ELEMENT_LIST_KILL, &recordList<SLOT_ELEMENT_LIST_KILL>);
        setSlot(SLOT_TOGGLE_WINDOW, &recordToggle);
        setSlot(SLOT_SEND_KEY_EVENT, &recordKeyEvent);
        setSlot(SLOT_LOOKUP_VARIABLE, &answerLookup);
        // This points the module at this fixture's services. TearDown clears the pointer again so
        // that no later test calls into a fixture that is gone.
        frameState.moduleImports = &imports;
        lastCall = {};
    }
    void TearDown() override { frameState.moduleImports = nullptr; }

    template <typename Fn>
    void setSlot(int32_t slot, Fn fn) {
        // panelSlotIndex turns a slot number into an entry index. The function pointer is stored
        // untyped and must be called through its own type.
        services.entry[panelSlotIndex(slot)] = reinterpret_cast<void*>(fn);
    }

    PanelServices services = {};
    // One record names the services table, then an empty record closes the list.
    ImportTableRecord imports = {{PANEL_SERVICES_ID, 0, &services}, {0, 0, nullptr}};
};

TEST_F(HostPanelTest, ElementRoutinesForwardTheFirstGaugesRootElement) {
    // Whichever gauge's routine the host calls, the host is handed MSU1's
    // root element and, for install and generate, the argument.
    StaticImageElement msu1Root = {};
    StaticImageElement configRoot = {};
    // gaugeHeaders is shared by every test, so MSU1's list is saved here and put back at the end.
    // Only EXPECTs follow, so the restore is always reached.
    ElementHeader* const msu1Elements = gaugeHeaders[kGaugeMsu1].elements_list;
    gaugeHeaders[kGaugeMsu1].elements_list = &msu1Root.header;
    const GaugeHeader& config = gaugeHeaders[kGaugeConfig];

    struct Case {
        int32_t slot;
        uintptr_t arg;
        void (*call)(const GaugeHeader&, ElementHeader*);
    };
    const Case cases[] = {
        {SLOT_ELEMENT_LIST_QUERY, 0, [](const GaugeHeader& g, ElementHeader* r) { g.query_routine(r); }},
        {SLOT_ELEMENT_LIST_INSTALL, 41, [](const GaugeHeader& g, ElementHeader* r) { g.install_routine(r, 41); }},
        {SLOT_ELEMENT_LIST_INITIALIZE, 0, [](const GaugeHeader& g, ElementHeader* r) { g.initialize_routine(r); }},
        {SLOT_ELEMENT_LIST_UPDATE, 0, [](const GaugeHeader& g, ElementHeader* r) { g.update_routine(r); }},
        {SLOT_ELEMENT_LIST_GENERATE, 42, [](const GaugeHeader& g, ElementHeader* r) { g.generate_routine(r, 42); }},
        {SLOT_ELEMENT_LIST_DRAW, 0, [](const GaugeHeader& g, ElementHeader* r) { g.draw_routine(r); }},
        {SLOT_ELEMENT_LIST_KILL, 0, [](const GaugeHeader& g, ElementHeader* r) { g.kill_routine(r); }},
    };
    for (const Case& c : cases) {
        // The reset makes a routine that reached no service fail the slot check instead of passing
        // on a stale record.
        lastCall = {};
        // The Config gauge is called with its own root, yet the check below wants MSU1's root,
        // which shows the root passed in is ignored.
        c.call(config, &configRoot.header);
        EXPECT_EQ(lastCall.slot, c.slot);
        EXPECT_EQ(lastCall.root, &msu1Root.header) << "slot " << c.slot;
        EXPECT_EQ(lastCall.arg, c.arg) << "slot " << c.slot;
    }
    gaugeHeaders[kGaugeMsu1].elements_list = msu1Elements;
}

TEST_F(HostPanelTest, ServicesReachTheirSlots) {
    toggleWindow(12);
    EXPECT_EQ(lastCall.slot, SLOT_TOGGLE_WINDOW);
    EXPECT_EQ(lastCall.first, 12);

    sendKeyEvent(66042, 275);
    EXPECT_EQ(lastCall.slot, SLOT_SEND_KEY_EVENT);
    EXPECT_EQ(lastCall.first, 66042);
    EXPECT_EQ(lastCall.second, 275);

    EXPECT_EQ(lookupVariable(604), 302.0);
    EXPECT_EQ(lastCall.slot, SLOT_LOOKUP_VARIABLE);
    EXPECT_EQ(lastCall.first, 604);
}

// With every entry empty but the key-event one, calls that find an empty entry do nothing and the
// lookup gives 0.0. With no import table at all, even the filled entry is not reached.
TEST_F(HostPanelTest, WithoutAHostNothingIsCalled) {
    for (void*& entry : services.entry) entry = nullptr;
    services.entry[panelSlotIndex(SLOT_SEND_KEY_EVENT)] = reinterpret_cast<void*>(&recordKeyEvent);
    toggleWindow(3);
    // A null root is harmless here because the element-list routines forward MSU1's root, not the
    // one they are given.
    gaugeHeaders[kGaugeConfig].draw_routine(nullptr);
    EXPECT_EQ(lookupVariable(604), 0.0);
    EXPECT_EQ(lastCall.slot, 0);

    frameState.moduleImports = nullptr;
    sendKeyEvent(66042, 1);
    EXPECT_EQ(lastCall.slot, 0);
}

}  // namespace
}  // namespace ins
