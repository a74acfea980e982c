#include "host/crew/report.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "host/module.h"

extern char** environ;

namespace crew {

namespace fs = std::filesystem;

namespace {

std::string fixed(double v, int decimals) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string minutesText(double seconds) {
    long m = long(seconds / 60.0 + 0.5);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld:%02ld", m / 60, m % 60);
    return buf;
}

// A stretch of samples with a condition holding.
struct Period {
    std::size_t first = 0, last = 0;
};

template <typename Pred>
std::vector<Period> periods(const std::vector<Sample>& samples, Pred holds) {
    std::vector<Period> out;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (!holds(samples[i])) continue;
        if (!out.empty() && out.back().last + 1 == i)
            out.back().last = i;
        else
            out.push_back({i, i});
    }
    return out;
}

bool airborneCruise(const Sample& s) { return s.phase == "climb" || s.phase == "cruise"; }

// The largest distance between two units' positions.
double spread(const Sample& s) {
    double d = 0.0;
    for (int a = 0; a < kUnits; ++a)
        for (int b = a + 1; b < kUnits; ++b)
            if (s.unit[a] && s.unit[b]) d = std::max(d, host::greatCircleNm(*s.unit[a], *s.unit[b]));
    return d;
}

}  // namespace

std::array<UnitFigures, kUnits> unitFigures(const FlightLog& log) {
    std::array<UnitFigures, kUnits> f;
    const auto& ss = log.samples;
    for (std::size_t i = 0; i < ss.size(); ++i) {
        const double dt = i + 1 < ss.size() ? ss[i + 1].time - ss[i].time : 0.0;
        for (int u = 0; u < kUnits; ++u) {
            f[u].modeSeconds[ss[i].mode[u]] += dt;
            if (ss[i].errorNm[u] < 0) continue;
            f[u].largestError = std::max(f[u].largestError, ss[i].errorNm[u]);
            f[u].largestCrossTrack = std::max(f[u].largestCrossTrack, std::fabs(ss[i].crossTrackErrorNm[u]));
            if (ss[i].phase == "rollout" || ss[i].phase == "parked" || ss[i].phase == "descent")
                f[u].landingError = ss[i].errorNm[u];
        }
    }
    for (const CodeSeen& c : log.codes) f[c.unit - 1].codes.push_back(c.code);
    return f;
}

namespace {

std::string joined(const std::vector<std::string>& v, const char* sep) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : sep) + s;
    return out.empty() ? "none" : out;
}

void writeSamplesCsv(const FlightLog& log, const fs::path& file) {
    std::ofstream f(file);
    f << "time_s,phase,leg,latitude,longitude,altitude_ft,groundspeed_kt,to_go_nm,crosstrack_nm";
    for (int u = 1; u <= kUnits; ++u)
        f << ",unit" << u << "_mode,unit" << u << "_latitude,unit" << u << "_longitude,unit" << u << "_error_nm,unit" << u
          << "_crosstrack_error_nm";
    f << ",dme1_updating,dme2_updating,mix_conditions\n";
    for (const Sample& s : log.samples) {
        f << fixed(s.time, 0) << "," << s.phase << "," << s.routeLeg << "," << fixed(s.truth.latitude, 5) << ","
          << fixed(s.truth.longitude, 5) << "," << fixed(s.altitudeFeet, 0) << "," << fixed(s.groundSpeed, 1) << ","
          << fixed(s.distanceToGoNm, 1) << "," << fixed(s.crossTrackNm, 2);
        for (int u = 0; u < kUnits; ++u) {
            f << "," << s.mode[u];
            if (s.unit[u])
                f << "," << fixed(s.unit[u]->latitude, 5) << "," << fixed(s.unit[u]->longitude, 5) << "," << fixed(s.errorNm[u], 2)
                  << "," << fixed(s.crossTrackErrorNm[u], 2);
            else
                f << ",,,,";
        }
        f << "," << s.dmeUpdating[0] << "," << s.dmeUpdating[1] << "," << s.mixConditions << "\n";
    }
    if (!f) throw host::HostError(file.string() + ": cannot be written");
}

}  // namespace

MapPoint project(host::LatLon centre, host::LatLon p) {
    const double d = host::greatCircleNm(centre, p);
    const double c = host::initialCourseDeg(centre, p) * host::kDegToRad;
    return {d * std::sin(c), d * std::cos(c)};
}

void writeSummary(const Crew& crew, const RunFacts& facts, const fs::path& dir, std::ostream& out) {
    const FlightLog& log = crew.log();
    const FlightPlan& plan = crew.plan();
    std::ostringstream t;
    t << "Flight " << plan.departure.ident << " to " << plan.destination.ident;
    if (!plan.title.empty()) t << " (" << plan.title << ")";
    t << "\n  plan " << facts.planFile << ", navaids " << (facts.navaidFile.empty() ? "none" : facts.navaidFile) << ", seed "
      << facts.seed << ", time acceleration " << fixed(facts.timeAcceleration, 1) << ", run time " << fixed(facts.wallSeconds, 1)
      << " s\n";
    if (!log.samples.empty()) t << "  simulated time " << minutesText(log.samples.back().time) << " (h:mm) from power-up to parking\n";
    t << "\nArrival: parked " << (log.arrivalNm < 0 ? std::string("nowhere") : fixed(log.arrivalNm, 1) + " nm") << " from "
      << plan.destination.ident << " (stated limit " << fixed(kArrivalLimitNm, 0) << " nm): "
      << (log.arrivalNm >= 0 && log.arrivalNm <= kArrivalLimitNm ? "within" : "NOT within") << "\n";

    t << "\nWaypoints (closest approach of the aircraft; stated limit " << fixed(kWaypointPassLimitNm, 0) << " nm):\n";
    int within = 0;
    for (const WaypointPass& p : log.passes) {
        t << "  " << p.ident << "  " << clockText(p.time) << "  " << fixed(p.closestNm, 2) << " nm\n";
        if (p.closestNm <= kWaypointPassLimitNm) ++within;
    }
    t << "  " << within << " of " << log.passes.size() << " waypoints passed within the limit (the destination is judged by the arrival)\n";
    if (!log.reloads.empty()) {
        t << "  reloaded in flight:";
        for (int r : log.reloads) t << " " << plan.route()[r].ident;
        t << "\n";
    }

    auto figures = unitFigures(log);
    t << "\nUnits           error at landing  largest error  largest cross-track error  codes seen\n";
    for (int u = 0; u < kUnits; ++u)
        t << "  unit " << u + 1 << "        " << fixed(figures[u].landingError, 2) << " nm" << std::string(12, ' ')
          << fixed(figures[u].largestError, 2) << " nm" << std::string(8, ' ') << fixed(figures[u].largestCrossTrack, 2) << " nm"
          << std::string(19, ' ') << joined(figures[u].codes, ", ") << "\n";
    t << "\nTime in each mode (h:mm):\n";
    for (int u = 0; u < kUnits; ++u) {
        t << "  unit " << u + 1 << ":";
        for (const char* m : {"OFF", "STBY", "ALIGN", "NAV", "ATT"})
            if (figures[u].modeSeconds.count(m)) t << " " << m << " " << minutesText(figures[u].modeSeconds[m]);
        t << "\n";
    }

    t << "\nDME updating:\n";
    if (log.dmeUpdates.empty()) t << "  none\n";
    for (const DmeUpdate& d : log.dmeUpdates)
        t << "  unit " << d.unit << " from " << d.station << "  " << clockText(d.start) << " to "
          << (d.end < 0 ? std::string("landing") : clockText(d.end)) << ": error " << fixed(d.errorBeforeNm, 2) << " nm -> "
          << (d.errorAfterNm < 0 ? std::string("-") : fixed(d.errorAfterNm, 2) + " nm") << "\n";

    t << "\nTriple mix conditions held in flight (three units in NAV, no WARNING light, no DME updating, no pure inertial):\n";
    const auto& ss = log.samples;
    auto mixes = periods(ss, [](const Sample& s) { return s.mixConditions && airborneCruise(s); });
    if (mixes.empty()) t << "  none\n";
    for (const Period& p : mixes) {
        const Sample &a = ss[p.first], &b = ss[p.last];
        t << "  " << clockText(a.time) << " to " << clockText(b.time) << ": spread of the three positions " << fixed(spread(a), 2)
          << " -> " << fixed(spread(b), 2) << " nm; errors";
        for (int u = 0; u < kUnits; ++u) t << " " << fixed(a.errorNm[u], 2) << "->" << fixed(b.errorNm[u], 2);
        t << " nm\n";
    }

    t << "\nState file: " << facts.stateFile.lexically_relative(fs::absolute(dir)).string() << " in the output folder: ";
    std::error_code ec;
    if (fs::exists(facts.stateFile, ec))
        t << "written, " << fs::file_size(facts.stateFile, ec) << " bytes\n";
    else
        t << "NOT written\n";

    const std::string text = t.str();
    out << text;
    std::ofstream(dir / "summary.txt") << text;

    std::ofstream csv(dir / "summary.csv");
    csv << "unit,error_at_landing_nm,largest_error_nm,largest_crosstrack_error_nm,codes,off_s,standby_s,align_s,nav_s\n";
    for (int u = 0; u < kUnits; ++u) {
        auto& m = figures[u].modeSeconds;
        csv << u + 1 << "," << fixed(figures[u].landingError, 2) << "," << fixed(figures[u].largestError, 2) << ","
            << fixed(figures[u].largestCrossTrack, 2) << "," << joined(figures[u].codes, " ") << "," << fixed(m["OFF"], 0) << ","
            << fixed(m["STBY"], 0) << "," << fixed(m["ALIGN"], 0) << "," << fixed(m["NAV"], 0) << "\n";
    }
    writeSamplesCsv(log, dir / "samples.csv");
}

// --- charts ------------------------------------------------------------------

// A gnuplot single-quoted string: a quote inside is doubled.
std::string gnuplotQuoted(const std::string& text) {
    std::string s = "'";
    for (char c : text) s += c == '\'' ? std::string("''") : std::string(1, c);
    return s + "'";
}

namespace {

std::string quoted(const std::string& text) { return gnuplotQuoted(text); }
std::string quoted(const fs::path& p) { return gnuplotQuoted(p.string()); }

std::string num(double v) { return std::isfinite(v) ? fixed(v, 3) : "NaN"; }

void writeChartData(const Crew& crew, const fs::path& dir, host::LatLon centre) {
    const FlightLog& log = crew.log();
    std::ofstream s(dir / "chart-samples.dat");
    s << "# hours err1 err2 err3 xtk xte1 xte2 xte3 x y u1x u1y u2x u2y u3x u3y dme mix\n";
    for (const Sample& p : log.samples) {
        MapPoint t = project(centre, p.truth);
        s << num(p.time / 3600.0);
        for (int u = 0; u < kUnits; ++u) s << " " << (p.unit[u] ? num(p.errorNm[u]) : "NaN");
        s << " " << num(p.crossTrackNm);
        for (int u = 0; u < kUnits; ++u) s << " " << (p.unit[u] ? num(p.crossTrackErrorNm[u]) : "NaN");
        s << " " << num(t.x) << " " << num(t.y);
        for (int u = 0; u < kUnits; ++u) {
            if (p.unit[u]) {
                MapPoint m = project(centre, *p.unit[u]);
                s << " " << num(m.x) << " " << num(m.y);
            } else {
                s << " NaN NaN";
            }
        }
        s << " " << (p.dmeUpdating[0] || p.dmeUpdating[1]) << " " << (p.mixConditions && airborneCruise(p)) << "\n";
    }
    // The planned route, each leg drawn as the great circle it is.
    std::ofstream r(dir / "chart-route.dat");
    std::ofstream l(dir / "chart-labels.dat");
    const auto& wps = crew.plan().waypoints;
    for (std::size_t i = 0; i < wps.size(); ++i) {
        MapPoint w = project(centre, wps[i].position);
        l << num(w.x) << " " << num(w.y) << " " << wps[i].ident << "\n";
        if (i == 0) continue;
        const host::LatLon a = wps[i - 1].position, b = wps[i].position;
        const double d = host::greatCircleNm(a, b), c = host::initialCourseDeg(a, b);
        const int steps = std::max(1, int(d / 20.0));
        for (int k = 0; k <= steps; ++k) {
            MapPoint m = project(centre, host::moveAlongGreatCircle(a, c, d * k / steps));
            r << num(m.x) << " " << num(m.y) << "\n";
        }
    }
    std::ofstream n(dir / "chart-stations.dat");
    for (const auto& nav : crew.navaids()) {
        MapPoint m = project(centre, nav.position);
        n << num(m.x) << " " << num(m.y) << " " << nav.ident << "\n";
    }
}

// Shaded bands on the time charts: DME updating and triple mix periods.
std::string bands(const FlightLog& log) {
    std::ostringstream g;
    auto add = [&](const std::vector<Period>& ps, const char* colour) {
        for (const Period& p : ps)
            g << "set object rect from " << num(log.samples[p.first].time / 3600.0) << ", graph 0 to "
              << num(log.samples[p.last].time / 3600.0) << ", graph 1 fc rgb '" << colour << "' fs solid 0.25 noborder behind\n";
    };
    add(periods(log.samples, [](const Sample& s) { return s.dmeUpdating[0] || s.dmeUpdating[1]; }), "#2ca02c");
    add(periods(log.samples, [](const Sample& s) { return s.mixConditions && airborneCruise(s); }), "#9467bd");
    return g.str();
}

}  // namespace

void runGnuplot(const fs::path& script) {
    std::string path = script.string();
    char arg0[] = "gnuplot";
    char* argv[] = {arg0, path.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "gnuplot", nullptr, nullptr, argv, environ) != 0)
        throw host::HostError("cannot run gnuplot to draw the charts (install gnuplot-nox)");
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw host::HostError("gnuplot failed on " + path);
}

void drawCharts(const Crew& crew, const fs::path& dir) {
    const FlightPlan& plan = crew.plan();
    const double d = host::greatCircleNm(plan.departure.position, plan.destination.position);
    const double c = host::initialCourseDeg(plan.departure.position, plan.destination.position);
    const host::LatLon centre = host::moveAlongGreatCircle(plan.departure.position, c, d / 2.0);
    writeChartData(crew, dir, centre);

    const fs::path abs = fs::absolute(dir);
    auto data = [&](const char* name) { return quoted(abs / name); };
    std::ostringstream g;
    g << "set terminal pngcairo size 1100,800 font 'DejaVu Sans,10'\n"
      << "set datafile missing 'NaN'\nset key outside right top\nset grid\n";
    g << "set output " << quoted(abs / "map.png") << "\n"
      << "set title " << quoted("Route " + plan.departure.ident + " to " + plan.destination.ident + ": nautical miles from " +
                                formatPlanCoordinate(centre.latitude, true) + " " + formatPlanCoordinate(centre.longitude, false) +
                                " (azimuthal equidistant)")
      << "\n"
      << "set size ratio -1\nset xlabel 'east (nm)'\nset ylabel 'north (nm)'\n"
      << "plot " << data("chart-route.dat") << " using 1:2 with lines lw 3 lc rgb '#bbbbbb' title 'planned route', "
      << data("chart-labels.dat") << " using 1:2 with points pt 7 ps 1.2 lc rgb 'black' title 'waypoints', "
      << data("chart-labels.dat") << " using 1:2:3 with labels offset 0,1 font ',8' notitle, "
      << data("chart-stations.dat") << " using 1:2 with points pt 9 ps 1.5 lc rgb '#2ca02c' title 'DME stations', "
      << data("chart-stations.dat") << " using 1:2:3 with labels offset 0,-1 font ',8' tc rgb '#2ca02c' notitle, "
      << data("chart-samples.dat") << " using 9:10 with lines lw 2 lc rgb 'black' title 'true track', "
      << data("chart-samples.dat") << " using 11:12 with points pt 1 ps 0.5 lc rgb '#1f77b4' title 'unit 1', "
      << data("chart-samples.dat") << " using 13:14 with points pt 2 ps 0.5 lc rgb '#ff7f0e' title 'unit 2', "
      << data("chart-samples.dat") << " using 15:16 with points pt 3 ps 0.5 lc rgb '#d62728' title 'unit 3', "
      << data("chart-samples.dat") << " using 9:($17 > 0 ? $10 : NaN) with points pt 6 ps 1.2 lc rgb '#2ca02c' title 'DME updating', "
      << data("chart-samples.dat") << " using 9:($18 > 0 ? $10 : NaN) with points pt 4 ps 0.8 lc rgb '#9467bd' title 'triple mix'\n";
    g << "unset title\nset size noratio\nset xlabel 'time (h)'\n" << bands(crew.log());
    g << "set output " << quoted(abs / "errors.png") << "\nset title 'Position error of each unit (green: DME updating, purple: triple mix)'\n"
      << "set ylabel 'error (nm)'\nplot " << data("chart-samples.dat") << " using 1:2 with lines lw 2 title 'unit 1', '' using 1:3 with lines lw 2 title 'unit 2', "
      << "'' using 1:4 with lines lw 2 title 'unit 3'\n";
    g << "set output " << quoted(abs / "crosstrack.png") << "\nset title 'Cross-track against time (green: DME updating, purple: triple mix)'\n"
      << "set ylabel 'nm, right of the planned leg positive'\nplot " << data("chart-samples.dat")
      << " using 1:5 with lines lw 3 lc rgb 'black' title 'aircraft off the planned leg', '' using 1:6 with lines title 'unit 1 error across the leg', "
      << "'' using 1:7 with lines title 'unit 2 error across the leg', '' using 1:8 with lines title 'unit 3 error across the leg'\n";
    const fs::path script = abs / "charts.gp";
    std::ofstream(script) << g.str();
    runGnuplot(script);
}

}  // namespace crew
