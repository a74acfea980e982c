// One frame of a full panel through the host: the throttle quadrant and all
// 24 gauges of the navigation-unit module in open windows, the three units
// navigating (switched on, aligned with the immediate alignment, their
// present positions typed on their CDUs, turned to NAV, all through the
// gauges' mouse areas). A frame sends pre-update to every gauge and
// evaluates every element. Argument 0 runs without the sound library in the
// simulator's folder, 1 with it. The allocation counter shows that a frame
// allocates nothing. BM_MissingSoundLibrary prices the throttle gauge's look
// for a missing library.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/allocation_counter.h"
#include "bench/full_panel.h"
#include "host/host.h"
#include "platform/dynlib.h"

namespace {

namespace fs = std::filesystem;

void BM_FullPanelFrame(benchmark::State& state) {
    const bool withSoundLibrary = state.range(0) != 0;
    const host::SimulatorFolder folder = bench::simulatorFolder("panel_frame_bench", withSoundLibrary);
    {
        host::HostOptions options;
        options.gaugesDir = GAUGES_DIR;
        options.framesPerSecond = 18.0;
        options.randomSeed = 1;
        host::Host h(options);
        h.loadPanel(fs::path(BENCH_PANEL_DIR) / "full_panel.cfg");
        if (!bench::bringUnitsToNav(h)) {
            state.SkipWithError("the units did not reach NAV");
        } else {
            // Settle whatever the first frames in NAV do once, outside the
            // measurement.
            h.runFor(2);
            const long before = bench::allocationCount();
            for (auto _ : state) h.frame();
            const long allocated = bench::allocationCount() - before;
            state.counters["allocations"] = static_cast<double>(allocated);
            if (allocated != 0) state.SkipWithError("a frame allocated on the heap");
        }
    }
}
BENCHMARK(BM_FullPanelFrame)->ArgName("sound_library")->Arg(0)->Arg(1);

// What a frame of the throttle gauge pays, once a second, while its sound
// library is missing: argument 0 the look at the simulator's folder it
// makes now, 1 the load that fails, which it made before.
void BM_MissingSoundLibrary(benchmark::State& state) {
    const host::SimulatorFolder folder = bench::simulatorFolder("panel_frame_bench_missing", false);
    const bool load = state.range(0) != 0;
    for (auto _ : state) {
        if (load)
            benchmark::DoNotOptimize(platform::loadLibrary("GaugeSound"));
        else
            benchmark::DoNotOptimize(platform::libraryInSimulatorFolder("GaugeSound"));
    }
}
BENCHMARK(BM_MissingSoundLibrary)->ArgName("failing_load")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
