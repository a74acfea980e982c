#include "ins/frame/gauge_table.h"

#include "ins/frame/config_gauge.h"
#include "ins/frame/host_panel.h"
#include "ins/unit/msu_gauge.h"
#include "ins/unit/unit_record.h"

namespace ins {
namespace {

// Every header has the same format version, default width and element
// routines; the MSU and CDU gauges carry the number of the unit they show.
constexpr GaugeHeader gauge(const char* name, GaugeCallback callback, uintptr_t unit = 0,
                            ElementHeader* elements = nullptr, MouseRect* mouse = nullptr) {
    return GaugeHeader{GAUGE_HEADER_VERSION, GAUGE_DEFAULT_WIDTH_MM, name, elements,
                       elementListQuery, elementListInstall, elementListInitialize, elementListUpdate,
                       elementListGenerate, elementListDraw, elementListKill,
                       mouse, callback, unit, nullptr, nullptr};
}

// The records of one MSU gauge: its elements (the panel, with the knob, the
// BATTERY light and the NAV READY light drawn on it in that order) and its
// mouse areas. Each gauge has its own set, because an element finds its unit
// through the gauge it belongs to.
struct MsuRecords {
    StaticImageElement background;
    IconElement knob;
    IconElement batteryLight;
    IconElement navReadyLight;
    ElementHeader* onBackground[4];
    MouseRect mouse[10];
};

constexpr ElementHeader msuElement(int32_t kind, int32_t bitmap, int32_t x, int32_t y, GaugeHeader* gauge,
                                   ElementHeader** next = nullptr) {
    return {kind, bitmap, {x, y}, IMAGE_USE_TRANSPARENCY, 0, next, nullptr, gauge};
}

constexpr IconElement msuIcon(int32_t bitmap, int32_t frames, int32_t x, int32_t y, GaugeHeader* gauge,
                              ElementValueCallback callback) {
    return {msuElement(ELEMENT_ICON, bitmap, x, y, gauge), frames, 0, {0, 0, 0.0}, callback};
}

// Every clickable area reacts to the left single click only; the two lights
// only explain themselves.
constexpr MouseRect msuClickArea(int32_t cursor, int32_t x, int32_t y, int32_t w, int32_t h, const char* tooltip,
                                 MouseCallback callback) {
    return {MOUSE_CHILD, cursor, x, y, w, h, MOUSE_LEFTSINGLE, 0, tooltip, callback};
}

constexpr MouseRect msuLightArea(int32_t x, int32_t y, int32_t w, int32_t h, const char* tooltip) {
    return {MOUSE_CHILD, CURSOR_NONE, x, y, w, h, 0, 0, tooltip, nullptr};
}

constexpr MsuRecords msuRecords(MsuRecords* self, GaugeHeader* gauge) {
    return {
        {msuElement(ELEMENT_STATIC_IMAGE, 4100, 0, 0, gauge, self->onBackground)},
        msuIcon(4103, 10, 22, 1, gauge, MsuKnobIcon),
        msuIcon(4102, 1, 230, 30, gauge, MsuBatIcon),
        msuIcon(4101, 1, 154, 30, gauge, MsuNavIcon),
        {&self->knob.header, &self->batteryLight.header, &self->navReadyLight.header, nullptr},
        {
            {MOUSE_PARENT, CURSOR_NONE, 0, 0, 0, 0, 0, 0, "MSU - Mode Select Unit", nullptr},
            msuClickArea(CURSOR_DOWNARROW, 34, 21, 30, 65, "Rotate ModeSelector Knob one position to the LEFT",
                         MsuKnobDecrMcb),
            msuClickArea(CURSOR_HAND, 65, 21, 30, 65, "Pull ModeSelector Knob", MsuKnobPullMcb),
            msuClickArea(CURSOR_UPARROW, 96, 21, 30, 65, "Rotate ModeSelector Knob one position to the RIGHT",
                         MsuKnobIncrMcb),
            msuLightArea(154, 30, 40, 39, "NAV READY Light"),
            msuLightArea(230, 30, 40, 39, "BATTERY Light"),
            msuClickArea(CURSOR_HAND, 296, 12, 20, 20, "Immediate Alignment", MsuImmAlignmentMcb),
            {MOUSE_PARENT_END, CURSOR_NONE, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
            {MOUSE_LIST_END, CURSOR_NONE, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
        },
    };
}

constinit MsuRecords msu[kUnitCount] = {
    msuRecords(&msu[0], &gaugeHeaders[kGaugeMsu1]),
    msuRecords(&msu[1], &gaugeHeaders[kGaugeMsu2]),
    msuRecords(&msu[2], &gaugeHeaders[kGaugeMsu3]),
};

// The Config gauge draws nothing but its one transparent pixel.
StaticImageElement configBackground = {
    {ELEMENT_STATIC_IMAGE, 6215, {0, 0}, IMAGE_USE_TRANSPARENCY, 0, nullptr, nullptr, &gaugeHeaders[kGaugeConfig]}};

}  // namespace

void moduleInit() {}
void moduleDeinit() {}

// The CDU, coupling-selector, indicator, switch and panel-icon gauges get
// their elements, mouse areas and callbacks with the pieces that draw and
// operate them.
GaugeHeader gaugeHeaders[kGaugeCount] = {
    gauge("MSU1", MsuGcb, 1, &msu[0].background.header, msu[0].mouse),
    gauge("MSU2", MsuGcb, 2, &msu[1].background.header, msu[1].mouse),
    gauge("MSU3", MsuGcb, 3, &msu[2].background.header, msu[2].mouse),
    gauge("CDU1", nullptr, 1),
    gauge("CDU2", nullptr, 2),
    gauge("CDU3", nullptr, 3),
    gauge("CDU11", nullptr, 1),
    gauge("CDU21", nullptr, 2),
    gauge("CDU31", nullptr, 3),
    gauge("CDU12", nullptr, 1),
    gauge("CDU22", nullptr, 2),
    gauge("CDU32", nullptr, 3),
    gauge("NavModeSingle", nullptr),
    gauge("NavModeDual", nullptr),
    gauge("NavModeTriple", nullptr),
    gauge("Config", ConfigGcb, 0, &configBackground.header),
    gauge("UpdateFlags", nullptr),
    gauge("BatParallel", nullptr),
    gauge("MsuPanelIcon", nullptr),
    gauge("CduPanelIcon", nullptr),
    gauge("MsuPanelIconB", nullptr),
    gauge("CduPanelIconB", nullptr),
    gauge("MsuPanelIconL", nullptr),
    gauge("CduPanelIconL", nullptr),
};

}  // namespace ins
