// What the crew saw and did, and what the host knows of the aircraft, kept
// through a flight for the progress line, the map, the charts and the
// summary.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/crew/verdict.h"
#include "host/navaids.h"

namespace crew {

inline constexpr int kUnits = 3;

// One look at the panel and the aircraft.
struct Sample {
    double time = 0.0;  // simulated seconds since the start
    std::string phase;
    int routeLeg = 0;  // index into the route of the point flown to
    host::LatLon truth;  // the aircraft, from the host
    double altitudeFeet = 0.0;
    double groundSpeed = 0.0;
    double distanceToGoNm = 0.0;  // true distance to the destination along the rest of the route
    double crossTrackNm = 0.0;  // the aircraft off the planned leg, right positive
    std::array<std::optional<host::LatLon>, kUnits> unit;  // POS page readings
    std::array<double, kUnits> errorNm{};  // unit position to the truth, -1 when not read
    std::array<double, kUnits> crossTrackErrorNm{};  // across the planned leg, unit minus truth
    std::array<std::string, kUnits> mode{};  // OFF STBY ALIGN NAV ATT
    std::array<bool, 2> dmeUpdating{};  // the UpdateFlags indicators of units 1 and 2
    bool mixConditions = false;  // three units in NAV, no WARNING light, no DME updating

    // Updating from a DME station: either indicator lit.
    bool updatingDme() const { return dmeUpdating[0] || dmeUpdating[1]; }
    // The units mixing: the mix's conditions in the climb or the cruise.
    bool mixing() const { return mixConditions && (phase == "climb" || phase == "cruise"); }
};

struct LogEvent {
    double time = 0.0;
    int unit = 0;  // 0: the crew or the aircraft
    std::string what;
};

struct CodeSeen {
    int unit = 0;
    std::string code;  // "6-41"
    double time = 0.0;
};

struct WaypointPass {
    std::string ident;
    double time = 0.0;
    double closestNm = 0.0;  // the aircraft's closest approach to the point
};

struct DmeUpdate {
    int unit = 0;
    std::string station;
    double start = 0.0, end = -1.0;
    double errorBeforeNm = 0.0, errorAfterNm = -1.0;
};

// H:MM:SS of simulated seconds.
std::string clockText(double seconds);

struct FlightLog {
    std::vector<Sample> samples;
    std::vector<LogEvent> events;
    std::vector<CodeSeen> codes;
    std::vector<WaypointPass> passes;
    std::vector<DmeUpdate> dmeUpdates;
    std::vector<int> reloads;  // route indices reloaded into the units in flight
    std::optional<host::LatLon> parkedAt;
    double arrivalNm = -1.0;  // parked position to the destination
    std::vector<TrackPoint> track;  // the aircraft's true path, a point a simulated second
    bool flownToEnd = false;  // parked at the end and the units switched off
    std::string stopReason;  // why not

    void event(double time, int unit, const std::string& what, std::ostream* echo);
};

}  // namespace crew
