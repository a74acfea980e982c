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
#include "ins/nav/flight_data.h"
#include "ins/unit/alignment.h"
#include "ins/unit/mode_selector.h"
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
    moduleImports = &imports;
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

void runSeconds(int seconds) {
    for (int s = 0; s < seconds; ++s) {
        nextSecond();
        for (int tick = 0; tick < 6; ++tick) schedulerTick();
    }
}

// Three units switched on with the knob at NAV, aligned with the immediate
// alignment and their positions inserted, run until they navigate.
void bringUnitsToNav() {
    static bool done = false;
    if (done) return;
    done = true;
    setUpHost();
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
    runSeconds(2);
    for (UnitRecord& unit : units) {
        unit.inertialPosition = {unit.trueLatitude, unit.trueLongitude};
        unit.presentPosition = unit.inertialPosition;
        unit.positionEntered = 1;
    }
    runSeconds(300);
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

}  // namespace

BENCHMARK_MAIN();
