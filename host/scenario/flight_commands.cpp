// Commands on the aircraft and its flight: quantities, navaids and DME,
// wind and variation, speeds and levels, engines, the autopilot, and `fly`.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <vector>

#include "host/flight_model.h"
#include "host/navaids.h"
#include "host/scenario/commands.h"

namespace host::scenario {
namespace {

// A named quantity goes through the host's setQuantity, while a token is written straight to the
// aircraft.
void runSet(Runner& r, const Step& s) { theHost(r).setQuantity(s.name, s.number); }
void runSetToken(Runner& r, const Step& s) { theHost(r).aircraft().setToken(int(s.integer), s.number); }

// `set token N VALUE` replaces the table's runSet with runSetToken. Any other name is refused
// first if read-only, then if unknown, and last if Aircraft::refusal rejects the value, all while
// the file is checked.
void parseSet(LineReader& in, Step& s) {
    if (in.accept("token")) {
        s.integer = in.integer("token number", 0, INT32_MAX);
        s.number = in.number("value");
        s.action = runSetToken;
        return;
    }
    s.name = in.word("quantity name");
    if (Aircraft::readOnly(s.name)) in.fail(s.name + " is worked out by the flight model and cannot be set");
    const auto names = Aircraft::names();
    if (std::find(names.begin(), names.end(), s.name) == names.end()) {
        std::string known;
        // The message lists only the names that `set` can take.
        for (const auto& n : names)
            if (!Aircraft::readOnly(n)) known += (known.empty() ? "" : ", ") + n;
        in.fail("unknown quantity '" + s.name + "' (known: " + known + ", or token N)");
    }
    s.number = in.number("value");
    if (auto why = Aircraft::refusal(s.name, s.number)) in.fail(*why);
}

// A flight-model command is tried on a scratch model while the file is
// checked, so a value out of range stops the run before anything has
// happened; the same command then runs on the host's model.
using ModelCommand = std::function<void(FlightModel&, AircraftState&)>;

// Each check uses a fresh model and state, so it sees none of the earlier lines' effects. Only a
// HostError becomes a fault on this line; any other exception passes through.
void checkOnScratch(LineReader& in, const ModelCommand& command) {
    FlightModel scratch;
    AircraftState state;
    try {
        command(scratch, state);
    } catch (const HostError& e) {
        in.fail(e.what());
    }
}

void modelCommand(LineReader& in, Step& s, ModelCommand command) {
    checkOnScratch(in, command);
    // The command is copied into the step and runs again, on the host's model and aircraft state,
    // when the line runs.
    s.command = [command](Host& h) { command(h.flight(), h.aircraft().state()); };
}

// `dme1` selects receiver 1 and `dme2` selects receiver 2.
int readReceiver(LineReader& in) { return eitherWord(in, "dme1", "dme2") ? 1 : 2; }

// Groups of three numbers to the end of the line, at least one group.
std::vector<std::array<double, 3>> readTriples(LineReader& in, const char* a, const char* b, const char* c) {
    std::vector<std::array<double, 3>> out;
    // do-while: at least one group is read. A group cut short fails in in.number.
    do {
        std::array<double, 3> t{};
        t[0] = in.number(a);
        t[1] = in.number(b);
        t[2] = in.number(c);
        out.push_back(t);
    } while (!in.atEnd());
    return out;
}

void runNavaids(Runner& r, const Step& s) {
    Host& host = theHost(r);
    // The list is read only when the line runs, from a path relative to the runner's base folder.
    // The aircraft is then refreshed from the model.
    host.flight().setNavaids(readNavaids(r.baseDir / s.name));
    host.refreshAircraft();
}

void parseNavaids(LineReader& in, Step& s) { s.name = in.any("navaid list file"); }

void parseTune(LineReader& in, Step& s) {
    const int receiver = readReceiver(in);
    const std::string ident = in.word("station identifier");
    // Not tried on a scratch model: the station identifier is checked only when the line runs.
    s.command = [receiver, ident](Host& h) { h.flight().tuneDme(receiver, ident); };
}

void parseUntune(LineReader& in, Step& s) {
    const int receiver = readReceiver(in);
    modelCommand(in, s, [receiver](FlightModel& m, AircraftState&) { m.untuneDme(receiver); });
}

void parseWind(LineReader& in, Step& s) {
    // `wind layers` sets a profile on the model. A single wind checks 0 to 360 degrees and 0 to
    // 400 knots, then sets two host quantities.
    if (in.accept("layers")) {
        std::vector<WindLayer> layers;
        for (const auto& t : readTriples(in, "layer altitude", "wind from", "wind speed")) layers.push_back({t[0], t[1], t[2]});
        modelCommand(in, s, [layers](FlightModel& m, AircraftState&) { m.setWindProfile(layers); });
        return;
    }
    const double from = in.number("wind from (degrees)");
    const double speed = in.number("wind speed (knots)");
    if (from < 0 || from > 360) in.fail("wind from must be 0 to 360 degrees");
    if (speed < 0 || speed > 400) in.fail("wind speed must be 0 to 400 knots");
    s.command = [from, speed](Host& h) {
        h.setQuantity("windfrom", from);
        h.setQuantity("windspeed", speed);
    };
}

void parseMagvar(LineReader& in, Step& s) {
    // `magvar table` hands the points to the model. A single east-positive value must lie between
    // -180 and 180.
    if (in.accept("table")) {
        std::vector<VariationPoint> points;
        for (const auto& t : readTriples(in, "latitude", "longitude", "variation")) points.push_back({t[0], t[1], t[2]});
        modelCommand(in, s, [points](FlightModel& m, AircraftState&) { m.setVariationTable(points); });
        return;
    }
    const double east = in.number("variation (degrees, east positive)");
    if (east < -180 || east > 180) in.fail("variation must be -180 to 180 degrees");
    s.command = [east](Host& h) { h.setQuantity("magvar", east); };
}

void parseTas(LineReader& in, Step& s) {
    const double knots = in.number("true airspeed (knots)");
    // The speed is tried through the model's setter, but the run sets the host's `tas` quantity.
    checkOnScratch(in, [knots](FlightModel& m, AircraftState& a) { m.setTrueAirspeed(a, knots); });
    s.command = [knots](Host& h) { h.setQuantity("tas", knots); };
}

void parseMach(LineReader& in, Step& s) {
    const double mach = in.number("Mach number");
    // Only the 0 to 2.5 range is checked here.
    if (mach < 0 || mach > 2.5) in.fail("Mach must be 0 to 2.5");
    s.command = [mach](Host& h) { h.setQuantity("mach", mach); };
}

void parseOat(LineReader& in, Step& s) {
    const double celsius = in.number("outside air temperature (degrees C)");
    // The same refusal that `set oat` applies.
    if (auto why = Aircraft::refusal("oat", celsius)) in.fail(*why);
    s.command = [celsius](Host& h) { h.setQuantity("oat", celsius); };
}

void parseIsa(LineReader& in, Step& s) {
    // The line reads `isa deviation N`.
    in.keyword("deviation");
    const double deviation = in.number("deviation from ISA (degrees C)");
    modelCommand(in, s, [deviation](FlightModel& m, AircraftState& a) { m.setIsaDeviation(a, deviation); });
}

void parseTaxi(LineReader& in, Step& s) {
    // 15 knots when no speed is given.
    const double knots = optionalNumber(in, "taxi speed (knots)", 15.0);
    modelCommand(in, s, [knots](FlightModel& m, AircraftState&) { m.taxi(knots); });
}

void parseTakeoff(LineReader& in, Step& s) {
    // Rotation at 150 knots when no speed is given.
    const double rotate = optionalNumber(in, "rotation speed (knots)", 150.0);
    modelCommand(in, s, [rotate](FlightModel& m, AircraftState&) { m.takeoff(rotate); });
}

// `climb` to a level below the aircraft (or `descend` above it) is almost
// always a typing mistake, so the direction is checked when the line runs.
void parseAltitudeChange(LineReader& in, Step& s, bool up) {
    const double feet = in.number("altitude (feet)");
    // The default rate is 2000 ft/min up and 1500 ft/min down. The scratch check covers feet and
    // rate; the direction needs the live altitude.
    const double rate = optionalNumber(in, "rate (feet per minute)", up ? 2000.0 : 1500.0);
    checkOnScratch(in, [feet, rate](FlightModel& m, AircraftState&) { m.changeAltitude(feet, rate); });
    s.command = [feet, rate, up](Host& h) {
        const double now = h.aircraft().state().altitudeFeet;
        // At 10000 ft, `climb 8000` throws and points to `descend`. A target equal to the current
        // altitude passes in both directions.
        if (up ? feet < now : feet > now)
            throw HostError(std::string(up ? "climb" : "descend") + " to " + formatNumber(feet) + " ft: the aircraft is at " +
                            formatNumber(now) + " ft; use " + (up ? "descend" : "climb"));
        h.flight().changeAltitude(feet, rate);
    };
}
void parseClimb(LineReader& in, Step& s) { parseAltitudeChange(in, s, true); }
void parseDescend(LineReader& in, Step& s) { parseAltitudeChange(in, s, false); }

void parseSpeed(LineReader& in, Step& s) {
    // `hold` and `throttles` take no numbers. Otherwise `mach` or `tas` gives the target, with an
    // acceleration that defaults to 1 knot per second.
    if (in.accept("hold")) return modelCommand(in, s, [](FlightModel& m, AircraftState&) { m.holdSpeed(); });
    if (in.accept("throttles")) return modelCommand(in, s, [](FlightModel& m, AircraftState&) { m.useThrottles(); });
    const bool mach = eitherWord(in, "mach", "tas");
    const double value = in.number(mach ? "Mach number" : "true airspeed (knots)");
    const double acceleration = optionalNumber(in, "acceleration (knots per second)", 1.0);
    modelCommand(in, s, [mach, value, acceleration](FlightModel& m, AircraftState&) {
        if (mach)
            m.changeSpeedMach(value, acceleration);
        else
            m.changeSpeedTas(value, acceleration);
    });
}

void parseLand(LineReader& in, Step& s) {
    // The field elevation defaults to 0 ft and the descent rate to 1500 ft/min.
    const double field = optionalNumber(in, "field elevation (feet)", 0.0);
    const double rate = optionalNumber(in, "descent rate (feet per minute)", 1500.0);
    modelCommand(in, s, [field, rate](FlightModel& m, AircraftState&) { m.land(field, rate); });
}

// `engines on [N]`: the aircraft has N engines (default: as many as now) and
// all of them run; only the first four have running indicators.
void parseEngines(LineReader& in, Step& s) {
    const bool on = eitherWord(in, "on", "off");
    // -1 means no count was given, so the engine count stays as it is.
    const int64_t count = in.atEnd() ? -1 : in.integer("engine count", 0, 64);
    s.command = [on, count](Host& h) {
        // The count is set first so that n uses the new count: `engines on 6` sets 6 engines and
        // switches engine1 to engine4 on.
        if (count >= 0) h.setQuantity("engines", double(count));
        const int n = std::min(h.aircraft().state().engineCount, 4);
        for (int e = 1; e <= n; ++e) h.setQuantity("engine" + std::to_string(e), on ? 1.0 : 0.0);
    };
}

void parseEngine(LineReader& in, Step& s) {
    // Only engines 1 to 4 can be named, matching the four switched by `engines`.
    const int64_t engine = in.integer("engine number", 1, 4);
    const bool on = eitherWord(in, "on", "off");
    s.command = [engine, on](Host& h) { h.setQuantity("engine" + std::to_string(engine), on ? 1.0 : 0.0); };
}

void parseBrake(LineReader& in, Step& s) {
    // `set` writes 32767 and `release` writes 0.
    const double position = eitherWord(in, "set", "release") ? 32767.0 : 0.0;
    s.command = [position](Host& h) { h.setQuantity("parkingbrake", position); };
}

void parseHeading(LineReader& in, Step& s) {
    in.keyword("hold");
    const bool on = eitherWord(in, "on", "off");
    modelCommand(in, s, [on](FlightModel& m, AircraftState&) { m.setHeadingHold(on); });
}

// Sent through the host's key-event service, exactly as a module sends it.
void parseAutopilot(LineReader& in, Step& s) {
    in.keyword("heading");
    // Any int32 is accepted here; no range of degrees is checked.
    const auto heading = int32_t(in.integer("heading in whole degrees", INT32_MIN, INT32_MAX));
    s.command = [heading](Host& h) { h.serviceSendKeyEvent(kSetAutopilotHeadingEvent, heading); };
}

// SECONDS, or H:MM or H:MM:SS.
void parseFly(LineReader& in, Step& s) {
    // A word without a colon is plain seconds and may be fractional. With colons, `1:30` is 1 h 30
    // min, i.e. 5400 s, and `1:02:03` is 3723 s.
    const std::string w = in.word("duration (seconds or H:MM:SS)");
    if (w.find(':') == std::string::npos) {
        auto v = parseNumber(w);
        if (!v) in.fail("expected a duration in seconds or as H:MM:SS, got '" + w + "'");
        s.number = *v;
    } else {
        std::vector<int64_t> parts;
        std::size_t start = 0;
        while (true) {
            const std::size_t colon = w.find(':', start);
            auto part = parseInteger(w.substr(start, colon - start));
            // Parts after the first must be 0 to 59, and a fourth part fails before it is stored.
            if (!part || *part < 0 || (!parts.empty() && *part > 59) || parts.size() == 3)
                in.fail("expected a duration in seconds or as H:MM:SS, got '" + w + "'");
            parts.push_back(*part);
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
        // Missing minutes or seconds count as 0.
        parts.resize(3, 0);
        s.number = double(parts[0]) * 3600.0 + double(parts[1]) * 60.0 + double(parts[2]);
    }
    if (s.number < 0 || s.number > 1e7) in.fail("a flight must last 0 to 10000000 seconds");
}

void runCommand(Runner& r, const Step& s) {
    Host& host = theHost(r);
    // The aircraft is refreshed from the model after each command, so later lines see its effect.
    s.command(host);
    host.refreshAircraft();
}

// Whole seconds as H:MM:SS.
std::string clockText(double seconds) {
    // The fraction is cut off, so 3723.9 s prints `1:02:03`.
    const auto whole = static_cast<int64_t>(seconds);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                  static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60));
    return buffer;
}

std::string hemisphere(double degrees, char positive, char negative, int width) {
    char buffer[32];
    // The sign becomes the letter and the zero padding fills `width` characters: latitude -3.5 at
    // width 6 gives `S03.500`, and longitude 3.5 at width 7 gives `E003.500`.
    std::snprintf(buffer, sizeof buffer, "%c%0*.3f", degrees < 0 ? negative : positive, width, std::fabs(degrees));
    return buffer;
}

void printProgress(Runner& r, const Step& s, double flown, double total) {
    const AircraftState& a = theHost(r).aircraft().state();
    // Dereferenced without a check, so `tas` must always have a value here.
    const double tas = *theHost(r).aircraft().get("tas");
    char values[160];
    // Track and heading are rounded and brought into 0 to 359: 359.6 rounds to 360 and prints 000.
    std::snprintf(values, sizeof values, "%.0f ft, TAS %.0f kt, GS %.0f kt, track %03.0f, heading %03.0f%s", a.altitudeFeet,
                  tas, a.groundSpeedKnots, std::fmod(std::round(a.trackDeg) + 360.0, 360.0),
                  std::fmod(std::round(a.trueHeading) + 360.0, 360.0), a.onGround ? ", on the ground" : "");
    *r.progress << where(r.fileName, s.line) << "fly " << clockText(flown) << " of " << clockText(total) << ": "
                << hemisphere(a.latitude, 'N', 'S', 6) << " " << hemisphere(a.longitude, 'E', 'W', 7) << ", " << values
                << std::endl;
}

// Runs the frames of `run`; a flight longer than a few minutes reports every
// ten simulated minutes and at its end, so a long fast-forward shows it is
// getting somewhere.
void runFly(Runner& r, const Step& s) {
    constexpr double kQuietSeconds = 300.0;
    constexpr double kReportEverySeconds = 600.0;
    Host& host = theHost(r);
    // The frame count comes from the host's framesFor for the requested seconds.
    const int64_t frames = host.framesFor(s.number);
    // Reports need a progress stream and a flight longer than 300 s.
    const bool report = r.progress != nullptr && s.number > kQuietSeconds;
    const double fps = host.options().framesPerSecond;
    // At 30 frames per second, every is 18000 frames. A 3600 s flight then reports at each ten
    // minutes, and its last frame falls on one of those reports, so it is printed once.
    const auto every = std::max<int64_t>(1, static_cast<int64_t>(std::llround(kReportEverySeconds * fps)));
    for (int64_t i = 1; i <= frames; ++i) {
        advanceFrame(r);
        // Flown time is the frame index divided by the frame rate.
        if (report && (i % every == 0 || i == frames)) printProgress(r, s, static_cast<double>(i) / fps, s.number);
    }
}
// Every flight command uses the host. Lines whose parser fills s.command run through runCommand.
const Command kCommands[] = {
    {"set", parseSet, runSet, Role::UsesHost},
    {"navaids", parseNavaids, runNavaids, Role::UsesHost},
    {"tune", parseTune, runCommand, Role::UsesHost},
    {"untune", parseUntune, runCommand, Role::UsesHost},
    {"wind", parseWind, runCommand, Role::UsesHost},
    {"magvar", parseMagvar, runCommand, Role::UsesHost},
    {"tas", parseTas, runCommand, Role::UsesHost},
    {"mach", parseMach, runCommand, Role::UsesHost},
    {"oat", parseOat, runCommand, Role::UsesHost},
    {"isa", parseIsa, runCommand, Role::UsesHost},
    {"taxi", parseTaxi, runCommand, Role::UsesHost},
    {"takeoff", parseTakeoff, runCommand, Role::UsesHost},
    {"climb", parseClimb, runCommand, Role::UsesHost},
    {"descend", parseDescend, runCommand, Role::UsesHost},
    {"speed", parseSpeed, runCommand, Role::UsesHost},
    {"land", parseLand, runCommand, Role::UsesHost},
    {"engines", parseEngines, runCommand, Role::UsesHost},
    {"engine", parseEngine, runCommand, Role::UsesHost},
    {"brake", parseBrake, runCommand, Role::UsesHost},
    {"heading", parseHeading, runCommand, Role::UsesHost},
    {"autopilot", parseAutopilot, runCommand, Role::UsesHost},
    {"fly", parseFly, runFly, Role::UsesHost},
};

}  // namespace

// The flight group has no expectations.
extern const CommandGroup kFlightCommands = {"flight", kCommands, {}};

}  // namespace host::scenario
