// One look for every chart and map the crew writes: the same font, the
// same colour and line for each unit, the truth, the planned route, DME
// updating and the triple mix, so a reader learns them once.
#pragma once

#include <array>
#include <string>

namespace crew::style {

// Nimbus Sans is the face GMT's Helvetica is drawn with, so the gnuplot
// charts and the maps read alike.
inline constexpr const char* kGnuplotFont = "Nimbus Sans,10";

inline constexpr std::array<const char*, 3> kUnit = {"#1f77b4", "#ff7f0e", "#d62728"};
// Dash patterns of the units' lines: solid, dashes, dots (gnuplot dt, GMT pen style).
inline constexpr std::array<const char*, 3> kUnitGnuplotDash = {"1", "(8,4)", "(2,4)"};
inline constexpr std::array<const char*, 3> kUnitGmtDash = {"", ",8_4:0", ",2_3:0"};
inline constexpr const char* kTruth = "#000000";
inline constexpr const char* kRoute = "#8c8c8c";
inline constexpr const char* kDme = "#2ca02c";
inline constexpr const char* kMix = "#9467bd";
inline constexpr const char* kStation = "#1b7a1b";
inline constexpr const char* kLand = "#e3d9bf";
inline constexpr const char* kSea = "#cfe3f3";

// The start of every gnuplot script: a PNG of this size in the common font.
inline std::string gnuplotTerminal(int width, int height) {
    return "set terminal pngcairo size " + std::to_string(width) + "," + std::to_string(height) + " font '" + kGnuplotFont +
           "'\nset encoding utf8\n";
}

// A unit's line in a gnuplot plot command: its colour and dash.
inline std::string gnuplotUnitLine(int unit, const char* width = "2") {
    return std::string("with lines lw ") + width + " lc rgb '" + kUnit[unit] + "' dt " + kUnitGnuplotDash[unit];
}

}  // namespace crew::style
