// A ten-hour flight through the whole host at its default 18 frames per
// second (648000 frames): the throttle quadrant and the navigation units'
// gauges on the panel with the three units switched on and aligning (and,
// for comparison, the quadrant alone), each frame stepping the flight model, sending
// pre-update to every gauge and evaluating every element. The aircraft takes
// off from New York, climbs to 35000 ft at Mach 0.84 through a wind profile
// and a variation table, and is steered every ten minutes, by the heading
// event a navigation unit sends, along the great circle to London and back,
// with both DME receivers tuned. The CPU time is what a fast-forwarded
// flight costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "bench/full_panel.h"
#include "host/host.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFramesPerSecond = 18.0;
constexpr long kTenHours = 18L * 3600 * 10;
constexpr long kTenMinutes = 18L * 600;
const host::LatLon kNewYork{40.633, -73.771};
const host::LatLon kLondon{51.487, -0.467};

// Benchmark argument 0: the throttle quadrant alone; 1: with the navigation
// units' gauges.
const char* const kPanels[] = {"quadrax_only.cfg", "ten_hour_flight.cfg"};

std::unique_ptr<host::Host> startFlight(const char* panel) {
    host::HostOptions options;
    options.gaugesDir = GAUGES_DIR;
    options.framesPerSecond = kFramesPerSecond;
    options.randomSeed = 1;
    auto h = std::make_unique<host::Host>(options);
    h->loadPanel(fs::path(BENCH_PANEL_DIR) / panel);
    host::FlightModel& model = h->flight();
    model.setWindProfile({{0, 250, 15}, {10000, 260, 40}, {25000, 270, 80}, {39000, 280, 110}});
    model.setVariationTable({{40, -75, -13}, {45, -60, -20}, {50, -40, -15}, {52, -20, -8}, {51, 0, -1}, {55, -10, -4}});
    model.setNavaids({{"JFK", kNewYork, 13}, {"YQX", {48.948, -54.560}, 500}, {"SNN", {52.720, -8.890}, 40},
                      {"LON", kLondon, 80}});
    model.tuneDme(1, "YQX");
    model.tuneDme(2, "SNN");
    h->setQuantity("latitude", kNewYork.latitude);
    h->setQuantity("longitude", kNewYork.longitude);
    h->setQuantity("heading", 40);
    for (int e = 1; e <= 4; ++e) h->setQuantity("engine" + std::to_string(e), 1);
    model.takeoff(150);
    model.changeAltitude(35000, 2500);
    model.changeSpeedMach(0.84, 1.0);
    return h;
}

// Switches every unit on and turns it to ALIGN through its mode selector,
// as a pilot would: one click right (STANDBY), a pull, one more (ALIGN).
// Returns false when a knob did not get there.
bool switchUnitsOn(host::Host& h) {
    constexpr int kAlignFrame = 2;  // knob at ALIGN, pushed in
    for (const char* msu : {"MSU1", "MSU2", "MSU3"}) {
        host::GaugeInstance* gauge = h.gauge(msu);
        if (gauge == nullptr) continue;
        h.mouse(*gauge, 100, 50, MOUSE_LEFTSINGLE);
        h.mouse(*gauge, 70, 50, MOUSE_LEFTSINGLE);
        h.mouse(*gauge, 100, 50, MOUSE_LEFTSINGLE);
        const host::ElementState* knob = gauge->elementAt(22, 1);
        if (knob == nullptr || knob->frame != kAlignFrame) return false;
    }
    return true;
}

// The magnetic heading of the great circle to the destination, as a
// navigation unit steering the autopilot would send it.
void steer(host::Host& h, const host::LatLon& to) {
    const host::AircraftState& s = h.aircraft().state();
    const double trueCourse = host::initialCourseDeg({s.latitude, s.longitude}, to);
    const double magnetic = std::fmod(trueCourse - s.magneticVariationEast + 720.0, 360.0);
    h.serviceSendKeyEvent(host::kSetAutopilotHeadingEvent, static_cast<int>(std::lround(magnetic)) % 360);
}

void BM_TenHourFlightThroughTheHost(benchmark::State& state) {
    const host::SimulatorFolder folder = bench::simulatorFolder("host_flight_bench", true);
    double nmFlown = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto h = startFlight(kPanels[state.range(0)]);
        if (!switchUnitsOn(*h)) {
            state.SkipWithError("a mode selector did not reach ALIGN");
            break;
        }
        state.ResumeTiming();
        const host::LatLon* destination = &kLondon;
        for (long n = 0; n < kTenHours; ++n) {
            if (n % kTenMinutes == 0) {
                const host::AircraftState& s = h->aircraft().state();
                if (host::greatCircleNm({s.latitude, s.longitude}, *destination) < 50.0)
                    destination = destination == &kLondon ? &kNewYork : &kLondon;
                steer(*h, *destination);
            }
            h->frame();
            nmFlown += h->aircraft().state().groundSpeedKnots / kFramesPerSecond / 3600.0;
        }
        state.PauseTiming();
        h.reset();
        state.ResumeTiming();
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(kTenHours) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["nm_per_flight"] = nmFlown / state.iterations();
}
BENCHMARK(BM_TenHourFlightThroughTheHost)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
