// A gauge's records as the host holds them: its element tree walked into
// GaugeInstance::elements (drawing order), its mouse-rectangle list built into
// GaugeInstance::mouse, and the rectangles under a pixel. A module's records
// are static data that may be broken (a cycle, a list without its end marker,
// an unknown kind): reading them then throws HostError instead of hanging.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace host {

// Walks the element tree from the gauge's root element (which must be there)
// into g.elements.
void readElementTree(GaugeInstance& g);
// Builds g.mouse from the gauge's mouse-rectangle list; a rectangle of
// 0, 0, 0, 0 stands for the whole gauge (its native size).
void buildMouseTree(GaugeInstance& g);
// What is under a gauge pixel, innermost rectangle first: the cursor and the
// tooltip, and the rectangle whose callback takes these mouse flags (null
// when none does). Calls nothing.
MouseHit mouseHitAt(const GaugeInstance& g, int x, int y, uint32_t flags);

}  // namespace host
