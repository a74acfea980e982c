// Pictures of panel windows and gauges, drawn with Cairo and written as PNG.
#pragma once

#include <filesystem>

#include "host/host.h"

namespace host {

// Draws a gauge instance at its native size (the root bitmap's size), from
// the element states of its last evaluation. Throws HostError when the file
// cannot be written.
void renderGaugePng(Host& host, GaugeInstance& gauge, const std::filesystem::path& file);

// Draws an open window at its size_mm in pixels with every gauge at its
// placement (scaled when the placement gives a width or height).
void renderWindowPng(Host& host, Window& window, const std::filesystem::path& file);

}  // namespace host
