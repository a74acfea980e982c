#include "host/render_segments.h"

#include <algorithm>

#include "panel/panel.h"

namespace host {

namespace {

// Cell proportions of a typical gauge display: a cell is about two thirds
// as wide as it is high, with a little space around the glyph.
constexpr double CELL_ASPECT = 0.68;
constexpr double PAD_X = 0.14;  // of the cell width, each side
constexpr double PAD_Y = 0.08;  // of the height, top and bottom
constexpr double STROKE = 0.11;  // segment thickness, of the height
constexpr double GAP = 0.12;  // space between touching segments, of the thickness

uint8_t letterMask(unsigned char c) {
    switch (c) {
        case 'A': return 0x77;
        case 'B': return 0x7C;  // b
        case 'C': return 0x39;
        case 'D': return 0x5E;  // d
        case 'E': return 0x79;
        case 'F': return 0x71;
        case 'G': return 0x3D;
        case 'H': return 0x76;
        case 'I': return 0x06;
        case 'J': return 0x1E;
        case 'L': return 0x38;
        case 'N': return 0x54;  // n
        case 'O': return 0x3F;
        case 'P': return 0x73;
        case 'Q': return 0x67;  // q
        case 'R': return 0x50;  // r
        case 'S': return 0x6D;
        case 'T': return 0x78;  // t
        case 'U': return 0x3E;
        case 'Y': return 0x6E;  // y
        default: return 0;
    }
}

// A segment from (x0, y0) to (x1, y1), horizontal or vertical, drawn as a
// six-sided bar with pointed ends so that neighbouring segments meet at a
// slant, as on a real display.
void addSegment(cairo_t* cr, double x0, double y0, double x1, double y1, double t) {
    const double h = t / 2, gap = t * GAP;
    if (y0 == y1) {
        x0 += gap;
        x1 -= gap;
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x0 + h, y0 - h);
        cairo_line_to(cr, x1 - h, y0 - h);
        cairo_line_to(cr, x1, y0);
        cairo_line_to(cr, x1 - h, y0 + h);
        cairo_line_to(cr, x0 + h, y0 + h);
    } else {
        y0 += gap;
        y1 -= gap;
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x0 + h, y0 + h);
        cairo_line_to(cr, x0 + h, y1 - h);
        cairo_line_to(cr, x0, y1);
        cairo_line_to(cr, x0 - h, y1 - h);
        cairo_line_to(cr, x0 - h, y0 + h);
    }
    cairo_close_path(cr);
}

void drawGlyph(cairo_t* cr, uint8_t mask, double cellX, double cellWidth, double top, double height) {
    const double t = std::min(height * STROKE, cellWidth * 0.25);
    const double left = cellX + cellWidth * PAD_X + t / 2;
    const double right = cellX + cellWidth * (1 - PAD_X) - t / 2;
    const double upper = top + height * PAD_Y + t / 2;
    const double lower = top + height * (1 - PAD_Y) - t / 2;
    const double middle = (upper + lower) / 2;
    if (mask & SEGMENT_A) addSegment(cr, left, upper, right, upper, t);
    if (mask & SEGMENT_B) addSegment(cr, right, upper, right, middle, t);
    if (mask & SEGMENT_C) addSegment(cr, right, middle, right, lower, t);
    if (mask & SEGMENT_D) addSegment(cr, left, lower, right, lower, t);
    if (mask & SEGMENT_E) addSegment(cr, left, middle, left, lower, t);
    if (mask & SEGMENT_F) addSegment(cr, left, upper, left, middle, t);
    if (mask & SEGMENT_G) addSegment(cr, left, middle, right, middle, t);
    if (mask & SEGMENT_POINT) {
        // The point sits in the padding to the right of the glyph.
        const double r = t * 0.6;
        cairo_new_sub_path(cr);
        cairo_arc(cr, cellX + cellWidth - r, lower, r, 0, 6.283185307179586);
    }
    cairo_fill(cr);
}

}  // namespace

uint8_t segmentMask(unsigned char c) {
    static constexpr uint8_t DIGITS[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    if (c >= '0' && c <= '9') return DIGITS[c - '0'];
    switch (c) {
        case ' ':
        case '\0': return 0;
        case '-': return SEGMENT_G;
        case '_': return SEGMENT_D;
        case '=': return SEGMENT_D | SEGMENT_G;
        case '.':
        case ',': return SEGMENT_POINT;
        default: break;
    }
    const unsigned char upper = (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
    if (uint8_t mask = letterMask(upper)) return mask;
    return SEGMENT_A | SEGMENT_D | SEGMENT_G;
}

void drawSegmentText(cairo_t* cr, std::string_view text, const TextBox& box, uint32_t formatFlags) {
    if (text.empty() || box.width <= 0 || box.height <= 0) return;
    const double count = static_cast<double>(text.size());
    const double cell = std::min(box.height * CELL_ASPECT, box.width / count);
    const double used = cell * count;
    double x = box.x;
    if (formatFlags & TEXT_CENTER)
        x += (box.width - used) / 2;
    else if (formatFlags & TEXT_RIGHT)
        x += box.width - used;
    for (unsigned char c : text) {
        if (uint8_t mask = segmentMask(c)) drawGlyph(cr, mask, x, cell, box.y, box.height);
        x += cell;
    }
}

}  // namespace host
