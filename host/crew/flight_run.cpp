#include "host/crew/flight_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <memory>
#include <sstream>
#include <system_error>

#include "host/crew/comparison.h"
#include "host/crew/crew.h"
#include "host/crew/report.h"
#include "host/crew/route_map.h"
#include "host/host.h"
#include "host/panel_config.h"
#include "host/printable.h"
#include "host/simulator_folder.h"

namespace crew {

namespace fs = std::filesystem;

namespace {

// The state file the Config gauge's parameter names, in the simulator folder.
fs::path stateFileOf(host::Host& h, const fs::path& simDir) {
    host::GaugeInstance* config = h.gauge("Config");
    std::string name = config && config->placement.parameter && !config->placement.parameter->empty()
                           ? *config->placement.parameter + ".Isd"
                           : "default.isd";
    return simDir / "orva" / name;
}

// What one flight needs besides its variant.
struct FlightSetup {
    const FlightRunOptions& options;
    const FlightPlan& plan;
    const std::vector<host::Navaid>& navaids;
    fs::path panel;
};

struct Flown {
    std::unique_ptr<Crew> crew;
    RunFacts facts;
    int exitStatus = 0;
};

// A file given on the command line is looked at before it is opened, so a
// directory, a device or a FIFO is refused with what it is (opening a FIFO
// would wait for a writer for good).
void requireReadableFile(const fs::path& file, const char* what) {
    struct stat st {};
    std::string problem;
    if (::stat(file.c_str(), &st) != 0)
        problem = std::string("cannot be opened (") + std::strerror(errno) + ")";
    else if (S_ISDIR(st.st_mode))
        problem = "is a directory, not a " + std::string(what);
    else if (!S_ISREG(st.st_mode))
        problem = "is not a regular file (a device, FIFO or socket), not a " + std::string(what);
    else if (::access(file.c_str(), R_OK) != 0)
        problem = std::string("cannot be read (") + std::strerror(errno) + ")";
    if (!problem.empty()) throw host::HostError(host::printable(file.string() + ": " + problem));
}

// The gauges the crew works with, each named by the panel file: the three
// mode select units and their CDUs.
void requireCrewGauges(const fs::path& panel) {
    const host::PanelConfig config = host::readPanelConfig(panel);
    std::string missing;
    for (const char* kind : {"MSU", "CDU"})
        for (int u = 1; u <= kUnits; ++u) {
            const std::string name = kind + std::to_string(u);
            bool found = false;
            for (const host::WindowConfig& w : config.windows)
                for (const host::GaugePlacement& g : w.gauges) found = found || g.gauge == name;
            if (!found) missing += (missing.empty() ? "" : ", ") + name;
        }
    if (!missing.empty())
        throw host::HostError(host::printable(panel.string() + ": the crew needs gauges this panel does not have: " + missing));
}

// Flies the plan once into `outDir`, with the simulator folder outDir/sim.
Flown flyOnce(const FlightSetup& setup, const fs::path& outDir, bool dme, bool mix, bool pictures, std::ostream& events,
              std::ostream& progress) {
    const FlightRunOptions& o = setup.options;
    const fs::path simDir = outDir / "sim";
    fs::create_directories(simDir / "orva");
    const auto started = std::chrono::steady_clock::now();

    host::HostOptions ho;
    ho.gaugesDir = fs::absolute(o.gaugesDir);
    ho.framesPerSecond = 18.0 / o.timeAcceleration;
    ho.randomSeed = o.seed;

    CrewOptions co;
    co.outputDir = outDir;
    co.progress = &progress;
    co.eventLog = &events;
    co.pictures = pictures;
    co.dmeUpdating = dme;
    co.mix = mix;
    Flown f;
    f.facts.planFile = o.plan.string();
    f.facts.navaidFile = o.navaids ? o.navaids->string() : "";
    f.facts.seed = o.seed;
    f.facts.timeAcceleration = o.timeAcceleration;
    {
        host::SimulatorFolder inSim(simDir);
        host::Host h(ho);
        if (o.hostStarted) o.hostStarted(h);
        h.loadPanel(setup.panel);
        f.facts.stateFile = stateFileOf(h, simDir);
        f.crew = std::make_unique<Crew>(h, setup.plan, setup.navaids, co);
        try {
            f.crew->fly();
        } catch (const FlightStopped&) {
            // Judged as far as it went; the units' memory is still saved.
        }
        if (o.flown) o.flown(h);
        h.unloadPanel();
    }
    progress << "\n";
    f.facts.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    f.exitStatus = judge(*f.crew).exitStatus();
    return f;
}

}  // namespace

int runFlight(const FlightRunOptions& o, std::ostream& out, std::ostream& progress) {
    // Everything read from outside is checked before the panel is touched.
    requireReadableFile(o.plan, "flight plan");
    FlightPlan plan = readFlightPlan(o.plan);
    std::vector<host::Navaid> navaids;
    if (o.navaids) {
        requireReadableFile(*o.navaids, "navaid list");
        navaids = host::readNavaids(*o.navaids);
    }
    const fs::path panel = fs::absolute(o.panel ? *o.panel : o.plan.parent_path() / "panel.cfg");
    requireReadableFile(panel, "panel file");
    requireCrewGauges(panel);
    if (o.timeAcceleration < kMinTimeAcceleration || o.timeAcceleration > kMaxTimeAcceleration)
        throw host::HostError("time acceleration must be 1..18");
    if (o.compare && (!o.dmeUpdating || !o.mix))
        throw host::HostError("the comparison flies the plan as planned first: DME updating and the mix must be on");

    const fs::path outDir = fs::absolute(o.outputDir);
    const FlightSetup setup{o, plan, navaids, panel};
    Flown planned = flyOnce(setup, outDir, o.dmeUpdating, o.mix, o.pictures, out, progress);
    Flown variants[2];
    if (o.compare) {
        const struct {
            const char* folder;
            const char* what;
            bool mix;
        } runs[] = {{"no-dme", "without DME updating", true}, {"no-dme-no-mix", "without DME updating and triple mix", false}};
        for (int i = 0; i < 2; ++i) {
            const fs::path dir = outDir / runs[i].folder;
            fs::create_directories(dir);
            out << "\nthe same flight " << runs[i].what << ": what the crew does and sees is in " << (dir / "crew.log").string()
                << "\n";
            std::ofstream events(dir / "crew.log");
            variants[i] = flyOnce(setup, dir, false, runs[i].mix, false, events, progress);
            std::ostringstream unused;
            writeSummary(*variants[i].crew, variants[i].facts, dir, unused);
        }
    }
    out << "\n";
    writeSummary(*planned.crew, planned.facts, outDir, out);
    const ComparedFlights compared{&planned.crew->log(), variants[0].crew ? &variants[0].crew->log() : nullptr,
                                   variants[1].crew ? &variants[1].crew->log() : nullptr,
                                   planned.facts.wallSeconds + variants[0].facts.wallSeconds + variants[1].facts.wallSeconds};
    if (o.compare) writeComparison(compared, outDir, out);
    // Charts that cannot be drawn do not hide the verdict; they are said and
    // keep the exit status from 0.
    bool chartsDrawn = o.charts, mapsDrawn = o.charts;
    if (o.charts) {
        try {
            drawCharts(*planned.crew, outDir);
            if (o.compare) drawComparisonChart(compared, outDir);
        } catch (const host::HostError& e) {
            out << "\nthe charts were not drawn: " << e.what() << "\n";
            chartsDrawn = false;
        }
        try {
            drawRouteMaps(plan, navaids, planned.crew->log(), outDir);
        } catch (const host::HostError& e) {
            out << "\nthe maps were not drawn: " << e.what() << "\n";
            mapsDrawn = false;
        }
    }
    out << "\nwritten to " << outDir.string() << ": summary.txt, summary.csv, summary.json, samples.csv"
        << (o.compare ? ", comparison.csv, no-dme/, no-dme-no-mix/" : "")
        << (mapsDrawn ? ", map.png, map-departure.png, map-arrival.png, map-data/" : "")
        << (chartsDrawn ? ", errors.png, crosstrack.png" : "")
        << (chartsDrawn && fs::exists(outDir / "wander.png") ? ", wander.png" : "") << (chartsDrawn && o.compare ? ", comparison.png" : "")
        << (o.pictures ? ", panel pictures" : "") << "\n";
    // The flights without a correction are meant to drift: their route
    // points are in their own summaries; only one not flown to the end
    // counts against the run.
    int status = std::max(planned.exitStatus, o.charts && !(chartsDrawn && mapsDrawn) ? 1 : 0);
    for (const Flown& v : variants)
        if (v.crew && !v.crew->log().flownToEnd) status = 1;
    return status;
}

}  // namespace crew
