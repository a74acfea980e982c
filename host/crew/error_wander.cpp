#include "host/crew/error_wander.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/crew/chart_style.h"
#include "host/crew/report.h"
#include "host/module.h"

namespace crew {

namespace fs = std::filesystem;

namespace {

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

}  // namespace

// wander.dat: a line a sample, "hours east1 north1 east2 north2 east3
// north3 mark", mark 1 where DME updating begins, 2 where the mix begins,
// 0 otherwise; NaN where a unit was not read.
std::string errorWanderScript(const FlightLog& log, const fs::path& dir) {
    const fs::path abs = fs::absolute(dir);
    const fs::path data = abs / "wander.dat";
    std::error_code ec;
    fs::remove(abs / "wander.png", ec);  // a picture of an earlier flight is not this one's
    std::ofstream d(data);
    double most = 0.5;
    bool updatingBefore = false, mixingBefore = false, anyRow = false, anyDmeMark = false, anyMixMark = false;
    for (const Sample& s : log.samples) {
        if (s.mode[0] != "NAV" && s.mode[1] != "NAV" && s.mode[2] != "NAV") continue;
        d << num(s.time / 3600.0);
        for (int u = 0; u < kUnits; ++u) {
            if (s.unit[u] && s.mode[u] == "NAV") {
                anyRow = true;
                const MapPoint e = project(s.truth, *s.unit[u]);  // nm east and north of the truth
                d << " " << num(e.x) << " " << num(e.y);
                most = std::max({most, std::fabs(e.x), std::fabs(e.y)});
            } else {
                d << " NaN NaN";
            }
        }
        const int mark = s.updatingDme() && !updatingBefore ? 1 : s.mixing() && !mixingBefore ? 2 : 0;
        anyDmeMark = anyDmeMark || mark == 1;
        anyMixMark = anyMixMark || mark == 2;
        updatingBefore = s.updatingDme();
        mixingBefore = s.mixing();
        d << " " << mark << "\n";
    }
    if (!d) throw host::HostError(data.string() + ": cannot be written");
    if (!anyRow) return "";  // no unit ever navigated: nothing to draw
    const std::string range = num(std::ceil(most * 1.1 * 2.0) / 2.0);
    const std::string q = gnuplotQuoted(data.string());
    std::ostringstream g;
    g << "reset\n" << style::gnuplotTerminal(1040, 820) << "set output " << gnuplotQuoted((abs / "wander.png").string()) << "\n"
      << "set datafile missing 'NaN'\nset grid\nset key outside right top vertical\nset size ratio -1\n"
      << "set xrange [-" << range << ":" << range << "]\nset yrange [-" << range << ":" << range << "]\n"
      << "set xlabel 'east of the true position (nm)'\nset ylabel 'north of the true position (nm)'\n"
      << "set title 'Where each unit believes the aircraft is, around the true position (origin), from NAV to landing'\n"
      << "set object circle at 0,0 size " << range << "/40.0 fc rgb '" << style::kTruth << "' fs solid front\n"
      << "plot ";
    for (int u = 0; u < kUnits; ++u) {
        const std::string e = std::to_string(2 + 2 * u), n = std::to_string(3 + 2 * u);
        g << (u ? ", " : "") << q << " using " << e << ":" << n << " " << style::gnuplotUnitLine(u, "1.5") << " title 'unit "
          << u + 1 << "'";
        // The marks only where the flight has them: gnuplot warns of a plot
        // with no points.
        if (anyDmeMark)
            g << ", " << q << " using ($8 == 1 ? $" << e << " : NaN):" << n << " with points pt 6 ps 1.6 lw 2 lc rgb '" << style::kDme
              << "' " << (u ? "notitle" : "title 'DME updating begins'");
        if (anyMixMark)
            g << ", " << q << " using ($8 == 2 ? $" << e << " : NaN):" << n << " with points pt 4 ps 1.6 lw 2 lc rgb '" << style::kMix
              << "' " << (u ? "notitle" : "title 'triple mix begins'");
    }
    g << "\n";
    return g.str();
}

}  // namespace crew
