// A flight as the crew tests fly it: the ocean panel with the gauges of this
// build, and neither pictures nor charts unless a test asks for them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "host/crew/flight_run.h"

namespace crewtest {

inline const std::filesystem::path kOceanPanel = std::filesystem::path(EXAMPLES_DIR) / "ocean" / "panel.cfg";

inline crew::FlightRunOptions testFlight(const std::filesystem::path& plan,
                                         const std::optional<std::filesystem::path>& navaids,
                                         const std::filesystem::path& outputDir, uint32_t seed = 1) {
    crew::FlightRunOptions o;
    o.plan = plan;
    o.navaids = navaids;
    o.panel = kOceanPanel;
    o.gaugesDir = GAUGES_DIR;
    o.outputDir = outputDir;
    o.seed = seed;
    o.pictures = false;
    o.charts = false;
    return o;
}

}  // namespace crewtest
