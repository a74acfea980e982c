// The bitmaps of the small panel gauges: the three coupling selectors and
// their button, the DME-update indicators, the battery-parallel switch with
// its guard, and the two panel icons. Pure black is the transparent colour.
#include <span>

#include "art/art.h"

namespace {

using artkit::ArtPiece;
using artkit::BmpFormat;
using artkit::bevelledPlate;
using artkit::circle;
using artkit::colour;
using artkit::gradient;
using artkit::roundedRect;
using artkit::text;

constexpr unsigned kPlateTop = 0x3a3e44;
constexpr unsigned kPlateBottom = 0x26292e;
constexpr unsigned kPlateEdge = 0x16181b;
constexpr unsigned kLegend = 0xe8e8e2;
constexpr unsigned kSubLegend = 0xb8bcc2;

void plate(cairo_t* cr, int width, int height) {
    bevelledPlate(cr, width, height, 5, kPlateTop, kPlateBottom, kPlateEdge);
}

// A dark recess a lamp or button sits in, one pixel larger all round.
void recess(cairo_t* cr, double x, double y, double w, double h) {
    roundedRect(cr, x - 1.5, y - 1.5, w + 3, h + 3, 3);
    colour(cr, 0x101113);
    cairo_fill_preserve(cr);
    colour(cr, 0x5a5e64);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

// --- the coupling selectors --------------------------------------------------

// Where the buttons of units 1, 2, 3 stand (their elements' positions).
constexpr double kButtonX[3] = {12, 60, 108};
constexpr double kButtonY = 33, kButtonW = 30, kButtonH = 55;

template <int Units>
void drawNavModePanel(cairo_t* cr, int width, int height) {
    plate(cr, width, height);
    text(cr, Units == 1 ? "A/P" : "A/P NAV", width / 2.0, 13, 7.5, kLegend);
    static const char* const kUnitLabel[3] = {"INS 1", "INS 2", "INS 3"};
    for (int u = 0; u < Units; ++u) {
        const double x = kButtonX[u];
        text(cr, kUnitLabel[u], x + kButtonW / 2, 28, 6.5, kSubLegend);
        recess(cr, x, kButtonY, kButtonW, kButtonH);
    }
}

// A square-cornered push button: a lens over the upper part with the legend
// CPL, lit green when the unit steers the autopilot.
template <bool Lit>
void drawCouplingButton(cairo_t* cr, int width, int height) {
    roundedRect(cr, 0.5, 0.5, width - 1, height - 1, 3);
    gradient(cr, 0, 0, width, height, 0x5c6066, 0x2a2d31);
    cairo_fill_preserve(cr);
    colour(cr, 0x111214);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);

    const double lx = 4, ly = 5, lw = width - 8, lh = 26;
    roundedRect(cr, lx, ly, lw, lh, 2);
    if (Lit) {
        cairo_pattern_t* glow =
            cairo_pattern_create_radial(lx + lw / 2, ly + lh / 2, 1, lx + lw / 2, ly + lh / 2, lw * 0.9);
        cairo_pattern_add_color_stop_rgb(glow, 0, 0.72, 1.00, 0.72);
        cairo_pattern_add_color_stop_rgb(glow, 1, 0.12, 0.70, 0.22);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
        text(cr, "CPL", lx + lw / 2, ly + lh / 2 + 3.5, 8, 0x0c2a10);
    } else {
        gradient(cr, lx, ly, lx, ly + lh, 0x26302a, 0x1a201c);
        cairo_fill(cr);
        text(cr, "CPL", lx + lw / 2, ly + lh / 2 + 3.5, 8, 0x56685a);
    }
    // The grip lines of the push face below the lens.
    colour(cr, 0x1c1e21);
    cairo_set_line_width(cr, 1.0);
    for (double y = 38.5; y < height - 5; y += 4) {
        cairo_move_to(cr, 6, y);
        cairo_line_to(cr, width - 6, y);
    }
    cairo_stroke(cr);
}

// --- the DME-update indicators ----------------------------------------------

constexpr double kIndicatorX[2] = {56, 139};
constexpr double kIndicatorY = 56, kIndicatorW = 35;
constexpr double kIndicatorH[2] = {30, 29};

void drawUpdateFlagsPanel(cairo_t* cr, int width, int height) {
    plate(cr, width, height);
    text(cr, "DME UPDATE", width / 2.0, 30, 10, kLegend);
    static const char* const kUnitLabel[2] = {"INS 1", "INS 2"};
    for (int u = 0; u < 2; ++u) {
        recess(cr, kIndicatorX[u], kIndicatorY, kIndicatorW, kIndicatorH[u]);
        text(cr, kUnitLabel[u], kIndicatorX[u] + kIndicatorW / 2, kIndicatorY + kIndicatorH[u] + 15, 8,
             kSubLegend);
    }
    const double screws[][2] = {{10, 10}, {221, 10}, {10, 116}, {221, 116}};
    for (const auto& s : screws) {
        circle(cr, s[0], s[1], 3.2);
        colour(cr, 0x8a8f96);
        cairo_fill(cr);
    }
}

// An amber lens with the legend DME, dark or lit.
template <bool Lit>
void drawIndicator(cairo_t* cr, int width, int height) {
    roundedRect(cr, 0.5, 0.5, width - 1, height - 1, 2.5);
    if (Lit) {
        cairo_pattern_t* glow =
            cairo_pattern_create_radial(width / 2.0, height / 2.0, 2, width / 2.0, height / 2.0, width * 0.7);
        cairo_pattern_add_color_stop_rgb(glow, 0, 1.00, 0.90, 0.55);
        cairo_pattern_add_color_stop_rgb(glow, 1, 0.90, 0.55, 0.05);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
        text(cr, "DME", width / 2.0, height / 2.0 + 3.5, 9, 0x3a2200);
    } else {
        gradient(cr, 0, 0, 0, height, 0x34302a, 0x221f1b);
        cairo_fill(cr);
        text(cr, "DME", width / 2.0, height / 2.0 + 3.5, 9, 0x6e6450);
    }
}

// --- the battery-parallel switch -------------------------------------------

// The guard's and the switch's areas. The guard is hinged along the top of
// the switch: closed, it lies over the switch with its grip tab reaching up
// into the guard's area; lifted, it stands up in that area.
constexpr double kGuardX = 19, kGuardY = 60, kGuardW = 43, kGuardH = 41;
constexpr double kSwitchX = 19, kSwitchY = 103, kSwitchW = 43, kSwitchH = 65;
constexpr double kSwitchCentreX = kSwitchX + kSwitchW / 2;
constexpr double kSwitchCentreY = kSwitchY + kSwitchH / 2;
constexpr double kHingeY = kSwitchY - 3;

void drawBatParallelPlate(cairo_t* cr, int width, int height) {
    plate(cr, width, height);
    text(cr, "BATTERY", width / 2.0, 20, 11, kLegend);
    text(cr, "PARALLEL", width / 2.0, 34, 11, kLegend);
    text(cr, "INS 1 - INS 3", width / 2.0, 47, 7, kSubLegend);
    // ON above the switch's pivot, OFF below, to its right.
    text(cr, "ON", 100, kSwitchY + 14, 10, kLegend);
    text(cr, "OFF", 100, kSwitchY + kSwitchH - 6, 10, kLegend);
    // The switch's base plate: a round nut on a square washer.
    roundedRect(cr, kSwitchX + 4, kSwitchCentreY - 17, kSwitchW - 8, 34, 3);
    colour(cr, 0x17191c);
    cairo_fill(cr);
    circle(cr, kSwitchCentreX, kSwitchCentreY, 11);
    gradient(cr, kSwitchCentreX - 11, kSwitchCentreY - 11, kSwitchCentreX + 11, kSwitchCentreY + 11, 0xd8dadc,
             0x5a5e64);
    cairo_fill(cr);
}

// The toggle lever, up (on) or down (off), from the pivot at the nut.
void lever(cairo_t* cr, bool on) {
    const double tipY = on ? kSwitchY + 8 : kSwitchY + kSwitchH - 8;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    colour(cr, 0x0a0b0c, 0.6);
    cairo_set_line_width(cr, 7);
    cairo_move_to(cr, kSwitchCentreX + 2, kSwitchCentreY + 2);
    cairo_line_to(cr, kSwitchCentreX + 2, tipY + 2);
    cairo_stroke(cr);
    gradient(cr, kSwitchCentreX - 3, 0, kSwitchCentreX + 3, 0, 0xf4f5f6, 0x8a8e94);
    cairo_set_line_width(cr, 6);
    cairo_move_to(cr, kSwitchCentreX, kSwitchCentreY);
    cairo_line_to(cr, kSwitchCentreX, tipY);
    cairo_stroke(cr);
    circle(cr, kSwitchCentreX, tipY, 4.5);
    gradient(cr, kSwitchCentreX - 4, tipY - 4, kSwitchCentreX + 4, tipY + 4, 0xffffff, 0x9a9ea4);
    cairo_fill(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void hinge(cairo_t* cr) {
    roundedRect(cr, kSwitchX - 2, kHingeY - 3, kSwitchW + 4, 7, 2);
    gradient(cr, 0, kHingeY - 3, 0, kHingeY + 4, 0xc8cacc, 0x4a4e54);
    cairo_fill(cr);
}

void redCover(cairo_t* cr, double x, double y, double w, double h, unsigned from, unsigned to) {
    roundedRect(cr, x, y, w, h, 5);
    gradient(cr, x, 0, x + w, 0, from, to);
    cairo_fill_preserve(cr);
    colour(cr, 0x3a0806);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

// The red guard: closed over the switch, or lifted and standing up above
// the hinge, seen from the front as its shorter underside.
void guard(cairo_t* cr, bool closed) {
    if (closed) {
        // The grip tab in the guard's area, then the cover itself.
        redCover(cr, kGuardX + 10, kGuardY + 22, kGuardW - 20, kHingeY - kGuardY - 16, 0xd03028, 0x7a1410);
        redCover(cr, kSwitchX + 1, kHingeY, kSwitchW - 2, kSwitchH + 4, 0xd03028, 0x7a1410);
        colour(cr, 0xf0e8e0);
        cairo_set_line_width(cr, 2.0);
        for (double y = kSwitchY + 10; y < kSwitchY + kSwitchH - 4; y += 12) {
            cairo_move_to(cr, kSwitchX + 7, y);
            cairo_line_to(cr, kSwitchX + kSwitchW - 7, y);
        }
        cairo_stroke(cr);
    } else {
        redCover(cr, kGuardX + 1, kGuardY + 2, kGuardW - 2, kHingeY - kGuardY - 2, 0x8a1a14, 0xc02820);
        roundedRect(cr, kGuardX + 7, kGuardY + 7, kGuardW - 14, kHingeY - kGuardY - 14, 3);
        colour(cr, 0x4a0c08);
        cairo_fill(cr);
    }
    hinge(cr);
}

void drawBatParallelClosed(cairo_t* cr, int width, int height) {
    drawBatParallelPlate(cr, width, height);
    lever(cr, false);
    guard(cr, true);
}

template <bool On>
void drawBatParallelOpen(cairo_t* cr, int width, int height) {
    drawBatParallelPlate(cr, width, height);
    lever(cr, On);
    guard(cr, false);
}

// --- the panel icons -----------------------------------------------------------

// Drawn opaque to the edge: the icons' image flags do not ask for
// transparency.
void iconTile(cairo_t* cr, int width, int height) {
    cairo_rectangle(cr, 0, 0, width, height);
    colour(cr, 0x1c1e22);
    cairo_fill(cr);
    roundedRect(cr, 0.5, 0.5, width - 1, height - 1, 2.5);
    gradient(cr, 0, 0, 0, height, 0x50555c, 0x2e3136);
    cairo_fill_preserve(cr);
    colour(cr, 0x9aa0a8);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

// The mode select unit: a round knob with its white pointer.
void drawMsuIcon(cairo_t* cr, int width, int height) {
    iconTile(cr, width, height);
    circle(cr, width / 2.0, height / 2.0, 6);
    colour(cr, 0x101113);
    cairo_fill(cr);
    colour(cr, 0xf4f4ee);
    cairo_set_line_width(cr, 2.0);
    cairo_move_to(cr, width / 2.0, height / 2.0);
    cairo_line_to(cr, width / 2.0 + 3.5, height / 2.0 - 3.5);
    cairo_stroke(cr);
}

// The control/display unit: a green display over a grid of keys.
void drawCduIcon(cairo_t* cr, int width, int height) {
    iconTile(cr, width, height);
    cairo_rectangle(cr, 4, 3, width - 8, 4);
    colour(cr, 0x3cc850);
    cairo_fill(cr);
    colour(cr, 0xe8e8e2);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) cairo_rectangle(cr, 4 + col * 4, 9 + row * 3, 3, 2);
    cairo_fill(cr);
}

constexpr ArtPiece kPanelPieces[] = {
    {6210, 59, 90, BmpFormat::KeyedRgb24, drawNavModePanel<1>},
    {6211, 100, 90, BmpFormat::KeyedRgb24, drawNavModePanel<2>},
    {6212, 150, 90, BmpFormat::KeyedRgb24, drawNavModePanel<3>},
    {6213, 30, 55, BmpFormat::KeyedRgb24, drawCouplingButton<false>},
    {6214, 30, 55, BmpFormat::KeyedRgb24, drawCouplingButton<true>},
    {6220, 231, 126, BmpFormat::KeyedRgb24, drawUpdateFlagsPanel},
    {6221, 35, 30, BmpFormat::KeyedRgb24, drawIndicator<false>},
    {6222, 35, 30, BmpFormat::KeyedRgb24, drawIndicator<true>},
    {6223, 35, 29, BmpFormat::KeyedRgb24, drawIndicator<false>},
    {6224, 35, 29, BmpFormat::KeyedRgb24, drawIndicator<true>},
    {6300, 152, 190, BmpFormat::KeyedRgb24, drawBatParallelClosed},
    {6301, 152, 190, BmpFormat::KeyedRgb24, drawBatParallelOpen<false>},
    {6302, 152, 190, BmpFormat::KeyedRgb24, drawBatParallelOpen<true>},
    {6305, 19, 19, BmpFormat::KeyedRgb24, drawCduIcon},
    {6306, 19, 19, BmpFormat::KeyedRgb24, drawMsuIcon},
};

}  // namespace

std::span<const ArtPiece> panelArtPieces() { return kPanelPieces; }
