// Drawing the full panel as the live window draws it (gaugehost view): every
// open window of the full panel, with the three units navigating, drawn by
// the host's renderer into pictures of the windows' sizes that are kept from
// frame to frame, as the window's own pixels are.
//
// Allocations are counted twice: C++ allocations (ours: the renderer, the
// host, the modules) must be none once warmed up; every allocation of the
// program, C included, is counted by replacing malloc and its kin, and shows
// what Cairo's image compositor takes and gives back within each drawing
// call (the heap in use does not grow: heap_growth_bytes).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstddef>
#include <filesystem>
#include <vector>

#include "bench/full_panel.h"
#include "bench/heap_counter.h"
#include "host/host.h"
#include "host/render.h"

namespace {

namespace fs = std::filesystem;

// The open windows and a picture for each, kept.
struct Screen {
    struct Shown {
        host::Window* window;
        cairo_surface_t* surface;
        cairo_t* cr;
    };
    std::vector<Shown> shown;
    host::BitmapSurfaces bitmaps;

    explicit Screen(host::Host& h) {
        for (host::Window* w : h.windows()) {
            if (!w->open) continue;
            const host::PictureSize size = host::windowPictureSize(*w);
            cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
            shown.push_back({w, s, cairo_create(s)});
        }
    }
    ~Screen() {
        for (Shown& s : shown) {
            cairo_destroy(s.cr);
            cairo_surface_destroy(s.surface);
        }
    }
    void draw() {
        for (Shown& s : shown) {
            host::drawWindow(s.cr, *s.window, bitmaps);
            cairo_surface_flush(s.surface);
        }
    }
    long pixels() const {
        long n = 0;
        for (const Shown& s : shown)
            n += long(cairo_image_surface_get_width(s.surface)) * cairo_image_surface_get_height(s.surface);
        return n;
    }
};

// Argument 0 draws the same frame again and again; 1 runs a host frame
// before each drawing, as the window does at 1x.
void BM_FullPanelDraw(benchmark::State& state) {
    const bool runFrames = state.range(0) != 0;
    const host::SimulatorFolder folder = bench::simulatorFolder("panel_draw_bench", false);
    {
        host::HostOptions options;
        options.gaugesDir = GAUGES_DIR;
        options.randomSeed = 1;
        host::Host h(options);
        h.loadPanel(fs::path(BENCH_PANEL_DIR) / "full_panel.cfg");
        if (!bench::bringUnitsToNav(h)) {
            state.SkipWithError("the units did not reach NAV");
        } else {
            Screen screen(h);
            // Warm up: the bitmaps' surfaces, the fonts and their glyphs, and
            // every text a minute of navigating shows.
            for (int i = 0; i < 18 * 60; ++i) {
                h.frame();
                screen.draw();
            }
            const long before = bench::heapAllocations(), newBefore = bench::newAllocations();
            const std::size_t heapBefore = mallinfo2().uordblks;
            for (auto _ : state) {
                if (runFrames) h.frame();
                screen.draw();
            }
            const double frames = static_cast<double>(state.iterations());
            const long ours = bench::newAllocations() - newBefore;
            state.counters["new_per_frame"] = static_cast<double>(ours) / frames;
            state.counters["malloc_per_frame"] = static_cast<double>(bench::heapAllocations() - before) / frames;
            state.counters["heap_growth_bytes"] =
                static_cast<double>(static_cast<long>(mallinfo2().uordblks) - static_cast<long>(heapBefore));
            state.counters["pixels"] = static_cast<double>(screen.pixels());
            if (ours != 0) state.SkipWithError("drawing allocated with operator new");
        }
    }
}
BENCHMARK(BM_FullPanelDraw)->ArgName("with_frame")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
