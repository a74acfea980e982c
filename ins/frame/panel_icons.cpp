/*
 * Keeps one window identifier per icon slot. Pre-install parses it from the instance's parameter
 * string, and a click toggles that window through the host. Both callbacks find their slot through
 * the header's user_data.
 */
#include "ins/frame/panel_icons.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "ins/frame/host_panel.h"

namespace ins {

constinit PanelIconsState panelIconsState;

namespace {

int32_t* windowOf(const GaugeHeader* gauge) {
    // A null header, or a user_data of 6 or more, gives null, and then both callbacks do nothing.
    if (gauge == nullptr || gauge->user_data >= static_cast<uintptr_t>(kPanelIconCount)) return nullptr;
    return &panelIconsState.panelIconWindow[gauge->user_data];
}

}  // namespace

int32_t windowIdentifier(const char* parameter) {
    // strtoll rather than atoi: atoi is undefined for a number too long for
    // its type, where strtoll saturates.
    const long long value = std::strtoll(parameter, nullptr, 10);
    // For example, "99999999999" exceeds 2147483647 and is clamped to it.
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

void PanelIconGcb(GaugeHeader* gauge, int32_t service, uintptr_t) {
    if (service != PANEL_SERVICE_PRE_INSTALL) return;
    int32_t* window = windowOf(gauge);
    // Without a parameter string, the slot keeps its previous value.
    if (window != nullptr && gauge->parameters != nullptr) *window = windowIdentifier(gauge->parameters);
}

int32_t PanelIconMcb(GaugeHeader* gauge, uint32_t) {
    const int32_t* window = windowOf(gauge);
    // A slot of 0, its value at load or from a string with no leading number, means no window, so
    // nothing is toggled.
    if (window != nullptr && *window != 0) toggleWindow(*window);
    return 0;
}

}  // namespace ins
