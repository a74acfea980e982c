// The throttle-quadrant module: one gauge, "QUADRAX", whose levers and side
// scales the host moves from its own variables; the module's code only passes
// values through, sends key events and keeps the sound library loaded.
#pragma once

#include <cstdint>
#include <span>

#include "panel/panel.h"

namespace quadrax {

extern GaugeHeader throttleGauge;

// Sends each event (value 0) through the host's key-event service, in order.
void sendKeyEvents(std::span<const int32_t> events);

// The sound library's share of the gauge callback.
void soundPreInitialise();
void soundPreUpdate();
void soundPreKill();

}  // namespace quadrax
