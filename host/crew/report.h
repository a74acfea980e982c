// What the user gets after a flight: the summary (text and CSV), the
// samples as CSV, and the charts drawn by gnuplot (the maps: route_map.h).
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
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

// What the summary says of each unit: errors from the POS page readings
// against the aircraft's true position, the last reading in the descent or
// on the ground after it counting as the error at landing; empty when the
// crew read none.
struct UnitFigures {
    std::optional<double> landingError, largestError, largestCrossTrack;
    std::map<std::string, double> modeSeconds;
    std::vector<std::string> codes;
};
std::array<UnitFigures, kUnits> unitFigures(const FlightLog& log);

// The flight judged from the aircraft's true path (verdict.h).
Verdict judge(const Crew& crew);

// Writes summary.txt, summary.csv, summary.json and samples.csv into `dir`
// and the same summary text to `out`.
void writeSummary(const Crew& crew, const RunFacts& facts, const std::filesystem::path& dir, std::ostream& out);

// Writes the chart data and script into `dir` and runs gnuplot on it:
// errors.png, crosstrack.png and wander.png (error_wander.h). Throws
// host::HostError when gnuplot cannot be run or fails.
void drawCharts(const Crew& crew, const std::filesystem::path& dir);

// Runs gnuplot on a script; throws host::HostError when gnuplot cannot be
// run or fails. Text for a gnuplot script as a single-quoted string.
void runGnuplot(const std::filesystem::path& script);
std::string gnuplotQuoted(const std::string& text);

// A position seen from `centre`: an azimuthal equidistant projection about
// it, in nautical miles east and north (true distance and direction from
// the centre).
struct MapPoint {
    double x = 0.0, y = 0.0;
};
MapPoint project(host::LatLon centre, host::LatLon p);

}  // namespace crew
