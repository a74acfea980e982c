/*
 * Builds, as constants, the element and mouse records of the three MSU gauges. Each gauge gets its
 * own set, so every element's gauge pointer leads to its own header and through it to its own
 * unit. msuRecords fills one set and takes the address of that set, so the background's child list
 * can point at the knob and lamp headers inside it. The click areas call the MSU mouse callbacks,
 * and the light areas carry only a tooltip.
 */
#include "ins/unit/msu_records.h"

#include "ins/frame/element_records.h"
#include "ins/frame/gauge_table.h"
#include "ins/unit/msu_gauge.h"

namespace ins {
namespace {

// Every clickable area reacts to the left single click only; the two lights
// only explain themselves.
constexpr MouseRect msuClickArea(int32_t cursor, int32_t x, int32_t y, int32_t w, int32_t h, const char* tooltip,
                                 MouseCallback callback) {
    return {MOUSE_CHILD, cursor, x, y, w, h, MOUSE_LEFTSINGLE, 0, tooltip, callback};
}

constexpr MouseRect msuLightArea(int32_t x, int32_t y, int32_t w, int32_t h, const char* tooltip) {
    return {MOUSE_CHILD, CURSOR_NONE, x, y, w, h, 0, 0, tooltip, nullptr};
}

// self must be the address of the set the result is stored into, because onBackground keeps
// pointers into it.
constexpr MsuRecords msuRecords(MsuRecords* self, GaugeHeader* gauge) {
    return {
        {element(ELEMENT_STATIC_IMAGE, 4100, 0, 0, gauge, self->onBackground)},
        icon(4103, 10, 22, 1, gauge, MsuKnobIcon),
        icon(4102, 1, 230, 30, gauge, MsuBatIcon),
        icon(4101, 1, 154, 30, gauge, MsuNavIcon),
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

}  // namespace

// constinit fills these before any module code runs. Each set is built from its own address, which
// is a constant.
constinit MsuRecords msuRecordSets[kUnitCount] = {
    msuRecords(&msuRecordSets[0], &gaugeHeaders[kGaugeMsu1]),
    msuRecords(&msuRecordSets[1], &gaugeHeaders[kGaugeMsu2]),
    msuRecords(&msuRecordSets[2], &gaugeHeaders[kGaugeMsu3]),
};

}  // namespace ins
