// Pictures of panel windows and gauges, drawn with Cairo and written as PNG.
#pragma once

#include <filesystem>
#include <memory>

#if GAUGEHOST_RENDERER
#include <cairo.h>
#endif

#include "host/host.h"

namespace host {

// False in a build without the renderer (Windows: no Cairo for the target),
// where the two PNG writers at the end throw HostError.
bool rendererPresent();

#if GAUGEHOST_RENDERER

// The modules' bitmaps as drawing surfaces, each made once and then kept, so
// that drawing the same panel again (the live window, frame after frame)
// converts and allocates nothing. Some surfaces read the modules' pixels in
// place: clear it, or let it go, before the modules it has drawn are unloaded.
class BitmapSurfaces {
public:
    BitmapSurfaces();
    ~BitmapSurfaces();
    BitmapSurfaces(const BitmapSurfaces&) = delete;
    BitmapSurfaces& operator=(const BitmapSurfaces&) = delete;
    void clear();

    struct Cache;
    Cache& cache() { return *cache_; }

private:
    std::unique_ptr<Cache> cache_;
};

// Where a gauge is drawn in its window: its placement and placed size, and
// the native size its elements are drawn at before scaling to it.
struct GaugeBox {
    double x = 0, y = 0, width = 0, height = 0;
    double nativeWidth = 0, nativeHeight = 0;
};
GaugeBox gaugeBox(const GaugeInstance& gauge);

// Pictures beyond this many pixels a side are refused (a mistyped panel file).
inline constexpr int kMaxPictureSide = 8192;

// A window's picture: its size_mm in pixels, or what its gauges cover when
// the panel gives no size.
struct PictureSize {
    int width = 0, height = 0;
};
PictureSize windowPictureSize(const Window& window);

// Draws an open window into `cr` with its top left corner at the origin:
// the same picture renderWindowPng writes, pixel for pixel, when `cr` draws
// on an ARGB32 surface of windowPictureSize.
void drawWindow(cairo_t* cr, Window& window, BitmapSurfaces& surfaces);

#endif  // GAUGEHOST_RENDERER

// Draws a gauge instance at its native size (the root bitmap's size), from
// the element states of its last evaluation. Throws HostError when the file
// cannot be written.
void renderGaugePng(Host& host, GaugeInstance& gauge, const std::filesystem::path& file);

// Draws an open window at its size_mm in pixels with every gauge at its
// placement (scaled when the placement gives a width or height).
void renderWindowPng(Host& host, Window& window, const std::filesystem::path& file);

}  // namespace host
