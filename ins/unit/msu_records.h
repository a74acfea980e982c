// The element and mouse records of the three MSU gauges.
#pragma once

#include <cstdint>

#include "ins/unit/unit_record.h"
#include "panel/panel.h"

namespace ins {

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

// Index n - 1 for the gauge of unit n.
extern MsuRecords msuRecordSets[kUnitCount];

}  // namespace ins
