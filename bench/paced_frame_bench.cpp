// Frames as the simulator gives them: 18 a second, with the simulator's own
// work (drawing the scene, its flight and weather models) in between, which
// leaves our code and data cold in the caches. Between two frames the
// benchmark walks a buffer larger than the last-level cache, reading and
// writing every cache line (which also takes our lines out of the smaller
// caches and our pages out of the address-translation caches), and then
// sleeps until the next 1/18 s. Each frame's CPU time is kept; the median,
// the 99th percentile and the worst frame are reported.
//
// Panels: an empty one (the host's own frame), the throttle quadrant alone,
// and the full panel of panel_frame_bench with the three units in NAV; each
// with and without the sound library in the simulator's folder (without it
// the quadrant looks for it once a second, which the 200 frames of a run
// span ten times). The quadrant also runs at the pace without the cooling,
// so that its worst frame shows what looking for a missing library costs. BM_FirstFrameAfterLoading measures the first frame of
// the full panel right after it is loaded, as the simulator gives it.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <vector>

#include "bench/full_panel.h"
#include "bench/heap_counter.h"
#include "host/host.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 200;
constexpr auto kFramePeriod = std::chrono::nanoseconds(1'000'000'000 / 18);
// Larger than the last-level cache of the machines we measure on.
constexpr std::size_t kCoolingBytes = 64u << 20;
constexpr std::size_t kCacheLine = 64;

std::vector<uint8_t>& coolingBuffer() {
    static std::vector<uint8_t> buffer(kCoolingBytes, 1);
    return buffer;
}

// The simulator's own work between two frames.
void coolCaches() {
    std::vector<uint8_t>& buffer = coolingBuffer();
    for (std::size_t i = 0; i < buffer.size(); i += kCacheLine) buffer[i] = static_cast<uint8_t>(buffer[i] + 1);
    benchmark::ClobberMemory();
}

int64_t threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct FrameTimes {
    std::vector<double> us;

    void add(int64_t ns) { us.push_back(static_cast<double>(ns) / 1000.0); }

    // Median, 99th percentile and worst frame as counters; the manual time
    // of the run is the median.
    void report(benchmark::State& state) {
        if (us.empty()) return;
        std::sort(us.begin(), us.end());
        const auto at = [this](double q) { return us[static_cast<std::size_t>(q * static_cast<double>(us.size() - 1))]; };
        state.counters["median_us"] = at(0.5);
        state.counters["p99_us"] = at(0.99);
        state.counters["max_us"] = us.back();
        state.counters["frames"] = static_cast<double>(us.size());
    }
};

// One paced frame, after the caches were cooled unless told otherwise; its
// CPU time in nanoseconds.
int64_t pacedFrame(host::Host& h, std::chrono::steady_clock::time_point& next, bool cool = true) {
    if (cool) coolCaches();
    std::this_thread::sleep_until(next);
    next += kFramePeriod;
    const int64_t start = threadCpuNs();
    h.frame();
    return threadCpuNs() - start;
}

enum Panel : int64_t { kEmpty, kQuadrant, kFull };

bool setUpPanel(host::Host& h, Panel panel) {
    switch (panel) {
    case kEmpty:
        return true;
    case kQuadrant:
        h.loadPanel(fs::path(BENCH_PANEL_DIR) / "quadrax_only.cfg");
        return true;
    case kFull:
        h.loadPanel(fs::path(BENCH_PANEL_DIR) / "full_panel.cfg");
        return bench::bringUnitsToNav(h);
    }
    return false;
}

host::HostOptions hostOptions() {
    host::HostOptions options;
    options.gaugesDir = GAUGES_DIR;
    options.framesPerSecond = 18.0;
    options.randomSeed = 1;
    return options;
}

// Runs body in a fresh simulator folder, with or without the sound library.
template <typename Body>
void inSimulatorFolder(const char* name, bool withSoundLibrary, Body body) {
    const host::SimulatorFolder folder = bench::simulatorFolder(name, withSoundLibrary);
    body();
}

void BM_PacedFrame(benchmark::State& state) {
    const auto panel = static_cast<Panel>(state.range(0));
    const bool withSoundLibrary = state.range(1) != 0;
    const bool cooled = state.range(2) != 0;
    coolingBuffer();
    inSimulatorFolder("paced_frame_bench", withSoundLibrary, [&] {
        host::Host h(hostOptions());
        if (!setUpPanel(h, panel)) {
            state.SkipWithError("the units did not reach NAV");
            return;
        }
        h.runFor(2);
        FrameTimes times;
        long allocated = 0;
        for (auto _ : state) {
            auto next = std::chrono::steady_clock::now() + kFramePeriod;
            for (int n = 0; n < kFrames; ++n) {
                const long before = bench::heapAllocations();
                const int64_t ns = pacedFrame(h, next, cooled);
                allocated += bench::heapAllocations() - before;
                times.add(ns);
            }
            state.SetIterationTime(static_cast<double>(kFrames) / 18.0);
        }
        times.report(state);
        // Every allocation counts here, the C library's and the loader's too.
        state.counters["allocations"] = static_cast<double>(allocated);
        if (allocated != 0) state.SkipWithError("a frame allocated on the heap");
    });
}
BENCHMARK(BM_PacedFrame)
    ->ArgNames({"panel", "sound_library", "cooled"})
    ->Args({kEmpty, 0, 1})
    ->Args({kQuadrant, 0, 1})
    ->Args({kQuadrant, 1, 1})
    ->Args({kFull, 0, 1})
    ->Args({kFull, 1, 1})
    ->Args({kQuadrant, 0, 0})
    ->Args({kQuadrant, 1, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The full panel loaded afresh, and its first frame; each load starts from
// cooled caches.
void BM_FirstFrameAfterLoading(benchmark::State& state) {
    constexpr int kLoads = 20;
    coolingBuffer();
    inSimulatorFolder("paced_first_frame_bench", true, [&] {
        FrameTimes times;
        for (auto _ : state) {
            for (int n = 0; n < kLoads; ++n) {
                host::Host h(hostOptions());
                h.loadPanel(fs::path(BENCH_PANEL_DIR) / "full_panel.cfg");
                const int64_t start = threadCpuNs();
                h.frame();
                times.add(threadCpuNs() - start);
                coolCaches();
            }
            state.SetIterationTime(static_cast<double>(kLoads) / 18.0);
        }
        times.report(state);
    });
}
BENCHMARK(BM_FirstFrameAfterLoading)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
