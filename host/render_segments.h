// A seven-segment display drawn with Cairo paths.
//
// The CDU's numeric displays name a display font that no system here has,
// so the renderer draws their text as lit segments instead. Character cells
// fill the box's height; their width follows the height, narrowed when the
// text would not fit the box.
#pragma once

#include <cstdint>
#include <string_view>

#include <cairo.h>

namespace host {

// Segment bits: a (top) = bit 0, b (upper right), c (lower right),
// d (bottom), e (lower left), f (upper left), g (middle) = bit 6, and the
// decimal point = bit 7.
enum : uint8_t {
    SEGMENT_A = 0x01,
    SEGMENT_B = 0x02,
    SEGMENT_C = 0x04,
    SEGMENT_D = 0x08,
    SEGMENT_E = 0x10,
    SEGMENT_F = 0x20,
    SEGMENT_G = 0x40,
    SEGMENT_POINT = 0x80,
};

// The segments lit for a character: digits, blank and '-' as on any such
// display; letters a display can spell in their usual forms; three bars for
// anything else, so an unexpected character shows rather than vanishes.
uint8_t segmentMask(unsigned char c);

struct TextBox {
    double x = 0, y = 0, width = 0, height = 0;
};

// Draws `text` (one cell per byte) in the current source colour inside `box`,
// placed by the TEXT_CENTER, TEXT_RIGHT and TEXT_VCENTER bits of `formatFlags`.
void drawSegmentText(cairo_t* cr, std::string_view text, const TextBox& box, uint32_t formatFlags);

}  // namespace host
