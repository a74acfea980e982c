// The unit's own position and its errors: the true position plus the error
// inserted at alignment, a drift growing with time, injected fault offsets,
// and the correction DME updating and triple mixing earn back. Beside it the
// scenario table that moves each unit's status number, the takeoff and
// landing detector and the residual ground speeds shown after a landing.
#pragma once

#include <cstdint>

#include "ins/unit/unit_record.h"

namespace ins {

enum ScenarioNumber : int32_t {
    kScenarioOff = 0,
    kScenarioAlign9 = 1,
    kScenarioAlign8 = 2,
    kScenarioAlign7 = 3,
    kScenarioAlign6 = 4,
    kScenarioAlign50 = 5,
    kScenarioPureInertial = 6,    // "MI-5"
    kScenarioMayUpdate = 7,       // "Fake MI-4"
    kScenarioTripleMix = 8,
    kScenarioSingleDme1 = 9,
    kScenarioSingleDme2 = 10,
    kScenarioDualDme = 11,
    kScenarioUnit3DmeWait = 12,   // "DME INS3 W"
    kScenarioUnit3DmeSingle = 13, // "DME INS3 S"
    kScenarioUnit3DmeDual = 14,   // "DME INS3 D"
    kScenarioFaultyUnit = 15,
    kScenarioCount = 16,
    kScenarioKeep = -1,           // selectScenario: only resynchronise
};

struct ScenarioRecord {
    int32_t number;
    char name[32];
    int32_t direction;  // -1 the status falls, +1 it rises, 0 it stays
    int32_t target;     // status at which it stops
    double rate;        // status units per simulated second
    double slew;        // largest correction change per status step, degrees; 0 = at once
};

// Rates of rows 0..5: the normal set (every STANDBY entry) and the fast set
// (immediate alignment). Both act on all three units.
void setNormalAlignmentRates();
void setFastAlignmentRates();

// Whether a status has reached the row's target in the row's direction.
int32_t scenarioTargetReached(int32_t scenario, int32_t status);

struct ErrorModelState {
    // The scenario table; only the rates of rows 0..5 change at run time.
    ScenarioRecord scenarioTable[kScenarioCount];

    // Drift pattern of the module run: a direction per unit (whole degrees)
    // and three rates (metres per second), each taken by one drift start.
    PerUnit<int32_t> driftDirections = {};
    double driftRates[3] = {};
    int32_t driftRateTaken[3] = {};

    // Back to the value at load, the scenario table with its normal rates.
    void reset();
};
extern ErrorModelState errorModelState;

// Directions from the two draws a (1..359) and b (50..149): unit 1 toward
// a, unit 2 toward a + b, unit 3 half-way round the remaining arc.
void setDriftDirections(int32_t a, int32_t b);

// Draws the module run's directions and rates and frees the rates.
void drawDriftPattern();

// A free drift rate, chosen at random and marked taken.
double takeDriftRate();

// inertialPosition and presentPosition from the true position and the
// unit's errors and corrections.
void propagatePosition(UnitRecord& unit);

// Starts the drift on the first navigation step, then grows driftDistance.
void updateDrift(UnitRecord& unit);

// Selects scenario s (kScenarioKeep keeps it) and resynchronises the status
// integrator; selecting the current scenario does nothing.
void selectScenario(UnitRecord& unit, int32_t s);

// The status integrator, once per simulated second at most.
void stepStatus(UnitRecord& unit);

// Moves appliedCorrection toward positionCorrection by the row's slew.
void slewCorrection(UnitRecord& unit);

// Accepts a change of onGround that lasts 5 s as a takeoff or a landing.
void detectTakeoffLanding(UnitRecord& unit);

// After a landing: residual ground speeds for the three units growing with
// the hours unit 1 has navigated, unless a unit already has one.
void setResidualGroundSpeeds();

}  // namespace ins
