// Flight data read from the host, the quantities derived from it and the
// tests built on it, against a fake host that answers variable lookups from
// a table and remembers which tokens were asked for.
#include "ins/nav/flight_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ins/frame/module_state.h"
#include "ins/nav/geodesy.h"
#include "ins/unit/code_store.h"

namespace ins {
namespace {

// Tokens outside 0 to 1023 are ignored by answerLookup: their record keeps whatever value the
// caller put in and nothing is marked as asked.
constexpr int32_t kTokenLimit = 1024;
// What each token's lookup returns, indexed by token; SetUp zeroes it, so an unset token reads as
// 0.0.
double hostValues[kTokenLimit];
// Set by each answered lookup, so tests can prove a token was, or was never, read from the host.
bool asked[kTokenLimit];

void answerLookup(VariableRecord* record) {
    if (record->token < 0 || record->token >= kTokenLimit) return;
    asked[record->token] = true;
    record->value = hostValues[record->token];
}

// The host value that converts to exactly these degrees, where one exists:
// boundary cases must hit the boundary, not a neighbour of it.
double hostUnitsFor(double degrees, double degreesPerUnit) {
    // The plain quotient can be one ulp off, so the loop steps it one ulp at a time toward the
    // side where value * degreesPerUnit reaches degrees. It stops at an exact match or after 8
    // tries, in which case the last value tried is returned and may still miss by a little.
    double value = degrees / degreesPerUnit;
    for (int i = 0; i < 8 && value * degreesPerUnit != degrees; ++i)
        value = std::nextafter(value, value * degreesPerUnit < degrees ? INFINITY : -INFINITY);
    return value;
}

// Every test sees fresh module state, an all-zero host table and unit 1. SetUp is also called
// again inside some tests to start each case clean, so any host values a case needs must be set
// after that call.
class FlightData : public ::testing::Test {
protected:
    void SetUp() override {
        resetModuleState();
        for (double& v : hostValues) v = 0.0;
        for (bool& a : asked) a = false;
        // The code under test reaches the host through this lookup slot, so every variable read
        // lands in answerLookup.
        services.entry[panelSlotIndex(SLOT_LOOKUP_VARIABLE)] = reinterpret_cast<void*>(&answerLookup);
        // Points the module at this fixture's import table. TearDown clears the pointer because
        // the table dies with the fixture.
        frameState.moduleImports = &imports;
        unit = UnitRecord{};
        unit.unitNumber = 1;
    }
    void TearDown() override { frameState.moduleImports = nullptr; }

    static void host(int32_t token, double value) { hostValues[token] = value; }

    PanelServices services = {};
    // The all-zero entry ends the import table.
    ImportTableRecord imports = {{PANEL_SERVICES_ID, 0, &services}, {0, 0, nullptr}};
    UnitRecord unit{};
};

TEST_F(FlightData, HostValuesArriveInOrdinaryUnits) {
    host(TOKEN_WIND_DIRECTION, 250.0);
    host(TOKEN_WIND_SPEED, 35.0);
    host(TOKEN_OUTSIDE_AIR_TEMP, 15.0);
    host(TOKEN_LATITUDE, hostUnitsFor(51.5, kLatitudePerHostUnit));
    // The host gives longitude as 0 to 360 degrees east; 359.55 must come back as -0.45.
    host(TOKEN_LONGITUDE, hostUnitsFor(360.0 - 0.45, kLongitudePerHostUnit));  // 0.45 W
    host(TOKEN_HEADING, 93.0);
    host(TOKEN_GROUND_SPEED, 100.0);  // feet per second
    host(TOKEN_MACH, 0.8 * 20480);
    // A non-integer 1.9 on the ground flag must still be stored as 1.
    host(TOKEN_ON_GROUND, 1.9);
    host(TOKEN_AUTOPILOT_HEADING, 271.0);
    readFlightData(unit, 1);

    EXPECT_EQ(unit.windDirection, 250.0);
    EXPECT_EQ(unit.windSpeed, 35.0);
    EXPECT_EQ(unit.outsideAirTemp, 15.0);
    EXPECT_NEAR(unit.trueLatitude, 51.5, 1e-9);
    EXPECT_NEAR(unit.trueLongitude, -0.45, 1e-9);
    EXPECT_EQ(unit.trueHeading, 93.0);
    EXPECT_NEAR(unit.hostGroundSpeed, 59.2531, 1e-4);  // 100 ft/s in knots
    // With the bias left at zero, the sensed ground speed is the host's.
    EXPECT_EQ(unit.measuredGroundSpeed, unit.hostGroundSpeed);
    EXPECT_NEAR(unit.machNumber, 0.8, 1e-12);
    // True airspeed is Mach times the speed of sound at the 15 C set above.
    EXPECT_NEAR(unit.trueAirspeed, 0.8 * 661.47, 0.05);  // sound is 661.47 kt at 15 C
    EXPECT_EQ(unit.onGround, 1);
    EXPECT_EQ(unit.apHeadingBug, 271.0);
}

TEST_F(FlightData, LongitudeAndVariationAreFoldedOnceAtTheirBoundary) {
    struct Case {
        double hostDegrees, stored;
    };
    // Folding happens only above 180: 180 stays +180 (checked exactly below, not as -180), while
    // 180.5 becomes 180.5 - 360 = -179.5.
    const Case longitudes[] = {{180.0, 180.0}, {180.5, -179.5}, {359.0, -1.0}, {0.0, 0.0}};
    for (const Case& c : longitudes) {
        host(TOKEN_LONGITUDE, hostUnitsFor(c.hostDegrees, kLongitudePerHostUnit));
        readFlightData(unit, 1);
        EXPECT_NEAR(unit.trueLongitude, c.stored, 1e-9) << "host longitude " << c.hostDegrees;
        if (c.hostDegrees == 180.0) {
            EXPECT_EQ(unit.trueLongitude, 180.0);
        }
    }
    // The variation is stored negated, so that true + correction = magnetic.
    const Case variations[] = {{190.0, 170.0}, {180.0, -180.0}, {10.0, -10.0}, {350.0, 10.0}};
    for (const Case& c : variations) {
        host(TOKEN_MAGNETIC_VARIATION, c.hostDegrees);
        readFlightData(unit, 1);
        EXPECT_EQ(unit.magVarCorrection, c.stored) << "host variation " << c.hostDegrees;
    }
}

TEST_F(FlightData, SensedGroundSpeedCarriesTheBiasButNeverGoesBelowZero) {
    struct Case {
        double bias, measured;
    };
    const double hostKnots = 10.0;
    // Host speed is in feet per second, so this is the value that converts back to exactly 10 kt.
    host(TOKEN_GROUND_SPEED, hostKnots / kKnotsPerFootPerSecond);
    // The bias is added to the host speed and the sum is clamped at zero: 10 + (-9) = 1, but 10 +
    // (-79) = -69 is stored as 0.
    for (const Case& c : {Case{0.0, 10.0}, Case{63.5, 73.5}, Case{-9.0, 1.0}, Case{-79.0, 0.0}}) {
        unit.groundSpeedBias = c.bias;
        readFlightData(unit, 1);
        EXPECT_NEAR(unit.hostGroundSpeed, hostKnots, 1e-9) << "bias " << c.bias;
        EXPECT_NEAR(unit.measuredGroundSpeed, c.measured, 1e-9) << "bias " << c.bias;
    }
}

TEST_F(FlightData, EachUnitReadsItsOwnDmeReceiverAndUnitThreeHasNone) {
    host(TOKEN_DME1_DISTANCE, 12.5);
    host(TOKEN_DME2_DISTANCE, 48.0);
    struct Case {
        int32_t unitNumber;
        double distance;
        bool asksDme1, asksDme2;
    };
    for (const Case& c : {Case{1, 12.5, true, false}, Case{2, 48.0, false, true}, Case{3, -1.0, false, false}}) {
        // Flags and the distance are reset for each case, so each case proves its own lookups.
        // Unit 3 must actively write -1 over the 99, not just leave the old value.
        asked[TOKEN_DME1_DISTANCE] = asked[TOKEN_DME2_DISTANCE] = false;
        unit.unitNumber = c.unitNumber;
        unit.dmeDistance = 99.0;
        readFlightData(unit, c.unitNumber);
        EXPECT_EQ(unit.dmeDistance, c.distance) << "unit " << c.unitNumber;
        EXPECT_EQ(asked[TOKEN_DME1_DISTANCE], c.asksDme1) << "unit " << c.unitNumber;
        EXPECT_EQ(asked[TOKEN_DME2_DISTANCE], c.asksDme2) << "unit " << c.unitNumber;
    }
}

TEST_F(FlightData, SimClockAndAltitude) {
    host(TOKEN_SIM_TIME, 1234.97);
    readSimClock(unit);
    // 1234.97 is truncated to 1234, not rounded to 1235.
    EXPECT_EQ(unit.simSeconds, 1234);
    host(TOKEN_SIM_TIME, 1e12);  // beyond int32: limited, never undefined
    readSimClock(unit);
    EXPECT_EQ(unit.simSeconds, INT32_MAX);
    host(TOKEN_ALTITUDE, 10000.0);
    // The host gives altitude in metres: 10000 m is 32808.4 ft.
    EXPECT_NEAR(readAltitudeFeet(), 32808.4, 1e-9);
}

TEST_F(FlightData, AircraftPowerComesFromTheFirstFourEnginesOrFromStandingOnTheGround) {
    struct Case {
        const char* what;
        int32_t engines;
        double running[5];
        int32_t onGround;
        double groundSpeed;
        int32_t power;
    };
    // Rules shown by these cases: any nonzero run value counts, even -1. Engines past the engine
    // count are ignored. Only engines 1 to 4 are read. Without a running engine, power needs the
    // ground flag and at most 0.2 kt.
    const Case cases[] = {
        {"engine 2 running (negative counts)", 4, {0, -1, 0, 0, 0}, 0, 250.0, 1},
        {"engine 4 of 4 running", 4, {0, 0, 0, 1, 0}, 0, 250.0, 1},
        {"only the fifth of five runs, airborne", 5, {0, 0, 0, 0, 1}, 0, 250.0, 0},
        {"only the fifth of five runs, parked", 5, {0, 0, 0, 0, 1}, 1, 0.0, 1},
        {"engine beyond the engine count", 2, {0, 0, 1, 0, 0}, 0, 250.0, 0},
        {"on ground, engines off, 0.2 kt", 4, {0, 0, 0, 0, 0}, 1, 0.2, 1},
        {"on ground, engines off, 0.21 kt", 4, {0, 0, 0, 0, 0}, 1, 0.21, 0},
        {"airborne, engines off, 0 kt", 4, {0, 0, 0, 0, 0}, 0, 0.0, 0},
    };
    for (const Case& c : cases) {
        // A fresh SetUp clears the previous case's engine values and asked flags.
        SetUp();
        host(TOKEN_ENGINE_COUNT, c.engines);
        // The run flags' tokens are 10 apart, so the fifth engine's token is ENGINE1_RUNNING + 40,
        // which must never be asked for.
        for (int n = 0; n < 5; ++n) host(TOKEN_ENGINE1_RUNNING + 10 * n, c.running[n]);
        unit.onGround = c.onGround;
        unit.hostGroundSpeed = c.groundSpeed;
        // Starting from the opposite answer proves the result is computed afresh and not kept from
        // before.
        unit.acPowerAvailable = 1 - c.power;  // recomputed from scratch
        readPowerSources(unit);
        EXPECT_EQ(unit.acPowerAvailable, c.power) << c.what;
        EXPECT_FALSE(asked[TOKEN_ENGINE1_RUNNING + 40]) << c.what << ": a fifth engine is never looked at";
    }
}

TEST_F(FlightData, ParkedWithBrakeNeedsGroundBrakeAboveThirtyTwoThousandAndStandstill) {
    struct Case {
        int32_t onGround;
        double brake, groundSpeed;
        int32_t parked;
        bool asksBrake;
    };
    // The brake must be strictly above 32000 and the speed exactly zero. Airborne, the brake token
    // is never even read.
    const Case cases[] = {
        {1, 32001.0, 0.0, 1, true},  {1, 32000.0, 0.0, 0, true},  {1, 32767.0, 0.01, 0, true},
        {0, 32767.0, 0.0, 0, false},
    };
    for (const Case& c : cases) {
        asked[TOKEN_PARKING_BRAKE] = false;
        host(TOKEN_PARKING_BRAKE, c.brake);
        unit.onGround = c.onGround;
        unit.measuredGroundSpeed = c.groundSpeed;
        EXPECT_EQ(isParkedWithBrake(unit), c.parked) << "brake " << c.brake << " ground " << c.onGround;
        EXPECT_EQ(asked[TOKEN_PARKING_BRAKE], c.asksBrake);
    }
}

TEST_F(FlightData, AccelerationIsPrimedThenTakenOverWholeSeconds) {
    // 1 kt/s is 0.514444 m/s²; divided by g that is about 52.44 milli-g, so +10 kt in 1 s expects
    // about 524.4.
    constexpr double kMilliGPerKnotPerSecond = 0.514444 / 9.81 * 1000;  // about 52.44
    struct Step {
        int32_t t;
        double tas, accel;
    };
    // The second sample in second 100 is ignored, so 200 kt stays the reference: at 101, (210 -
    // 200) / 1 = 10 kt/s. At 104, (240 - 210) / 3 = 10. At 107, (240 - 235) / 2 = 2.5.
    const Step steps[] = {
        {100, 200.0, 7.0},                             // first sample: only primes, 200 kt kept
        {100, 250.0, 7.0},                             // same second: nothing changes
        {101, 210.0, 10 * kMilliGPerKnotPerSecond},   // +10 kt in 1 s
        {104, 240.0, 10 * kMilliGPerKnotPerSecond},   // +30 kt in 3 s
        {105, 235.0, -5 * kMilliGPerKnotPerSecond},
        {107, 240.0, 2.5 * kMilliGPerKnotPerSecond},  // +5 kt in 2 s
    };
    unit.longitudinalAccel = 7.0;
    for (const Step& s : steps) {
        unit.simSeconds = s.t;
        unit.trueAirspeed = s.tas;
        computeAcceleration(unit);
        EXPECT_NEAR(unit.longitudinalAccel, s.accel, 0.05) << "at " << s.t;
    }
    // Unit 2's last sample time is still -1 after all of unit 1's samples.
    EXPECT_EQ(flightDataState.accelLastTime.of(2), -1) << "each unit keeps its own history";
}

TEST_F(FlightData, WindTriangle) {
    struct Case {
        const char* what;
        double heading, windFrom, windSpeed, groundSpeed;
        double track, correction, headwind;
        bool code42;
    };
    const double d2 = std::sin(2 * kDegreesToRadians);
    // The correction is asin(crosswind / ground speed). For example, asin(20 / 200) is 5.739
    // degrees, and the track is heading minus correction. The track is not wrapped: 1 - 2 gives
    // -1, not 359. The headwind is wind speed times cos(wind from - heading). A ratio above 1 is
    // held at 90 degrees. At exactly 75 kt no correction is applied, although asin(60 / 75) would
    // be about 53 degrees.
    const Case cases[] = {
        {"75 kt exactly: no drift", 10.0, 100.0, 60.0, 75.0, 10.0, 0.0, 60 * std::cos(90 * kDegreesToRadians), false},
        {"wind from the left pushes the track right", 90.0, 0.0, 20.0, 200.0, 90 + 5.7391704772667863, -5.7391704772667863,
         0.0, false},
        {"track just left of north stays negative", 1.0, 91.0, 100 * d2, 100.0, -1.0, 2.0, 100 * d2 * std::cos(kPi / 2),
         false},
        {"pure headwind", 270.0, 270.0, 30.0, 180.0, 270.0, 0.0, 30.0, false},
        {"crosswind above the ground speed: 90 degrees, not NaN", 0.0, 270.0, 120.0, 80.0, 90.0, -90.0,
         120 * std::cos(270 * kDegreesToRadians), true},
        {"correction above 45 degrees", 0.0, 90.0, 100.0, 130.0, -50.28486276817561, 50.28486276817561,
         100 * std::cos(90 * kDegreesToRadians), true},
    };
    for (const Case& c : cases) {
        // Resets the unit and the code store, so a code 42 raised in one case cannot leak into the
        // next.
        SetUp();
        unit.trueHeading = c.heading;
        unit.windDirection = c.windFrom;
        unit.windSpeed = c.windSpeed;
        unit.measuredGroundSpeed = c.groundSpeed;
        computeWindTriangle(unit);
        EXPECT_EQ(unit.groundSpeed, c.groundSpeed) << c.what;
        EXPECT_NEAR(unit.track, c.track, 1e-9) << c.what;
        EXPECT_NEAR(unit.windCorrectionAngle, c.correction, 1e-9) << c.what;
        EXPECT_NEAR(unit.headwindComponent, c.headwind, 1e-9) << c.what;
        // Class 2 code 42 is raised only in the cases whose correction reaches 90 degrees or
        // exceeds 45 degrees.
        EXPECT_EQ(findCodeClass(unit, 2, 42), c.code42 ? kCodeActive : 0) << c.what;
    }
}

TEST_F(FlightData, SlantRangeExcessOverTheStationElevation) {
    constexpr double kFeetPerNm = 6076.115485564304;
    struct Case {
        double altitudeFeet;
        int8_t elevation;
        double ground, excess;
    };
    // The excess is the slant range minus the ground distance, with height measured above the
    // station. For example, a height of 4 nm over 3 nm of ground gives a slant range of 5, an
    // excess of 2. A station at 2 (thousand feet) with the aircraft at 2000 ft gives 0.
    const Case cases[] = {
        {0.0, 0, 50.0, 0.0},
        {kFeetPerNm, 0, 0.0, 1.0},                                  // overhead: slant range is the height
        {4 * kFeetPerNm, 0, 3.0, 2.0},                              // 3-4-5
        {15000.0 + 4 * kFeetPerNm, 15, 3.0, 2.0},                   // height above the station counts
        {2000.0, 2, 40.0, 0.0},
    };
    for (const Case& c : cases) {
        host(TOKEN_ALTITUDE, c.altitudeFeet / kFeetPerMetre);
        // Station elevation is stored in thousands of feet, in station slot 4.
        unit.dmeStationElevation[4] = c.elevation;
        EXPECT_NEAR(slantRangeExcess(unit, 4, c.ground), c.excess, 1e-6)
            << c.altitudeFeet << " ft over station at " << int{c.elevation} << "000 ft";
    }
}

class DmeCheck : public FlightData {
protected:
    // A unit that meets every condition: nav quality 4, station 4 entered at its own position,
    // reading 0 nm.
    void SetUp() override {
        FlightData::SetUp();
        unit.navQuality = 4;
        unit.presentPosition = {0.0, 0.0};
        unit.activeStation = 4;
        unit.dmeStationEntered[4] = 1;
        unit.dmeStations[4] = {0.0, 0.0};
        unit.dmeDistance = 0.0;
    }
    // Longitude on the equator of a station exactly this far away.
    static double longitudeAt(double distance) {
        // On the equator one degree of longitude is about 60 nm. The loop then moves the guess one
        // ulp at a time, up to 16 times, until the computed distance is exact, so the 200 nm and
        // 20 nm boundary cases hit their boundary.
        double lon = distance / 60.0;
        for (int i = 0; i < 16; ++i) {
            const double d = greatCircleDistance({0, 0}, {0, lon});
            if (d == distance) break;
            lon = std::nextafter(lon, d < distance ? INFINITY : -INFINITY);
        }
        return lon;
    }
};

TEST_F(DmeCheck, StationIsUsableOnlyOnUnitsOneAndTwoInUpdatingQualityWhenEntered) {
    struct Case {
        const char* what;
        int32_t unitNumber, navQuality, active;
        uint8_t entered;
    };
    // Each refused case breaks exactly one condition of the set-up. The final call shows the
    // untouched set-up is accepted.
    const Case refused[] = {
        {"unit 3", 3, 4, 4, 1},
        {"pure inertial", 1, 5, 4, 1},
        {"no station", 1, 4, 0, 1},
        {"station not entered", 1, 4, 4, 0},
        {"station number beyond the table", 1, 4, 10, 1},
    };
    for (const Case& c : refused) {
        SetUp();
        unit.unitNumber = c.unitNumber;
        unit.navQuality = c.navQuality;
        unit.activeStation = c.active;
        unit.dmeStationEntered[4] = c.entered;
        EXPECT_EQ(checkDmeStation(unit, 1), -1) << c.what;
    }
    SetUp();
    EXPECT_EQ(checkDmeStation(unit, 1), 1) << "the same set-up, all conditions met";
}

TEST_F(DmeCheck, WhichPicksActiveSuspendedPendingOrTypedStation) {
    struct Case {
        int32_t which;
        int32_t UnitRecord::*field;
    };
    const Case cases[] = {{1, &UnitRecord::activeStation},
                          {2, &UnitRecord::suspendedStation},
                          {3, &UnitRecord::pendingStation}};
    for (const Case& c : cases) {
        SetUp();
        unit.activeStation = 0;
        // Only the selected field holds station 4, so exactly the matching selector may answer 1.
        unit.*c.field = 4;
        for (int32_t which = 1; which <= 3; ++which)
            EXPECT_EQ(checkDmeStation(unit, which), which == c.which ? 1 : -1) << "which " << which;
        EXPECT_EQ(checkDmeStation(unit, 0), -1) << "no station typed";
    }
    SetUp();
    unit.activeStation = 0;
    // Selector 0 falls back to the typed to-waypoint. Selector 12 is answered the same way here.
    unit.fromToEdit.toWaypoint = 4;
    EXPECT_EQ(checkDmeStation(unit, 0), 1);
    EXPECT_EQ(checkDmeStation(unit, 12), 1);
}

TEST_F(DmeCheck, ReadingAgainstDistanceAfterSlantCorrection) {
    struct Case {
        const char* what;
        double stationLongitude, reading, altitudeFeet;
        int32_t result;
    };
    // With no reading (-1), only the 200 nm range counts and the result is 0. With a reading, a
    // difference of 5 nm or more refuses it. In the last case the aircraft is 45000 ft high, about
    // 7.41 nm. The slant range over 1 nm of ground is then 7.4736. Uncorrected, the 6.47 nm
    // difference would be refused.
    const Case cases[] = {
        {"no reading, exactly 200 nm", longitudeAt(200.0), -1.0, 0.0, 0},
        {"no reading, 200.01 nm", longitudeAt(200.01), -1.0, 0.0, -1},
        {"reading off by exactly 5 nm", 0.0, 5.0, 0.0, -1},
        {"reading off by 4.99 nm", 0.0, 4.99, 0.0, 1},
        {"reading off by 5 nm the other way", longitudeAt(20.0), 15.0, 0.0, -1},
        // 1 nm away at 45000 ft the slant range is 7.47 nm: plausible only
        // with the correction.
        {"slant range from high above", longitudeAt(1.0), 7.4736, 45000.0, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        unit.dmeStations[4] = {0.0, c.stationLongitude};
        unit.dmeDistance = c.reading;
        // Altitude is set for each case, so only the last case has any slant correction.
        host(TOKEN_ALTITUDE, c.altitudeFeet / kFeetPerMetre);
        EXPECT_EQ(checkDmeStation(unit, 1), c.result) << c.what;
    }
    EXPECT_EQ(greatCircleDistance({0, 0}, {0, longitudeAt(200.0)}), 200.0) << "the boundary case must be exact";
    EXPECT_EQ(greatCircleDistance({0, 0}, {0, longitudeAt(20.0)}), 20.0);
}

}  // namespace
}  // namespace ins
