// The aircraft as the host keeps it, in ordinary units, and its variables in
// the units the simulator serves them (the modules convert them back).
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host {

// The key event by which a navigation unit sets the autopilot heading
// (magnetic, whole degrees).
inline constexpr int kSetAutopilotHeadingEvent = 66042;

struct AircraftState {
    double latitude = 0.0;  // degrees, north positive
    double longitude = 0.0;  // degrees, east positive, -180..180
    double altitudeFeet = 0.0;
    double trueHeading = 0.0;  // degrees
    double groundSpeedKnots = 0.0;
    double mach = 0.0;
    double outsideAirTempC = 15.0;
    double windFromDegrees = 0.0;
    double windSpeedKnots = 0.0;
    double magneticVariationEast = 0.0;  // degrees, east positive (west negative)
    bool onGround = true;
    double autopilotHeading = 0.0;  // as last received by key event 66042, unchanged
    double dme1Nm = -1.0;
    double dme2Nm = -1.0;
    int engineCount = 4;
    std::array<bool, 4> engineRunning{};
    double parkingBrake = 0.0;  // 0..32767
    std::array<double, 4> throttle{};  // lever variables, 0..16384
    double sideScale = 0.0;  // token 783
    // Worked out by the flight model on every step; no token serves them and
    // setting them means nothing, but scenarios expect on them.
    double trackDeg = 0.0;  // direction over the ground, degrees true
    double bankDeg = 0.0;  // right wing down positive
    double verticalSpeedFpm = 0.0;
};

class Aircraft {
public:
    AircraftState& state() { return state_; }
    const AircraftState& state() const { return state_; }

    // A token's value in host units; `simSeconds` answers token 604. Tokens
    // with no quantity behind them answer what was set with setToken, else 0.
    double tokenValue(int token, double simSeconds) const;
    void setToken(int token, double hostValue);  // overrides a token outright

    // Named quantities in ordinary units, for scenarios ("latitude", "mach",
    // "engine2", ...). Returns false for an unknown or read-only name or a
    // value that is not a finite number. Setting a quantity drops an override
    // of its token. "tas" is the true airspeed the units work out from Mach
    // and temperature; setting it sets the Mach number at the present
    // temperature.
    bool set(const std::string& name, double value);
    std::optional<double> get(const std::string& name) const;
    static std::vector<std::string> names();
    // Names that can be read but not set (what the flight model works out).
    static bool readOnly(const std::string& name);
    // Drops a setToken override of the token that serves the quantity.
    void dropOverride(const std::string& name);
    // The values a settable quantity may be set to, the ranges the host's
    // commands give the same quantity: "altitude must be -1500 to 60000
    // feet" for a value outside it (or not a number), else nothing.
    static std::optional<std::string> refusal(const std::string& name, double value);

    // Acts on a key event the host understands (throttle steps of the
    // quadrant, autopilot heading). Returns false when it ignores the event.
    bool keyEvent(int event, int value);

private:
    AircraftState state_;
    std::map<int, double> overrides_;
};

}  // namespace host
