// One flight from the command line: reads the plan and the navaid list
// (both checked before anything is flown), gives the simulator folder to
// the modules, loads the panel, lets the crew fly, unloads the panel (the
// units' state file is saved then) and writes the summary, the pictures and
// the charts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>

namespace crew {

struct FlightRunOptions {
    std::filesystem::path plan;
    std::optional<std::filesystem::path> navaids;
    std::optional<std::filesystem::path> panel;  // default: panel.cfg beside the plan
    std::filesystem::path gaugesDir;
    std::filesystem::path outputDir;
    uint32_t seed = 1;
    double timeAcceleration = 3.0;  // simulated seconds per frame x 18
    bool pictures = true;
    bool charts = true;
};

inline constexpr double kMinTimeAcceleration = 1.0;
inline constexpr double kMaxTimeAcceleration = 18.0;

// Returns 0 when the flight was flown to the end. Bad input throws
// PlanError or host::HostError before anything is flown.
int runFlight(const FlightRunOptions& options, std::ostream& out, std::ostream& progress);

}  // namespace crew
