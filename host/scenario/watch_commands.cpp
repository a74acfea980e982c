// The aircraft's path against named points: `watch` names a point (or a leg
// between two named points) and from then on the runner keeps, frame by
// frame, the aircraft's closest approach to it (or its largest distance off
// the leg); the expectations read that, the distance now and the time to go
// at the present ground speed. `until` lets frames run until an expectation
// holds, so a scenario can stop at the moment something happens (a leg
// switch) and measure there.
#include <cmath>
#include <limits>

#include "host/scenario/commands.h"

namespace host::scenario {
namespace {

constexpr double kLongestWait = 1e7;  // seconds, as `run`

LatLon readLatLon(LineReader& in) {
    LatLon p;
    p.latitude = in.number("latitude");
    if (p.latitude < -90 || p.latitude > 90) in.fail("latitude must be -90 to 90");
    p.longitude = in.number("longitude");
    if (p.longitude < -180 || p.longitude > 180) in.fail("longitude must be -180 to 180");
    return p;
}

// A name given by `watch` above this line, of the kind asked for.
std::string watchedName(LineReader& in, bool leg) {
    const std::string name = in.word(leg ? "watched leg" : "watched point");
    auto known = in.script().watches.find(name);
    const char* kind = leg ? "leg" : "point";
    if (known == in.script().watches.end())
        in.fail(std::string("no watched ") + kind + " '" + name + "' (watch it first: " +
                (leg ? "watch leg " + name + " FROM TO" : "watch " + name + " LATITUDE LONGITUDE") + ")");
    if (known->second != leg) in.fail("'" + name + "' is a watched " + (leg ? "point" : "leg") + ", not a " + kind);
    return name;
}

// `watch NAME LATITUDE LONGITUDE` or `watch leg NAME FROM TO`.
void parseWatch(LineReader& in, Step& s) {
    s.alternative = in.accept("leg");
    s.name = in.word(s.alternative ? "leg name" : "point name");
    if (!isPointName(s.name) || s.name == "leg")
        in.fail("a watched name starts with a letter or '_' and holds letters, digits, '_' and '-' (and is not 'leg'), got '" +
                s.name + "'");
    auto& watches = in.script().watches;
    auto known = watches.find(s.name);
    if (known != watches.end() && known->second != s.alternative)
        in.fail("'" + s.name + "' is already a watched " + (known->second ? "leg" : "point"));
    if (s.alternative) {
        s.texts = {watchedName(in, false), watchedName(in, false)};
    } else {
        const LatLon p = readLatLon(in);
        s.numbers = {p.latitude, p.longitude};
    }
    watches[s.name] = s.alternative;
}

void runWatch(Runner& r, const Step& s) {
    const AircraftState& now = theHost(r).aircraft().state();
    if (!s.alternative) return r.watch.watchPoint(s.name, {s.numbers[0], s.numbers[1]}, now);
    r.watch.watchLeg(s.name, r.watch.points.at(s.texts[0]).position, r.watch.points.at(s.texts[1]).position, now);
}

// `until SECONDS WHAT ...`: WHAT ... as after `expect`.
void parseUntil(LineReader& in, Step& s) {
    s.limit = in.number("seconds");
    if (s.limit < 0 || s.limit > kLongestWait) in.fail("seconds must be between 0 and 10000000");
    const std::string what = in.word("what to wait for");
    const Command* c = findExpectation(what);
    if (!c) in.fail("unknown expectation '" + what + "'");
    s.awaited = c->action;
    c->parse(in, s);
}

struct ProbeScope {
    Runner& r;
    ProbeScope(Runner& runner, Probe& p) : r(runner) { r.probe = &p; }
    ~ProbeScope() { r.probe = nullptr; }
};

// The expectation is asked before the first frame and after every frame;
// the wait counts as one expectation, failed when the time runs out.
void runUntil(Runner& r, const Step& s) {
    const int64_t frames = theHost(r).framesFor(s.limit);
    Probe probe;
    {
        ProbeScope scope(r, probe);
        for (int64_t i = 0;; ++i) {
            s.awaited(r, s);
            if (probe.held || i == frames) break;
            advanceFrame(r);
        }
    }
    judge(r, s, probe.held, probe.expected + " in " + formatNumber(s.limit) + " s", probe.actual);
}

void parsePointNumber(LineReader& in, Step& s) {
    s.name = watchedName(in, false);
    s.comparison = readOperator(in, true);
    s.number = in.number("value");
    readTolerance(in, s.comparison);
}

void parseLegNumber(LineReader& in, Step& s) {
    s.name = watchedName(in, true);
    s.comparison = readOperator(in, true);
    s.number = in.number("value");
    readTolerance(in, s.comparison);
}

double distanceNow(Runner& r, const std::string& name) {
    return greatCircleNm(aircraftPosition(theHost(r).aircraft().state()), r.watch.points.at(name).position);
}

void runExpectDistance(Runner& r, const Step& s) { expectNumber(r, s, "distance to " + s.name, distanceNow(r, s.name)); }

void runExpectClosest(Runner& r, const Step& s) {
    expectNumber(r, s, "closest approach to " + s.name, r.watch.points.at(s.name).closestNm);
}

// Seconds to the point at the present ground speed, as a navigation unit
// works out its time to go.
void runExpectTimeTo(Runner& r, const Step& s) {
    const double knots = theHost(r).aircraft().state().groundSpeedKnots;
    const double seconds = knots > 0 ? distanceNow(r, s.name) / knots * 3600.0 : std::numeric_limits<double>::infinity();
    expectNumber(r, s, "seconds to " + s.name, seconds);
}

void runExpectOffLeg(Runner& r, const Step& s) {
    expectNumber(r, s, "largest distance off " + s.name, r.watch.legs.at(s.name).largestOffNm);
}

const Command kCommands[] = {
    {"watch", parseWatch, runWatch, Role::UsesHost},
    {"until", parseUntil, runUntil, Role::UsesHost},
};

const Command kExpectations[] = {
    {"distance", parsePointNumber, runExpectDistance, Role::UsesHost},
    {"closest", parsePointNumber, runExpectClosest, Role::UsesHost},
    {"timeto", parsePointNumber, runExpectTimeTo, Role::UsesHost},
    {"crosstrack", parseLegNumber, runExpectOffLeg, Role::UsesHost},
};

}  // namespace

extern const CommandGroup kWatchCommands = {"watch", kCommands, kExpectations};

}  // namespace host::scenario
