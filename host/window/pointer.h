// The pointer on a panel window: which gauge a window pixel falls on, where
// that is in the gauge's own pixels, and which mouse flags a button gives.
#pragma once

#include <cstdint>
#include <string>

#include "host/host.h"

namespace host::window {

// The flags of a button press: the left button's second click of a double
// click is reported under bit 21, as the host documents; a third click is a
// single click again.
uint32_t pressFlags(bool leftButton, int clicks);

struct PointerResult {
    GaugeInstance* gauge = nullptr;  // the gauge whose rectangle took the event
    int x = 0, y = 0;  // the pixel in that gauge's own coordinates
    int cursor = CURSOR_NONE;  // of the topmost gauge under the pixel that has one
    std::string tooltip;  // likewise
    const char* gaugeName = nullptr;  // the topmost gauge under the pixel
};

// A mouse event at window pixel (px, py) of an open window: it goes to the
// topmost gauge under the pixel (last placed first) whose rectangles take the
// flags there, else to the next gauge beneath. Flags 0 only look: no
// callback runs, the cursor and tooltip are found.
PointerResult pointerEvent(Host& host, Window& window, int px, int py, uint32_t flags);

}  // namespace host::window
