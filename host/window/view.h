// The live window: `gaugehost view`. The panel's open windows become
// desktop windows (SDL2), drawn by the host's own renderer frame by frame in
// real time; the mouse works the gauges, the keyboard is the modules' PC
// keyboard, and a status window shows the aircraft. A scenario or a crew's
// flight plan can run in it while the user watches or takes over.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "host/crew/flight_run.h"

namespace host::window {

struct ViewOptions {
    std::filesystem::path panel;
    std::optional<std::filesystem::path> scenario;  // runs live on the panel
    std::optional<crew::FlightRunOptions> flight;  // the crew flies it live
    std::filesystem::path gaugesDir;
    std::filesystem::path outputDir;  // pictures (F12) and the scenario's outputs
    std::optional<uint32_t> seed;
    double framesPerSecond = 18.0;
    std::string blockName;  // the modules' shared-memory block; empty for their own
};

// Runs until the user closes the status window or the last panel window
// (or interrupts); the panel is then unloaded, so the modules save their
// state. Prints the frames run and drawn and the CPU time per frame drawn.
// Returns the exit code: 0, or 2 when the window cannot be opened (no
// display) or the panel, scenario or plan is refused.
int runView(const ViewOptions& options, std::ostream& out, std::ostream& err);

}  // namespace host::window
