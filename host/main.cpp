// gaugehost: loads gauge modules in the simulator's place, runs scenario
// files, renders panels and lists a module's gauges (docs/host.md).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#if GAUGEHOST_CREW
#include "host/crew/flight_plan.h"
#include "host/crew/flight_run.h"
#endif
#include "host/host.h"
#include "host/render.h"
#include "host/scenario.h"
#include "host/system/system.h"
#if GAUGEHOST_WINDOW
#include "host/window/view.h"
#endif

namespace {

namespace fs = std::filesystem;

const char* const kUsage =
    "usage:\n"
    "  gaugehost run SCENARIO... [--gauges DIR] [--out DIR] [--seed N] [--block-name NAME]\n"
    "      runs scenario files (docs/scenario.md); exit 0 when every expectation held,\n"
    "      1 when one failed, 2 for malformed input or a host error\n"
    "  gaugehost render PANEL.cfg --out DIR [--gauges DIR] [--seconds S] [--seed N]\n"
    "      loads the panel, runs S seconds (default 1) and writes one PNG per open window\n"
    "  gaugehost list MODULE [--gauges DIR]\n"
    "      lists the module's gauges in the order of its gauge table\n"
    "  gaugehost fly PLAN.pln [--navaids FILE] [--panel FILE] [--seed N]\n"
    "                [--time-acceleration X] [--out DIR] [--gauges DIR] [--pictures on|off]\n"
    "                [--dme on|off] [--mix on|off] [--compare on|off]\n"
    "      a crew flies the flight plan with three navigation units through the panel:\n"
    "        PLAN.pln             the simulator's flight plan ([flightplan], waypoint.N lines)\n"
    "        --navaids FILE       DME stations the crew may update from (IDENT LAT LON ELEV_FT a line)\n"
    "        --panel FILE         the panel (default: panel.cfg beside the plan)\n"
    "        --seed N             seed of the units' random sources (default 1)\n"
    "        --time-acceleration X  simulated time per frame, 1..18 times the simulator's\n"
    "                             1/18 s (default 3: one unit step a simulated second)\n"
    "        --out DIR            summary, samples, charts, pictures and the simulator\n"
    "                             folder sim/ with the state file (default: flight)\n"
    "        --pictures on|off    panel pictures at the key moments (default on)\n"
    "        --dme on|off         off: the crew tunes and selects no DME station (default on)\n"
    "        --mix on|off         off: the crew selects pure inertial on the three units after\n"
    "                             takeoff, so they never mix (default on)\n"
    "        --compare on|off     on: flies the plan twice more with the same seed, without DME\n"
    "                             updating and without DME updating and mix (into OUT/no-dme and\n"
    "                             OUT/no-dme-no-mix), and adds what each correction took off the\n"
    "                             units' errors to the summary (default off)\n"
    "      exit 0 when flown to the end within every limit, 1 when stopped or a limit was\n"
    "      missed, 2 for bad input (nothing written)\n"
    "  gaugehost view PANEL.cfg [SCENARIO.scn | --plan PLAN.pln [fly's options but --compare]]\n"
    "                [--gauges DIR] [--out DIR] [--seed N] [--fps N] [--block-name NAME]\n"
    "      shows the panel's open windows on the desktop, live: the mouse works the gauges, the\n"
    "      keyboard is the PC keyboard, a status window shows the aircraft; a scenario or the\n"
    "      crew's flight plan runs in it; closing it unloads the panel (docs/host.md)\n"
    "  gaugehost --help\n"
    "The gauges folder defaults to the 'gauges' folder next to this program.\n";

// A bad command line: one message, exit 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct CommandLine {
    std::string command;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> options;  // "--out" -> value
};

CommandLine parseCommandLine(int argc, char** argv, const std::vector<std::string>& allowed) {
    CommandLine cl;
    cl.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) != 0) {
            cl.arguments.push_back(a);
            continue;
        }
        if (std::find(allowed.begin(), allowed.end(), a) == allowed.end())
            throw UsageError("unknown option '" + a + "' for '" + cl.command + "'");
        if (i + 1 >= argc) throw UsageError("option " + a + " needs a value");
        if (cl.options.count(a)) throw UsageError("option " + a + " given twice");
        cl.options[a] = argv[++i];
    }
    return cl;
}

std::optional<std::string> option(const CommandLine& cl, const std::string& name) {
    auto it = cl.options.find(name);
    if (it == cl.options.end()) return std::nullopt;
    return it->second;
}

std::optional<uint32_t> seedOption(const CommandLine& cl) {
    auto text = option(cl, "--seed");
    if (!text) return std::nullopt;
    uint32_t seed = 0;
    auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), seed);
    if (text->empty() || ec != std::errc() || ptr != text->data() + text->size())
        throw UsageError("--seed needs a whole number 0..4294967295, got '" + *text + "'");
    return seed;
}

// The build tree puts the program in build/ and the modules in build/gauges.
fs::path defaultGaugesDir() {
    try {
        return host::system::programFolder() / "gauges";
    } catch (const host::HostError&) {
        return "gauges";
    }
}

fs::path gaugesOption(const CommandLine& cl) {
    auto dir = option(cl, "--gauges");
    fs::path path = dir ? fs::path(*dir) : defaultGaugesDir();
    if (!fs::is_directory(path)) throw UsageError("gauges folder " + path.string() + " does not exist");
    return path;
}

int runCommand(int argc, char** argv) {
    CommandLine cl = parseCommandLine(argc, argv, {"--gauges", "--out", "--seed", "--block-name"});
    if (cl.arguments.empty()) throw UsageError("run needs at least one scenario file");
    host::ScenarioOptions options;
    options.gaugesDir = gaugesOption(cl);
    options.outputDir = option(cl, "--out").value_or(".");
    options.randomSeed = seedOption(cl);
    options.blockName = option(cl, "--block-name").value_or("");
    options.progress = &std::cerr;
    int worst = 0;
    for (const auto& file : cl.arguments) {
        int code = host::runScenario(file, options, std::cout);
        worst = std::max(worst, code);
        if (code == 2) break;  // malformed input or a broken setup: stop here
    }
    return worst;
}

int renderCommand(int argc, char** argv) {
    CommandLine cl = parseCommandLine(argc, argv, {"--gauges", "--out", "--seconds", "--seed"});
    if (cl.arguments.size() != 1) throw UsageError("render needs exactly one panel file");
    auto out = option(cl, "--out");
    if (!out) throw UsageError("render needs --out DIR");
    double seconds = 1.0;
    if (auto text = option(cl, "--seconds")) {
        auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), seconds);
        if (text->empty() || ec != std::errc() || ptr != text->data() + text->size() || !std::isfinite(seconds) ||
            seconds < 0 || seconds > 1e7)
            throw UsageError("--seconds needs a number of seconds 0..10000000, got '" + *text + "'");
    }
    host::HostOptions options;
    options.gaugesDir = gaugesOption(cl);
    options.randomSeed = seedOption(cl);

    host::Host h(options);
    h.loadPanel(cl.arguments[0]);
    h.runFor(seconds);
    fs::create_directories(*out);
    for (host::Window* w : h.windows()) {
        if (!w->open) continue;
        char name[32];
        std::snprintf(name, sizeof name, "window%02d.png", w->config.number);
        fs::path file = fs::path(*out) / name;
        host::renderWindowPng(h, *w, file);
        std::cout << file.string() << "\n";
    }
    h.unloadPanel();
    return 0;
}

int listCommand(int argc, char** argv) {
    CommandLine cl = parseCommandLine(argc, argv, {"--gauges"});
    if (cl.arguments.size() != 1) throw UsageError("list needs exactly one module name");
    host::HostOptions options;
    options.gaugesDir = gaugesOption(cl);
    // The host exists so that a module reading the clocks at load finds them;
    // listing calls no gauge, so the service table stays empty.
    host::Host h(options);
    static PanelServices noServices{};
    auto module = host::Module::load(options.gaugesDir, cl.arguments[0], &noServices);
    for (GaugeHeader* g : module->gauges()) std::cout << (g->gauge_name ? g->gauge_name : "") << "\n";
    return 0;
}

#if GAUGEHOST_CREW
// An on|off option; `fallback` when not given.
bool switchOption(const CommandLine& cl, const std::string& name, bool fallback) {
    auto v = option(cl, name);
    if (!v) return fallback;
    if (*v != "on" && *v != "off") throw UsageError(name + " takes on or off, got '" + *v + "'");
    return *v == "on";
}

// The crew's flight options shared by `fly` and `view --plan`.
crew::FlightRunOptions flightOptions(const CommandLine& cl, const std::string& plan, const char* defaultOut) {
    crew::FlightRunOptions o;
    o.plan = plan;
    if (auto v = option(cl, "--navaids")) o.navaids = *v;
    if (auto v = option(cl, "--panel")) o.panel = *v;
    o.gaugesDir = gaugesOption(cl);
    o.outputDir = option(cl, "--out").value_or(defaultOut);
    o.seed = seedOption(cl).value_or(1);
    if (auto text = option(cl, "--time-acceleration")) {
        double x = 0.0;
        auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), x);
        if (text->empty() || ec != std::errc() || ptr != text->data() + text->size() || !(x >= crew::kMinTimeAcceleration) ||
            x > crew::kMaxTimeAcceleration)
            throw UsageError("--time-acceleration needs a number 1..18, got '" + *text + "'");
        o.timeAcceleration = x;
    }
    o.pictures = switchOption(cl, "--pictures", true);
    o.dmeUpdating = switchOption(cl, "--dme", true);
    o.mix = switchOption(cl, "--mix", true);
    o.compare = switchOption(cl, "--compare", false);
    if (o.compare && (!o.dmeUpdating || !o.mix)) throw UsageError("--compare flies the plan as planned first: leave --dme and --mix on");
    return o;
}

int flyCommand(int argc, char** argv) {
    CommandLine cl = parseCommandLine(argc, argv,
                                      {"--navaids", "--panel", "--seed", "--time-acceleration", "--out", "--gauges", "--pictures",
                                       "--dme", "--mix", "--compare"});
    if (cl.arguments.size() != 1) throw UsageError("fly needs exactly one flight plan");
    return crew::runFlight(flightOptions(cl, cl.arguments[0], "flight"), std::cout, std::cerr);
}

#else

// The crew needs the renderer and the INI reader, which this build lacks.
int flyCommand(int, char**) { throw host::HostError("this gaugehost has no crew: fly is not built"); }

#endif

int viewCommand(int argc, char** argv) {
    CommandLine cl = parseCommandLine(argc, argv, {"--gauges", "--out", "--seed", "--fps", "--plan", "--navaids",
                                                   "--time-acceleration", "--pictures", "--dme", "--mix", "--block-name"});
    if (cl.arguments.empty() || cl.arguments.size() > 2)
        throw UsageError("view needs a panel file, and may take one scenario file after it");
    const auto plan = option(cl, "--plan");
    if (plan && cl.arguments.size() == 2) throw UsageError("view runs a scenario or a flight plan, not both");
    for (const char* crewOnly : {"--navaids", "--time-acceleration", "--pictures", "--dme", "--mix"})
        if (!plan && option(cl, crewOnly)) throw UsageError(std::string(crewOnly) + " goes with --plan");
    double fps = 18.0;
    if (auto text = option(cl, "--fps")) {
        auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), fps);
        if (text->empty() || ec != std::errc() || ptr != text->data() + text->size() || !(fps > 0) || fps > 1000)
            throw UsageError("--fps needs a number of frames per second above 0 and at most 1000, got '" + *text + "'");
        if (plan || cl.arguments.size() == 2)
            throw UsageError("--fps goes with a panel alone (a scenario sets its own, a flight its time acceleration)");
    }
#if GAUGEHOST_WINDOW
    host::window::ViewOptions o;
    o.panel = cl.arguments[0];
    if (!fs::is_regular_file(o.panel)) throw UsageError("no panel file " + o.panel.string());
    if (cl.arguments.size() == 2) o.scenario = cl.arguments[1];
    o.gaugesDir = gaugesOption(cl);
    o.outputDir = option(cl, "--out").value_or(plan ? "flight" : ".");
    o.seed = seedOption(cl);
    o.framesPerSecond = fps;
    o.blockName = option(cl, "--block-name").value_or("");
    if (plan && !o.blockName.empty()) throw UsageError("--block-name goes with a panel or a scenario, not with --plan");
    if (plan) o.flight = flightOptions(cl, *plan, "flight");
    return host::window::runView(o, std::cout, std::cerr);
#else
    throw std::runtime_error("this gaugehost was built without its live window: SDL2 (libsdl2-dev) was not found "
                             "when it was built");
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "gaugehost: no command given\n" << kUsage;
        return 2;
    }
    std::string command = argv[1];
    try {
        if (command == "--help" || command == "-h" || command == "help") {
            std::cout << kUsage;
            return 0;
        }
        if (command == "run") return runCommand(argc, argv);
        if (command == "render") return renderCommand(argc, argv);
        if (command == "list") return listCommand(argc, argv);
        if (command == "fly") return flyCommand(argc, argv);
        if (command == "view") return viewCommand(argc, argv);
        throw UsageError("unknown command '" + command + "'");
    } catch (const UsageError& e) {
        std::cerr << "gaugehost: " << e.what() << " (see gaugehost --help)\n";
    } catch (const std::exception& e) {
        std::cerr << "gaugehost: " << e.what() << "\n";
    }
    return 2;
}
