// One frame of a full panel through the host: the throttle quadrant and all
// 24 gauges of the navigation-unit module in open windows, the three units
// navigating (switched on, aligned with the immediate alignment, their
// present positions typed on their CDUs, turned to NAV, all through the
// gauges' mouse areas). A frame sends pre-update to every gauge and
// evaluates every element. Argument 0 runs without the sound library in the
// simulator's folder, 1 with it. The allocation counter shows that a frame
// allocates nothing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/allocation_counter.h"
#include "host/host.h"

namespace {

namespace fs = std::filesystem;

// The simulator's folder, with or without the throttle gauge's sound library.
fs::path simulatorFolder(bool withSoundLibrary) {
    fs::path dir = fs::temp_directory_path() / ("panel_frame_bench_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (withSoundLibrary) fs::copy_file(fs::path(GAUGES_DIR) / "GaugeSound.so", dir / "GaugeSound.so");
    return dir;
}

struct Point {
    int x, y;
};

// The centres of the mouse areas used (as in the scenarios' named points).
constexpr Point kKnobRight{110, 50};
constexpr Point kKnobPull{80, 50};
constexpr Point kImmediateAlign{306, 22};
constexpr Point kDataSelectorRight{103, 217};
constexpr Point kInsert{169, 83};
constexpr Point kTest{155, 270};
constexpr Point kKeys[10] = {{232, 262}, {232, 130}, {276, 130}, {319, 130}, {232, 173},
                             {276, 173}, {319, 173}, {232, 218}, {276, 218}, {319, 218}};

void click(host::Host& h, const std::string& gauge, Point p) {
    if (host::GaugeInstance* g = h.gauge(gauge)) h.mouse(*g, p.x, p.y, MOUSE_LEFTSINGLE);
}

// TEST pressed and let go: the first press shows the codes, the second
// clears those that have ended.
void pressTest(host::Host& h, const std::string& cdu) {
    host::GaugeInstance* g = h.gauge(cdu);
    if (g == nullptr) return;
    for (int i = 0; i < 2; ++i) {
        h.mouse(*g, kTest.x, kTest.y, MOUSE_LEFTSINGLE);
        h.mouse(*g, kTest.x, kTest.y, MOUSE_LEFTRELEASE);
    }
}

void type(host::Host& h, const std::string& cdu, const char* keys) {
    for (const char* k = keys; *k != '\0'; ++k) click(h, cdu, kKeys[*k - '0']);
}

// The first cell of the DSRTK/STS page's right display: 1 while navigating.
bool navigating(host::Host& h, const std::string& cdu) {
    host::GaugeInstance* g = h.gauge(cdu);
    const host::ElementState* right = g != nullptr ? g->elementAt(187, 20) : nullptr;
    return right != nullptr && !right->text.empty() && right->text[0] == '1';
}

// The three units from OFF to NAV, parked at N 47°36.5' W 122°18.4'.
bool bringUnitsToNav(host::Host& h) {
    h.setQuantity("latitude", 47.6083);
    h.setQuantity("longitude", -122.3067);
    h.setQuantity("engines", 2);
    h.setQuantity("engine1", 1);
    h.setQuantity("engine2", 1);
    for (const char* msu : {"MSU1", "MSU2", "MSU3"}) {
        click(h, msu, kKnobRight);
        click(h, msu, kKnobPull);
        click(h, msu, kKnobRight);
    }
    h.runFor(1);
    click(h, "MSU1", kImmediateAlign);
    h.runFor(5);
    for (const char* cdu : {"CDU1", "CDU2", "CDU3"}) {
        for (int i = 0; i < 3; ++i) click(h, cdu, kDataSelectorRight);  // POS
        type(h, cdu, "247365");
        click(h, cdu, kInsert);
        type(h, cdu, "4122184");
        click(h, cdu, kInsert);
        for (int i = 0; i < 4; ++i) click(h, cdu, kDataSelectorRight);  // DSRTK/STS
    }
    // With no state file the units remember 0/0 and hold the alignment with
    // code 6-41 until the crew has cleared it.
    h.runFor(7);
    for (const char* cdu : {"CDU1", "CDU2", "CDU3"}) pressTest(h, cdu);
    h.runFor(30);
    for (const char* msu : {"MSU1", "MSU2", "MSU3"}) click(h, msu, kKnobRight);
    h.runFor(3);
    return navigating(h, "CDU1") && navigating(h, "CDU2") && navigating(h, "CDU3");
}

void BM_FullPanelFrame(benchmark::State& state) {
    const bool withSoundLibrary = state.range(0) != 0;
    const fs::path previous = fs::current_path();
    const fs::path folder = simulatorFolder(withSoundLibrary);
    fs::current_path(folder);
    {
        host::HostOptions options;
        options.gaugesDir = GAUGES_DIR;
        options.framesPerSecond = 18.0;
        options.randomSeed = 1;
        host::Host h(options);
        h.loadPanel(fs::path(BENCH_PANEL_DIR) / "full_panel.cfg");
        if (!bringUnitsToNav(h)) {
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
    fs::current_path(previous);
    fs::remove_all(folder);
}
BENCHMARK(BM_FullPanelFrame)->ArgName("sound_library")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
