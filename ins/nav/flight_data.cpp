#include "ins/nav/flight_data.h"

#include <cmath>

#include "ins/common/rounding.h"
#include "ins/frame/host_panel.h"
#include "ins/nav/geodesy.h"
#include "ins/unit/code_store.h"

namespace ins {

constinit FlightDataState flightDataState;

namespace {

// One record per token, shared by the three units, which read them in turn.
VariableRecord simTimeVar = {TOKEN_SIM_TIME, 0, 0.0};
VariableRecord windDirectionVar = {TOKEN_WIND_DIRECTION, 0, 0.0};
VariableRecord windSpeedVar = {TOKEN_WIND_SPEED, 0, 0.0};
VariableRecord outsideAirTempVar = {TOKEN_OUTSIDE_AIR_TEMP, 0, 0.0};
VariableRecord magVarVar = {TOKEN_MAGNETIC_VARIATION, 0, 0.0};
VariableRecord latitudeVar = {TOKEN_LATITUDE, 0, 0.0};
VariableRecord longitudeVar = {TOKEN_LONGITUDE, 0, 0.0};
VariableRecord headingVar = {TOKEN_HEADING, 0, 0.0};
VariableRecord groundSpeedVar = {TOKEN_GROUND_SPEED, 0, 0.0};
VariableRecord machVar = {TOKEN_MACH, 0, 0.0};
VariableRecord onGroundVar = {TOKEN_ON_GROUND, 0, 0.0};
VariableRecord autopilotHeadingVar = {TOKEN_AUTOPILOT_HEADING, 0, 0.0};
VariableRecord dme1Var = {TOKEN_DME1_DISTANCE, 0, 0.0};
VariableRecord dme2Var = {TOKEN_DME2_DISTANCE, 0, 0.0};
VariableRecord altitudeVar = {TOKEN_ALTITUDE, 0, 0.0};
VariableRecord engineCountVar = {TOKEN_ENGINE_COUNT, 0, 0.0};
VariableRecord parkingBrakeVar = {TOKEN_PARKING_BRAKE, 0, 0.0};
VariableRecord engineRunningVars[4] = {
    {TOKEN_ENGINE1_RUNNING, 0, 0.0},
    {TOKEN_ENGINE1_RUNNING + 10, 0, 0.0},
    {TOKEN_ENGINE1_RUNNING + 20, 0, 0.0},
    {TOKEN_ENGINE1_RUNNING + 30, 0, 0.0},
};

double read(VariableRecord& var) {
    lookupVariable(var);
    return var.value;
}

constexpr int32_t kMaxEnginesExamined = 4;  // a fifth engine is never looked at
constexpr double kParkingBrakeSet = 32000.0;
constexpr double kStationaryKnots = 0.2;
constexpr double kNoDmeReading = -1.0;
constexpr double kDmeRangeNm = 200.0;
constexpr double kDmeToleranceNm = 5.0;
constexpr double kDriftFreeGroundSpeed = 75.0;
constexpr double kWindCorrectionLimit = 45.0;
constexpr double kTasPerMachPerRootKelvin = 38.967854;
constexpr double kKnotsPerSecondToMetresPerSecond2 = 0.51440329218107;
constexpr double kMetresPerSecond2ToMilliG = 101.93679918450562;

bool hasAccelHistory(int32_t unitNumber) { return unitNumber >= 1 && unitNumber <= kUnitCount; }

// The station number a checkDmeStation caller means.
int32_t stationFor(const UnitRecord& unit, int32_t which) {
    switch (which) {
    case kStationActive: return unit.activeStation;
    case kStationSuspended: return unit.suspendedStation;
    case kStationPending: return unit.pendingStation;
    default: return unit.fromToEdit.toWaypoint;  // typed for a station change
    }
}

bool isStationNumber(int32_t s) { return s >= 1 && s < kWaypointCount; }

// The wind's angle to the heading with its cosine and sine, taken again
// only when the wind's direction or the heading changes.
struct WindAngle {
    bool valid;
    double windDirection;
    double trueHeading;
    double cosine;  // of wind minus heading
    double sine;    // of heading minus wind
};
PerUnit<WindAngle> windAngles = {};

// A record that is none of the three units (a copy) uses scratch, filled
// afresh.
const WindAngle& windAngleOf(const UnitRecord& unit, WindAngle& scratch) {
    const bool oneOfUnits = unit.unitNumber >= 1 && unit.unitNumber <= kUnitCount;
    WindAngle& angle = oneOfUnits ? windAngles.of(unit.unitNumber) : scratch;
    if (angle.valid && sameBits(angle.windDirection, unit.windDirection) && sameBits(angle.trueHeading, unit.trueHeading))
        return angle;
    const double w = unit.windDirection * kDegreesToRadians;
    const double h = unit.trueHeading * kDegreesToRadians;
    angle = {true, unit.windDirection, unit.trueHeading, std::cos(w - h), std::sin(h - w)};
    return angle;
}

}  // namespace

void readSimClock(UnitRecord& unit) { unit.simSeconds = truncateToInt(read(simTimeVar)); }

void readPowerSources(UnitRecord& unit) {
    unit.acPowerAvailable = 0;
    const int32_t engines = truncateToInt(read(engineCountVar));
    bool running = false;
    for (int32_t n = 1; n <= kMaxEnginesExamined && n <= engines && !running; ++n)
        running = read(engineRunningVars[n - 1]) != 0.0;
    // Standing on the ground the aircraft has ground power.
    if (running || (unit.onGround != 0 && unit.hostGroundSpeed <= kStationaryKnots)) unit.acPowerAvailable = 1;
}

void readFlightData(UnitRecord& unit, int32_t unitNumber) {
    unit.windDirection = read(windDirectionVar);
    unit.windSpeed = read(windSpeedVar);
    unit.outsideAirTemp = read(outsideAirTempVar);

    double variation = read(magVarVar);
    if (variation > 180.0) variation -= 360.0;
    unit.magVarCorrection = -variation;

    unit.trueLatitude = read(latitudeVar) * kLatitudePerHostUnit;
    unit.trueLongitude = read(longitudeVar) * kLongitudePerHostUnit;
    if (unit.trueLongitude > 180.0) unit.trueLongitude -= 360.0;
    unit.trueHeading = read(headingVar);

    // One lookup serves both speeds: they come from the same host variable.
    const double hostKnots = read(groundSpeedVar) * kKnotsPerFootPerSecond;
    unit.hostGroundSpeed = hostKnots;
    unit.measuredGroundSpeed = hostKnots + unit.groundSpeedBias;
    if (unit.measuredGroundSpeed < 0.0) unit.measuredGroundSpeed = 0.0;

    unit.machNumber = read(machVar) * 3.2 / 65536.0;
    // A temperature below absolute zero can only be a host fault; it must not
    // turn the airspeed and everything derived from it into NaN.
    const double kelvin = unit.outsideAirTemp + 273.15;
    unit.trueAirspeed = kTasPerMachPerRootKelvin * unit.machNumber * std::sqrt(kelvin > 0.0 ? kelvin : 0.0);

    unit.onGround = truncateToInt(read(onGroundVar));
    unit.apHeadingBug = read(autopilotHeadingVar);

    if (unitNumber == 1)
        unit.dmeDistance = read(dme1Var);
    else if (unitNumber == 2)
        unit.dmeDistance = read(dme2Var);
    else
        unit.dmeDistance = kNoDmeReading;  // unit 3 has no DME receiver
}

int32_t isParkedWithBrake(UnitRecord& unit) {
    if (unit.onGround == 0) return 0;
    if (!(read(parkingBrakeVar) > kParkingBrakeSet)) return 0;
    return unit.measuredGroundSpeed == 0.0 ? 1 : 0;
}

double readAltitudeFeet() { return read(altitudeVar) * kFeetPerMetre; }

double slantRangeExcess(const UnitRecord& unit, int32_t station, double groundDistance) {
    const double elevationFeet =
        station >= 0 && station < kWaypointCount ? 1000.0 * unit.dmeStationElevation[station] : 0.0;
    const double height = (readAltitudeFeet() - elevationFeet) * kFeetToNm;
    return std::sqrt(groundDistance * groundDistance + height * height) - groundDistance;
}

int32_t checkDmeStation(const UnitRecord& unit, int32_t which) {
    const int32_t s = stationFor(unit, which);
    if (unit.unitNumber == 3 || unit.navQuality != kUpdatableQuality || !isStationNumber(s) || unit.dmeStationEntered[s] == 0)
        return -1;
    const double d = greatCircleDistance(unit.presentPosition, unit.dmeStations[s]);
    if (unit.dmeDistance == kNoDmeReading) return d <= kDmeRangeNm ? 0 : -1;
    const double excess = slantRangeExcess(unit, s, d);
    return std::fabs(d - (unit.dmeDistance - excess)) < kDmeToleranceNm ? 1 : -1;
}

void computeAcceleration(UnitRecord& unit) {
    const int32_t n = unit.unitNumber;
    if (!hasAccelHistory(n)) return;
    const int32_t t = unit.simSeconds;
    if (flightDataState.accelLastTime.of(n) == -1) {
        // The first sample only primes the history. It keeps the airspeed as
        // well: against the initial 0 the next sample would show the whole
        // airspeed as one second's gain, many g on a unit started in flight.
        flightDataState.accelLastTime.of(n) = t;
        flightDataState.accelLastTas.of(n) = unit.trueAirspeed;
        return;
    }
    const int64_t dt = int64_t{t} - flightDataState.accelLastTime.of(n);
    if (dt == 0) return;
    double dv = unit.trueAirspeed - flightDataState.accelLastTas.of(n);
    flightDataState.accelLastTas.of(n) = unit.trueAirspeed;
    flightDataState.accelLastTime.of(n) = t;
    if (dt > 1) dv /= static_cast<double>(dt);
    unit.longitudinalAccel = dv * kKnotsPerSecondToMetresPerSecond2 * kMetresPerSecond2ToMilliG;
}

void computeWindTriangle(UnitRecord& unit) {
    WindAngle scratch = {};
    const WindAngle& angle = windAngleOf(unit, scratch);
    const double h = unit.trueHeading * kDegreesToRadians;
    unit.groundSpeed = unit.measuredGroundSpeed;
    unit.headwindComponent = unit.windSpeed * angle.cosine;

    double drift = 0.0;
    if (unit.groundSpeed > kDriftFreeGroundSpeed) {
        // A crosswind stronger than the ground speed has no drift angle that
        // closes the triangle; the steepest one (90 degrees) keeps the track
        // a number instead of NaN.
        double ratio = angle.sine * unit.windSpeed / unit.groundSpeed;
        if (ratio > 1.0) ratio = 1.0;
        if (ratio < -1.0) ratio = -1.0;
        drift = std::asin(ratio);
    }
    // The remainder keeps the sign: a track just left of north stays slightly
    // negative.
    unit.track = remainderTwoPi(drift + h) * kRadiansToDegrees;
    unit.windCorrectionAngle = -drift * kRadiansToDegrees;
    if (std::fabs(unit.windCorrectionAngle) > kWindCorrectionLimit) storeCode(unit, kCodeActive, 2, 42);
}

}  // namespace ins
