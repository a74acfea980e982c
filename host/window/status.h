// The status lines of the live window: where the aircraft is and how it
// flies, how fast time runs, what the pointer is on, and the keys.
#pragma once

#include <string>

#include "host/aircraft.h"
#include "host/flight_model.h"

namespace host::window {

struct StatusFacts {
    double simSeconds = 0.0;
    AircraftState aircraft;
    double trueAirspeed = 0.0;
    HeadingHold headingHold = HeadingHold::standby;
    double acceleration = 1.0;
    bool paused = false;
    std::string pointerGauge;  // the gauge under the pointer, empty for none
    std::string tooltip;
    std::string note;  // what the last key did, until the next
};

constexpr int kStatusLines = 4;
constexpr int kStatusLineChars = 200;

struct StatusText {
    char lines[kStatusLines][kStatusLineChars] = {};
};

// Fills the lines (UTF-8) without allocating, so the status can be drawn
// every frame.
void formatStatus(const StatusFacts& facts, StatusText& text);

}  // namespace host::window
