#include "host/flight_model.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "host/host_error.h"

namespace host {

namespace {

constexpr double kTaxiAcceleration = 2.0;  // knots per second, either way
constexpr double kBrakeDeceleration = 6.0;  // knots per second with the parking brake set
constexpr double kInitialClimbFeet = 1500.0;
constexpr double kInitialClimbRate = 2000.0;
// Below this the turn-rate formula would let a slow aircraft spin on the spot.
constexpr double kMinimumTurnSpeed = 60.0;

double wrap360(double deg) {
    deg = std::fmod(deg, 360.0);
    return deg < 0 ? deg + 360.0 : deg;
}

double wrap180(double deg) {
    deg = wrap360(deg);
    return deg > 180.0 ? deg - 360.0 : deg;
}

double moveToward(double value, double goal, double maxChange) {
    if (value < goal) return std::min(value + maxChange, goal);
    return std::max(value - maxChange, goal);
}

// Component of the wind blowing against the nose, knots.
double headwind(const AircraftState& s) {
    return s.windSpeedKnots * std::cos((s.windFromDegrees - s.trueHeading) * kDegToRad);
}

// Bank-limited turn rate in degrees per second at a bank angle.
double turnRateDeg(double bankDeg, double tas) {
    const double v = std::max(tas, kMinimumTurnSpeed) * kMetresPerSecondPerKnot;
    return kStandardGravity * std::tan(bankDeg * kDegToRad) / v * kRadToDeg;
}

double bankForTurnRate(double rateDeg, double tas) {
    const double v = std::max(tas, kMinimumTurnSpeed) * kMetresPerSecondPerKnot;
    return std::atan(rateDeg * kDegToRad * v / kStandardGravity) * kRadToDeg;
}

void require(bool ok, const std::string& what) {
    if (!ok) throw HostError(what);
}

bool finite(double x) { return std::isfinite(x); }

// A speed for a message: to a tenth of a knot, without trailing zeros.
std::string knotsText(double knots) {
    std::ostringstream out;
    out << std::round(knots * 10.0) / 10.0 << " knots";
    return out.str();
}

}  // namespace

GroundVector groundVector(double trueAirspeed, double trueHeadingDeg, double windFromDeg, double windSpeed) {
    const double h = trueHeadingDeg * kDegToRad, w = windFromDeg * kDegToRad;
    // The wind blows from W, so its velocity points to W + 180.
    const double east = trueAirspeed * std::sin(h) - windSpeed * std::sin(w);
    const double north = trueAirspeed * std::cos(h) - windSpeed * std::cos(w);
    return {std::hypot(east, north), wrap360(std::atan2(east, north) * kRadToDeg)};
}

// ---------------------------------------------------------------------------
// Step

void FlightModel::step(AircraftState& s, double dt) {
    if (!(dt > 0) || !finite(dt)) dt = 0.0;
    elapsed_ += dt;
    double tas = trueAirspeed(s);  // from the Mach and temperature the state holds now
    applyWindProfile(s);
    applyVariationTable(s);
    if (s.onGround)
        groundStep(s, tas, dt);
    else
        airStep(s, tas, dt);
    s.outsideAirTempC = isaTemperatureC(s.altitudeFeet) + temperatureDeviation_;
    s.mach = tas / speedOfSoundKnots(s.outsideAirTempC);
    s.bankDeg = bank_;
    s.verticalSpeedFpm = verticalSpeed_;
    updateDme(s);
}

void FlightModel::groundStep(AircraftState& s, double& tas, double dt) {
    bank_ = 0.0;
    verticalSpeed_ = 0.0;
    double gs = std::max(s.groundSpeedKnots, 0.0);
    if (releaseBrake_) {  // the crew lets the brake go when told to move
        s.parkingBrake = 0.0;
        releaseBrake_ = false;
    }
    if (s.parkingBrake > kParkingBrakeSet) {
        gs = moveToward(gs, 0.0, kBrakeDeceleration * dt);
    } else if (groundPhase_ == GroundPhase::taxi) {
        gs = moveToward(gs, taxiSpeed_, kTaxiAcceleration * dt);
    } else if (groundPhase_ == GroundPhase::takeoff) {
        gs += takeoffAcceleration_ * dt;
    } else if (groundPhase_ == GroundPhase::rollout) {
        gs = moveToward(gs, 0.0, rolloutDeceleration_ * dt);
        if (gs == 0.0) groundPhase_ = GroundPhase::none;
    }
    if (landing_) {  // a landing commanded on the ground is already done
        landing_ = false;
        altitudeTargetSet_ = false;
    }
    const LatLon next = moveAlongGreatCircle({s.latitude, s.longitude}, s.trueHeading, gs * dt / 3600.0);
    s.latitude = next.latitude;
    s.longitude = next.longitude;
    s.groundSpeedKnots = gs;
    s.trackDeg = wrap360(s.trueHeading);
    // The airspeed follows the ground speed through the wind; it stays within
    // what the model flies, so that no later setting finds it out of range.
    tas = std::clamp(gs + headwind(s), 0.0, kMaxTrueAirspeedKnots);
    if (groundPhase_ == GroundPhase::takeoff && tas >= rotationSpeed_) leaveGround(s);
}

void FlightModel::leaveGround(AircraftState& s) {
    s.onGround = false;
    groundPhase_ = GroundPhase::none;
    if (!altitudeTargetSet_ || altitudeTarget_ <= s.altitudeFeet) {
        altitudeTargetSet_ = true;
        altitudeTarget_ = s.altitudeFeet + kInitialClimbFeet;
        climbRate_ = kInitialClimbRate;
    }
}

void FlightModel::airStep(AircraftState& s, double& tas, double dt) {
    turn(s, tas, dt);
    tas = nextAirspeed(s, tas, dt);
    const GroundVector g = groundVector(tas, s.trueHeading, s.windFromDegrees, s.windSpeedKnots);
    const GreatCircleEnd end =
        followGreatCircle({s.latitude, s.longitude}, g.trackDeg, g.speedKnots * dt / 3600.0);
    // The aircraft keeps to its great circle: the heading turns with the
    // track as the meridians converge, and flips with it over a pole.
    s.trueHeading = wrap360(s.trueHeading + wrap180(end.courseDeg - g.trackDeg));
    s.latitude = end.position.latitude;
    s.longitude = end.position.longitude;
    const GroundVector now = groundVector(tas, s.trueHeading, s.windFromDegrees, s.windSpeedKnots);
    s.groundSpeedKnots = now.speedKnots;
    s.trackDeg = now.trackDeg;
    climbOrDescend(s, tas, dt);
}

// Heading hold: the commanded turn rate is the heading error over a time
// constant, limited to the rate at the bank limit; the bank follows at the
// roll rate. The time constant is long enough that rolling out never needs
// more than the roll rate (the command's bank falls at most at
// sin(2*bank)/(2*tau) rad/s), so the bank keeps up and the heading closes on
// the target exponentially without overshooting it.
void FlightModel::turn(AircraftState& s, double tas, double dt) {
    double wantedBank = 0.0;
    if (headingHold_ == HeadingHold::on) {
        const double target = wrap360(s.autopilotHeading + s.magneticVariationEast);
        const double error = wrap180(target - s.trueHeading);
        const double tau = 1.6 * bankLimit_ / rollRate_;
        const double maxRate = turnRateDeg(bankLimit_, tas);
        wantedBank = bankForTurnRate(std::clamp(error / tau, -maxRate, maxRate), tas);
    }
    bank_ = moveToward(bank_, wantedBank, rollRate_ * dt);
    s.trueHeading = wrap360(s.trueHeading + turnRateDeg(bank_, tas) * dt);
}

double FlightModel::nextAirspeed(const AircraftState& s, double tas, double dt) const {
    switch (speedControl_) {
        case SpeedControl::hold:
            return tas;
        case SpeedControl::target: {
            const double goal = speedTargetIsMach_ ? speedTarget_ * speedOfSoundKnots(s.outsideAirTempC) : speedTarget_;
            return moveToward(tas, goal, speedAcceleration_ * dt);
        }
        case SpeedControl::throttle: {
            const int engines = std::clamp(s.engineCount, 0, 4);
            double sum = 0.0;
            for (int n = 0; n < engines; ++n)
                if (s.engineRunning[n]) sum += std::clamp(s.throttle[n] / 16384.0, 0.0, 1.0);
            const double f = engines > 0 ? sum / engines : 0.0;
            const double sigma = airDensityRatio(s.altitudeFeet, temperatureDeviation_);
            const double equilibrium = fullThrottleTas_ * std::sqrt(f) * std::pow(sigma, -0.125);
            return tas + (equilibrium - tas) * (1.0 - std::exp(-dt / throttleTimeConstant_));
        }
    }
    return tas;
}

void FlightModel::climbOrDescend(AircraftState& s, double tas, double dt) {
    verticalSpeed_ = 0.0;
    if (!altitudeTargetSet_) return;
    const double before = s.altitudeFeet;
    s.altitudeFeet = moveToward(before, altitudeTarget_, climbRate_ / 60.0 * dt);
    if (dt > 0) verticalSpeed_ = (s.altitudeFeet - before) / dt * 60.0;
    if (s.altitudeFeet != altitudeTarget_) return;
    altitudeTargetSet_ = false;
    if (landing_) touchDown(s, tas);
}

void FlightModel::touchDown(AircraftState& s, double tas) {
    s.onGround = true;
    landing_ = false;
    bank_ = 0.0;
    // Along the heading the ground speed carries on from the air; the
    // crosswind part is lost when the wheels take the side load.
    s.groundSpeedKnots = std::max(tas - headwind(s), 0.0);
    groundPhase_ = GroundPhase::rollout;
}

void FlightModel::applyWindProfile(AircraftState& s) const {
    if (windProfile_.empty()) return;
    const double h = s.altitudeFeet;
    size_t upper = 0;
    while (upper < windProfile_.size() && windProfile_[upper].floorFeet <= h) ++upper;
    const WindLayer& hi = windProfile_[std::min(upper, windProfile_.size() - 1)];
    const WindLayer& lo = windProfile_[upper == 0 ? 0 : upper - 1];
    double t = 0.0;
    if (&hi != &lo) t = (h - lo.floorFeet) / (hi.floorFeet - lo.floorFeet);
    const double east = (1 - t) * lo.speedKnots * std::sin(lo.fromDeg * kDegToRad) +
                        t * hi.speedKnots * std::sin(hi.fromDeg * kDegToRad);
    const double north = (1 - t) * lo.speedKnots * std::cos(lo.fromDeg * kDegToRad) +
                         t * hi.speedKnots * std::cos(hi.fromDeg * kDegToRad);
    s.windSpeedKnots = std::hypot(east, north);
    s.windFromDegrees = s.windSpeedKnots > 0 ? wrap360(std::atan2(east, north) * kRadToDeg) : lo.fromDeg;
}

void FlightModel::applyVariationTable(AircraftState& s) const {
    if (variationTable_.empty()) return;
    const double cosLat = std::cos(s.latitude * kDegToRad);
    double weighted = 0.0, weights = 0.0;
    for (const VariationPoint& p : variationTable_) {
        const double dy = p.latitude - s.latitude;
        const double dx = wrap180(p.longitude - s.longitude) * cosLat;
        const double d2 = dx * dx + dy * dy;
        if (d2 < 1e-12) {
            s.magneticVariationEast = p.variationEast;
            return;
        }
        weighted += p.variationEast / d2;
        weights += 1.0 / d2;
    }
    s.magneticVariationEast = weighted / weights;
}

void FlightModel::updateDme(AircraftState& s) const {
    double* out[2] = {&s.dme1Nm, &s.dme2Nm};
    for (int r = 0; r < 2; ++r) {
        const int station = dmeStation_[r];
        if (station == kDmeFixedReading)
            *out[r] = dmeFixedReading_[r];
        else if (station < 0)
            *out[r] = -1.0;
        else
            *out[r] = dmeSlantRangeNm({s.latitude, s.longitude}, s.altitudeFeet, navaids_[station], dmeRangeLimit_);
    }
}

// ---------------------------------------------------------------------------
// Events and commands

void FlightModel::headingReceived() {
    if (headingHold_ == HeadingHold::standby) headingHold_ = HeadingHold::on;
}

bool FlightModel::keyEvent(AircraftState& s, int event, int value) {
    if (event != kSetAutopilotHeadingEvent) return false;
    s.autopilotHeading = value;
    headingReceived();
    return true;
}

void FlightModel::setHeadingHold(bool on) { headingHold_ = on ? HeadingHold::on : HeadingHold::off; }

void FlightModel::taxi(double groundSpeedKnots) {
    require(finite(groundSpeedKnots) && groundSpeedKnots >= 0 && groundSpeedKnots <= 60,
            "taxi speed must be 0 to 60 knots");
    groundPhase_ = GroundPhase::taxi;
    taxiSpeed_ = groundSpeedKnots;
    releaseBrake_ = true;
}

void FlightModel::takeoff(double rotationSpeedKnots, double accelerationKnotsPerSecond) {
    require(finite(rotationSpeedKnots) && rotationSpeedKnots >= 40 && rotationSpeedKnots <= 250,
            "rotation speed must be 40 to 250 knots");
    require(finite(accelerationKnotsPerSecond) && accelerationKnotsPerSecond > 0 && accelerationKnotsPerSecond <= 20,
            "takeoff acceleration must be above 0 and at most 20 knots per second");
    groundPhase_ = GroundPhase::takeoff;
    rotationSpeed_ = rotationSpeedKnots;
    takeoffAcceleration_ = accelerationKnotsPerSecond;
    releaseBrake_ = true;
}

void FlightModel::changeAltitude(double altitudeFeet, double rateFeetPerMinute) {
    require(finite(altitudeFeet) && altitudeFeet >= -1500 && altitudeFeet <= 60000,
            "altitude must be -1500 to 60000 feet");
    require(finite(rateFeetPerMinute) && rateFeetPerMinute > 0 && rateFeetPerMinute <= 10000,
            "climb or descent rate must be above 0 and at most 10000 feet per minute");
    altitudeTargetSet_ = true;
    altitudeTarget_ = altitudeFeet;
    climbRate_ = rateFeetPerMinute;
    landing_ = false;
}

void FlightModel::changeSpeedTas(double trueAirspeedKnots, double accelerationKnotsPerSecond) {
    require(finite(trueAirspeedKnots) && trueAirspeedKnots >= 0 && trueAirspeedKnots <= 1500,
            "true airspeed must be 0 to 1500 knots");
    require(finite(accelerationKnotsPerSecond) && accelerationKnotsPerSecond > 0,
            "acceleration must be above 0 knots per second");
    speedControl_ = SpeedControl::target;
    speedTarget_ = trueAirspeedKnots;
    speedTargetIsMach_ = false;
    speedAcceleration_ = accelerationKnotsPerSecond;
}

void FlightModel::changeSpeedMach(double mach, double accelerationKnotsPerSecond) {
    require(finite(mach) && mach >= 0 && mach <= 2.5, "Mach must be 0 to 2.5");
    changeSpeedTas(0.0, accelerationKnotsPerSecond);
    speedTarget_ = mach;
    speedTargetIsMach_ = true;
}

void FlightModel::holdSpeed() { speedControl_ = SpeedControl::hold; }

void FlightModel::useThrottles() { speedControl_ = SpeedControl::throttle; }

void FlightModel::land(double fieldElevationFeet, double descentRateFeetPerMinute, double decelerationKnotsPerSecond) {
    changeAltitude(fieldElevationFeet, descentRateFeetPerMinute);
    require(finite(decelerationKnotsPerSecond) && decelerationKnotsPerSecond > 0 && decelerationKnotsPerSecond <= 20,
            "landing deceleration must be above 0 and at most 20 knots per second");
    landing_ = true;
    rolloutDeceleration_ = decelerationKnotsPerSecond;
}

// ---------------------------------------------------------------------------
// State helpers and settings

// Mach and temperature worked back into knots can come out a last bit above
// the most the model flies; that is still the airspeed it was given.
double FlightModel::trueAirspeed(const AircraftState& s) const {
    return std::min(s.mach * speedOfSoundKnots(s.outsideAirTempC), kMaxTrueAirspeedKnots);
}

// On the ground the airspeed follows the ground speed, so the ground speed
// is what has to change; an aircraft set up on the ground and then lifted
// off by setting the on-ground flag keeps the airspeed it was given.
void FlightModel::setTrueAirspeed(AircraftState& s, double knots) {
    require(finite(knots) && knots >= 0 && knots <= kMaxTrueAirspeedKnots, "true airspeed must be 0 to 1500 knots");
    s.outsideAirTempC = isaTemperatureC(s.altitudeFeet) + temperatureDeviation_;
    s.mach = knots / speedOfSoundKnots(s.outsideAirTempC);
    if (s.onGround) s.groundSpeedKnots = std::max(knots - headwind(s), 0.0);
}

// In the air: the ground vector is TAS along the heading plus the wind
// velocity v. |TAS h + v| = G gives TAS = -(h.v) + sqrt(G^2 - (h x v)^2),
// the forward root; below the crosswind |h x v|, or below a tailwind, no
// airspeed reaches G.
void FlightModel::setGroundSpeed(AircraftState& s, double knots) {
    require(finite(knots) && knots >= 0 && knots <= 1500, "ground speed must be 0 to 1500 knots");
    if (s.onGround) {
        s.groundSpeedKnots = knots;
        return;
    }
    const double relative = (s.windFromDegrees + 180.0 - s.trueHeading) * kDegToRad;  // wind velocity off the nose
    const double along = s.windSpeedKnots * std::cos(relative);
    const double across = s.windSpeedKnots * std::sin(relative);
    require(knots >= std::fabs(across), "a ground speed of " + knotsText(knots) +
                                            " cannot be flown on this heading with a crosswind of " +
                                            knotsText(std::fabs(across)));
    const double tas = -along + std::sqrt(knots * knots - across * across);
    require(tas >= 0, "a ground speed of " + knotsText(knots) + " is below the tailwind of " + knotsText(along));
    setTrueAirspeed(s, tas);
    s.groundSpeedKnots = groundVector(trueAirspeed(s), s.trueHeading, s.windFromDegrees, s.windSpeedKnots).speedKnots;
}

void FlightModel::setOutsideAirTemp(AircraftState& s, double celsius) {
    const double tas = trueAirspeed(s);
    setTemperatureDeviation(celsius - isaTemperatureC(s.altitudeFeet));
    s.outsideAirTempC = celsius;
    s.mach = tas / speedOfSoundKnots(celsius);
}

void FlightModel::setIsaDeviation(AircraftState& s, double celsius) {
    const double tas = trueAirspeed(s);
    setTemperatureDeviation(celsius);
    s.outsideAirTempC = isaTemperatureC(s.altitudeFeet) + celsius;
    s.mach = tas / speedOfSoundKnots(s.outsideAirTempC);
}

void FlightModel::setTemperatureDeviation(double celsius) {
    require(finite(celsius) && celsius >= -kMaxIsaDeviationC && celsius <= kMaxIsaDeviationC,
            "temperature deviation from ISA must be -60 to 60 degrees C");
    temperatureDeviation_ = celsius;
}

void FlightModel::setBankLimit(double degrees) {
    require(finite(degrees) && degrees >= 5 && degrees <= 45, "bank limit must be 5 to 45 degrees");
    bankLimit_ = degrees;
}

void FlightModel::setRollRate(double degreesPerSecond) {
    require(finite(degreesPerSecond) && degreesPerSecond > 0 && degreesPerSecond <= 30,
            "roll rate must be above 0 and at most 30 degrees per second");
    rollRate_ = degreesPerSecond;
}

void FlightModel::setDmeRangeLimit(double nm) {
    require(finite(nm) && nm > 0, "DME range limit must be above 0 nautical miles");
    dmeRangeLimit_ = nm;
}

void FlightModel::setFullThrottleTas(double knots) {
    require(finite(knots) && knots > 0 && knots <= 1500, "full-throttle airspeed must be above 0 and at most 1500 knots");
    fullThrottleTas_ = knots;
}

void FlightModel::setThrottleTimeConstant(double seconds) {
    require(finite(seconds) && seconds > 0, "throttle time constant must be above 0 seconds");
    throttleTimeConstant_ = seconds;
}

void FlightModel::setWindProfile(std::vector<WindLayer> layers) {
    for (size_t i = 0; i < layers.size(); ++i) {
        const WindLayer& l = layers[i];
        const std::string at = "wind layer " + std::to_string(i + 1) + ": ";
        require(finite(l.floorFeet) && finite(l.fromDeg) && finite(l.speedKnots), at + "values must be numbers");
        require(l.speedKnots >= 0 && l.speedKnots <= 400, at + "speed must be 0 to 400 knots");
        require(i == 0 || l.floorFeet > layers[i - 1].floorFeet, at + "floors must rise from layer to layer");
    }
    windProfile_ = std::move(layers);
}

void FlightModel::setVariationTable(std::vector<VariationPoint> points) {
    for (size_t i = 0; i < points.size(); ++i) {
        const VariationPoint& p = points[i];
        const std::string at = "variation point " + std::to_string(i + 1) + ": ";
        require(finite(p.latitude) && p.latitude >= -90 && p.latitude <= 90, at + "latitude must be -90 to 90");
        require(finite(p.longitude) && p.longitude >= -180 && p.longitude <= 180, at + "longitude must be -180 to 180");
        require(finite(p.variationEast) && p.variationEast >= -180 && p.variationEast <= 180,
                at + "variation must be -180 to 180 degrees");
    }
    variationTable_ = std::move(points);
}

void FlightModel::setNavaids(std::vector<Navaid> navaids) {
    navaids_ = std::move(navaids);
    dmeStation_ = {kDmeUntuned, kDmeUntuned};
}

void FlightModel::tuneDme(int receiver, std::string_view ident) {
    require(receiver == 1 || receiver == 2, "DME receiver must be 1 or 2");
    const int index = findNavaid(navaids_, ident);
    require(index >= 0, "no station '" + std::string(ident) + "' in the navaid list");
    dmeStation_[receiver - 1] = index;
}

void FlightModel::untuneDme(int receiver) {
    require(receiver == 1 || receiver == 2, "DME receiver must be 1 or 2");
    dmeStation_[receiver - 1] = kDmeUntuned;
}

void FlightModel::setDmeReading(int receiver, double nm) {
    require(receiver == 1 || receiver == 2, "DME receiver must be 1 or 2");
    require(finite(nm), "a DME reading must be a number");
    dmeStation_[receiver - 1] = kDmeFixedReading;
    dmeFixedReading_[receiver - 1] = nm;
}

}  // namespace host
