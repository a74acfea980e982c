// What DME updating and the triple mix are worth: the same plan flown with
// the same seed (so the units drift alike) as planned, without DME
// updating, and without DME updating and the mix. The differences between
// the runs are what each correction took off the units' errors.
#pragma once

#include <filesystem>
#include <ostream>

#include "host/crew/flight_log.h"

namespace crew {

struct ComparedFlights {
    const FlightLog* planned = nullptr;
    const FlightLog* noDme = nullptr;
    const FlightLog* noDmeNoMix = nullptr;
    double runSeconds = 0.0;  // wall-clock time of the three flights
};

// Prints the comparison table, appends it to summary.txt in `dir` and
// writes comparison.csv there.
void writeComparison(const ComparedFlights& flights, const std::filesystem::path& dir, std::ostream& out);

// comparison.png in `dir`: each unit's position error against time in the
// three flights, one above the other on the same scale, drawn by gnuplot.
void drawComparisonChart(const ComparedFlights& flights, const std::filesystem::path& dir);

}  // namespace crew
