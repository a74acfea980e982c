// A ten-hour flight of the host's flight model on its own, at the host's
// default 18 frames per second (648000 steps), with everything the model
// does per step switched on: heading changes, a climb at a Mach target, a
// wind profile, a variation table and both DME receivers tuned. Fast-forward
// runs of the host depend on this being cheap; the allocation counter shows
// that a step allocates nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "host/flight_model.h"
#include "bench/allocation_counter.h"

namespace {

constexpr double kFrame = 1.0 / 18.0;
constexpr long kTenHours = 18L * 3600 * 10;

void setUp(host::FlightModel& model, host::AircraftState& s) {
    model.setWindProfile({{0, 250, 15}, {10000, 260, 40}, {25000, 270, 80}, {39000, 280, 110}});
    model.setVariationTable({{40, -75, -13}, {45, -60, -20}, {50, -40, -15}, {52, -20, -8}, {51, 0, -1}, {55, -10, -4}});
    model.setNavaids({{"ONE", {45, -60}, 50}, {"TWO", {50, -40}, 120}});
    model.tuneDme(1, "ONE");
    model.tuneDme(2, "TWO");
    s.latitude = 40.6;
    s.longitude = -73.8;
    s.altitudeFeet = 10000;
    s.trueHeading = 60;
    s.onGround = false;
    model.setTrueAirspeed(s, 300);
    model.changeAltitude(37000, 2000);
    model.changeSpeedMach(0.84, 1.0);
}

void BM_TenHourFlight(benchmark::State& state) {
    long allocated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host::FlightModel model;
        host::AircraftState s;
        setUp(model, s);
        const long before = bench::allocationCount();
        state.ResumeTiming();
        for (long n = 0; n < kTenHours; ++n) {
            // A new heading every ten minutes keeps the aircraft turning now and then.
            if (n % (18 * 600) == 0) model.keyEvent(s, host::kSetAutopilotHeadingEvent, 40 + static_cast<int>(n / (18 * 600)) % 60);
            model.step(s, kFrame);
        }
        benchmark::DoNotOptimize(s);
        allocated += bench::allocationCount() - before;
    }
    state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(kTenHours) * state.iterations(),
                                                       benchmark::Counter::kIsRate);
    state.counters["allocations_per_flight"] = static_cast<double>(allocated) / state.iterations();
}
BENCHMARK(BM_TenHourFlight)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
