// The navigation units inside the simulator's frame: one unit step of a
// navigating unit, and one scheduler tick (the Config gauge's pre-update)
// with three units installed. Each simulated second the host's clock moves
// on, so every time-dependent stage does its work. The host is a table of
// variable values; the allocation counter shows that stepping allocates
// nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "ins/frame/module_state.h"
#include "ins/frame/scheduler.h"
#include "ins/nav/error_model.h"
#include "ins/nav/flight_data.h"
#include "ins/nav/geodesy.h"
#include "ins/nav/leg_guidance.h"
#include "ins/radio/triple_mix.h"
#include "ins/unit/alignment.h"
#include "ins/unit/mode_selector.h"
#include "ins/unit/msu_gauge.h"
#include "ins/unit/unit_record.h"
#include "ins/unit/unit_step.h"
#include "bench/allocation_counter.h"

namespace {

using namespace ins;

constexpr int32_t kTokenLimit = 1024;
double hostValues[kTokenLimit];

void answerLookup(VariableRecord* record) {
    if (record->token >= 0 && record->token < kTokenLimit) record->value = hostValues[record->token];
}

PanelServices services;
ImportTableRecord imports = {{PANEL_SERVICES_ID, 0, &services}, {0, 0, nullptr}};

// An airliner on the ground with two engines running.
void setUpHost() {
    services.entry[panelSlotIndex(SLOT_LOOKUP_VARIABLE)] = reinterpret_cast<void*>(&answerLookup);
    frameState.moduleImports = &imports;
    hostValues[TOKEN_SIM_TIME] = 3600;
    hostValues[TOKEN_ON_GROUND] = 1;
    hostValues[TOKEN_ENGINE_COUNT] = 2;
    hostValues[TOKEN_ENGINE1_RUNNING] = 1;
    hostValues[TOKEN_ENGINE1_RUNNING + 10] = 1;
    hostValues[TOKEN_OUTSIDE_AIR_TEMP] = 15;
    hostValues[TOKEN_LATITUDE] = 48.0 / kLatitudePerHostUnit;
    hostValues[TOKEN_LONGITUDE] = 11.0 / kLongitudePerHostUnit;
    hostValues[TOKEN_WIND_DIRECTION] = 250;
    hostValues[TOKEN_WIND_SPEED] = 20;
}

// One simulated second: the clock moves and the aircraft creeps north.
void nextSecond() {
    hostValues[TOKEN_SIM_TIME] += 1;
    hostValues[TOKEN_LATITUDE] += 0.0001 / kLatitudePerHostUnit;
}

// Seconds with the aircraft parked: it must not move while the units align.
void parkedSeconds(int seconds) {
    for (int s = 0; s < seconds; ++s) {
        hostValues[TOKEN_SIM_TIME] += 1;
        for (int tick = 0; tick < 6; ++tick) schedulerTick();
    }
}

// The failures the units drew when they came to STANDBY are taken off
// before they reach NAV, where a short delay could strike during the set-up.
void unscheduleFailures() {
    for (UnitRecord& unit : units) unit.unitFailureTime = unit.steeringFaultTime = unit.faultyCodeTime = 0;
}

// Three units switched on with the knob at NAV, aligned with the immediate
// alignment and their positions inserted, run until they navigate. Google
// Benchmark calls a benchmark several times and each run steps for up to
// days of simulated time, so every call starts from a fresh module: what
// one run left (units stepped apart until they disagree, a failure that
// struck) must not decide what the next one measures. No failure is
// scheduled: the benchmarks measure the steps, not a unit that fails.
void bringUnitsToNav() {
    resetModuleState();
    setUpHost();
    // Three MSUs on the panel: the units mix their positions.
    msuGaugeState.msuConnectCount = 3;
    for (UnitRecord& unit : units) {
        unit.msuConnected = 1;
        unit.batteryVoltage = 28.0;
        turnKnob(unit, 1);
    }
    immediateAlignment();
    for (UnitRecord& unit : units) {
        setKnobPulled(unit, 1);
        turnKnob(unit, 1);
        turnKnob(unit, 1);
    }
    parkedSeconds(2);
    for (UnitRecord& unit : units) {
        // Inserted where the unit remembers being, so no check holds the
        // alignment.
        unit.storedPosition = {unit.trueLatitude, unit.trueLongitude};
        unit.inertialPosition = {unit.trueLatitude, unit.trueLongitude};
        unit.presentPosition = unit.inertialPosition;
        unit.positionEntered = 1;
    }
    unscheduleFailures();
    parkedSeconds(300);
}

bool allNavigating() {
    for (const UnitRecord& unit : units)
        if (unit.mode != kModeNav || unit.navigating != 1) return false;
    return true;
}

void BM_UnitStepInNav(benchmark::State& state) {
    bringUnitsToNav();
    if (!allNavigating()) {
        state.SkipWithError("the units did not reach NAV");
        return;
    }
    const long before = bench::allocationCount();
    for (auto _ : state) {
        nextSecond();
        unitStep(units[0]);
    }
    const long allocated = bench::allocationCount() - before;
    state.counters["allocations"] = static_cast<double>(allocated);
    if (allocated != 0) state.SkipWithError("a unit step allocated on the heap");
}
BENCHMARK(BM_UnitStepInNav);

// Unit 3's step is followed by the triple mix of the three positions.
void BM_UnitThreeStepWithTripleMix(benchmark::State& state) {
    bringUnitsToNav();
    for (const UnitRecord& unit : units) {
        if (unit.scenario != kScenarioTripleMix) {
            state.SkipWithError("the units do not mix");
            return;
        }
    }
    // Parked: unit 3, stepped alone, must not move away from the other two
    // until the units disagree and the mix stops.
    const long before = bench::allocationCount();
    for (auto _ : state) {
        hostValues[TOKEN_SIM_TIME] += 1;
        unitStep(units[2]);
    }
    if (units[2].scenario != kScenarioTripleMix) state.SkipWithError("the units stopped mixing");
    const long allocated = bench::allocationCount() - before;
    state.counters["allocations"] = static_cast<double>(allocated);
    if (allocated != 0) state.SkipWithError("a unit step allocated on the heap");
}
BENCHMARK(BM_UnitThreeStepWithTripleMix);

// The mixed position alone, for three positions a few miles apart.
void BM_TripleMixPosition(benchmark::State& state) {
    GeoPoint p1 = {50.0, -30.0};
    const GeoPoint p2 = {50.02, -29.97};
    const GeoPoint p3 = {49.98, -29.99};
    for (auto _ : state) {
        benchmark::DoNotOptimize(p1);
        benchmark::DoNotOptimize(tripleMixPosition(p1, p2, p3));
    }
}
BENCHMARK(BM_TripleMixPosition);

void BM_SchedulerTickThreeUnits(benchmark::State& state) {
    bringUnitsToNav();
    if (!allNavigating()) {
        state.SkipWithError("the units did not reach NAV");
        return;
    }
    const long before = bench::allocationCount();
    int tick = 0;
    for (auto _ : state) {
        // Six ticks give each of the three units its step once a second.
        if (tick++ % 6 == 0) nextSecond();
        schedulerTick();
    }
    const long allocated = bench::allocationCount() - before;
    state.counters["allocations"] = static_cast<double>(allocated);
    if (allocated != 0) state.SkipWithError("a scheduler tick allocated on the heap");
}
BENCHMARK(BM_SchedulerTickThreeUnits);

// Unit 1 coupled, in the air at 450 kt two minutes before waypoint 1 of the
// leg 0 -> 1, waypoint 2 entered beyond it: every step computes the leg
// values, looks at the leg switch, steers and forms the heading command.
// The aircraft stands still over the ground, but the unit's drift moves its
// position on; every ten simulated minutes the leg is laid ahead of it again.
void placeLegAhead(UnitRecord& unit) {
    unit.waypoints[1] = destinationPoint(unit.presentPosition, 0.0, 15.0 / kNmPerRadian);
    unit.waypoints[2] = destinationPoint(unit.waypoints[1], 60.0, 60.0 / kNmPerRadian);
    unit.waypointEntered[1] = 1;
    unit.waypointEntered[2] = 1;
    unit.fromTo.fromWaypoint = 0;
    unit.fromTo.toWaypoint = 1;
    unit.legActive = 1;
    setupLeg(unit, kLegNew);
}

void BM_UnitStepInNavCoupledLeg(benchmark::State& state) {
    bringUnitsToNav();
    UnitRecord& unit = units[0];
    if (!allNavigating()) {
        state.SkipWithError("the units did not reach NAV");
        return;
    }
    hostValues[TOKEN_LATITUDE] = 48.0 / kLatitudePerHostUnit;
    hostValues[TOKEN_ON_GROUND] = 0;
    hostValues[TOKEN_GROUND_SPEED] = 450.0 / kKnotsPerFootPerSecond;
    hostValues[TOKEN_HEADING] = 10;
    unitStep(unit);
    placeLegAhead(unit);
    if (unit.autopilotCoupled == 0) toggleAutopilotCoupling(unit);
    const long before = bench::allocationCount();
    int32_t seconds = 0;
    for (auto _ : state) {
        hostValues[TOKEN_SIM_TIME] += 1;
        unitStep(unit);
        if (++seconds % 600 == 0) placeLegAhead(unit);
    }
    const long allocated = bench::allocationCount() - before;
    state.counters["allocations"] = static_cast<double>(allocated);
    if (unit.legActive != 1 || unit.legToIndex != 1 || unit.autopilotCoupled != 1 || unit.timeToGo >= 4.0)
        state.SkipWithError("the unit did not stay on its coupled leg near the waypoint");
    if (allocated != 0) state.SkipWithError("a unit step allocated on the heap");
}
BENCHMARK(BM_UnitStepInNavCoupledLeg);

}  // namespace

BENCHMARK_MAIN();
