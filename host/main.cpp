// gaugehost: loads gauge modules in the simulator's place, runs scenario
// files, renders panels and lists a module's gauges (docs/host.md).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <deque>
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
#include "host/gauge_facts.h"
#include "host/host.h"
#include "host/render.h"
#include "host/scenario.h"
#include "host/system/system.h"
#if GAUGEHOST_WINDOW
#include "host/window/view.h"
#endif
#include "tools/commandline/command_line.h"

namespace {

namespace fs = std::filesystem;

// A bad command line found after parsing: one message, exit 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A subcommand's words as parsed: its files and the options that were given.
struct CommandLine {
    // Positional words in command-line order. render, list and fly require exactly one, and view
    // takes one or two.
    std::vector<std::string> arguments;
    std::map<std::string, std::string> options;  // "--out" -> value, only those given
};

// The subcommand's options, each taking one value; what was given lands in
// `cl.options` once the line is parsed.
struct OptionTable {
    // addSubcommand sets this before add or addSwitch run, since both register on it.
    CLI::App* command = nullptr;
    // Each option's storage. std::map keeps its entries in place as names are added, so the
    // references CLI11 holds into it stay valid.
    std::map<std::string, std::string> values;

    void add(const std::string& name, const std::string& type, const std::string& help) {
        // values[name] creates an empty entry first, and CLI11 fills it when the line is parsed.
        command->add_option(name, values[name], help)->type_name(type);
    }
    // A switch without a value: given, it lands in `cl.options` as "on".
    void addSwitch(const std::string& name, const std::string& help) {
        // A flag stores no value, so its entry is preset to "on". collect reports it only when
        // count shows it was given.
        values[name] = "on";
        command->add_flag(name, help);
    }

    // Presence comes from count, not the value, so an option given empty still reaches the
    // command, where checks such as seedOption's refuse it.
    CommandLine collect(std::vector<std::string> arguments) const {
        CommandLine cl;
        cl.arguments = std::move(arguments);
        for (const auto& [name, value] : values)
            if (command->count(name) > 0) cl.options[name] = value;
        return cl;
    }
};

// A file named on the command line, checked before anything opens it: a
// directory, a FIFO or a device is refused, so that nothing waits on a FIFO
// or reads a device without end, and so is a file far larger than any
// scenario, panel, plan or list of stations.
void checkInputFile(const std::string& path, const char* what) {
    // 64 << 20 is 67,108,864 bytes, the 64 MiB of the message.
    constexpr std::uintmax_t kLargest = std::uintmax_t{64} << 20;
    const std::string named = std::string(what) + " " + path;
    // Thrown as HostError, not UsageError, so main answers it with exit 2 and no usage text.
    if (auto why = commandline::unreadableFile(path)) throw host::HostError("cannot read " + named + ": " + *why);
    std::error_code error;
    // A failure to read the size only skips this check, so a file is refused only for a known size
    // above the limit.
    const std::uintmax_t size = fs::file_size(path, error);
    if (!error && size > kLargest)
        throw host::HostError("will not read " + named + ": it holds " + std::to_string(size) +
                              " bytes, more than the 64 MiB any such file needs");
}

// Nothing for an option not given; an option given empty yields an empty string.
std::optional<std::string> option(const CommandLine& cl, const std::string& name) {
    auto it = cl.options.find(name);
    if (it == cl.options.end()) return std::nullopt;
    return it->second;
}

std::optional<uint32_t> seedOption(const CommandLine& cl) {
    auto text = option(cl, "--seed");
    if (!text) return std::nullopt;
    uint32_t seed = 0;
    // from_chars for an unsigned type takes no sign or leading space. "4294967296" is out of
    // range, "12abc" stops before the end and fails the ptr check, and both are refused.
    auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), seed);
    if (text->empty() || ec != std::errc() || ptr != text->data() + text->size())
        throw UsageError("--seed needs a whole number 0..4294967295, got '" + *text + "'");
    return seed;
}

// The build tree puts the program in build/ and the modules in build/gauges.
fs::path defaultGaugesDir() {
    // When programFolder throws HostError, the relative "gauges" is used, which resolves against
    // the working folder.
    try {
        return host::system::programFolder() / "gauges";
    } catch (const host::HostError&) {
        return "gauges";
    }
}

fs::path gaugesOption(const CommandLine& cl) {
    auto dir = option(cl, "--gauges");
    fs::path path = dir ? fs::path(*dir) : defaultGaugesDir();
    // Checked at once, so a missing folder is a usage error before any host or module is made.
    if (!fs::is_directory(path)) throw UsageError("gauges folder " + path.string() + " does not exist");
    return path;
}

int runCommand(const CommandLine& cl) {
    // Every file is checked before the first scenario runs, so a bad name late in the list stops
    // the run before anything is written.
    for (const auto& file : cl.arguments) checkInputFile(file, "scenario file");
    host::ScenarioOptions options;
    options.gaugesDir = gaugesOption(cl);
    options.outputDir = option(cl, "--out").value_or(".");
    options.randomSeed = seedOption(cl);
    options.blockName = option(cl, "--block-name").value_or("");
    // Progress goes to stderr, leaving stdout to the scenarios' results.
    options.progress = &std::cerr;
    // The exit code is the worst one seen: codes 0, 1, 0 give 1, and a 2 also skips the files
    // after it.
    int worst = 0;
    for (const auto& file : cl.arguments) {
        int code = host::runScenario(file, options, std::cout);
        worst = std::max(worst, code);
        if (code == 2) break;  // malformed input or a broken setup: stop here
    }
    return worst;
}

int renderCommand(const CommandLine& cl) {
    checkInputFile(cl.arguments[0], "panel file");
    auto out = option(cl, "--out");
    if (!out) throw UsageError("render needs --out DIR");
    // The default is 1 second; 0 is accepted, and the pictures are then taken right after the
    // panel loads.
    double seconds = 1.0;
    if (auto text = option(cl, "--seconds")) {
        auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), seconds);
        // from_chars accepts "inf" and "nan" for a double, which isfinite refuses. "1e7" passes as
        // exactly 10,000,000.
        if (text->empty() || ec != std::errc() || ptr != text->data() + text->size() || !std::isfinite(seconds) ||
            seconds < 0 || seconds > 1e7)
            throw UsageError("--seconds needs a number of seconds 0..10000000, got '" + *text + "'");
    }
    host::HostOptions options;
    options.gaugesDir = gaugesOption(cl);
    options.randomSeed = seedOption(cl);

    // An exception after this point skips unloadPanel, and the Host's destructor unloads the panel
    // and the modules instead.
    host::Host h(options);
    h.loadPanel(cl.arguments[0]);
    h.runFor(seconds);
    // The folder is made only after the panel has loaded and run, so a failure there leaves no
    // empty folder behind.
    fs::create_directories(*out);
    for (host::Window* w : h.windows()) {
        // Only windows still open after the run are drawn. Window 3 becomes "window03.png"; 32
        // bytes hold any int's digits.
        if (!w->open) continue;
        char name[32];
        std::snprintf(name, sizeof name, "window%02d.png", w->config.number);
        fs::path file = fs::path(*out) / name;
        host::renderWindowPng(h, *w, file);
        // One path per line on stdout, one for each picture written.
        std::cout << file.string() << "\n";
    }
    h.unloadPanel();
    return 0;
}

int listCommand(const CommandLine& cl) {
    host::HostOptions options;
    options.gaugesDir = gaugesOption(cl);
    // The host exists so that a module reading the clocks at load finds them;
    // listing calls no gauge, so the service table stays empty.
    host::Host h(options);
    // Static, so the address handed to the module stays valid for the whole program. Its
    // value-initialised fields are all null or zero.
    static PanelServices noServices{};
    auto module = host::Module::load(options.gaugesDir, cl.arguments[0], &noServices);
    if (option(cl, "--long")) {
        host::describeGauges(*module, std::cout);
        return 0;
    }
    // Gauges come in gauge-table order. A null name prints an empty line, so the line count always
    // equals the gauge count.
    for (GaugeHeader* g : module->gauges()) std::cout << (g->gauge_name ? g->gauge_name : "") << "\n";
    return 0;
}

#if GAUGEHOST_CREW
// An on|off option; `fallback` when not given.
bool switchOption(const CommandLine& cl, const std::string& name, bool fallback) {
    auto v = option(cl, name);
    if (!v) return fallback;
    // Only lowercase "on" or "off" is accepted; "ON" is refused.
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
    // A flight always has a seed, 1 unless given, so a flight repeats where a render or scenario
    // may not.
    o.seed = seedOption(cl).value_or(1);
    if (auto text = option(cl, "--time-acceleration")) {
        double x = 0.0;
        auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), x);
        // Written as !(x >= min) so that NaN, for which every comparison is false, is refused too.
        if (text->empty() || ec != std::errc() || ptr != text->data() + text->size() || !(x >= crew::kMinTimeAcceleration) ||
            x > crew::kMaxTimeAcceleration)
            throw UsageError("--time-acceleration needs a number 1..18, got '" + *text + "'");
        o.timeAcceleration = x;
    }
    o.pictures = switchOption(cl, "--pictures", true);
    o.dmeUpdating = switchOption(cl, "--dme", true);
    o.mix = switchOption(cl, "--mix", true);
    o.compare = switchOption(cl, "--compare", false);
    // The comparison flies the plan as planned first, which needs DME updating and mix on.
    if (o.compare && (!o.dmeUpdating || !o.mix)) throw UsageError("--compare flies the plan as planned first: leave --dme and --mix on");
    return o;
}

int flyCommand(const CommandLine& cl) {
    checkInputFile(cl.arguments[0], "flight plan");
    for (const char* file : {"--navaids", "--panel"})
        if (auto v = option(cl, file)) checkInputFile(*v, file + 2);
    return crew::runFlight(flightOptions(cl, cl.arguments[0], "flight"), std::cout, std::cerr);
}

#else

// The crew needs the renderer and the INI reader, which this build lacks.
int flyCommand(const CommandLine&) { throw host::HostError("this gaugehost has no crew: fly is not built"); }

#endif

int viewCommand(const CommandLine& cl) {
    checkInputFile(cl.arguments[0], "panel file");
    // Every named file is checked before the option combinations, so an unreadable file is
    // reported first.
    if (cl.arguments.size() == 2) checkInputFile(cl.arguments[1], "scenario file");
    for (const char* file : {"--plan", "--navaids"})
        if (auto v = option(cl, file)) checkInputFile(*v, file + 2);
    const auto plan = option(cl, "--plan");
    // A scenario and a flight plan both drive the frames, so only one may run in the window.
    if (plan && cl.arguments.size() == 2) throw UsageError("view runs a scenario or a flight plan, not both");
    // Crew options without --plan are refused rather than ignored. --compare is never registered
    // for view, so CLI11 refuses it itself.
    for (const char* crewOnly : {"--navaids", "--time-acceleration", "--pictures", "--dme", "--mix"})
        if (!plan && option(cl, crewOnly)) throw UsageError(std::string(crewOnly) + " goes with --plan");
    double fps = 18.0;
    if (auto text = option(cl, "--fps")) {
        auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), fps);
        if (text->empty() || ec != std::errc() || ptr != text->data() + text->size() || !(fps > 0) || fps > 1000)
            throw UsageError("--fps needs a number of frames per second above 0 and at most 1000, got '" + *text + "'");
        // A valid rate is still refused with a plan or a scenario, which set their own pacing.
        if (plan || cl.arguments.size() == 2)
            throw UsageError("--fps goes with a panel alone (a scenario sets its own, a flight its time acceleration)");
    }
#if GAUGEHOST_WINDOW
    host::window::ViewOptions o;
    o.panel = cl.arguments[0];
    // Beyond what checkInputFile refused, the live view requires a regular file.
    if (!fs::is_regular_file(o.panel)) throw UsageError("no panel file " + o.panel.string());
    if (cl.arguments.size() == 2) o.scenario = cl.arguments[1];
    o.gaugesDir = gaugesOption(cl);
    // Outputs default to "flight" for a plan and to the working folder otherwise.
    o.outputDir = option(cl, "--out").value_or(plan ? "flight" : ".");
    o.seed = seedOption(cl);
    o.framesPerSecond = fps;
    o.blockName = option(cl, "--block-name").value_or("");
    // A block name goes only with a panel or a scenario, never with a plan.
    if (plan && !o.blockName.empty()) throw UsageError("--block-name goes with a panel or a scenario, not with --plan");
    if (plan) o.flight = flightOptions(cl, *plan, "flight");
    return host::window::runView(o, std::cout, std::cerr);
#else
    // A plain runtime_error, so main reports it with exit 2 rather than as a usage error.
    throw std::runtime_error("this gaugehost was built without its live window: SDL2 (libsdl2-dev) was not found "
                             "when it was built");
#endif
}

// Each subcommand with its options; `run` is called with what was given.
struct Subcommand {
    OptionTable options;
    // CLI11 writes the positional words here through a reference, so the Subcommand must not move
    // once it is registered.
    std::vector<std::string> arguments;
    int (*run)(const CommandLine&) = nullptr;
};

Subcommand& addSubcommand(CLI::App& app, std::deque<Subcommand>& all, const char* name, const char* description,
                          int (*run)(const CommandLine&)) {
    // emplace_back on a deque leaves earlier elements in place, keeping valid the references CLI11
    // holds into earlier subcommands' arguments and option maps.
    Subcommand& s = all.emplace_back();
    s.options.command = app.add_subcommand(name, description);
    s.run = run;
    return s;
}

// fly's options, which view --plan takes too (all but --compare).
void addFlightOptions(OptionTable& t, bool compare) {
    t.add("--navaids", "FILE", "DME stations the crew may update from (IDENT LAT LON ELEV_FT a line)");
    t.add("--time-acceleration", "X", "simulated time per frame, 1..18 times the simulator's 1/18 s (default 3: one "
                                 "unit step a simulated second)");
    t.add("--pictures", "on|off", "panel pictures at the key moments (default on)");
    t.add("--dme", "on|off", "off: the crew tunes and selects no DME station (default on)");
    t.add("--mix", "on|off", "off: the crew selects pure inertial on the three units after takeoff, so they never "
                   "mix (default on)");
    // Only fly takes --compare; view passes false.
    if (compare)
        t.add("--compare", "on|off", "on: flies the plan twice more with the same seed, without DME updating and "
                           "without DME updating and mix (into OUT/no-dme and OUT/no-dme-no-mix), and adds what "
                           "each correction took off the units' errors to the summary (default off)");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Loads gauge modules in the simulator's place: runs scenario files, renders panels, lists a "
                 "module's gauges, lets a crew fly a flight plan and shows a panel live (docs/host.md).",
                 "gaugehost");
    commandline::configure(app);
    app.footer("The gauges folder defaults to the 'gauges' folder next to this program.\n"
               "Each command's options: gaugehost COMMAND --help.");
    // Exactly one subcommand must be given.
    app.require_subcommand(1);
    std::deque<Subcommand> commands;  // CLI11 keeps pointers into each
    const char* const gaugesHelp = "the folder of the gauge modules";
    const char* const seedHelp = "seed of the modules' random sources, 0..4294967295";

    Subcommand& run = addSubcommand(app, commands, "run", "runs scenario files (docs/scenario.md)", runCommand);
    run.options.command->add_option("SCENARIO", run.arguments, "scenario files, run one after another")->required();
    run.options.add("--gauges", "DIR", gaugesHelp);
    run.options.add("--out", "DIR", "where the scenarios' outputs go (default: the working folder)");
    run.options.add("--seed", "N", seedHelp);
    run.options.add("--block-name", "NAME", "the modules' shared-memory block for this run");
    run.options.command->footer("Exit status: 0 when every expectation held, 1 when one failed, 2 for malformed "
                                "input or a host error.");

    Subcommand& render = addSubcommand(app, commands, "render",
                                       "loads the panel, runs S seconds and writes one PNG per open window",
                                       renderCommand);
    render.options.command->add_option("PANEL", render.arguments, "the panel.cfg file")->required()->expected(1);
    render.options.add("--out", "DIR", "where the pictures go (required)");
    render.options.add("--gauges", "DIR", gaugesHelp);
    render.options.add("--seconds", "S", "seconds to run before the pictures, 0..10000000 (default 1)");
    render.options.add("--seed", "N", seedHelp);

    Subcommand& list = addSubcommand(app, commands, "list", "lists the module's gauges in the order of its gauge table",
                                     listCommand);
    list.options.command->add_option("MODULE", list.arguments, "the module's name (ins, quadrax)")
        ->required()
        ->expected(1);
    list.options.add("--gauges", "DIR", gaugesHelp);
    list.options.addSwitch("--long", "each gauge's size, element count and mouse areas, from the module's own tables "
                                     "(docs/gauges.md)");

    Subcommand& fly = addSubcommand(app, commands, "fly",
                                    "a crew flies the flight plan with three navigation units through the panel",
                                    flyCommand);
    fly.options.command
        ->add_option("PLAN", fly.arguments, "the simulator's flight plan (.pln: [flightplan], waypoint.N lines)")
        ->required()
        ->expected(1);
    fly.options.add("--panel", "FILE", "the panel (default: panel.cfg beside the plan)");
    fly.options.add("--seed", "N", "seed of the units' random sources (default 1)");
    fly.options.add("--out", "DIR", "summary, samples, charts, pictures and the simulator folder sim/ with the state "
                             "file (default: flight)");
    fly.options.add("--gauges", "DIR", gaugesHelp);
    addFlightOptions(fly.options, true);
    fly.options.command->footer("Exit status: 0 when the flight was flown to the end within every limit, 1 when it "
                                "was stopped or a limit was missed, 2 for bad input (nothing written).");

    Subcommand& view = addSubcommand(app, commands, "view",
                                     "shows the panel's open windows on the desktop, live: the mouse works the "
                                     "gauges, the keyboard is the PC keyboard, a status window shows the aircraft; "
                                     "a scenario or the crew's flight plan runs in it (docs/host.md)",
                                     viewCommand);
    view.options.command->add_option("PANEL [SCENARIO]", view.arguments, "the panel.cfg file, and a scenario to run")
        ->required()
        ->expected(1, 2);
    view.options.add("--plan", "PLAN", "the crew flies this flight plan (with fly's options but --compare)");
    view.options.add("--gauges", "DIR", gaugesHelp);
    view.options.add("--out", "DIR", "outputs of the scenario or the flight");
    view.options.add("--seed", "N", seedHelp);
    view.options.add("--fps", "N", "frames per second of a panel alone, above 0 and at most 1000 (default 18)");
    view.options.add("--block-name", "NAME", "the modules' shared-memory block for this run");
    addFlightOptions(view.options, false);

    // The old spelling of --help.
    if (argc == 2 && std::string(argv[1]) == "help") {
        std::cout << app.help();
        return 0;
    }
    // When parse gives back a status, the program ends with it at once.
    if (auto status = commandline::parse(app, argc, argv)) return *status;
    // Only the subcommand the parser saw runs; at most one does, since only one is allowed.
    for (const Subcommand& c : commands) {
        if (!c.options.command->parsed()) continue;
        try {
            // A UsageError shows the usage text. Any other exception, HostError included, prints
            // one "gaugehost:" line and exits 2.
            return c.run(c.options.collect(c.arguments));
        } catch (const UsageError& e) {
            return commandline::usageError(app, e.what());
        } catch (const std::exception& e) {
            std::cerr << "gaugehost: " << e.what() << "\n";
            return 2;
        }
    }
    // Reached only if no subcommand reports itself as parsed.
    return commandline::usageError(app, "no command given");
}
