// The aircraft state and the simulator variables derived from it.
//
// The state is kept in ordinary units (degrees, knots, feet). Each token is
// served in the simulator's own units, so that a module applying the
// simulator's conversion gets the ordinary value back: latitude 10 degrees is
// served as 10 / 8.998425275459816e-6, and so on.
#include "host/aircraft.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "host/atmosphere.h"

namespace host {
namespace {

constexpr double kLatitudeUnit = 8.998425275459816e-6;  // degrees per unit of token 71
constexpr double kLongitudeUnit = 1.278976924368144e-12;  // degrees per unit of token 72
constexpr double kKnotsPerFootPerSecond = 0.5925311810390022;
constexpr double kMachUnits = 20480.0;  // token 64 units per Mach
constexpr double kFeetPerMetre = 3.28084;

constexpr double kThrottleMax = 16384.0;
// The quadrant's lever clicks move a lever a thirty-second of its travel, so
// 32 clicks take it from idle to full.
constexpr double kThrottleStep = kThrottleMax / 32.0;

enum : int {
    TOKEN_DME1 = 31,
    TOKEN_DME2 = 35,
    TOKEN_ON_GROUND = 60,
    TOKEN_MACH = 64,
    TOKEN_LATITUDE = 71,
    TOKEN_LONGITUDE = 72,
    TOKEN_ALTITUDE = 73,
    TOKEN_MAGVAR = 82,
    TOKEN_TRUE_HEADING = 86,
    TOKEN_AP_HEADING = 107,
    TOKEN_THROTTLE1 = 128,  // + 35 per engine
    TOKEN_ENGINE_COUNT = 267,
    TOKEN_PARKING_BRAKE = 323,
    TOKEN_OAT = 341,
    TOKEN_WIND_SPEED = 343,
    TOKEN_WIND_FROM = 344,
    TOKEN_GROUND_SPEED = 551,
    TOKEN_ENGINE1_RUNNING = 566,  // + 10 per engine
    TOKEN_SIM_TIME = 604,
    TOKEN_SIDE_SCALE = 783,

    EVENT_THROTTLE1_INCR = 65964,  // + 5 per engine
    EVENT_THROTTLE1_DECR = 65966,  // + 5 per engine
    EVENT_THROTTLES_INCR = 65607,
    EVENT_THROTTLES_DECR = 65615,
};

int throttleToken(int engine) { return TOKEN_THROTTLE1 + 35 * engine; }  // engine 0..3
int engineRunningToken(int engine) { return TOKEN_ENGINE1_RUNNING + 10 * engine; }

// One named quantity: its ordinary value, and the token that serves it (so
// that setting the quantity by name drops an override of that token). A
// quantity without a setter is read-only; its token is 0.
struct Quantity {
    std::string name;
    int token;
    std::function<double(const AircraftState&)> get;
    std::function<void(AircraftState&, double)> set;
};

double wrapLongitude(double lon) {
    lon = std::fmod(lon, 360.0);
    if (lon > 180.0) lon -= 360.0;
    if (lon < -180.0) lon += 360.0;
    return lon;
}

const std::vector<Quantity>& quantities() {
    static const std::vector<Quantity> table = [] {
        using S = AircraftState;
        std::vector<Quantity> q = {
            {"latitude", TOKEN_LATITUDE, [](const S& s) { return s.latitude; }, [](S& s, double v) { s.latitude = v; }},
            {"longitude", TOKEN_LONGITUDE, [](const S& s) { return s.longitude; },
             [](S& s, double v) { s.longitude = wrapLongitude(v); }},
            {"altitude", TOKEN_ALTITUDE, [](const S& s) { return s.altitudeFeet; }, [](S& s, double v) { s.altitudeFeet = v; }},
            {"heading", TOKEN_TRUE_HEADING, [](const S& s) { return s.trueHeading; }, [](S& s, double v) { s.trueHeading = v; }},
            {"groundspeed", TOKEN_GROUND_SPEED, [](const S& s) { return s.groundSpeedKnots; },
             [](S& s, double v) { s.groundSpeedKnots = v; }},
            {"mach", TOKEN_MACH, [](const S& s) { return s.mach; }, [](S& s, double v) { s.mach = v; }},
            // The units' own product of Mach and the speed of sound, so what
            // a scenario expects is what the units read.
            {"tas", TOKEN_MACH, [](const S& s) { return s.mach * speedOfSoundKnots(s.outsideAirTempC); },
             [](S& s, double v) { s.mach = v / speedOfSoundKnots(s.outsideAirTempC); }},
            {"track", 0, [](const S& s) { return s.trackDeg; }, nullptr},
            {"bank", 0, [](const S& s) { return s.bankDeg; }, nullptr},
            {"verticalspeed", 0, [](const S& s) { return s.verticalSpeedFpm; }, nullptr},
            {"oat", TOKEN_OAT, [](const S& s) { return s.outsideAirTempC; }, [](S& s, double v) { s.outsideAirTempC = v; }},
            {"windfrom", TOKEN_WIND_FROM, [](const S& s) { return s.windFromDegrees; }, [](S& s, double v) { s.windFromDegrees = v; }},
            {"windspeed", TOKEN_WIND_SPEED, [](const S& s) { return s.windSpeedKnots; }, [](S& s, double v) { s.windSpeedKnots = v; }},
            {"magvar", TOKEN_MAGVAR, [](const S& s) { return s.magneticVariationEast; },
             [](S& s, double v) { s.magneticVariationEast = v; }},
            {"onground", TOKEN_ON_GROUND, [](const S& s) { return s.onGround ? 1.0 : 0.0; }, [](S& s, double v) { s.onGround = v != 0.0; }},
            {"apheading", TOKEN_AP_HEADING, [](const S& s) { return s.autopilotHeading; }, [](S& s, double v) { s.autopilotHeading = v; }},
            {"dme1", TOKEN_DME1, [](const S& s) { return s.dme1Nm; }, [](S& s, double v) { s.dme1Nm = v; }},
            {"dme2", TOKEN_DME2, [](const S& s) { return s.dme2Nm; }, [](S& s, double v) { s.dme2Nm = v; }},
            {"engines", TOKEN_ENGINE_COUNT, [](const S& s) { return double(s.engineCount); },
             [](S& s, double v) { s.engineCount = static_cast<int>(std::clamp(v, 0.0, 64.0)); }},
            {"parkingbrake", TOKEN_PARKING_BRAKE, [](const S& s) { return s.parkingBrake; }, [](S& s, double v) { s.parkingBrake = v; }},
            {"sidescale", TOKEN_SIDE_SCALE, [](const S& s) { return s.sideScale; }, [](S& s, double v) { s.sideScale = v; }},
        };
        for (int e = 0; e < 4; ++e) {
            q.push_back({"engine" + std::to_string(e + 1), engineRunningToken(e),
                         [e](const S& s) { return s.engineRunning[e] ? 1.0 : 0.0; },
                         [e](S& s, double v) { s.engineRunning[e] = v != 0.0; }});
            q.push_back({"throttle" + std::to_string(e + 1), throttleToken(e), [e](const S& s) { return s.throttle[e]; },
                         [e](S& s, double v) { s.throttle[e] = v; }});
        }
        return q;
    }();
    return table;
}

const Quantity* findQuantity(const std::string& name) {
    for (const Quantity& q : quantities())
        if (q.name == name) return &q;
    return nullptr;
}

void stepThrottle(AircraftState& s, int engine, double delta) {
    s.throttle[engine] = std::clamp(s.throttle[engine] + delta, 0.0, kThrottleMax);
}

}  // namespace

double Aircraft::tokenValue(int token, double simSeconds) const {
    auto overridden = overrides_.find(token);
    if (overridden != overrides_.end()) return overridden->second;
    const AircraftState& s = state_;
    switch (token) {
        case TOKEN_LATITUDE: return s.latitude / kLatitudeUnit;
        // The simulator serves longitude as 0..360 east; the module subtracts
        // 360 above 180.
        case TOKEN_LONGITUDE: return (s.longitude < 0.0 ? s.longitude + 360.0 : s.longitude) / kLongitudeUnit;
        case TOKEN_TRUE_HEADING: return s.trueHeading;
        case TOKEN_GROUND_SPEED: return s.groundSpeedKnots / kKnotsPerFootPerSecond;
        case TOKEN_MACH: return s.mach * kMachUnits;
        case TOKEN_OAT: return s.outsideAirTempC;
        case TOKEN_WIND_FROM: return s.windFromDegrees;
        case TOKEN_WIND_SPEED: return s.windSpeedKnots;
        // Served in 0..360 with east positive: west 10 is 350.
        case TOKEN_MAGVAR: return s.magneticVariationEast < 0.0 ? s.magneticVariationEast + 360.0 : s.magneticVariationEast;
        case TOKEN_ON_GROUND: return s.onGround ? 1.0 : 0.0;
        case TOKEN_AP_HEADING: return s.autopilotHeading;
        case TOKEN_DME1: return s.dme1Nm;
        case TOKEN_DME2: return s.dme2Nm;
        case TOKEN_SIM_TIME: return simSeconds;
        case TOKEN_ALTITUDE: return s.altitudeFeet / kFeetPerMetre;
        case TOKEN_ENGINE_COUNT: return s.engineCount;
        case TOKEN_PARKING_BRAKE: return s.parkingBrake;
        case TOKEN_SIDE_SCALE: return s.sideScale;
        default: break;
    }
    for (int e = 0; e < 4; ++e) {
        if (token == throttleToken(e)) return s.throttle[e];
        if (token == engineRunningToken(e)) return s.engineRunning[e] ? 1.0 : 0.0;
    }
    return 0.0;
}

void Aircraft::setToken(int token, double hostValue) { overrides_[token] = hostValue; }

bool Aircraft::set(const std::string& name, double value) {
    const Quantity* q = findQuantity(name);
    if (q == nullptr || !q->set || !std::isfinite(value)) return false;
    q->set(state_, value);
    overrides_.erase(q->token);
    return true;
}

std::optional<double> Aircraft::get(const std::string& name) const {
    const Quantity* q = findQuantity(name);
    if (q == nullptr) return std::nullopt;
    return q->get(state_);
}

std::vector<std::string> Aircraft::names() {
    std::vector<std::string> out;
    for (const Quantity& q : quantities()) out.push_back(q.name);
    return out;
}

void Aircraft::dropOverride(const std::string& name) {
    const Quantity* q = findQuantity(name);
    if (q != nullptr && q->set) overrides_.erase(q->token);
}

namespace {

struct SettableRange {
    const char* name;
    double lo, hi;
    const char* unit;
};

// As the commands take them: `climb` the altitude, `wind` the wind, `taxi`
// and the speed commands the speeds, `engines` the count, `brake` the
// parking brake, and the temperature as ISA at those altitudes within the
// 60 degrees of deviation the model takes.
constexpr SettableRange kSettable[] = {
    {"latitude", -90, 90, "degrees"},
    {"longitude", -180, 180, "degrees"},
    {"altitude", -1500, 60000, "feet"},
    {"heading", 0, 360, "degrees"},
    {"groundspeed", 0, 1500, "knots"},
    {"mach", 0, 2.5, ""},
    {"tas", 0, 1500, "knots"},
    {"oat", -116.5, 78, "degrees C"},
    {"windfrom", 0, 360, "degrees"},
    {"windspeed", 0, 400, "knots"},
    {"magvar", -180, 180, "degrees"},
    {"onground", 0, 1, ""},
    {"apheading", -2147483648.0, 2147483647.0, "degrees"},
    {"dme1", -1, 10800, "nautical miles"},
    {"dme2", -1, 10800, "nautical miles"},
    {"engines", 0, 64, ""},
    {"parkingbrake", 0, 32767, ""},
    {"sidescale", -1, 1, ""},
    {"engine1", 0, 1, ""},
    {"engine2", 0, 1, ""},
    {"engine3", 0, 1, ""},
    {"engine4", 0, 1, ""},
    {"throttle1", 0, 16384, ""},
    {"throttle2", 0, 16384, ""},
    {"throttle3", 0, 16384, ""},
    {"throttle4", 0, 16384, ""},
};

std::string rangeNumber(double v) {
    std::ostringstream out;
    out.precision(12);
    out << v;
    return out.str();
}

}  // namespace

std::optional<std::string> Aircraft::refusal(const std::string& name, double value) {
    for (const SettableRange& r : kSettable) {
        if (name != r.name) continue;
        if (std::isfinite(value) && value >= r.lo && value <= r.hi) return std::nullopt;
        return name + " must be " + rangeNumber(r.lo) + " to " + rangeNumber(r.hi) + (*r.unit ? " " : "") + r.unit;
    }
    return std::nullopt;
}

bool Aircraft::readOnly(const std::string& name) {
    const Quantity* q = findQuantity(name);
    return q != nullptr && !q->set;
}

// Throttle events: 65964 + 5(n-1) raises lever n by one step, 65966 + 5(n-1)
// lowers it; 65607 and 65615 move all four. A step is 512 of the lever's
// 0..16384, and the lever stops at both ends. 66042 sets the autopilot
// heading to the event's value exactly as sent: the simulator is what the
// modules talk to, and a scenario should see what they sent, unwrapped.
bool Aircraft::keyEvent(int event, int value) {
    auto moved = [&](int engine, double delta) {
        stepThrottle(state_, engine, delta);
        overrides_.erase(throttleToken(engine));
    };
    for (int e = 0; e < 4; ++e) {
        if (event == EVENT_THROTTLE1_INCR + 5 * e) return moved(e, kThrottleStep), true;
        if (event == EVENT_THROTTLE1_DECR + 5 * e) return moved(e, -kThrottleStep), true;
    }
    switch (event) {
        case EVENT_THROTTLES_INCR:
            for (int e = 0; e < 4; ++e) moved(e, kThrottleStep);
            return true;
        case EVENT_THROTTLES_DECR:
            for (int e = 0; e < 4; ++e) moved(e, -kThrottleStep);
            return true;
        case kSetAutopilotHeadingEvent:
            state_.autopilotHeading = value;
            overrides_.erase(TOKEN_AP_HEADING);
            return true;
        default: return false;
    }
}

}  // namespace host
