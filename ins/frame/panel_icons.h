// The six panel-icon gauges: "MsuPanelIcon", "CduPanelIcon" and their B and L
// variants. Each opens or closes the panel window whose identifier its
// parameter string gives. The variants differ only in the image flags of
// their bitmap.
#pragma once

#include <cstdint>

#include "panel/panel.h"

namespace ins {

// The six icon gauges in gauge-table order; a gauge's header carries its
// slot in user_data.
enum PanelIcon : int32_t {
    kMsuPanelIcon, kCduPanelIcon,
    kMsuPanelIconB, kCduPanelIconB,
    kMsuPanelIconL, kCduPanelIconL,
    kPanelIconCount
};

struct PanelIconsState {
    // The window each icon gauge toggles, 0 for none. Shared by every
    // instance of a gauge: the instance installed last sets it.
    int32_t panelIconWindow[kPanelIconCount] = {};

    void reset() { *this = PanelIconsState{}; }
};
extern PanelIconsState panelIconsState;

// The window identifier a parameter string names: its leading decimal number
// as the C library reads one (blanks skipped, an optional sign, up to the
// first non-digit), 0 when it starts with none; clamped to the int32 range.
int32_t windowIdentifier(const char* parameter);

// Gauge callback of the six icons: pre-install takes the window identifier
// from the instance's parameter string, when it has one.
void PanelIconGcb(GaugeHeader* gauge, int32_t service, uintptr_t extra);

// A left or right click asks the host to toggle the icon's window.
int32_t PanelIconMcb(GaugeHeader* gauge, uint32_t flags);

// The records the gauge table names (panel_icon_records.cpp): each icon's one
// image, in the order above, and the mouse list they share.
extern StaticImageElement panelIconImage[kPanelIconCount];
extern MouseRect panelIconMouse[4];

}  // namespace ins
