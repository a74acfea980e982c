// The navigation-unit module's bitmaps, drawn by code, one table entry per
// resource number. Pure black is the transparent colour.
#include <cmath>
#include <iterator>
#include <numbers>
#include <span>
#include <vector>

#include "art/art.h"

namespace {

using artkit::ArtPiece;
using artkit::colour;
using artkit::roundedRect;
using artkit::bevelledPlate;
using artkit::gradient;
using artkit::text;
using artkit::circle;
using artkit::BmpFormat;

constexpr double kPi = std::numbers::pi;

void screw(cairo_t* cr, double x, double y) {
    circle(cr, x, y, 3.4);
    colour(cr, 0x8a8f96);
    cairo_fill_preserve(cr);
    colour(cr, 0x1c1d20);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    colour(cr, 0x3a3c40);
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, x - 2.3, y - 1.3);
    cairo_line_to(cr, x + 2.3, y + 1.3);
    cairo_stroke(cr);
}

// --- the mode select unit ---------------------------------------------------

// The gauge's layout, in gauge pixels. The knob bitmaps sit at 22, 1 and turn
// about the centre of the middle mouse area; the lamps sit where their icons
// are placed, so that a lit lamp covers exactly the dark lens beneath it.
constexpr double kKnobElementX = 22, kKnobElementY = 1;
constexpr double kKnobCentreX = 80, kKnobCentreY = 54;
constexpr double kNavLampX = 154, kNavLampY = 30, kNavLampW = 40, kNavLampH = 39;
constexpr double kBatLampX = 230, kBatLampY = 30, kBatLampW = 41, kBatLampH = 39;

// Pointer direction of each knob position, clockwise from straight up, in
// degrees: OFF on the far left, ATT on the far right.
constexpr double kPositionAngle[5] = {-72, -36, 0, 36, 72};
constexpr const char* kPositionLabel[5] = {"OFF", "STBY", "ALIGN", "NAV", "ATT"};
constexpr double kLabelRadius = 37;

double radians(double degrees) { return degrees * kPi / 180.0; }

// The two lamp legends; the lit bitmaps and the dark lenses of the panel
// share them so that nothing shifts when a lamp comes on.
void lampLegend(cairo_t* cr, int lamp, double x, double y, double w, double h, unsigned rgb) {
    if (lamp == 0) {
        text(cr, "NAV", x + w / 2, y + h / 2 - 2, 8, rgb);
        text(cr, "READY", x + w / 2, y + h / 2 + 9, 8, rgb);
    } else {
        text(cr, "BAT", x + w / 2, y + h / 2 + 3.5, 9, rgb);
    }
}

void lampBezel(cairo_t* cr, double x, double y, double w, double h) {
    roundedRect(cr, x - 2.5, y - 2.5, w + 5, h + 5, 4);
    colour(cr, 0x121316);
    cairo_fill_preserve(cr);
    colour(cr, 0x6c7178);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

void darkLens(cairo_t* cr, int lamp, double x, double y, double w, double h) {
    lampBezel(cr, x, y, w, h);
    roundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 2.5);
    gradient(cr, x, y, x, y + h, lamp == 0 ? 0x26302a : 0x34302a, lamp == 0 ? 0x1a201c : 0x221f1b);
    cairo_fill(cr);
    lampLegend(cr, lamp, x, y, w, h, lamp == 0 ? 0x56685a : 0x6e6450);
}

void drawMsuPanel(cairo_t* cr, int width, int height) {
    // Body: a dark grey front plate with a bevelled edge.
    bevelledPlate(cr, width, height, 6, 0x3a3e44, 0x26292e, 0x16181b);

    // The knob's dial: the five position marks and their legends.
    for (int p = 0; p < 5; ++p) {
        const double a = radians(kPositionAngle[p]);
        const double s = std::sin(a), c = std::cos(a);
        colour(cr, 0xeeeeea);
        cairo_set_line_width(cr, 1.6);
        cairo_move_to(cr, kKnobCentreX + 25 * s, kKnobCentreY - 25 * c);
        cairo_line_to(cr, kKnobCentreX + 29 * s, kKnobCentreY - 29 * c);
        cairo_stroke(cr);
        const double lx = kKnobCentreX + kLabelRadius * s + 9 * s;
        const double ly = kKnobCentreY - kLabelRadius * c + 3;
        text(cr, kPositionLabel[p], lx, ly, 7.5, 0xeeeeea);
    }
    // The dial's recess the knob stands in.
    circle(cr, kKnobCentreX, kKnobCentreY, 22);
    colour(cr, 0x17191c);
    cairo_fill_preserve(cr);
    colour(cr, 0x5a5e64);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    text(cr, "MODE", kKnobCentreX, 86, 6.5, 0xb8bcc2);

    darkLens(cr, 0, kNavLampX, kNavLampY, kNavLampW, kNavLampH);
    darkLens(cr, 1, kBatLampX, kBatLampY, kBatLampW, kBatLampH);
    text(cr, "MODE SELECT UNIT", (kNavLampX + kBatLampX + kBatLampW) / 2, 84, 7, 0xb8bcc2);

    // The hidden area in the top right corner lies over an ordinary screw.
    const double screws[][2] = {{10, 10}, {10, 81}, {306, 22}, {306, 81}};
    for (const auto& s : screws) screw(cr, s[0], s[1]);
}

void litLens(cairo_t* cr, int lamp, int width, int height) {
    roundedRect(cr, 0.5, 0.5, width - 1, height - 1, 2.5);
    cairo_pattern_t* glow = cairo_pattern_create_radial(width / 2.0, height / 2.0, 2, width / 2.0, height / 2.0,
                                                        width * 0.7);
    if (lamp == 0) {
        cairo_pattern_add_color_stop_rgb(glow, 0, 0.70, 1.00, 0.70);
        cairo_pattern_add_color_stop_rgb(glow, 1, 0.15, 0.75, 0.25);
    } else {
        cairo_pattern_add_color_stop_rgb(glow, 0, 1.00, 0.90, 0.55);
        cairo_pattern_add_color_stop_rgb(glow, 1, 0.90, 0.55, 0.05);
    }
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    lampLegend(cr, lamp, 0, 0, width, height, lamp == 0 ? 0x0c2a10 : 0x3a2200);
}

void drawNavReadyLit(cairo_t* cr, int width, int height) { litLens(cr, 0, width, height); }
void drawBatteryLit(cairo_t* cr, int width, int height) { litLens(cr, 1, width, height); }

// A bar knob on a round skirt, its white pointer end towards the position.
// Pulled out, it stands nearer: larger, with its chrome shaft collar showing
// and a longer shadow.
void drawKnob(cairo_t* cr, int position, bool pulled) {
    const double cx = kKnobCentreX - kKnobElementX, cy = kKnobCentreY - kKnobElementY;
    const double scale = pulled ? 1.08 : 1.0;
    const double shadow = pulled ? 4.0 : 1.5;

    if (pulled) {
        // The shaft's collar fills the dial's recess around the skirt.
        circle(cr, cx, cy, 21.5);
        gradient(cr, cx - 22, cy - 22, cx + 22, cy + 22, 0xf0f2f4, 0x5a5e64);
        cairo_fill(cr);
        circle(cr, cx, cy, 21.5);
        colour(cr, 0x2a2c30);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, radians(kPositionAngle[position]));
    cairo_scale(cr, scale, scale);

    // Shadow, cast down and to the right whatever the knob's turn.
    cairo_save(cr);
    cairo_rotate(cr, -radians(kPositionAngle[position]));
    cairo_translate(cr, shadow, shadow);
    cairo_rotate(cr, radians(kPositionAngle[position]));
    circle(cr, 0, 0, 17);
    roundedRect(cr, -6, -23, 12, 46, 5);
    colour(cr, 0x0a0b0c, 0.75);
    cairo_fill(cr);
    cairo_restore(cr);

    // Skirt with fine knurling.
    circle(cr, 0, 0, 17);
    gradient(cr, -17, -17, 17, 17, 0x50545a, 0x1e2024);
    cairo_fill(cr);
    colour(cr, 0x2a2c30);
    cairo_set_line_width(cr, 0.8);
    for (int i = 0; i < 36; ++i) {
        const double a = i * 2 * kPi / 36;
        cairo_move_to(cr, 14.5 * std::sin(a), -14.5 * std::cos(a));
        cairo_line_to(cr, 17 * std::sin(a), -17 * std::cos(a));
    }
    cairo_stroke(cr);

    // The bar, lit from the top left.
    roundedRect(cr, -6, -23, 12, 46, 5);
    gradient(cr, -6, 0, 6, 0, 0x5c6066, 0x2c2f33);
    cairo_fill_preserve(cr);
    colour(cr, 0x141517);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // The pointer line at the bar's upper end.
    colour(cr, 0xf4f4ee);
    cairo_set_line_width(cr, 2.2);
    cairo_move_to(cr, 0, -21);
    cairo_line_to(cr, 0, -9);
    cairo_stroke(cr);
    cairo_restore(cr);
}

template <int Position, bool Pulled>
void drawKnobFrame(cairo_t* cr, int, int) {
    drawKnob(cr, Position, Pulled);
}

// --- the Config gauge ------------------------------------------------------

// The Config gauge only drives the module; its one pixel stays transparent
// so that it never shows on a panel.
void drawConfigBackground(cairo_t*, int, int) {}

constexpr ArtPiece kPieces[] = {
    {4100, 318, 91, BmpFormat::KeyedRgb24, drawMsuPanel},
    {4101, 40, 39, BmpFormat::KeyedRgb24, drawNavReadyLit},
    {4102, 41, 39, BmpFormat::KeyedRgb24, drawBatteryLit},
    {4103, 128, 88, BmpFormat::KeyedRgb24, drawKnobFrame<0, false>},
    {4104, 128, 88, BmpFormat::KeyedRgb24, drawKnobFrame<1, false>},
    {4105, 128, 88, BmpFormat::KeyedRgb24, drawKnobFrame<2, false>},
    {4106, 128, 88, BmpFormat::KeyedRgb24, drawKnobFrame<3, false>},
    {4107, 128, 88, BmpFormat::KeyedRgb24, drawKnobFrame<4, false>},
    {4108, 128, 88, BmpFormat::KeyedRgb24, drawKnobFrame<0, true>},
    {4109, 128, 88, BmpFormat::KeyedRgb24, drawKnobFrame<1, true>},
    {4110, 128, 88, BmpFormat::KeyedRgb24, drawKnobFrame<2, true>},
    {4111, 128, 88, BmpFormat::KeyedRgb24, drawKnobFrame<3, true>},
    {4112, 128, 88, BmpFormat::KeyedRgb24, drawKnobFrame<4, true>},
    {6215, 1, 1, BmpFormat::KeyedRgb24, drawConfigBackground},
};

}  // namespace

// The control/display unit's pieces are drawn in cdu_art.cpp, those of the
// small panel gauges in panel_art.cpp.
std::span<const artkit::ArtPiece> cduArtPieces();
std::span<const artkit::ArtPiece> panelArtPieces();

int main(int argc, char** argv) {
    std::vector<artkit::ArtPiece> pieces(std::begin(kPieces), std::end(kPieces));
    const std::span<const artkit::ArtPiece> cdu = cduArtPieces();
    pieces.insert(pieces.end(), cdu.begin(), cdu.end());
    const std::span<const artkit::ArtPiece> panel = panelArtPieces();
    pieces.insert(pieces.end(), panel.begin(), panel.end());
    return artkit::generateArt(argc, argv, pieces);
}
