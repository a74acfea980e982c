// The mode select unit gauges "MSU1", "MSU2" and "MSU3": the mode selector
// knob, the NAV READY and BATTERY lights, and the click areas that turn and
// pull the knob. The three gauges share these callbacks; each finds its unit
// through the gauge header's user_data (1, 2 or 3), so a callback only ever
// touches its own unit.
#pragma once

#include <cstdint>

#include "panel/panel.h"

namespace ins {

struct MsuGaugeState {
    // MSU connections since load; never decremented, so 3 means three units
    // are installed.
    int32_t msuConnectCount = 0;

    void reset() { *this = MsuGaugeState{}; }
};
extern MsuGaugeState msuGaugeState;

// Seconds after a pull at which the knob springs back by itself.
constexpr int64_t kKnobPullRelease = 5;

// Gauge callback of the three MSU gauges.
void MsuGcb(GaugeHeader* gauge, int32_t service, uintptr_t extra);

// Icon callbacks: the knob's frame (position + 5 when pulled), and the two
// lamps (0 lit, -1 dark).
FLOAT64 MsuKnobIcon(ElementHeader* element);
FLOAT64 MsuBatIcon(ElementHeader* element);
FLOAT64 MsuNavIcon(ElementHeader* element);

// Mouse callbacks of the knob's three areas and the hidden alignment area.
int32_t MsuKnobDecrMcb(GaugeHeader* gauge, uint32_t flags);
int32_t MsuKnobIncrMcb(GaugeHeader* gauge, uint32_t flags);
int32_t MsuKnobPullMcb(GaugeHeader* gauge, uint32_t flags);
int32_t MsuImmAlignmentMcb(GaugeHeader* gauge, uint32_t flags);

}  // namespace ins
