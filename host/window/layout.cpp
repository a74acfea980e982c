/*
 * Places a new window by trying a short list of candidate top-left corners and taking the first
 * good one. The candidates are the start of the row at `top`, and for each placed window the spot
 * to its right, the row start under it and the spot directly under it. They are sorted top to
 * bottom, then left to right. Each is then checked for clearance from every placed window, for
 * fitting the screen's width and for how far it runs past the bottom.
 */
#include "host/window/layout.h"

#include <algorithm>
#include <climits>

namespace host::window {
namespace {

// Rectangles closer than `gap` count as overlapping. With a.x 0, width 100 and gap 8, b.x 108 is
// free (108 < 108 fails) but b.x 107 is not.
bool overlaps(const Rect& a, const Rect& b, int gap) {
    return a.x < b.x + b.width + gap && b.x < a.x + a.width + gap && a.y < b.y + b.height + gap &&
           b.y < a.y + a.height + gap;
}

bool isFree(const Rect& r, const std::vector<Rect>& placed, int gap) {
    for (const Rect& p : placed)
        if (overlaps(r, p, gap)) return false;
    return true;
}

}  // namespace

Rect placeWindow(const std::vector<Rect>& placed, int width, int height, const Rect& screen, int top, int gap) {
    // Every window's top-left corner sits at the start of a row, right of
    // another window, or under one.
    std::vector<Rect> candidates{{screen.x, top, width, height}};
    for (const Rect& p : placed) {
        // Clamped to `top` so that a window placed above the top line cannot draw a candidate up
        // into that band.
        candidates.push_back({p.x + p.width + gap, std::max(p.y, top), width, height});
        candidates.push_back({screen.x, p.y + p.height + gap, width, height});
        candidates.push_back({p.x, p.y + p.height + gap, width, height});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Rect& a, const Rect& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });

    const int right = screen.x + screen.width;
    const int bottom = screen.y + screen.height;
    const Rect* best = nullptr;
    long bestOverrun = LONG_MAX;
    for (const Rect& c : candidates) {
        if (c.y < top || !isFree(c, placed, gap)) continue;
        // A candidate at the screen's left edge always passes, so a window wider than the screen
        // still gets the start of a row.
        const bool fitsWidth = c.x + c.width <= right || c.x == screen.x;
        if (!fitsWidth) continue;
        // Rows below the screen are measured, not refused. With bottom 1080, y 900 and height 300,
        // the overrun is 120.
        const long overrun = std::max(0, c.y + c.height - bottom);
        // The candidates are sorted, so the first one with no overrun is the topmost, then
        // leftmost, that fits.
        if (overrun == 0) return c;
        // Strictly less, so among equal overruns the earliest in reading order wins.
        if (overrun < bestOverrun) {
            bestOverrun = overrun;
            best = &c;
        }
    }
    // When no candidate is free, the row start at `top` is used.
    return best != nullptr ? *best : Rect{screen.x, top, width, height};
}

}  // namespace host::window
