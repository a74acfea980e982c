// The element and mouse records of the nine CDU gauges.
#pragma once

#include <cstdint>

#include "ins/cdu/cdu_gauge.h"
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

// The slot of the CDU gauge whose header this is, -1 for any other header.
int32_t cduGaugeSlot(const GaugeHeader* gauge);

}  // namespace ins
