// Builders of the static element records the gauges' record files share:
// an element drawn with transparency at (x, y) of its gauge, and an icon
// element with its frame count and value callback.
#pragma once

#include "panel/panel.h"

namespace ins {

constexpr ElementHeader element(int32_t kind, int32_t bitmap, int32_t x, int32_t y, GaugeHeader* gauge,
                                ElementHeader** next = nullptr) {
    return {kind, bitmap, {x, y}, IMAGE_USE_TRANSPARENCY, 0, next, nullptr, gauge};
}

constexpr IconElement icon(int32_t bitmap, int32_t frames, int32_t x, int32_t y, GaugeHeader* gauge,
                           ElementValueCallback callback) {
    return {element(ELEMENT_ICON, bitmap, x, y, gauge), frames, 0, {0, 0, 0.0}, callback};
}

}  // namespace ins
