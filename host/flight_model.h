// The host's flight model: just enough of an aircraft for navigation units
// to fly with. It moves the aircraft over the same spherical earth the units
// use, in the air along great circles (the true heading turns as the
// meridians converge and flips over a pole, so a flight across a pole comes
// out on the other side), turns it the way an autopilot in heading mode does,
// climbs, changes speed, takes off and lands when told, and answers the DME
// receivers.
//
// It works on the host's AircraftState in place, so whatever a scenario sets
// there (position, heading, Mach, engines, throttles, brake) is what the
// next step starts from. Its own state is only what AircraftState has no
// room for: the commands in progress, the bank angle and the settings. It
// writes the track, bank and vertical speed back into the state for those
// who watch the aircraft; nothing reads them from there.
//
// What is primary where:
//  - in the air the true airspeed is (kept in the state as Mach with the
//    outside air temperature); the ground speed is derived from it, the
//    heading and the wind;
//  - on the ground the ground speed is, along the heading (no wind drift);
//    the airspeed is derived as ground speed plus the headwind component.
//  - The outside air temperature is always ISA at the altitude plus a
//    settable deviation; the lapse is 6.5 degrees C per km (1.9812 per
//    1000 ft) up to the tropopause at 36089 ft, -56.5 above, so the two
//    pieces meet exactly.
//  - With a wind profile set, the wind comes from it; with a variation table
//    set, the magnetic variation comes from it; otherwise both stay as the
//    state holds them.
//
// Throttle model (used only when the levers govern the speed, useThrottles):
//   f     = sum over running engines 1..min(count, 4) of throttle/16384,
//           divided by min(count, 4)   (an engine that is off adds nothing)
//   sigma = air density / sea-level ISA density (with the temperature
//           deviation)
//   Veq   = fullThrottleTas * sqrt(f) * sigma^-0.125
//   dTAS/dt = (Veq - TAS) / tau        (first order, tau 30 s by default)
// Thrust is taken to fall with density as sigma^0.75 and drag to grow as
// sigma * TAS^2; equating them gives Veq. So more throttle always means more
// speed, the equilibrium indicated speed falls with altitude
// (sigma^0.375) while the true airspeed rises a little, as for a jet.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "host/aircraft.h"
#include "host/atmosphere.h"
#include "host/navaids.h"

namespace host {

inline constexpr double kStandardGravity = 9.80665;  // m/s^2
inline constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;
// The navigation units read a parking brake above this as set.
inline constexpr double kParkingBrakeSet = 32000.0;
// The fastest true airspeed the model flies, and the largest deviation from
// ISA it takes, either way.
inline constexpr double kMaxTrueAirspeedKnots = 1500.0;
inline constexpr double kMaxIsaDeviationC = 60.0;


// The wind triangle: airspeed along the heading plus the wind (blowing from
// `windFromDeg`) gives the ground vector.
struct GroundVector {
    double speedKnots = 0.0;
    double trackDeg = 0.0;  // 0..360
};
GroundVector groundVector(double trueAirspeed, double trueHeadingDeg, double windFromDeg, double windSpeed);

// A wind profile layer. Between two floors the wind is interpolated
// linearly in altitude, as a vector (so a wind veering through a layer
// turns the short way, and opposite winds pass through calm); below the
// lowest floor the lowest layer holds, above the highest the highest.
struct WindLayer {
    double floorFeet = 0.0;
    double fromDeg = 0.0;
    double speedKnots = 0.0;
};

// A point of a magnetic variation table. Between points the variation is
// the inverse-square-distance weighted mean (distances on a local flat
// projection, longitude scaled by the cosine of the aircraft's latitude);
// at a point it is that point's value.
struct VariationPoint {
    double latitude = 0.0;
    double longitude = 0.0;
    double variationEast = 0.0;  // degrees, west negative
};

enum class HeadingHold {
    standby,  // heading stays until the first 66042 arrives, then `on`
    on,  // turns to the autopilot heading (magnetic) and holds it
    off,  // heading stays; 66042 is still recorded but not flown
};

enum class SpeedControl {
    hold,  // the airspeed stays as it is
    target,  // approach a TAS or Mach at an acceleration, then hold it
    throttle,  // the levers govern (throttle model above)
};

enum class GroundPhase {
    none,  // ground speed stays
    // (with the parking brake set, above 32000, the aircraft brakes to a stop
    // in every phase)
    taxi,  // approach a taxi speed
    takeoff,  // accelerate; leave the ground at the rotation speed
    rollout,  // after touchdown: decelerate to a stop
};

class FlightModel {
public:
    // Moves the aircraft by dt seconds and refreshes every value the model
    // derives (Mach, temperature, ground speed, wind, variation, DME).
    // dt 0 only refreshes; a negative or non-finite dt counts as 0.
    void step(AircraftState& s, double dt);

    // A heading event (66042, set autopilot heading) came: the first one
    // engages the heading hold from standby. In the host the aircraft keeps
    // the value (Aircraft::keyEvent, the one writer of the heading bug) and
    // then tells the model here.
    void headingReceived();
    // The same for a model flown on a state of its own, without an Aircraft
    // (its tests, the benchmarks): 66042 stores the value exactly as received
    // (flying it wraps it into a heading), then as headingReceived. Returns
    // false for any other event.
    bool keyEvent(AircraftState& s, int event, int value);

    // Commands. Each throws HostError for a value out of its range.
    void setHeadingHold(bool on);
    // Approach a ground speed on the heading; releases the parking brake.
    void taxi(double groundSpeedKnots);  // 0..60
    // Accelerates on the ground at `accelerationKnotsPerSecond`; leaves the
    // ground when the airspeed reaches `rotationSpeedKnots`. Releases the
    // parking brake. Without a higher altitude command pending, the
    // aircraft then climbs 1500 ft at 2000 ft/min.
    void takeoff(double rotationSpeedKnots = 150.0, double accelerationKnotsPerSecond = 4.0);
    // Climb or descend to an altitude at a rate; in the air only (given on
    // the ground, it waits for the takeoff).
    void changeAltitude(double altitudeFeet, double rateFeetPerMinute);
    void changeSpeedTas(double trueAirspeedKnots, double accelerationKnotsPerSecond);
    void changeSpeedMach(double mach, double accelerationKnotsPerSecond);
    void holdSpeed();
    void useThrottles();
    // Descends at a rate to the field elevation, touches down and brakes to
    // a stop at `decelerationKnotsPerSecond`.
    void land(double fieldElevationFeet, double descentRateFeetPerMinute = 1500.0,
              double decelerationKnotsPerSecond = 3.0);

    // State helpers that keep the model's invariants.
    double trueAirspeed(const AircraftState& s) const;
    // On the ground also sets the ground speed that gives this airspeed
    // against the headwind (the airspeed follows the ground speed there).
    void setTrueAirspeed(AircraftState& s, double knots);
    // On the ground the ground speed itself. In the air the ground speed
    // follows from the airspeed and the wind, so this sets the true airspeed
    // that gives this ground speed on the present heading; a ground speed
    // below the crosswind component cannot be flown and throws HostError.
    void setGroundSpeed(AircraftState& s, double knots);
    // Sets the temperature deviation so that the outside air temperature at
    // the present altitude is `celsius`; the true airspeed stays.
    void setOutsideAirTemp(AircraftState& s, double celsius);
    // Sets the deviation from ISA itself (-60..60) and the temperature with
    // it; the true airspeed stays. No temperature is worked out and back, so
    // the ends of the range are taken as given.
    void setIsaDeviation(AircraftState& s, double celsius);

    // Settings.
    void setTemperatureDeviation(double celsius);  // -60..60
    void setBankLimit(double degrees);  // 5..45
    void setRollRate(double degreesPerSecond);  // > 0, up to 30
    void setDmeRangeLimit(double nm);  // > 0
    void setFullThrottleTas(double knots);  // > 0
    void setThrottleTimeConstant(double seconds);  // > 0
    void setWindProfile(std::vector<WindLayer> layers);  // empty: wind as set in the state
    void setVariationTable(std::vector<VariationPoint> points);  // empty: variation as set

    // DME receivers 1 and 2. Setting the navaids untunes both.
    void setNavaids(std::vector<Navaid> navaids);
    const std::vector<Navaid>& navaids() const { return navaids_; }
    void tuneDme(int receiver, std::string_view ident);  // HostError for an unknown station
    void untuneDme(int receiver);
    // Makes a receiver show a fixed reading (nautical miles, -1.0 for none)
    // until it is tuned or untuned; for tests of what the units make of a
    // reading no station would give.
    void setDmeReading(int receiver, double nm);

    // Observers.
    double bankDeg() const { return bank_; }
    double verticalSpeedFpm() const { return verticalSpeed_; }
    double elapsedSeconds() const { return elapsed_; }
    HeadingHold headingHold() const { return headingHold_; }
    SpeedControl speedControl() const { return speedControl_; }
    GroundPhase groundPhase() const { return groundPhase_; }
    double temperatureDeviation() const { return temperatureDeviation_; }

private:
    void applyWindProfile(AircraftState& s) const;
    void applyVariationTable(AircraftState& s) const;
    void groundStep(AircraftState& s, double& tas, double dt);
    void airStep(AircraftState& s, double& tas, double dt);
    void turn(AircraftState& s, double tas, double dt);
    double nextAirspeed(const AircraftState& s, double tas, double dt) const;
    void climbOrDescend(AircraftState& s, double tas, double dt);
    void touchDown(AircraftState& s, double tas);
    void leaveGround(AircraftState& s);
    void updateDme(AircraftState& s) const;

    // Settings.
    double temperatureDeviation_ = 0.0;
    double bankLimit_ = 25.0;
    double rollRate_ = 5.0;
    double dmeRangeLimit_ = 199.0;
    double fullThrottleTas_ = 420.0;
    double throttleTimeConstant_ = 30.0;
    std::vector<WindLayer> windProfile_;
    std::vector<VariationPoint> variationTable_;
    std::vector<Navaid> navaids_;
    // Per receiver: a navaid index, or one of these.
    static constexpr int kDmeUntuned = -1;
    static constexpr int kDmeFixedReading = -2;  // shows dmeFixedReading_
    std::array<int, 2> dmeStation_{kDmeUntuned, kDmeUntuned};
    std::array<double, 2> dmeFixedReading_{-1.0, -1.0};

    // Commands in progress.
    HeadingHold headingHold_ = HeadingHold::standby;
    SpeedControl speedControl_ = SpeedControl::hold;
    double speedTarget_ = 0.0;  // knots TAS, or Mach when speedTargetIsMach_
    bool speedTargetIsMach_ = false;
    double speedAcceleration_ = 0.0;  // knots per second
    bool altitudeTargetSet_ = false;
    double altitudeTarget_ = 0.0;
    double climbRate_ = 0.0;  // feet per minute, positive
    bool landing_ = false;
    double rolloutDeceleration_ = 3.0;
    GroundPhase groundPhase_ = GroundPhase::none;
    double taxiSpeed_ = 0.0;
    double rotationSpeed_ = 150.0;
    double takeoffAcceleration_ = 4.0;
    bool releaseBrake_ = false;  // at the next ground step

    // Motion state beyond AircraftState.
    double bank_ = 0.0;  // degrees, right wing down positive
    double verticalSpeed_ = 0.0;  // feet per minute, last step
    double elapsed_ = 0.0;
};

}  // namespace host
