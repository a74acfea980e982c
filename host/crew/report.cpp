/*
 * Turns a crew's flight log into reports. unitFigures condenses the samples into figures for each
 * unit, and writeSummary combines those with the judged verdict into one text (sent to the given
 * stream and to summary.txt), summary.json and summary.csv, with samples.csv written last.
 * drawCharts writes chart-samples.dat, builds a gnuplot script that reads it and draws the charts,
 * and then runs gnuplot with runGnuplot. Periods of consecutive samples, found by periods(), feed
 * both the summary's mix section and the shaded bands on the charts.
 */
#include "host/crew/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "host/crew/chart_style.h"
#include "host/crew/error_wander.h"
#include "host/module.h"
#include "host/system/system.h"

#include <nlohmann/json.hpp>

namespace crew {

namespace fs = std::filesystem;

namespace {

std::string fixed(double v, int decimals) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Rounds to whole minutes first, so 3690 s (61.5 min) becomes 62 minutes, shown as "1:02".
std::string minutesText(double seconds) {
    long m = long(seconds / 60.0 + 0.5);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld:%02ld", m / 60, m % 60);
    return buf;
}

// A stretch of samples with a condition holding.
struct Period {
    // Inclusive sample indices.
    std::size_t first = 0, last = 0;
};

// Merges runs of adjacent sample indices where the predicate holds. For example, holding at
// samples 2, 3, 4 and 7 gives {2,4} and {7,7}; a single failing sample splits a run.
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

// The largest distance between two units' positions.
double spread(const Sample& s) {
    // Only pairs where both units were read count; with fewer than two units read, the spread is
    // 0.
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
        // Each sample's mode is charged for the time until the next sample, so the last sample
        // adds no time.
        const double dt = i + 1 < ss.size() ? ss[i + 1].time - ss[i].time : 0.0;
        for (int u = 0; u < kUnits; ++u) {
            // Mode time is counted even for samples where the unit's position was not read.
            f[u].modeSeconds[ss[i].mode[u]] += dt;
            if (!ss[i].unit[u]) continue;
            f[u].largestError = std::max(f[u].largestError.value_or(0.0), ss[i].errorNm[u]);
            f[u].largestCrossTrack = std::max(f[u].largestCrossTrack.value_or(0.0), std::fabs(ss[i].crossTrackErrorNm[u]));
            // Later samples overwrite earlier ones, so the landing error is the last read sample
            // in descent, rollout or parking.
            if (ss[i].phase == "rollout" || ss[i].phase == "parked" || ss[i].phase == "descent")
                f[u].landingError = ss[i].errorNm[u];
        }
    }
    // Codes carry 1-based unit numbers, so unit 1 maps to index 0.
    for (const CodeSeen& c : log.codes) f[c.unit - 1].codes.push_back(c.code);
    return f;
}

namespace {

// Gives "none" when nothing was joined.
std::string joined(const std::vector<std::string>& v, const char* sep) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : sep) + s;
    return out.empty() ? "none" : out;
}

void writeSamplesCsv(const FlightLog& log, const fs::path& file) {
    std::ofstream f(file);
    f << "time_s,phase,leg,latitude,longitude,altitude_ft,groundspeed_kt,to_go_nm,crosstrack_nm";
    // Five columns for each unit, in the same order as the values written below.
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
            // A unit that was not read still has its mode written, followed by four empty fields,
            // which keeps the columns aligned.
            if (s.unit[u])
                f << "," << fixed(s.unit[u]->latitude, 5) << "," << fixed(s.unit[u]->longitude, 5) << "," << fixed(s.errorNm[u], 2)
                  << "," << fixed(s.crossTrackErrorNm[u], 2);
            else
                f << ",,,,";
        }
        f << "," << s.dmeUpdating[0] << "," << s.dmeUpdating[1] << "," << s.mixConditions << "\n";
    }
    // The stream's state is checked once, after every line has been written.
    if (!f) throw host::HostError(file.string() + ": cannot be written");
}

}  // namespace

// Places p on a flat map centred on centre: x is east and y is north, in nm. For example, a point
// 10 nm due east (course 90) gives (10, 0).
MapPoint project(host::LatLon centre, host::LatLon p) {
    const double d = host::greatCircleNm(centre, p);
    const double c = host::initialCourseDeg(centre, p) * host::kDegToRad;
    return {d * std::sin(c), d * std::cos(c)};
}

Verdict judge(const Crew& crew) {
    const FlightLog& log = crew.log();
    return judgeFlight(crew.plan(), log.track, log.flownToEnd, log.stopReason);
}

namespace {

// A figure, or words where there is none: never a stand-in number.
std::string nm(const std::optional<double>& v, int decimals = 2) { return v ? fixed(*v, decimals) + " nm" : "not read"; }
// Gives "not read" instead of a number for a unit with no position.
std::string nmOfSample(const Sample& s, int u) { return s.unit[u] ? fixed(s.errorNm[u], 2) : std::string("not read"); }
// The JSON value is rounded to 0.01, and an absent value becomes null.
nlohmann::json jsonNm(const std::optional<double>& v) { return v ? nlohmann::json(std::round(*v * 100.0) / 100.0) : nlohmann::json(); }
std::string csvNm(const std::optional<double>& v) { return v ? fixed(*v, 2) : ""; }

std::string verdictText(const Verdict& v) {
    if (!v.flownToEnd) return "not flown to the end: " + v.stopReason;
    // Counts every route point not within its limit, plus one more if the arrival is not within.
    // For example, 5 points with 4 within and a missed arrival give 2.
    const int missed = int(v.points.size()) - v.pointsWithin() + (v.arrivalWithin ? 0 : 1);
    if (missed == 0) return "flown to the end, every judged item within its limit";
    return "flown to the end, " + std::to_string(missed) + " judged item" + (missed == 1 ? "" : "s") + " NOT within the limit";
}

std::optional<double> sampleError(const Sample& s, int u) {
    return s.unit[u] ? std::optional<double>(s.errorNm[u]) : std::nullopt;
}

// A negative figure stands for an unknown one.
std::optional<double> known(double v) { return v < 0 ? std::nullopt : std::optional<double>(v); }

}  // namespace

// Builds the text and the JSON in memory while writing summary.csv row by row as it goes. The text
// and JSON files are written at the end, and a failure on any of the three streams is raised
// before samples.csv is written.
void writeSummary(const Crew& crew, const RunFacts& facts, const fs::path& dir, std::ostream& out) {
    const FlightLog& log = crew.log();
    const FlightPlan& plan = crew.plan();
    const Verdict verdict = judge(crew);
    const auto& ss = log.samples;
    // Uses the last track time, falling back to the last sample time, then to 0 when there is
    // neither.
    const double simulated = log.track.empty() ? (ss.empty() ? 0.0 : ss.back().time) : log.track.back().time;
    nlohmann::json j;
    j["plan"] = facts.planFile;
    j["title"] = plan.title;
    j["departure"] = plan.departure.ident;
    j["destination"] = plan.destination.ident;
    j["navaids"] = facts.navaidFile.empty() ? nlohmann::json() : nlohmann::json(facts.navaidFile);
    j["seed"] = facts.seed;
    j["time_acceleration"] = facts.timeAcceleration;
    j["run_seconds"] = std::round(facts.wallSeconds * 10.0) / 10.0;
    j["simulated_seconds"] = std::round(simulated);
    j["flown_to_end"] = verdict.flownToEnd;
    j["stop_reason"] = verdict.flownToEnd ? nlohmann::json() : nlohmann::json(verdict.stopReason);
    j["exit_status"] = verdict.exitStatus();

    std::ostringstream t;
    t << "Flight " << plan.departure.ident << " to " << plan.destination.ident;
    if (!plan.title.empty()) t << " (" << plan.title << ")";
    t << "\n  plan " << facts.planFile << ", navaids " << (facts.navaidFile.empty() ? "none" : facts.navaidFile) << ", seed "
      << facts.seed << ", time acceleration " << fixed(facts.timeAcceleration, 1) << ", run time " << fixed(facts.wallSeconds, 1)
      << " s\n";
    t << "  simulated time " << minutesText(simulated) << " (h:mm) from power-up to "
      << (verdict.flownToEnd ? "parking" : "the stop") << "\n";
    t << "\nVerdict: " << verdictText(verdict) << "\n";

    std::ofstream csv(dir / "summary.csv");
    csv << "record,unit,ident,start_s,end_s,value_nm,end_value_nm,limit_nm,within\n";
    // The verdict row reads yes exactly when the exit status is 0.
    csv << "verdict,,," << "," << fixed(simulated, 0) << ",,,," << (verdict.exitStatus() == 0 ? "yes" : "no") << "\n";

    t << "\nArrival: ";
    // The text reports an absent arrival distance as an aircraft that never moved.
    if (verdict.arrivalNm)
        t << (verdict.flownToEnd ? "parked " : "stopped ") << fixed(*verdict.arrivalNm, 1) << " nm from " << plan.destination.ident
          << " (stated limit " << fixed(kArrivalLimitNm, 0) << " nm): " << (verdict.arrivalWithin ? "within" : "NOT within") << "\n";
    else
        t << "the aircraft never moved: NOT within\n";
    j["arrival"] = {{"ident", plan.destination.ident}, {"nm", jsonNm(verdict.arrivalNm)}, {"limit_nm", kArrivalLimitNm},
                    {"within", verdict.arrivalWithin}};
    csv << "arrival,," << plan.destination.ident << ",," << fixed(simulated, 0) << "," << csvNm(verdict.arrivalNm) << ",,"
        << fixed(kArrivalLimitNm, 0) << "," << (verdict.arrivalWithin ? "yes" : "no") << "\n";

    t << "\nRoute points (closest approach of the aircraft's true path, in the plan's order; stated limit "
      << fixed(kWaypointPassLimitNm, 0) << " nm):\n";
    j["route_points"] = nlohmann::json::array();
    for (const PointVerdict& p : verdict.points) {
        t << "  " << p.ident << "  " << clockText(p.time) << "  " << fixed(p.closestNm, 2) << " nm  "
          << (p.within ? "within" : "NOT within") << "\n";
        j["route_points"].push_back({{"ident", p.ident}, {"time_s", std::round(p.time)}, {"closest_nm", std::round(p.closestNm * 100.0) / 100.0},
                                     {"limit_nm", kWaypointPassLimitNm}, {"within", p.within}});
        csv << "route_point,," << p.ident << "," << fixed(p.time, 0) << ",," << fixed(p.closestNm, 2) << ",,"
            << fixed(kWaypointPassLimitNm, 0) << "," << (p.within ? "yes" : "no") << "\n";
    }
    t << "  " << verdict.pointsWithin() << " of " << verdict.points.size()
      << " route points within the limit (the destination is judged by the arrival)\n";
    j["reloaded"] = nlohmann::json::array();
    // Reloads are indices into the plan's route.
    if (!log.reloads.empty()) {
        t << "  reloaded in flight:";
        for (int r : log.reloads) {
            t << " " << plan.route()[r].ident;
            j["reloaded"].push_back(plan.route()[r].ident);
        }
        t << "\n";
    }

    auto figures = unitFigures(log);
    t << "\nUnits           error at landing  largest error  largest cross-track error  codes seen\n";
    j["units"] = nlohmann::json::array();
    for (int u = 0; u < kUnits; ++u) {
        // Pads to width w, but always leaves at least one space, so a long field never runs into
        // the next.
        auto pad = [](std::string s, std::size_t w) { return s + std::string(s.size() < w ? w - s.size() : 1, ' '); };
        t << "  unit " << u + 1 << "        " << pad(nm(figures[u].landingError), 18) << pad(nm(figures[u].largestError), 15)
          << pad(nm(figures[u].largestCrossTrack), 27) << joined(figures[u].codes, ", ") << "\n";
        nlohmann::json modes = nlohmann::json::object();
        // Only modes that were actually met appear in the JSON.
        for (const auto& [mode, seconds] : figures[u].modeSeconds) modes[mode] = std::round(seconds);
        j["units"].push_back({{"unit", u + 1}, {"error_at_landing_nm", jsonNm(figures[u].landingError)},
                              {"largest_error_nm", jsonNm(figures[u].largestError)},
                              {"largest_crosstrack_error_nm", jsonNm(figures[u].largestCrossTrack)},
                              {"codes", figures[u].codes}, {"mode_seconds", modes}});
        csv << "unit," << u + 1 << ",,,," << csvNm(figures[u].largestError) << "," << csvNm(figures[u].landingError) << ",,\n";
    }
    t << "\nTime in each mode (h:mm):\n";
    for (int u = 0; u < kUnits; ++u) {
        t << "  unit " << u + 1 << ":";
        // The text lists only these five modes, in this fixed order, skipping those with no
        // recorded time.
        for (const char* m : {"OFF", "STBY", "ALIGN", "NAV", "ATT"})
            if (figures[u].modeSeconds.count(m)) t << " " << m << " " << minutesText(figures[u].modeSeconds[m]);
        t << "\n";
    }

    t << "\nDME updating:\n";
    j["dme_updates"] = nlohmann::json::array();
    if (log.dmeUpdates.empty()) t << "  none\n";
    for (const DmeUpdate& d : log.dmeUpdates) {
        // A negative error before or after the update becomes "not read" in the text, null in the
        // JSON and an empty field in the CSV.
        const auto before = known(d.errorBeforeNm), after = known(d.errorAfterNm);
        // A negative end time means the update was still running at landing or at the stop.
        t << "  unit " << d.unit << " from " << d.station << "  " << clockText(d.start) << " to "
          << (d.end < 0 ? std::string(verdict.flownToEnd ? "landing" : "the stop") : clockText(d.end)) << ": error " << nm(before)
          << " -> " << nm(after) << "\n";
        j["dme_updates"].push_back({{"unit", d.unit}, {"station", d.station}, {"start_s", std::round(d.start)},
                                    {"end_s", d.end < 0 ? nlohmann::json() : nlohmann::json(std::round(d.end))},
                                    {"error_before_nm", jsonNm(before)}, {"error_after_nm", jsonNm(after)}});
        csv << "dme_update," << d.unit << "," << d.station << "," << fixed(d.start, 0) << "," << (d.end < 0 ? "" : fixed(d.end, 0))
            << "," << csvNm(before) << "," << csvNm(after) << ",,\n";
    }

    t << "\nTriple mix conditions held in flight (three units in NAV, no WARNING light, no DME updating, no pure inertial):\n";
    j["mix_periods"] = nlohmann::json::array();
    auto mixes = periods(ss, [](const Sample& s) { return s.mixing(); });
    if (mixes.empty()) t << "  none\n";
    for (const Period& p : mixes) {
        // The first and last samples of the period give its start and end figures.
        const Sample &a = ss[p.first], &b = ss[p.last];
        t << "  " << clockText(a.time) << " to " << clockText(b.time) << ": spread of the three positions " << fixed(spread(a), 2)
          << " -> " << fixed(spread(b), 2) << " nm; errors";
        nlohmann::json before = nlohmann::json::array(), after = nlohmann::json::array();
        for (int u = 0; u < kUnits; ++u) {
            t << " " << nmOfSample(a, u) << "->" << nmOfSample(b, u);
            before.push_back(jsonNm(sampleError(a, u)));
            after.push_back(jsonNm(sampleError(b, u)));
        }
        t << " nm\n";
        j["mix_periods"].push_back({{"start_s", std::round(a.time)}, {"end_s", std::round(b.time)},
                                    {"spread_start_nm", std::round(spread(a) * 100.0) / 100.0},
                                    {"spread_end_nm", std::round(spread(b) * 100.0) / 100.0},
                                    {"errors_start_nm", before}, {"errors_end_nm", after}});
        csv << "mix_period,,," << fixed(a.time, 0) << "," << fixed(b.time, 0) << "," << fixed(spread(a), 2) << "," << fixed(spread(b), 2)
            << ",,\n";
    }

    // The path is shown relative to the output folder.
    t << "\nState file: " << facts.stateFile.lexically_relative(fs::absolute(dir)).string() << " in the output folder: ";
    std::error_code ec;
    // An error while checking the file counts as not written, and file_size is asked for only when
    // the file exists.
    const bool written = fs::exists(facts.stateFile, ec);
    if (written)
        t << "written, " << fs::file_size(facts.stateFile, ec) << " bytes\n";
    else
        t << "NOT written\n";
    j["state_file"] = {{"path", facts.stateFile.lexically_relative(fs::absolute(dir)).string()}, {"written", written}};

    const std::string text = t.str();
    out << text;
    std::ofstream txt(dir / "summary.txt");
    txt << text;
    std::ofstream js(dir / "summary.json");
    js << j.dump(2) << "\n";
    // A failure on any of the three summary streams is reported under summary.txt's name.
    if (!txt || !csv || !js) throw host::HostError((dir / "summary.txt").string() + ": the summary cannot be written");
    writeSamplesCsv(log, dir / "samples.csv");
}

// --- charts ------------------------------------------------------------------

// A gnuplot single-quoted string: a quote inside is doubled.
std::string gnuplotQuoted(const std::string& text) {
    // For example, it's becomes 'it''s'.
    std::string s = "'";
    for (char c : text) s += c == '\'' ? std::string("''") : std::string(1, c);
    return s + "'";
}

namespace {

std::string quoted(const fs::path& p) { return gnuplotQuoted(p.string()); }

// Non-finite values are written as NaN, which the chart script declares as its missing-data
// marker.
std::string num(double v) { return std::isfinite(v) ? fixed(v, 3) : "NaN"; }

// chart-samples.dat: a line a sample, "hours err1 err2 err3 xtk xte1 xte2
// xte3", NaN where a unit was not read.
void writeChartData(const FlightLog& log, const fs::path& dir) {
    // Column 1 holds hours, columns 2-4 the unit errors, column 5 the cross-track and columns 6-8
    // the unit cross-track errors; drawCharts plots these column numbers.
    std::ofstream s(dir / "chart-samples.dat");
    s << "# hours err1 err2 err3 xtk xte1 xte2 xte3\n";
    for (const Sample& p : log.samples) {
        s << num(p.time / 3600.0);
        for (int u = 0; u < kUnits; ++u) s << " " << (p.unit[u] ? num(p.errorNm[u]) : "NaN");
        s << " " << num(p.crossTrackNm);
        for (int u = 0; u < kUnits; ++u) s << " " << (p.unit[u] ? num(p.crossTrackErrorNm[u]) : "NaN");
        s << "\n";
    }
    if (!s) throw host::HostError((dir / "chart-samples.dat").string() + ": cannot be written");
}

// Shaded bands on the time charts: DME updating and triple mix periods.
std::string bands(const FlightLog& log) {
    std::ostringstream g;
    // Each period becomes a translucent rectangle from its first to its last sample time. It spans
    // the full graph height and is drawn behind the curves.
    auto add = [&](const std::vector<Period>& ps, const char* colour) {
        for (const Period& p : ps)
            g << "set object rect from " << num(log.samples[p.first].time / 3600.0) << ", graph 0 to "
              << num(log.samples[p.last].time / 3600.0) << ", graph 1 fc rgb '" << colour << "' fs solid 0.15 noborder behind\n";
    };
    add(periods(log.samples, [](const Sample& s) { return s.updatingDme(); }), style::kDme);
    add(periods(log.samples, [](const Sample& s) { return s.mixing(); }), style::kMix);
    return g.str();
}

}  // namespace

// How long gnuplot may take over the charts of one flight.
constexpr int kGnuplotSeconds = 120;

// gnuplot's messages go to a file beside the script: on success nothing
// reaches the user's terminal, on failure the last of them are in ours.
void runGnuplot(const fs::path& script) {
    const std::string path = script.string();
    const fs::path messages = fs::path(script).replace_extension(".messages.txt");
    // An empty path means gnuplot was not found.
    const fs::path gnuplot = host::system::findProgram("gnuplot");
    if (gnuplot.empty()) throw host::HostError("cannot run gnuplot to draw the charts (install gnuplot-nox; ./run installs it)");
    const bool ok = host::system::runProgram(gnuplot, {path}, messages, kGnuplotSeconds) == 0;
    std::ifstream in(messages);
    std::string last, line;
    // Keeps the last non-empty line of gnuplot's messages, for the error text.
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    // The messages file is closed before it may be removed.
    in.close();
    std::error_code ec;
    if (ok) {
        // On failure the messages file is left in place beside the script.
        fs::remove(messages, ec);
        return;
    }
    throw host::HostError("gnuplot failed on " + path + (last.empty() ? "" : ": " + last));
}

void drawCharts(const Crew& crew, const fs::path& dir) {
    writeChartData(crew.log(), dir);
    // Absolute paths in the script mean gnuplot finds the data and writes the PNGs wherever it
    // runs.
    const fs::path abs = fs::absolute(dir);
    auto data = [&](const char* name) { return quoted(abs / name); };
    std::ostringstream g;
    // The bands are set once, before the first plot; gnuplot objects persist, so they shade every
    // later chart too.
    g << style::gnuplotTerminal(1100, 700) << "set datafile missing 'NaN'\nset key outside right top\nset grid\n"
      << "set xlabel 'time (h)'\n" << bands(crew.log());
    g << "set output " << quoted(abs / "errors.png") << "\nset title 'Position error of each unit (green: DME updating, purple: triple mix)'\n"
      << "set ylabel 'error (nm)'\nplot ";
    for (int u = 0; u < kUnits; ++u)
        g << (u ? ", " : "") << data("chart-samples.dat") << " using 1:" << 2 + u << " " << style::gnuplotUnitLine(u) << " title 'unit "
          << u + 1 << "'";
    g << "\nset output " << quoted(abs / "crosstrack.png") << "\nset title 'Cross-track against time (green: DME updating, purple: triple mix)'\n"
      << "set ylabel 'nm, right of the planned leg positive'\nplot " << data("chart-samples.dat") << " using 1:5 with lines lw 3 lc rgb '"
      << style::kTruth << "' title 'aircraft off the planned leg'";
    for (int u = 0; u < kUnits; ++u)
        g << ", " << data("chart-samples.dat") << " using 1:" << 6 + u << " " << style::gnuplotUnitLine(u, "1.5") << " title 'unit "
          << u + 1 << " error across the leg'";
    g << "\n" << errorWanderScript(crew.log(), dir);
    const fs::path script = abs / "charts.gp";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before gnuplot reads it.
    std::ofstream(script) << g.str();
    runGnuplot(script);
}

}  // namespace crew
