#include "host/crew/flight_run.h"

#include <chrono>
#include <system_error>

#include "host/crew/crew.h"
#include "host/crew/report.h"
#include "host/host.h"

namespace crew {

namespace fs = std::filesystem;

namespace {

// The working directory is the simulator's folder while the modules run,
// and is put back however the flight ends.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const fs::path& dir) : previous_(fs::current_path()) { fs::current_path(dir); }
    ~WorkingDirectory() {
        std::error_code ec;
        fs::current_path(previous_, ec);
    }

private:
    fs::path previous_;
};

// The state file the Config gauge's parameter names, in the simulator folder.
fs::path stateFileOf(host::Host& h, const fs::path& simDir) {
    host::GaugeInstance* config = h.gauge("Config");
    std::string name = config && config->placement.parameter && !config->placement.parameter->empty()
                           ? *config->placement.parameter + ".Isd"
                           : "default.isd";
    return simDir / "orva" / name;
}

}  // namespace

int runFlight(const FlightRunOptions& o, std::ostream& out, std::ostream& progress) {
    // Everything read from outside is checked before the panel is touched.
    FlightPlan plan = readFlightPlan(o.plan);
    std::vector<host::Navaid> navaids;
    if (o.navaids) navaids = host::readNavaids(*o.navaids);
    const fs::path panel = fs::absolute(o.panel ? *o.panel : o.plan.parent_path() / "panel.cfg");
    if (!fs::is_regular_file(panel)) throw host::HostError(panel.string() + ": no such panel file");
    if (o.timeAcceleration < kMinTimeAcceleration || o.timeAcceleration > kMaxTimeAcceleration)
        throw host::HostError("time acceleration must be 1..18");

    const fs::path outDir = fs::absolute(o.outputDir);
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
    co.eventLog = &out;
    co.pictures = o.pictures;
    RunFacts facts;
    facts.planFile = o.plan.string();
    facts.navaidFile = o.navaids ? o.navaids->string() : "";
    facts.seed = o.seed;
    facts.timeAcceleration = o.timeAcceleration;

    std::optional<Crew> crew;
    {
        WorkingDirectory inSim(simDir);
        host::Host h(ho);
        h.loadPanel(panel);
        facts.stateFile = stateFileOf(h, simDir);
        crew.emplace(h, plan, navaids, co);
        crew->fly();
        h.unloadPanel();
    }
    progress << "\n";
    facts.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    out << "\n";
    writeSummary(*crew, facts, outDir, out);
    if (o.charts) drawCharts(*crew, outDir);
    out << "\nwritten to " << outDir.string() << ": summary.txt, summary.csv, samples.csv"
        << (o.charts ? ", map.png, errors.png, crosstrack.png" : "") << (o.pictures ? ", panel pictures" : "") << "\n";
    return 0;
}

}  // namespace crew
