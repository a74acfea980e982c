// The element and mouse records of the nine CDU gauges.
#pragma once

#include <cstdint>

#include "ins/cdu/cdu_gauge.h"
#include "ins/frame/gauge_table.h"
#include "panel/panel.h"

namespace ins {

// The records of one CDU gauge. The three displays, the seven lights, the
// waypoint number and thumbwheel, the data selector knob, the switch in MAN,
// the lit keypad legends and the keyboard lamp are drawn on the panel in
// that order; the dots and letters of each display are drawn right after
// their display. Every text element writes into buffers of its own.
struct CduRecords {
    static constexpr int32_t kTexts = 15;
    static constexpr int32_t kTextBytes = 8;
    StaticImageElement background;
    TextElement leftDisplay;
    TextElement rightDisplay;
    TextElement fromTo;
    IconElement lights[7];  // HOLD, REMOTE, INSERT, ALERT, BATTERY, WARNING, WPT CHG
    IconElement waypointNumber;
    IconElement thumbwheel;
    IconElement dataSelector;
    IconElement autoManSwitch;
    IconElement litLegends;
    IconElement keyboardLamp;
    TextElement leftMarks[6];  // upper dot 1, upper dot 2, lower dot 1, lower dot 2, upper letter, lower letter
    TextElement rightMarks[6];
    ElementHeader* onBackground[17];
    ElementHeader* onLeftDisplay[7];
    ElementHeader* onRightDisplay[7];
    char text[kTexts][kTextBytes];
    char lastText[kTexts][kTextBytes];
    MouseRect mouse[82];
};

// In gauge-table order: CDU1, CDU2, CDU3, CDU11, CDU21, CDU31, CDU12, CDU22,
// CDU32. Slot s of the CDU gauges' per-gauge state belongs to set s.
extern CduRecords cduRecordSets[kCduGaugeCount];

// The slots follow the gauge table, where the nine CDU headers stand
// together in slot order.
static_assert(kGaugeCdu2 == kGaugeCdu1 + 1 && kGaugeCdu3 == kGaugeCdu1 + 2 && kGaugeCdu11 == kGaugeCdu1 + 3 &&
              kGaugeCdu21 == kGaugeCdu1 + 4 && kGaugeCdu31 == kGaugeCdu1 + 5 && kGaugeCdu12 == kGaugeCdu1 + 6 &&
              kGaugeCdu22 == kGaugeCdu1 + 7 && kGaugeCdu32 == kGaugeCdu1 + 8 && kCduGaugeCount == 9);

// The slot of the CDU gauge whose header this is, -1 for any other header.
// Every CDU element callback asks for it, so it comes from the header's
// address rather than from a search.
inline int32_t cduGaugeSlot(const GaugeHeader* gauge) {
    const auto first = reinterpret_cast<uintptr_t>(&gaugeHeaders[kGaugeCdu1]);
    const auto at = reinterpret_cast<uintptr_t>(gauge);
    if (at < first) return -1;
    const uintptr_t offset = at - first;
    if (offset % sizeof(GaugeHeader) != 0 || offset / sizeof(GaugeHeader) >= kCduGaugeCount) return -1;
    return static_cast<int32_t>(offset / sizeof(GaugeHeader));
}

// The slot of the CDU record set an element lies in, from the element's
// address alone, -1 for any other element. The element callbacks find their
// gauge this way rather than through the element's header, which the host
// has not read before it calls back: one cache line fewer per callback in
// a frame that finds the caches cold.
inline int32_t cduElementSlot(const ElementHeader* element) {
    const auto first = reinterpret_cast<uintptr_t>(&cduRecordSets[0]);
    const auto at = reinterpret_cast<uintptr_t>(element);
    if (at < first || at - first >= sizeof cduRecordSets) return -1;
    return static_cast<int32_t>((at - first) / sizeof(CduRecords));
}

}  // namespace ins
