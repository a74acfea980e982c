// Where the live view opens a panel window on the desktop: beside the ones
// already open, never on top of one, and inside the screen wherever there
// is room for it.
#pragma once

#include <vector>

namespace host::window {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// First fit, reading the screen as text is read: the topmost, then leftmost
// free place at or below `top` next to or under a window already placed
// (`gap` pixels apart) where the new window fits within the screen's width
// and height. When no such place is left, the free place that reaches least
// far below the screen, so that nothing ever overlaps.
Rect placeWindow(const std::vector<Rect>& placed, int width, int height, const Rect& screen, int top, int gap);

}  // namespace host::window
