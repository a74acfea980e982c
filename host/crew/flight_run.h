// One flight from the command line: reads the plan and the navaid list
// (both checked before anything is flown), gives the simulator folder to
// the modules, loads the panel, lets the crew fly, unloads the panel (the
// units' state file is saved then) and writes the summary, the pictures and
// the charts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>

namespace host {
class Host;
}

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
    bool dmeUpdating = true;  // the crew tunes and selects DME stations near the coasts
    bool mix = true;  // off: pure inertial on the three units after takeoff
    // Flies the plan twice more with the same seed, without DME updating
    // (into OUT/no-dme) and without DME updating and mix (OUT/no-dme-no-mix),
    // and adds what each correction was worth to the summary. Needs
    // dmeUpdating and mix on.
    bool compare = false;
    // For the live window: told of the host before the panel is loaded, and
    // once the crew has flown the plan (or stopped), while the panel is
    // still loaded.
    std::function<void(host::Host&)> hostStarted;
    std::function<void(host::Host&)> flown;
};

inline constexpr double kMinTimeAcceleration = 1.0;
inline constexpr double kMaxTimeAcceleration = 18.0;

// Returns 0 when the flight (or the three with `compare`) was flown to the end with every judged
// item within its limit, 1 when a flight was stopped or missed a limit. Bad input (the plan, the
// navaid list, the panel) throws PlanError or host::HostError before anything is written.
int runFlight(const FlightRunOptions& options, std::ostream& out, std::ostream& progress);

}  // namespace crew
