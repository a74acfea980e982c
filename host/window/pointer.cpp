/*
 * Turns a button into mouse flags and a window pixel into a gauge event. The gauges are searched
 * from the last placed, which is drawn on top, down to the first. Each gauge's box maps the pixel
 * into the gauge's native pixels before the host's mouse call. Cursor, tooltip and name come from
 * the topmost gauge that supplies each; the search stops at the first gauge whose rectangle takes
 * the event.
 */
#include "host/window/pointer.h"

#include <cmath>

#include "host/render.h"

namespace host::window {

uint32_t pressFlags(bool leftButton, int clicks) {
    // The right button gives a right single click whatever the click count.
    if (!leftButton) return MOUSE_RIGHTSINGLE;
    // A count of 2 gives bit 21, 3 a left single click again, and 4 bit 21 once more.
    return clicks >= 2 && clicks % 2 == 0 ? MOUSE_BIT21 : MOUSE_LEFTSINGLE;
}

namespace {

// The window pixel in the gauge's own pixels, when the gauge covers it.
bool gaugePixel(const GaugeInstance& gauge, int px, int py, int& gx, int& gy) {
    const GaugeBox box = gaugeBox(gauge);
    // The pixel's centre is tested, so the box's edges are half-open.
    const double x = px + 0.5 - box.x, y = py + 0.5 - box.y;
    if (x < 0 || y < 0 || x >= box.width || y >= box.height) return false;
    // Scaling to native pixels: a box 200 wide over 100 native pixels maps window x 151 (151.5
    // into the box) to 75.
    gx = static_cast<int>(std::floor(x * box.nativeWidth / box.width));
    gy = static_cast<int>(std::floor(y * box.nativeHeight / box.height));
    return true;
}

}  // namespace

PointerResult pointerEvent(Host& host, Window& window, int px, int py, uint32_t flags) {
    PointerResult result;
    for (auto g = window.gauges.rbegin(); g != window.gauges.rend(); ++g) {
        int gx = 0, gy = 0;
        if (!gaugePixel(**g, px, py, gx, gy)) continue;
        // Set from the first gauge covering the pixel, even when that gauge takes nothing.
        if (result.gaugeName == nullptr) result.gaugeName = (*g)->instanceName.c_str();
        const MouseHit hit = host.mouse(**g, gx, gy, flags);
        if (result.cursor == CURSOR_NONE) result.cursor = hit.cursor;
        if (result.tooltip.empty()) result.tooltip = hit.tooltip;
        // A returned rectangle ends the search, so gauges beneath are not asked. If no gauge takes
        // the event, gauge stays null and x and y stay 0.
        if (hit.rect != nullptr) {
            result.gauge = g->get();
            result.x = gx;
            result.y = gy;
            break;
        }
    }
    return result;
}

}  // namespace host::window
