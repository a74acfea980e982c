// What the user gets after a flight: the summary (text and CSV), the
// samples as CSV, and the route map and charts drawn by gnuplot.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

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

// What the summary says of each unit: errors from the POS page readings
// against the aircraft's true position, the last reading before the units
// are switched off counting as the error at landing (-1 when none was read).
struct UnitFigures {
    double landingError = -1.0, largestError = 0.0, largestCrossTrack = 0.0;
    std::map<std::string, double> modeSeconds;
    std::vector<std::string> codes;
};
std::array<UnitFigures, kUnits> unitFigures(const FlightLog& log);

// Writes summary.txt, summary.csv and samples.csv into `dir` and the same
// summary text to `out`.
void writeSummary(const Crew& crew, const RunFacts& facts, const std::filesystem::path& dir, std::ostream& out);

// Writes the chart data and script into `dir` and runs gnuplot on it:
// map.png, errors.png, crosstrack.png. Throws host::HostError when gnuplot
// cannot be run or fails.
void drawCharts(const Crew& crew, const std::filesystem::path& dir);

// Runs gnuplot on a script; throws host::HostError when gnuplot cannot be
// run or fails. Text for a gnuplot script as a single-quoted string.
void runGnuplot(const std::filesystem::path& script);
std::string gnuplotQuoted(const std::string& text);

// A position on the map: an azimuthal equidistant projection about
// `centre`, in nautical miles east and north. Distances and directions from
// the centre are true, so routes across the antimeridian or the pole draw
// as they are flown.
struct MapPoint {
    double x = 0.0, y = 0.0;
};
MapPoint project(host::LatLon centre, host::LatLon p);

}  // namespace crew
