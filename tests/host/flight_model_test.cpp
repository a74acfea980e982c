// The host's flight model: turns, wind, atmosphere, speed, takeoff and
// landing, DME receivers and the navaid list. Expected values are worked out
// here independently of the model's own arithmetic (law of sines and
// cosines for the wind triangle, plain geometry for slant ranges).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "host/flight_model.h"
#include "host/module.h"

namespace host {
namespace {

// run() steps in frames of this size and rounds each duration to whole frames: 20 s is 360 steps.
constexpr double kDt = 1.0 / 18.0;  // the host's default frame
constexpr double kPi = 3.141592653589793;

double rad(double deg) { return deg * kPi / 180.0; }
double deg(double r) { return r * 180.0 / kPi; }

// Signed difference a - b in -180..180.
double angleDiff(double a, double b) {
    // fmod keeps the sign of a - b, so d starts in -360..360 and each fold brings it into range:
    // 10 - 350 gives -340, which becomes 20.
    double d = std::fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// An airborne aircraft at longitude 0 together with the model that steps its state; the
// constructor ends with a step of zero seconds before any case reads the state.
struct Flight {
    FlightModel model;
    AircraftState s;

    Flight(double latitude, double altitudeFeet, double heading, double tas) {
        s.latitude = latitude;
        s.longitude = 0.0;
        s.altitudeFeet = altitudeFeet;
        s.trueHeading = heading;
        s.onGround = false;
        model.setTrueAirspeed(s, tas);
        model.step(s, 0.0);
    }

    void run(double seconds) {
        // lround turns the seconds into a frame count, so a duration need not be a whole number of
        // frames: 31.8 s becomes 572 steps.
        for (int n = static_cast<int>(std::lround(seconds / kDt)); n > 0; --n) model.step(s, kDt);
    }
};

// ---------------------------------------------------------------------------
// Heading hold

struct TurnCase {
    // commandMagnetic is sent as the event's int parameter; expectedTrue is the command plus the
    // east variation, so 90 with -10 gives 80.
    double tas, fromHeading, commandMagnetic, variationEast, expectedTrue;
};

class HeadingHoldTurn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(HeadingHoldTurn, TurnsAtTheBankLimitedRateAndSettlesWithoutOvershoot) {
    const TurnCase c = GetParam();
    Flight f(45.0, 35000.0, c.fromHeading, c.tas);
    f.s.magneticVariationEast = c.variationEast;
    ASSERT_TRUE(f.model.keyEvent(f.s, kSetAutopilotHeadingEvent, static_cast<int>(c.commandMagnetic)));

    // The shorter way round sets both size and direction: 330 to 70 is +100, a right turn across
    // north.
    const double turnSize = std::fabs(angleDiff(c.expectedTrue, c.fromHeading));
    const double direction = angleDiff(c.expectedTrue, c.fromHeading) > 0 ? 1.0 : -1.0;
    // Mid-turn the bank sits at the 25 degree limit; the rate is g tan(bank) / V.
    const double expectedRate = 9.80665 * std::tan(rad(25.0)) / (c.tas * 1852.0 / 3600.0);
    // Runs 40% of the turn's nominal length before measuring. For 90 degrees at 450 kt the rate is
    // 9.80665 * tan 25 / 231.5 m/s, about 0.01975 rad/s or 1.13 deg/s, so this runs about 32 s and
    // the 5 s window ends near 42 degrees into the turn.
    f.run(0.4 * turnSize / deg(expectedRate));
    const double before = f.s.trueHeading;
    f.run(5.0);
    // The heading change over the 5 s window, in radians per second, must be within 3% of the
    // bank-limited rate.
    const double measuredRate = rad(std::fabs(angleDiff(f.s.trueHeading, before))) / 5.0;
    EXPECT_NEAR(measuredRate, expectedRate, 0.03 * expectedRate);

    // Signed so that a positive value means past the target in the turn's direction; starting at
    // -1e9 lets the first frame replace it.
    double worstOvershoot = -1e9;
    for (int n = 0; n < static_cast<int>(300.0 / kDt); ++n) {
        f.model.step(f.s, kDt);
        worstOvershoot = std::max(worstOvershoot, direction * angleDiff(f.s.trueHeading, c.expectedTrue));
    }
    // At no frame in the 300 s may the heading be as much as 1 degree beyond the target.
    EXPECT_LT(worstOvershoot, 1.0);
    EXPECT_NEAR(angleDiff(f.s.trueHeading, c.expectedTrue), 0.0, 1.0);
    const double settled = f.s.trueHeading;
    f.run(120.0);
    // Two more minutes after settling must leave the heading within 0.05 degrees.
    EXPECT_NEAR(angleDiff(f.s.trueHeading, settled), 0.0, 0.05) << "the heading is held";
    // Once the heading is held, the wings must be level again.
    EXPECT_NEAR(f.model.bankDeg(), 0.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Turns, HeadingHoldTurn,
                         ::testing::Values(TurnCase{450, 0, 90, 0, 90},  // right, high and fast
                                           TurnCase{250, 90, 0, 0, 0},  // left
                                           TurnCase{180, 330, 70, 0, 70},  // right across north
                                           TurnCase{300, 170, 90, -10, 80}));  // left to 090 magnetic, 10 W

// The int parameter sent with the event, the east variation, and the true heading that must be
// flown.
struct VariationCase {
    int received;
    double variationEast, expectedTrue;
};

class MagneticToTrue : public ::testing::TestWithParam<VariationCase> {};

TEST_P(MagneticToTrue, FliesTheReceivedMagneticHeadingAsTrueAndKeepsTheValueAsReceived) {
    const VariationCase c = GetParam();
    // Starts 30 degrees to the right of the target, so each case is a 30-degree left turn.
    Flight f(30.0, 20000.0, c.expectedTrue + 30.0, 300.0);
    f.s.magneticVariationEast = c.variationEast;
    f.model.keyEvent(f.s, kSetAutopilotHeadingEvent, c.received);
    f.run(240.0);
    EXPECT_NEAR(angleDiff(f.s.trueHeading, c.expectedTrue), 0.0, 0.5);
    // autopilotHeading keeps the int exactly as received, with no variation applied and no
    // wrapping: 400 stays 400 while 40 is flown.
    EXPECT_EQ(f.s.autopilotHeading, c.received);
}

INSTANTIATE_TEST_SUITE_P(Variation, MagneticToTrue,
                         ::testing::Values(VariationCase{90, -10.0, 80.0},  // west: true = magnetic - 10
                                           VariationCase{90, 10.0, 100.0},  // east
                                           VariationCase{5, -10.0, 355.0},  // across north
                                           VariationCase{360, 0.0, 0.0},  // 360 kept as 360, flown as north
                                           VariationCase{400, 0.0, 40.0}));  // out of range kept, flown wrapped

TEST(HeadingHold, StandbyWaitsForTheFirstHeadingAndOffIgnoresIt) {
    Flight standby(10.0, 10000.0, 200.0, 250.0);
    standby.run(30.0);
    // Only the great circle turns the heading (by 0.002 degrees here).
    EXPECT_NEAR(standby.s.trueHeading, 200.0, 0.01) << "no heading received yet: the default 0 is not flown";
    EXPECT_EQ(standby.model.headingHold(), HeadingHold::standby);

    Flight off(10.0, 10000.0, 200.0, 250.0);
    // With the hold switched off before the event, the value is recorded but not flown.
    off.model.setHeadingHold(false);
    off.model.keyEvent(off.s, kSetAutopilotHeadingEvent, 90);
    off.run(30.0);
    EXPECT_NEAR(off.s.trueHeading, 200.0, 0.01);
    EXPECT_EQ(off.s.autopilotHeading, 90.0) << "the value is still recorded";

    Flight on(10.0, 10000.0, 200.0, 250.0);
    on.model.setHeadingHold(true);  // holds whatever the state's heading bug is
    on.s.autopilotHeading = 180.0;
    on.run(60.0);
    // Switching the hold on flies autopilotHeading as it stands, here 180 written into the state
    // with no event sent.
    EXPECT_NEAR(on.s.trueHeading, 180.0, 0.5);
    EXPECT_FALSE(on.model.keyEvent(on.s, 65964, 0)) << "throttle events are not the model's";
}

// ---------------------------------------------------------------------------
// Wind

struct WindCase {
    // True airspeed in knots, true heading, the direction the wind blows from, and wind speed in
    // knots.
    double tas, heading, windFrom, windSpeed;
};

class WindTriangle : public ::testing::TestWithParam<WindCase> {};

TEST_P(WindTriangle, TrackAndGroundSpeedFollowTheWindTriangle) {
    const WindCase c = GetParam();
    Flight f(0.0, 30000.0, c.heading, c.tas);
    f.s.windFromDegrees = c.windFrom;
    f.s.windSpeedKnots = c.windSpeed;
    f.model.step(f.s, 0.0);
    const LatLon start{f.s.latitude, f.s.longitude};
    f.run(20.0);
    const LatLon end{f.s.latitude, f.s.longitude};

    // Law of cosines for the ground speed, law of sines for the drift; a wind
    // from the right (wind - heading in 0..180) drifts the track left.
    const double rel = rad(c.windFrom - c.heading);
    // Law of cosines on the angle between the heading and the wind's direction. For 450 kt on 000
    // with 100 kt from 090: cos 90 = 0, so gs = sqrt(202500 + 10000), about 461.0 kt.
    const double gs = std::sqrt(c.tas * c.tas + c.windSpeed * c.windSpeed - 2 * c.tas * c.windSpeed * std::cos(rel));
    // For the same case: asin(100 * sin 90 / 461.0) is about 12.5 degrees of drift, so the
    // expected track is 0 - 12.5, about 347.5.
    const double drift = deg(std::asin(c.windSpeed * std::sin(rel) / gs));
    const double expectedTrack = c.heading - drift;

    // The course actually flown over the 20 s must be within 0.02 degrees of that track, and the
    // distance over the time within 0.1% of gs.
    EXPECT_NEAR(angleDiff(initialCourseDeg(start, end), expectedTrack), 0.0, 0.02);
    EXPECT_NEAR(greatCircleNm(start, end) / (20.0 / 3600.0), gs, 0.001 * gs);
    // The state's own ground speed must agree with gs to a millionth of its value.
    EXPECT_NEAR(f.s.groundSpeedKnots, gs, 1e-6 * gs);
    // Drift moves the track, not the heading; over these 20 s near the
    // equator the meridians' convergence turns it by far less than 1e-4.
    EXPECT_NEAR(angleDiff(f.s.trueHeading, c.heading), 0.0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Crosswinds, WindTriangle,
                         ::testing::Values(WindCase{450, 0, 90, 100},  // from the right
                                           WindCase{250, 45, 300, 60},  // from the left, quartering ahead
                                           WindCase{150, 270, 110, 40},  // quartering tail
                                           WindCase{300, 180, 180, 50}));  // pure headwind: no drift

// On the ground the wind is left out: one minute, 1080 frames at 20 kt, moves 1/3 nm along the
// 30-degree heading.
TEST(Wind, OnTheGroundTheAircraftRollsOnItsHeadingWithoutDrift) {
    FlightModel model;
    AircraftState s;
    s.trueHeading = 30.0;
    s.groundSpeedKnots = 20.0;
    s.windFromDegrees = 120.0;  // a full crosswind
    s.windSpeedKnots = 25.0;
    const LatLon start{s.latitude, s.longitude};
    for (int n = 0; n < 18 * 60; ++n) model.step(s, kDt);
    EXPECT_NEAR(initialCourseDeg(start, {s.latitude, s.longitude}), 30.0, 0.01);
    EXPECT_NEAR(greatCircleNm(start, {s.latitude, s.longitude}), 20.0 / 60.0, 1e-6);
    // The ground speed set before stepping is kept exactly.
    EXPECT_EQ(s.groundSpeedKnots, 20.0);
}

// Layers are blended as wind vectors, not by direction and speed apart. Below the lowest layer and
// above the highest, the end layer's wind is used: -500 ft gets 270 at 20, and 50000 ft gets 010
// at 100.
TEST(Wind, ProfileInterpolatesBetweenLayersAsAVector) {
    FlightModel model;
    model.setWindProfile({{0, 270, 20}, {10000, 270, 60}, {30000, 350, 100}, {40000, 10, 100}});
    struct Row {
        double altitude, from, speed;
    };
    // Two 100 kt winds 20 degrees apart blend half and half to 100 * cos 10, about 98.5 kt from
    // 000; averaging the speeds alone would give 100.
    const double acrossNorth = 100 * std::cos(rad(10.0));  // half way from 350 to 010
    for (const Row& r : {Row{-500, 270, 20}, Row{5000, 270, 40}, Row{10000, 270, 60}, Row{35000, 0, acrossNorth},
                         Row{50000, 10, 100}}) {
        AircraftState s;
        s.altitudeFeet = r.altitude;
        model.step(s, 0.0);
        EXPECT_NEAR(angleDiff(s.windFromDegrees, r.from), 0.0, 1e-9) << "at " << r.altitude;
        EXPECT_NEAR(s.windSpeedKnots, r.speed, 1e-9) << "at " << r.altitude;
    }
    // Two layers at the same altitude, or a negative wind speed, make the profile refused.
    EXPECT_THROW(model.setWindProfile({{10000, 270, 20}, {10000, 280, 30}}), HostError);
    EXPECT_THROW(model.setWindProfile({{0, 270, -5}}), HostError);
}

// Both points share the first coordinate and the rows match the second, so the table is searched
// by longitude here; between the points only bounds are checked.
TEST(Variation, TableGivesPointValuesAndBlendsBetweenThem) {
    FlightModel model;
    model.setVariationTable({{0, 0, -10}, {0, 10, 10}});
    AircraftState s;
    // Preset to a value outside the table, so a step that left the field untouched would fail
    // every row.
    s.magneticVariationEast = 99;
    struct Row {
        double longitude, low, high;
    };
    // Halfway between -10 and +10 must give exactly 0; at 2, closer to the -10 point, the value
    // must lie strictly between the two ends.
    for (const Row& r : {Row{0, -10, -10}, Row{10, 10, 10}, Row{5, 0, 0}, Row{2, -9.9, -0.1}}) {
        s.longitude = r.longitude;
        model.step(s, 0.0);
        EXPECT_GE(s.magneticVariationEast, r.low - 1e-9) << "at " << r.longitude;
        EXPECT_LE(s.magneticVariationEast, r.high + 1e-9) << "at " << r.longitude;
    }
    // A point at latitude 95 is refused.
    EXPECT_THROW(model.setVariationTable({{95, 0, 0}}), HostError);
}

// ---------------------------------------------------------------------------
// Atmosphere, Mach and speed

TEST(Atmosphere, IsaTemperatureAndTheUnitsMachConversion) {
    struct Row {
        double altitude, isa;
    };
    // ISA falls from 15 C at sea level and stays at -56.5 C from 36089.24 ft up; at 10000 ft, 15 -
    // 19.812 = -4.812.
    for (const Row& r : {Row{0, 15.0}, Row{10000, -4.812}, Row{36089.24, -56.5}, Row{45000, -56.5}})
        EXPECT_NEAR(isaTemperatureC(r.altitude), r.isa, 0.001) << "at " << r.altitude;

    // Whatever the altitude and deviation, the units' own conversion
    // (38.967854 * Mach * sqrt(OAT + 273.15)) must give the true airspeed back.
    for (double altitude : {0.0, 12000.0, 39000.0}) {
        for (double deviation : {-15.0, 0.0, 20.0}) {
            FlightModel model;
            model.setTemperatureDeviation(deviation);
            AircraftState s;
            s.altitudeFeet = altitude;
            s.onGround = false;
            model.setTrueAirspeed(s, 470.0);
            model.step(s, kDt);
            EXPECT_NEAR(s.outsideAirTempC, isaTemperatureC(altitude) + deviation, 1e-9);
            // Mach is taken by inverting the units' formula: at 0 ft and 0 deviation, 470 /
            // (38.967854 * sqrt(288.15)) is about 0.7105.
            EXPECT_NEAR(38.967854 * s.mach * std::sqrt(s.outsideAirTempC + 273.15), 470.0, 1e-9);
        }
    }
}

// A climb of 25000 ft at 3000 fpm takes 500 s, so the aircraft is level well inside the 600 s run.
TEST(Atmosphere, ClimbingKeepsTheTrueAirspeedAndSetTemperatureKeepsIt) {
    Flight f(0.0, 5000.0, 90.0, 300.0);
    const double machLow = f.s.mach;
    f.model.changeAltitude(30000, 3000);
    f.run(600.0);
    EXPECT_EQ(f.s.altitudeFeet, 30000.0);
    EXPECT_NEAR(f.model.trueAirspeed(f.s), 300.0, 1e-9);
    EXPECT_GT(f.s.mach, machLow) << "colder air, same TAS: higher Mach";

    // The OAT is stored as a deviation from ISA at the current altitude, -30 - (-44.436), about
    // +14.4, and the true airspeed stays 300, so Mach must change with it.
    f.model.setOutsideAirTemp(f.s, -30.0);
    EXPECT_NEAR(f.model.temperatureDeviation(), -30.0 - isaTemperatureC(30000), 1e-9);
    f.run(1.0);
    EXPECT_NEAR(f.s.outsideAirTempC, -30.0, 1e-9);
    EXPECT_NEAR(f.model.trueAirspeed(f.s), 300.0, 1e-9);
}

// At 2 kt per second, 250 kt reaches 270 after 10 s and 300 after 25 s, and must stop there.
TEST(Speed, TargetsAreReachedAtTheAccelerationAndMachIsHeldThroughAClimb) {
    Flight f(0.0, 20000.0, 0.0, 250.0);
    f.model.changeSpeedTas(300.0, 2.0);
    f.run(10.0);
    EXPECT_NEAR(f.model.trueAirspeed(f.s), 270.0, 0.2);
    f.run(30.0);
    EXPECT_NEAR(f.model.trueAirspeed(f.s), 300.0, 1e-9);

    // Mach 0.8 is held through a climb of 15000 ft at 2000 fpm (7.5 minutes), so the true airspeed
    // ends at 0.8 times the speed of sound at 35000 ft.
    f.model.changeSpeedMach(0.8, 2.0);
    f.model.changeAltitude(35000, 2000);
    f.run(600.0);
    EXPECT_NEAR(f.s.mach, 0.8, 1e-9);
    EXPECT_NEAR(f.model.trueAirspeed(f.s), 0.8 * speedOfSoundKnots(isaTemperatureC(35000)), 1e-6);
}

TEST(Speed, ThrottleSetsTheAirspeedMonotonically) {
    // Flies 300 s on the given levers and running engines from 200 kt, checking that the airspeed
    // never reverses, and returns the final true airspeed.
    auto settledTas = [](std::array<double, 4> throttles, std::array<bool, 4> running, double altitude) {
        Flight f(0.0, altitude, 0.0, 200.0);
        f.s.engineRunning = running;
        f.s.throttle = throttles;
        f.model.useThrottles();
        double previous = f.model.trueAirspeed(f.s);
        double direction = 0;
        for (int n = 0; n < static_cast<int>(300.0 / kDt); ++n) {
            f.model.step(f.s, kDt);
            const double tas = f.model.trueAirspeed(f.s);
            // First order: the speed moves one way only, never past its goal.
            if (direction == 0 && tas != previous) direction = tas > previous ? 1 : -1;
            EXPECT_GE(direction * (tas - previous), -1e-9);
            previous = tas;
        }
        return previous;
    };
    const std::array<bool, 4> all{true, true, true, true};
    double last = -1;
    // Each higher lever setting, with all four engines running, must settle faster than the one
    // before.
    for (double t : {0.0, 2000.0, 6000.0, 10000.0, 16384.0}) {
        const double tas = settledTas({t, t, t, t}, all, 30000);
        EXPECT_GT(tas, last) << "throttle " << t;
        last = tas;
    }
    const double full = settledTas({16384, 16384, 16384, 16384}, all, 30000);
    // Same full levers, but with engines 2 and 4 stopped.
    const double twoOff = settledTas({16384, 16384, 16384, 16384}, {true, false, true, false}, 30000);
    EXPECT_LT(twoOff, full) << "engines that are off give no thrust";
}

// ---------------------------------------------------------------------------
// Takeoff, climb and landing

TEST(Phases, TakeoffLeavesTheGroundAtRotationSpeedAndLandingStopsOnTheGround) {
    // The same takeoff with no wind and with a 20 kt headwind: liftoff depends on airspeed, so the
    // ground speed at liftoff must be the headwind lower.
    for (double headwind : {0.0, 20.0}) {
        FlightModel model;
        AircraftState s;
        s.trueHeading = 90.0;
        s.windFromDegrees = 90.0;
        s.windSpeedKnots = headwind;
        s.parkingBrake = 32767;
        model.takeoff(150.0, 4.0);
        double tasAtLiftoff = -1;
        // Stops at the first frame off the ground, or after two minutes.
        for (int n = 0; n < 18 * 120 && tasAtLiftoff < 0; ++n) {
            model.step(s, kDt);
            if (!s.onGround) tasAtLiftoff = model.trueAirspeed(s);
        }
        EXPECT_EQ(s.parkingBrake, 0.0) << "takeoff releases the brake";
        EXPECT_GE(tasAtLiftoff, 150.0);
        // At 4 kt per second one frame adds 4 / 18, about 0.22 kt, so liftoff must come on the
        // first frame at or above 150.
        EXPECT_LT(tasAtLiftoff, 150.0 + 4.0 * kDt + 1e-9) << "headwind " << headwind;
        EXPECT_NEAR(s.groundSpeedKnots, tasAtLiftoff - headwind, 1e-6);

        // Two more minutes in the air, after which the initial climb must sit at exactly 1500 ft.
        for (int n = 0; n < 18 * 120; ++n) model.step(s, kDt);
        EXPECT_FALSE(s.onGround);
        EXPECT_EQ(s.altitudeFeet, 1500.0) << "the initial climb levels off";

        model.land(0.0, 1000.0, 3.0);
        bool touchedDown = false;
        for (int n = 0; n < 18 * 300; ++n) {
            model.step(s, kDt);
            // Checked only on the first frame on the ground.
            if (s.onGround && !touchedDown) {
                touchedDown = true;
                EXPECT_EQ(s.altitudeFeet, 0.0);
                EXPECT_GT(s.groundSpeedKnots, 100.0) << "lands at speed, then brakes";
            }
        }
        EXPECT_TRUE(s.onGround);
        EXPECT_EQ(s.groundSpeedKnots, 0.0);
        // Once stopped, the model's ground phase returns to none.
        EXPECT_EQ(model.groundPhase(), GroundPhase::none);
        const LatLon stopped{s.latitude, s.longitude};
        // After stopping, a one-second step must not move the aircraft at all.
        model.step(s, 1.0);
        EXPECT_EQ(greatCircleNm(stopped, {s.latitude, s.longitude}), 0.0);
    }
}

TEST(Phases, ParkingBrakeHoldsTheAircraftAndTaxiMovesIt) {
    FlightModel model;
    AircraftState s;
    s.parkingBrake = 32767;
    s.groundSpeedKnots = 15.0;
    // With the brake set, 15 kt drops to exactly 0 within 5 s.
    for (int n = 0; n < 18 * 5; ++n) model.step(s, kDt);
    EXPECT_EQ(s.groundSpeedKnots, 0.0);

    model.taxi(15.0);
    for (int n = 0; n < 18 * 20; ++n) model.step(s, kDt);
    EXPECT_EQ(s.parkingBrake, 0.0);
    EXPECT_EQ(s.groundSpeedKnots, 15.0);
    EXPECT_TRUE(s.onGround) << "taxiing never lifts off";

    // A negative taxi speed, a rate of zero, and a NaN takeoff speed are each refused.
    EXPECT_THROW(model.taxi(-1.0), HostError);
    EXPECT_THROW(model.changeAltitude(30000, 0.0), HostError);
    EXPECT_THROW(model.takeoff(std::nan(""), 4.0), HostError);
}

TEST(Phases, ClimbsAndDescendsAtTheRateAndLevelsOffExactly) {
    Flight f(0.0, 10000.0, 0.0, 280.0);
    f.model.changeAltitude(12000, 1200);
    f.run(60.0);
    // At 1200 fpm, one minute from 10000 ft gives 11200.
    EXPECT_NEAR(f.s.altitudeFeet, 11200.0, 1.0);
    EXPECT_NEAR(f.model.verticalSpeedFpm(), 1200.0, 1e-6);
    f.run(60.0);
    // The second minute would pass 12000; the climb must stop there exactly, with the vertical
    // speed back at 0.
    EXPECT_EQ(f.s.altitudeFeet, 12000.0);
    EXPECT_EQ(f.model.verticalSpeedFpm(), 0.0);
    f.model.changeAltitude(4000, 2000);
    f.run(300.0);
    // 8000 ft down at 2000 fpm takes 4 minutes, inside the 5-minute run.
    EXPECT_EQ(f.s.altitudeFeet, 4000.0);
}

// ---------------------------------------------------------------------------
// DME

const char* kStations =
    "# id   lat      lon      elevation\n"
    "ALPHA  45.0     7.0      1000\n"
    "bravo, 45.0,    10.5,    0   # commas and lower case work too\n"
    "\n"
    "CHAR   41.5     7.0      0\n";

TEST(Dme, SlantRangeHorizonAndRangeLimit) {
    const std::vector<Navaid> stations = parseNavaids(kStations, "stations.txt");
    const Navaid& alpha = stations[0];
    struct Row {
        const char* what;
        LatLon aircraft;
        double altitude, limit, expected;
    };
    // ALPHA is at 1000 ft, so heights count above it (35000 - 1000 = 34000 ft) at 6076.12 ft per
    // nm; one degree of latitude is 60 nm, so 44.5 is 30 nm away and 43.333 is 100.
    const Row rows[] = {
        // Straight above: the slant range is the height above the station.
        {"overhead", {45.0, 7.0}, 35000, 199, 34000 / 6076.12},
        {"overhead low", {45.0, 7.0}, 1000, 199, 0.0},
        // 60 nm due south at 20000 ft: ground and height combine.
        {"60 nm south", {44.0, 7.0}, 20000, 199, std::sqrt(60.0 * 60.0 + std::pow(19000 / 6076.12, 2))},
        // 30 nm at 1000 ft: horizon 1.23 * (31.6 + 31.6) = 77.8 nm.
        {"low but in sight", {44.5, 7.0}, 1000, 199, std::sqrt(30.0 * 30.0)},
        // 100 nm at 1000 ft: below the horizon.
        {"below horizon", {43.3333333333, 7.0}, 1000, 199, -1.0},
        // 210 nm at 39000 ft: above the horizon (282 nm) but beyond the limit.
        {"beyond limit", {41.5, 7.0}, 39000, 199, -1.0},
    };
    for (const Row& r : rows) {
        const double got = dmeSlantRangeNm(r.aircraft, r.altitude, alpha, r.limit);
        // A negative expectation stands for no reading, which must come back as exactly -1.
        if (r.expected < 0)
            EXPECT_EQ(got, -1.0) << r.what;
        else
            EXPECT_NEAR(got, r.expected, 1e-6 * std::max(1.0, r.expected)) << r.what;
    }
    // With the limit raised to 250, the 210 nm case gives its slant range.
    EXPECT_NEAR(dmeSlantRangeNm({41.5, 7.0}, 39000, alpha, 250), std::sqrt(210.0 * 210.0 + std::pow(38000 / 6076.12, 2)),
                1e-4);
    EXPECT_NEAR(radioHorizonNm(-50, 10000), 1.23 * 100, 1e-9) << "below sea level counts as sea level";
}

TEST(Dme, ReceiversReportTheirTunedStationsOrNoReading) {
    FlightModel model;
    model.setNavaids(parseNavaids(kStations, "stations.txt"));
    AircraftState s;
    s.latitude = 45.0;
    s.longitude = 7.0;
    s.altitudeFeet = 39000;
    s.onGround = false;
    // Nothing is tuned yet, so both receivers read -1.
    model.step(s, 0.0);
    EXPECT_EQ(s.dme1Nm, -1.0);
    EXPECT_EQ(s.dme2Nm, -1.0);

    // Tuning ignores case: 'alpha' finds ALPHA.
    model.tuneDme(1, "alpha");
    model.tuneDme(2, "CHAR");
    model.step(s, 0.0);
    // Directly over ALPHA at 39000 ft, above its 1000 ft elevation: 38000 ft of slant range.
    EXPECT_NEAR(s.dme1Nm, 38000 / 6076.12, 1e-9);
    EXPECT_EQ(s.dme2Nm, -1.0) << "210 nm away: in sight but beyond the range limit";
    model.setDmeRangeLimit(250);
    model.step(s, 0.0);
    // CHAR is at elevation 0, so all 39000 ft count; 3.5 degrees of latitude is 210 nm.
    EXPECT_NEAR(s.dme2Nm, std::sqrt(210.0 * 210.0 + std::pow(39000 / 6076.12, 2)), 1e-3);

    model.untuneDme(1);
    model.step(s, 0.0);
    // An untuned receiver goes back to -1.
    EXPECT_EQ(s.dme1Nm, -1.0);
    EXPECT_THROW(model.tuneDme(1, "NOPE"), HostError);
    // Unknown identifiers, and receivers other than 1 and 2, are refused.
    EXPECT_THROW(model.tuneDme(3, "ALPHA"), HostError);
}

TEST(Navaids, MalformedLinesAreReportedWithFileAndLine) {
    struct Row {
        const char* text;
        const char* message;
    };
    const Row rows[] = {
        {"A 1 2\n", "nav.txt:1: expected IDENT LATITUDE LONGITUDE ELEVATION, found 3 fields"},
        {"# ok\nA 1 2 3 4\n", "nav.txt:2: expected IDENT LATITUDE LONGITUDE ELEVATION, found 5 fields"},
        {"A 91 2 3\n", "nav.txt:1: latitude 91 is out of range -90..90"},
        {"A 1 -180.5 3\n", "nav.txt:1: longitude -180.5 is out of range -180..180"},
        {"A 1 2 x3\n", "nav.txt:1: elevation 'x3' is not a number"},
        {"A 1 2 3ft\n", "nav.txt:1: elevation '3ft' is not a number"},
        {"A 1 nan 3\n", "nav.txt:1: longitude 'nan' is not a number"},
        {"TOOLONGID 1 2 3\n", "nav.txt:1: identifier 'TOOLONGID' is not 1 to 8 letters or digits"},
        {"A-1 1 2 3\n", "nav.txt:1: identifier 'A-1' is not 1 to 8 letters or digits"},
        {"ABC 1 2 3\n\nabc 4 5 6\n", "nav.txt:3: identifier 'abc' is already listed"},
    };
    for (const Row& r : rows) {
        try {
            parseNavaids(r.text, "nav.txt");
            ADD_FAILURE() << "accepted: " << r.text;
        } catch (const HostError& e) {
            EXPECT_EQ(std::string(e.what()), r.message);
        }
    }
    // A file that cannot be read is refused with HostError.
    EXPECT_THROW(readNavaids("/nonexistent/navaids.txt"), HostError);
}

// Fields may be separated by spaces or commas, and a trailing '#' comment is dropped; identifiers
// keep their case as written but are found in any case, with -1 for none.
TEST(Navaids, ListParsesWithCommentsAndFindsIdentifiersInAnyCase) {
    const std::vector<Navaid> stations = parseNavaids(kStations, "stations.txt");
    ASSERT_EQ(stations.size(), 3u);
    EXPECT_EQ(stations[1].ident, "bravo");
    EXPECT_EQ(stations[1].position.longitude, 10.5);
    EXPECT_EQ(stations[0].elevationFeet, 1000.0);
    EXPECT_EQ(findNavaid(stations, "BRAVO"), 1);
    EXPECT_EQ(findNavaid(stations, "Char"), 2);
    EXPECT_EQ(findNavaid(stations, "DELTA"), -1);
}

// ---------------------------------------------------------------------------
// Great circles

// Without the heading hold the aircraft keeps to the great circle it starts
// on, whatever the latitude: the expected point and heading come from
// turning the start's position vector about the circle's axis.
struct GreatCircleCase {
    const char* name;
    double latitude, longitude, heading, hours;
};

class GreatCircleFlight : public ::testing::TestWithParam<GreatCircleCase> {};

TEST_P(GreatCircleFlight, TheAircraftKeepsToItsGreatCircle) {
    const GreatCircleCase c = GetParam();
    // With the heading hold off, only the great circle changes the heading.
    Flight f(c.latitude, 35000.0, c.heading, 480.0);
    f.s.longitude = c.longitude;
    f.model.setHeadingHold(false);
    // The longitude is written after the constructor's step, so the state is stepped once more
    // with zero time before the run.
    f.model.step(f.s, 0.0);
    f.run(c.hours * 3600.0);

    using V = std::array<double, 3>;
    const double phi = rad(c.latitude), lambda = rad(c.longitude), theta = rad(c.heading);
    const V p{std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)};
    const V east{-std::sin(lambda), std::cos(lambda), 0.0};
    const V north{-std::sin(phi) * std::cos(lambda), -std::sin(phi) * std::sin(lambda), std::cos(phi)};
    // 480 kt for 0.5 h is 240 nm, that is 240 minutes of arc or 4 degrees.
    const double delta = rad(480.0 * c.hours / 60.0);  // one minute of arc per nautical mile
    V at{}, along{};
    // Turns the start vector p toward its initial direction u by delta: at is the position reached
    // and along the direction of travel there.
    for (int i = 0; i < 3; ++i) {
        const double u = north[i] * std::cos(theta) + east[i] * std::sin(theta);
        at[i] = p[i] * std::cos(delta) + u * std::sin(delta);
        along[i] = -p[i] * std::sin(delta) + u * std::cos(delta);
    }
    // at is a unit vector, so its z component is the sine of the latitude and atan2 gives the
    // longitude in -180..180.
    const double lat = std::asin(at[2]), lon = std::atan2(at[1], at[0]);
    const V eastThere{-std::sin(lon), std::cos(lon), 0.0};
    const V northThere{-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon), std::cos(lat)};
    // The heading is atan2 of along's east component over its north component, in -180..180 and
    // compared through angleDiff.
    const double heading = deg(std::atan2(along[0] * eastThere[0] + along[1] * eastThere[1],
                                          along[0] * northThere[0] + along[1] * northThere[1] + along[2] * northThere[2]));

    EXPECT_NEAR(f.s.latitude, deg(lat), 1e-6);
    EXPECT_NEAR(angleDiff(f.s.longitude, deg(lon)), 0.0, 1e-5);
    EXPECT_NEAR(angleDiff(f.s.trueHeading, heading), 0.0, 1e-5);
    // Without wind the track must match the heading, and the ground speed the airspeed.
    EXPECT_NEAR(angleDiff(f.s.trackDeg, heading), 0.0, 1e-5);
    EXPECT_NEAR(f.s.groundSpeedKnots, 480.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, GreatCircleFlight,
    ::testing::Values(GreatCircleCase{"OverTheNorthPole", 89.0, 0.0, 0.0, 0.5},  // comes out at 87 N, 180, heading 180
                      GreatCircleCase{"OverTheSouthPole", -88.0, 45.0, 180.0, 0.5},
                      GreatCircleCase{"AlongTheAntimeridian", 0.0, 180.0, 0.0, 1.0},
                      GreatCircleCase{"AcrossTheAntimeridian", 60.0, 179.0, 90.0, 1.0},
                      GreatCircleCase{"LongFlightAt89Point9", 89.9, 0.0, 90.0, 3.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GreatCircleFlight, OverThePoleTheAircraftComesOutOnTheOtherSide) {
    Flight f(89.0, 35000.0, 0.0, 480.0);
    f.model.setHeadingHold(false);
    f.run(1800.0);  // 240 nm: 60 to the pole, 180 beyond it
    EXPECT_NEAR(f.s.latitude, 87.0, 1e-6);
    // Past the pole the longitude may come out as +180 or -180, so only its size is checked.
    EXPECT_NEAR(std::fabs(f.s.longitude), 180.0, 1e-6);
    EXPECT_NEAR(f.s.trueHeading, 180.0, 1e-6);
}

// ---------------------------------------------------------------------------
// Great circle helpers

TEST(GreatCircle, DistancesCoursesAndMovesAgreeOnTheNauticalMileSphere) {
    // One degree of arc is 60 nm, both on the equator and across the antimeridian.
    EXPECT_NEAR(greatCircleNm({0, 0}, {0, 1}), 60.0, 1e-9);
    EXPECT_NEAR(greatCircleNm({0, 179.5}, {0, -179.5}), 60.0, 1e-9);
    // (10, 20) and (-10, -160) are antipodal: half the circle, 10800 nm, with no NaN.
    EXPECT_NEAR(greatCircleNm({10, 20}, {-10, -160}), 180 * 60.0, 1e-3) << "antipodes: no NaN";
    // Due west must come out as 270, not -90.
    EXPECT_NEAR(initialCourseDeg({0, 0}, {0, -1}), 270.0, 1e-9);
    const LatLon moved = moveAlongGreatCircle({0, 179.9}, 90.0, 12.0);
    EXPECT_NEAR(moved.longitude, -179.9, 1e-9) << "kept in -180..180";
    // A move of 1234 nm on course 63 must measure back as the same distance and the same initial
    // course.
    const LatLon there = moveAlongGreatCircle({50, -30}, 63.0, 1234.0);
    EXPECT_NEAR(greatCircleNm({50, -30}, there), 1234.0, 1e-6);
    EXPECT_NEAR(initialCourseDeg({50, -30}, there), 63.0, 1e-9);
}

}  // namespace
}  // namespace host
