// What the user gets after a flight: the summary (text and CSV), the
// samples as CSV, and the route map and charts drawn by gnuplot.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "host/crew/crew.h"

namespace crew {

struct RunFacts {
    std::string planFile;
    std::string navaidFile;
    uint32_t seed = 0;
    double timeAcceleration = 1.0;
    double wallSeconds = 0.0;
    std::filesystem::path stateFile;  // where the panel's Config gauge keeps its units
};

// The limits the summary states and judges against.
inline constexpr double kWaypointPassLimitNm = 5.0;
inline constexpr double kArrivalLimitNm = 10.0;

// Writes summary.txt, summary.csv and samples.csv into `dir` and the same
// summary text to `out`.
void writeSummary(const Crew& crew, const RunFacts& facts, const std::filesystem::path& dir, std::ostream& out);

// Writes the chart data and script into `dir` and runs gnuplot on it:
// map.png, errors.png, crosstrack.png. Throws host::HostError when gnuplot
// cannot be run or fails.
void drawCharts(const Crew& crew, const std::filesystem::path& dir);

// A position on the map: an azimuthal equidistant projection about
// `centre`, in nautical miles east and north. Distances and directions from
// the centre are true, so routes across the antimeridian or the pole draw
// as they are flown.
struct MapPoint {
    double x = 0.0, y = 0.0;
};
MapPoint project(host::LatLon centre, host::LatLon p);

}  // namespace crew
