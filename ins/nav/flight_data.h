// What a navigation unit knows of the aircraft: host variables read through
// module-wide variable records, and the quantities derived from them on every
// navigation step (true airspeed, track, wind correction, headwind,
// longitudinal acceleration), with the tests built on them (aircraft power,
// parked with brake set, DME station plausibility).
#pragma once

#include <cstdint>

#include "ins/unit/unit_record.h"

namespace ins {

// Host variable tokens the units read.
enum HostToken : int32_t {
    TOKEN_DME1_DISTANCE = 31,
    TOKEN_DME2_DISTANCE = 35,
    TOKEN_ON_GROUND = 60,
    TOKEN_MACH = 64,
    TOKEN_LATITUDE = 71,
    TOKEN_LONGITUDE = 72,
    TOKEN_ALTITUDE = 73,
    TOKEN_MAGNETIC_VARIATION = 82,
    TOKEN_HEADING = 86,
    TOKEN_AUTOPILOT_HEADING = 107,
    TOKEN_ENGINE_COUNT = 267,
    TOKEN_PARKING_BRAKE = 323,
    TOKEN_OUTSIDE_AIR_TEMP = 341,
    TOKEN_WIND_SPEED = 343,
    TOKEN_WIND_DIRECTION = 344,
    TOKEN_GROUND_SPEED = 551,
    TOKEN_ENGINE1_RUNNING = 566,  // engine n: 566 + 10 * (n - 1)
    TOKEN_SIM_TIME = 604,
};

// The one value the units send back: the autopilot heading, whole degrees.
enum : int32_t { EVENT_SET_AUTOPILOT_HEADING = 66042 };

// Conversions from host units.
inline constexpr double kLatitudePerHostUnit = 8.998425275459816e-6;
inline constexpr double kLongitudePerHostUnit = 1.278976924368144e-12;
inline constexpr double kKnotsPerFootPerSecond = 0.5925311810390022;  // 1.944 / 3.28084
inline constexpr double kFeetPerMetre = 3.28084;
inline constexpr double kFeetToNm = 0.00016457883368150322;

struct FlightDataState {
    // Acceleration history per unit: whole seconds of the last sample, -1
    // until a unit's first sample; true airspeed then.
    PerUnit<int32_t> accelLastTime = {{-1, -1, -1}};
    PerUnit<double> accelLastTas = {};

    void reset() { *this = FlightDataState{}; }
};
extern FlightDataState flightDataState;

// simSeconds from the host's elapsed time, truncated to whole seconds.
void readSimClock(UnitRecord& unit);

// acPowerAvailable: an engine of the first four runs, or the aircraft stands
// on the ground (onGround and hostGroundSpeed of the previous read).
void readPowerSources(UnitRecord& unit);

// Fills the flight-data fields of the unit; unitNumber picks its DME
// receiver (unit 3 has none: dmeDistance -1).
void readFlightData(UnitRecord& unit, int32_t unitNumber);

// 1 when on the ground, the parking brake is above 32000 and the sensed
// ground speed is exactly 0; else 0.
int32_t isParkedWithBrake(UnitRecord& unit);

// Aircraft altitude, feet.
double readAltitudeFeet();

// How much longer the slant range to station s is than the ground
// distance d at the aircraft's altitude over the station's elevation, nm.
double slantRangeExcess(const UnitRecord& unit, int32_t station, double groundDistance);

// Which station checkDmeStation looks at.
enum StationSelector : int32_t {
    kStationTyped = 0,  // the digit of an open station change (fromToEdit)
    kStationActive = 1,
    kStationSuspended = 2,
    kStationPending = 3,
};

// Plausibility of a DME station against the DME reading: 1 plausible,
// 0 no reading but within 200 nm, -1 not usable. which: a StationSelector;
// any value other than 1, 2 and 3 means the typed station.
int32_t checkDmeStation(const UnitRecord& unit, int32_t which);

// longitudinalAccel from the change of trueAirspeed, thousandths of g.
void computeAcceleration(UnitRecord& unit);

// groundSpeed, headwindComponent, track and windCorrectionAngle; code 2-42
// while the wind correction exceeds 45 degrees.
void computeWindTriangle(UnitRecord& unit);

}  // namespace ins
