// The throttle quadrant's bitmaps, drawn by code: the quadrant body with its
// lever slots and side-scale windows, the moving scale strip and its window,
// and the lever handles. Pure black is the transparent colour of every one.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "art/art.h"

namespace {

using artkit::ArtPiece;
using artkit::colour;
using artkit::roundedRect;
using artkit::bevelledPlate;
using artkit::gradient;
using artkit::text;
using artkit::BmpFormat;

// Where things sit on the gauge, in gauge pixels; these follow the element
// positions of the gauge (handles at y 193 at rest and y 20 at full, scale
// windows 18 x 216 at x 11 and 234, y 60).
constexpr double SLOT_CENTRES[] = {72.5, 110.5, 148.5, 187.5};
constexpr double HANDLE_HEIGHT = 32;
constexpr double HANDLE_TOP_FULL = 20, HANDLE_TOP_IDLE = 193;
constexpr double SLOT_TOP = HANDLE_TOP_FULL + 18, SLOT_BOTTOM = HANDLE_TOP_IDLE + HANDLE_HEIGHT + 2;
constexpr double SCALE_WINDOW_X[] = {11, 234};
constexpr double SCALE_WINDOW_Y = 60, SCALE_WINDOW_W = 18, SCALE_WINDOW_H = 216;

// The strip shows its row 108 at the window's centre at one bound of the
// scale and its row 1492 at the other; row 800 is the middle of the range.
constexpr double STRIP_FIRST_ROW = 108, STRIP_LAST_ROW = 1492;

void line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, unsigned rgb) {
    colour(cr, rgb);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

void screw(cairo_t* cr, double x, double y) {
    cairo_arc(cr, x, y, 3.2, 0, 2 * std::numbers::pi);
    colour(cr, 0x8a8f96);
    cairo_fill_preserve(cr);
    colour(cr, 0x1c1d20);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    line(cr, x - 2.2, y + 1.2, x + 2.2, y - 1.2, 1.0, 0x3a3c40);
}

// --- the quadrant body -----------------------------------------------------

void drawLeverSlot(cairo_t* cr, double cx) {
    roundedRect(cr, cx - 5, SLOT_TOP - 1, 10, SLOT_BOTTOM - SLOT_TOP + 2, 5);
    colour(cr, 0x5a5e64);
    cairo_fill(cr);
    roundedRect(cr, cx - 4, SLOT_TOP, 8, SLOT_BOTTOM - SLOT_TOP, 4);
    colour(cr, 0x0c0d0f);
    cairo_fill(cr);
    // A lighter lip on the lower edge, as light falls from above.
    line(cr, cx - 3, SLOT_BOTTOM + 0.5, cx + 3, SLOT_BOTTOM + 0.5, 1.0, 0x767b82);
}

// Marks between the slots, one per tenth of the lever's travel, measured
// at the handle's centre.
void drawLeverGraduations(cairo_t* cr) {
    const double full = HANDLE_TOP_FULL + HANDLE_HEIGHT / 2, idle = HANDLE_TOP_IDLE + HANDLE_HEIGHT / 2;
    for (int i = 0; i <= 10; ++i) {
        const double y = std::round(idle + (full - idle) * i / 10.0) + 0.5;
        const double half = i % 5 == 0 ? 6.5 : 3.5;
        for (int gap = 0; gap < 3; ++gap) {
            const double mid = (SLOT_CENTRES[gap] + SLOT_CENTRES[gap + 1]) / 2;
            line(cr, mid - half, y, mid + half, y, i % 5 == 0 ? 1.6 : 1.0, 0xd8d8d0);
        }
        line(cr, SLOT_CENTRES[0] - 16, y, SLOT_CENTRES[0] - 10, y, 1.0, 0xd8d8d0);
        line(cr, SLOT_CENTRES[3] + 10, y, SLOT_CENTRES[3] + 16, y, 1.0, 0xd8d8d0);
    }
    text(cr, "FULL", 130, 18, 7.5, 0xe8e2c8);
    text(cr, "IDLE", 130, idle + 14, 7.5, 0xe8e2c8);
}

void drawScaleWell(cairo_t* cr, double x, bool pointerOnRight) {
    roundedRect(cr, x - 4, SCALE_WINDOW_Y - 4, SCALE_WINDOW_W + 8, SCALE_WINDOW_H + 8, 4);
    colour(cr, 0x101114);
    cairo_fill_preserve(cr);
    colour(cr, 0x6c7178);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The index the strip's values are read against, at the window's middle.
    const double y = SCALE_WINDOW_Y + SCALE_WINDOW_H / 2;
    const double edge = pointerOnRight ? x + SCALE_WINDOW_W + 5 : x - 5;
    const double tip = pointerOnRight ? edge - 1 : edge + 1;
    const double back = pointerOnRight ? edge + 8 : edge - 8;
    cairo_move_to(cr, tip, y);
    cairo_line_to(cr, back, y - 5);
    cairo_line_to(cr, back, y + 5);
    cairo_close_path(cr);
    colour(cr, 0xf2c230);
    cairo_fill(cr);
}

void drawQuadrant(cairo_t* cr, int width, int height) {
    // Body: a dark cast housing with a bevelled edge.
    bevelledPlate(cr, width, height, 10, 0x3b3f45, 0x22252a, 0x15171a);

    // The lever plate between the two scales.
    roundedRect(cr, 46, 6, 170, 252, 6);
    gradient(cr, 0, 6, 0, 258, 0x30343a, 0x2a2d32);
    cairo_fill_preserve(cr);
    colour(cr, 0x121316);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    for (double x : {53.0, 209.0})
        for (double y : {13.0, 251.0}) screw(cr, x, y);

    drawLeverGraduations(cr);
    for (double cx : SLOT_CENTRES) drawLeverSlot(cr, cx);
    static const char* const engines[] = {"1", "2", "3", "4"};
    for (int i = 0; i < 4; ++i) text(cr, engines[i], SLOT_CENTRES[i], 247, 10, 0xf0ece0);

    drawScaleWell(cr, SCALE_WINDOW_X[0], true);
    drawScaleWell(cr, SCALE_WINDOW_X[1], false);
    text(cr, "THRUST", 130, 273, 9, 0xb8bcc2);
}

// --- the side scales ---------------------------------------------------------

void drawScaleStrip(cairo_t* cr, int width, int height) {
    colour(cr, 0x202327);
    cairo_paint(cr);
    // Beyond the travel at either end the strip is hatched.
    for (double y0 : {0.0, STRIP_LAST_ROW + 8}) {
        const double y1 = y0 == 0.0 ? STRIP_FIRST_ROW - 8 : height;
        cairo_save(cr);
        cairo_rectangle(cr, 0, y0, width, y1 - y0);
        cairo_clip(cr);
        for (double y = y0 - width; y < y1; y += 8) line(cr, 0, y + width, width, y, 3, 0x8a6d1c);
        cairo_restore(cr);
    }
    // A green band around the middle of the range.
    const double middle = (STRIP_FIRST_ROW + STRIP_LAST_ROW) / 2;
    cairo_rectangle(cr, 1, middle - 90, 3, 180);
    colour(cr, 0x39b54a);
    cairo_fill(cr);
    // Sixteen divisions over the travel, numbered 0 to 16 from the top.
    const double division = (STRIP_LAST_ROW - STRIP_FIRST_ROW) / 16;
    for (int i = 0; i <= 32; ++i) {
        const double y = std::round(STRIP_FIRST_ROW + division * i / 2) + 0.5;
        const bool major = i % 2 == 0;
        line(cr, major ? width - 6 : width - 4, y, width, y, major ? 1.5 : 1.0, 0xeeeeea);
        if (major) {
            char label[4];
            std::snprintf(label, sizeof label, "%d", i / 2);
            text(cr, label, 6, y + 2.5, 7, 0xeeeeea, false);
        }
    }
}

// The window through which the strip shows: every non-black pixel lets the
// strip through, the black corners round it off.
void drawScaleWindow(cairo_t* cr, int width, int height) {
    roundedRect(cr, 0, 0, width, height, 3);
    colour(cr, 0xffffff);
    cairo_fill(cr);
}

// --- the lever handles -------------------------------------------------------

// A T-shaped grip on a short stem; the outer levers have a thumb tab on the
// outside of the grip (tab < 0 on the left, > 0 on the right).
void drawHandle(cairo_t* cr, int width, double stemCentre, int tab) {
    // Stem, reaching down into the slot.
    cairo_rectangle(cr, stemCentre - 3, 18, 6, HANDLE_HEIGHT - 18);
    gradient(cr, 0, 18, 0, HANDLE_HEIGHT, 0x9aa0a8, 0x4c5056);
    cairo_fill(cr);

    const double gripLeft = tab < 0 ? 1.5 : stemCentre - 17;
    const double gripRight = tab > 0 ? width - 1.5 : stemCentre + 17;
    roundedRect(cr, gripLeft, 3.5, gripRight - gripLeft, 17, 6);
    gradient(cr, 0, 3.5, 0, 20.5, 0xf4efe0, 0xa8a08a);
    cairo_fill_preserve(cr);
    colour(cr, 0x2a2a2a);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // Finger grooves across the grip.
    for (double x = stemCentre - 10; x <= stemCentre + 10; x += 5) line(cr, x, 7, x, 17, 1.0, 0x8c856f);
    // Highlight along the top edge.
    line(cr, gripLeft + 5, 6, gripRight - 5, 6, 1.0, 0xffffff);
    if (tab != 0) {
        const double x = tab < 0 ? gripLeft + 3 : gripRight - 3;
        cairo_arc(cr, x, 12, 1.8, 0, 2 * std::numbers::pi);
        colour(cr, 0x6a6350);
        cairo_fill(cr);
    }
}

void drawLeftHandle(cairo_t* cr, int width, int) { drawHandle(cr, width, 22.5, -1); }
void drawInnerHandle(cairo_t* cr, int width, int) { drawHandle(cr, width, width / 2.0, 0); }
void drawRightHandle(cairo_t* cr, int width, int) { drawHandle(cr, width, 18.5, 1); }

constexpr ArtPiece QUADRAX_ART[] = {
    {256, 262, 281, BmpFormat::KeyedRgb24, drawQuadrant},
    {4608, 18, 1600, BmpFormat::KeyedRgb24, drawScaleStrip},
    {4609, 18, 216, BmpFormat::KeyedRgb24, drawScaleWindow},
    {4864, 41, 32, BmpFormat::KeyedRgb24, drawLeftHandle},
    {5120, 37, 32, BmpFormat::KeyedRgb24, drawInnerHandle},
    {5376, 41, 32, BmpFormat::KeyedRgb24, drawRightHandle},
};

}  // namespace

int main(int argc, char** argv) { return artkit::generateArt(argc, argv, QUADRAX_ART); }
