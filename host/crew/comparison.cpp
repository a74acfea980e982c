/*
 * Compares the same plan flown three ways: as planned, without DME updating, and without DME
 * updating and the mix. writeComparison turns each flight's per-unit figures into a fixed-width
 * table of landing and largest errors with the reductions between runs. It prints the table,
 * appends it to summary.txt and writes comparison.csv. drawComparisonChart writes one gnuplot data
 * file holding the three flights as separate data sets, then a script plotting them as three
 * stacked panels on one y range, and runs it.
 */
#include "host/crew/comparison.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "host/crew/chart_style.h"
#include "host/crew/report.h"
#include "host/host.h"

namespace crew {

namespace {

// One flight's table label, its key in the CSV and its figures for each unit.
struct Row {
    const char* label;
    const char* key;  // in the CSV
    std::array<UnitFigures, kUnits> units;
};

// The default "%8.2f" makes every figure eight characters wide, so the unit columns line up under
// the headings.
std::string cell(double v, const char* format = "%8.2f") {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// A figure the crew never read is shown as such, never as a number.
std::string cell(const std::optional<double>& v, const char* format = "%8.2f") {
    if (v) return cell(*v, format);
    // A width-8 format gets an eight-character dash to keep the table aligned; any other format,
    // such as the CSV's "%.2f", gets an empty field.
    return format[1] == '8' ? "       -" : "";
}

std::optional<double> difference(const std::optional<double>& a, const std::optional<double>& b) {
    // The result is empty when either side is missing, so a reduction is shown only where both
    // runs read the unit.
    return a && b ? std::optional<double>(*a - *b) : std::nullopt;
}

// Figures of one row: error at landing of the three units, then their
// largest errors; `pick` chooses the figure.
template <typename Pick>
std::string cells(const Row& r, Pick pick) {
    std::string s;
    for (const UnitFigures& u : r.units) s += cell(pick(u));
    return s;
}

std::string tableLine(const std::string& label, const std::string& landing, const std::string& largest) {
    std::string l = "  " + label;
    // The label is padded, or cut, to 30 characters so the landing columns start at the same place
    // on every line.
    l.resize(30, ' ');
    return l + landing + "    " + largest + "\n";
}

}  // namespace

void writeComparison(const ComparedFlights& f, const std::filesystem::path& dir, std::ostream& out) {
    // The order matters: the reduction lines below use rows[0], rows[1] and rows[2] by index. All
    // three flight pointers must be set.
    const Row rows[] = {
        {"as planned", "planned", unitFigures(*f.planned)},
        {"without DME updating", "no_dme", unitFigures(*f.noDme)},
        {"without DME and mix", "no_dme_no_mix", unitFigures(*f.noDmeNoMix)},
    };
    auto landing = [](const UnitFigures& u) { return u.landingError; };
    auto largest = [](const UnitFigures& u) { return u.largestError; };
    // Reductions: what the run without a correction had more.
    auto reduction = [&](const Row& without, const Row& with, auto pick) {
        std::string s;
        for (int u = 0; u < kUnits; ++u) s += cell(difference(pick(without.units[u]), pick(with.units[u])));
        return s;
    };

    std::ostringstream t;
    t << "\nWhat the corrections are worth: the plan flown again with the same seed (the same drift),\n"
      << "without DME updating, and without DME updating and triple mix (pure inertial selected after takeoff);\n"
      << "the three flights took " << cell(f.runSeconds, "%.1f") << " s of run time. Position errors in nm:\n";
    t << tableLine("", "   error at landing", "   largest error in flight");
    t << tableLine("", "  unit 1  unit 2  unit 3", "  unit 1  unit 2  unit 3");
    for (const Row& r : rows) t << tableLine(r.label, cells(r, landing), cells(r, largest));
    t << tableLine("reduction by DME updating", reduction(rows[1], rows[0], landing), reduction(rows[1], rows[0], largest));
    t << tableLine("reduction by the triple mix", reduction(rows[2], rows[1], landing), reduction(rows[2], rows[1], largest));
    t << "  (reduction by DME updating: without DME minus as planned; by the mix: without DME and mix minus\n"
      << "   without DME; negative where a unit ended farther off with the correction than without it)\n";

    const std::string text = t.str();
    out << text;
    // The summary is appended to and keeps what is already there; comparison.csv is rewritten.
    std::ofstream summary(dir / "summary.txt", std::ios::app);
    summary << text;
    std::ofstream csv(dir / "comparison.csv");
    csv << "flight,unit,error_at_landing_nm,largest_error_nm\n";
    for (const Row& r : rows)
        for (int u = 0; u < kUnits; ++u)
            csv << r.key << "," << u + 1 << "," << cell(r.units[u].landingError, "%.2f") << ","
                << cell(r.units[u].largestError, "%.2f") << "\n";
    // Both streams are checked only after all writing; by then the table has already gone to
    // `out`.
    if (!summary || !csv) throw host::HostError((dir / "comparison.csv").string() + ": cannot be written");
}

void drawComparisonChart(const ComparedFlights& f, const std::filesystem::path& dir) {
    // The script names its files by absolute path, so it does not depend on the directory gnuplot
    // runs in.
    const std::filesystem::path abs = std::filesystem::absolute(dir);
    const std::filesystem::path data = abs / "chart-comparison.dat";
    const FlightLog* logs[] = {f.planned, f.noDme, f.noDmeNoMix};
    std::ofstream d(data);
    // This is the largest error over all flights and units, used for the shared y range.
    double most = 0.0;
    for (const FlightLog* log : logs) {
        d << "# hours err1 err2 err3\n";
        for (const Sample& s : log->samples) {
            d << cell(s.time / 3600.0, "%.3f");
            for (int u = 0; u < kUnits; ++u) {
                // Where a unit showed no position, NaN is written; the script declares it missing,
                // so the line has a gap.
                d << " " << (s.unit[u] ? cell(s.errorNm[u], "%.3f") : std::string("NaN"));
                if (s.unit[u]) most = std::max(most, s.errorNm[u]);
            }
            d << "\n";
        }
        // Two blank lines end a gnuplot data set, so the flights become index 0, 1 and 2 in the
        // order of `logs`.
        d << "\n\n";  // the next flight is the next data set
    }
    if (!d) throw host::HostError(data.string() + ": cannot be written");
    d.close();

    const char* titles[] = {"as planned: DME updating near the coasts, triple mix over the ocean",
                            "without DME updating: the triple mix only", "without DME updating and triple mix: pure inertial"};
    std::ostringstream g;
    // The top of the y range is 110% of the largest error, at least 1 nm: for example, 20 nm gives
    // 22.0.
    g << style::gnuplotTerminal(1000, 900) << "set output " << gnuplotQuoted((abs / "comparison.png").string())
      << "\nset datafile missing 'NaN'\nset grid\nset key left top\nset yrange [0:" << cell(std::max(1.0, most * 1.1), "%.1f")
      << "]\nset ylabel 'error (nm)'\nset multiplot layout 3,1 title 'Position error of each unit, the same flight three ways'\n";
    for (int i = 0; i < 3; ++i) {
        // Only the bottom panel carries the time label.
        g << "set title " << gnuplotQuoted(titles[i]) << "\n" << (i == 2 ? "set xlabel 'time (h)'\n" : "");
        g << "plot ";
        for (int u = 0; u < kUnits; ++u)
            g << (u ? ", " : "") << gnuplotQuoted(data.string()) << " index " << i << " using 1:" << 2 + u << " "
              << style::gnuplotUnitLine(u) << " title 'unit " << u + 1 << "'";
        g << "\n";
    }
    g << "unset multiplot\n";
    const std::filesystem::path script = abs / "comparison.gp";
    // The temporary stream is closed at the end of this statement, so the script is complete
    // before gnuplot reads it.
    std::ofstream(script) << g.str();
    runGnuplot(script);
}

}  // namespace crew
