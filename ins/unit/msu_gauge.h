// The mode select unit gauges "MSU1", "MSU2" and "MSU3".
#pragma once

#include <cstdint>

#include "panel/panel.h"

namespace ins {

// MSU connections since load; never decremented, so 3 means three units are
// installed.
extern int32_t msuConnectCount;

// Gauge callback of the three MSU gauges; the header's user_data is the unit.
void MsuGcb(GaugeHeader* gauge, int32_t service, uintptr_t extra);

}  // namespace ins
