// What the scenario watches of the aircraft's path from frame to frame:
// its closest approach to named points and its largest distance off the
// great circle between two of them. The host's flight model moves the
// aircraft; this only measures where it went.
#pragma once

#include <map>
#include <string>

#include "host/aircraft.h"
#include "host/navaids.h"

namespace host::scenario {

struct WatchedPoint {
    LatLon position;
    double closestNm = 0.0;  // since the watch began
};

struct WatchedLeg {
    LatLon from, to;
    double largestOffNm = 0.0;  // |cross-track| since the watch began
};

struct RouteWatch {
    std::map<std::string, WatchedPoint> points;
    std::map<std::string, WatchedLeg> legs;

    // Starts (or starts again) watching a point or a leg from where the
    // aircraft is now.
    void watchPoint(const std::string& name, LatLon position, const AircraftState& now);
    void watchLeg(const std::string& name, LatLon from, LatLon to, const AircraftState& now);
    // Takes in where the aircraft is after a frame.
    void observe(const AircraftState& now);
};

// Where the aircraft is, as the watch measures it.
LatLon aircraftPosition(const AircraftState& s);

}  // namespace host::scenario
