// The units' errors themselves, which vanish at ocean scale on the map: each
// unit's position less the aircraft's true position, in nautical miles east
// and north, drawn as the path it wanders over the flight, with the moments
// DME updating began and the triple mix began marked on each path.
#pragma once

#include <filesystem>
#include <string>

#include "host/crew/flight_log.h"

namespace crew {

// Writes wander.dat into `dir` and returns the gnuplot commands that draw
// it into wander.png (the caller runs them with its other charts); empty
// when no unit ever navigated.
std::string errorWanderScript(const FlightLog& log, const std::filesystem::path& dir);

}  // namespace crew
