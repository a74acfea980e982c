// The control/display unit's bitmaps: the panel with its key legends, the
// seven lights at each backlight level and lit, the data selector knob, the
// waypoint digits and thumbwheel, the switch in MAN, the lit keypad legends
// and the keyboard lamp. Pieces drawn opaque (knob, digits, wheel, switch)
// fill their rectangle with the panel's own flat colour so they sit on it
// without a seam.
#include <cmath>
#include <numbers>
#include <span>

#include "art/art.h"

namespace {

using artkit::ArtPiece;
using artkit::colour;
using artkit::roundedRect;
using artkit::text;
using artkit::circle;
using artkit::BmpFormat;

constexpr double kPi = std::numbers::pi;
constexpr unsigned kPanel = 0x2d3035;
constexpr unsigned kLegend = 0xe8e8e2;
constexpr unsigned kKeyFace = 0x3b3f45;
constexpr unsigned kKeyDark = 0x8a8d90;  // legend of an unlit, unbacklit key

// Blends two colours: t = 0 gives a, 1 gives b.
unsigned mix(unsigned a, unsigned b, double t) {
    unsigned out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double ca = (a >> shift) & 0xff, cb = (b >> shift) & 0xff;
        out |= static_cast<unsigned>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// --- keys and lights ---------------------------------------------------------

// One key or lamp: its legend in one or two lines, where it sits on the
// panel, and the colour of its lit lens.
struct Key {
    const char* line1;
    const char* line2;
    double x, y, w, h;
    unsigned lit;
};

constexpr unsigned kWhiteLens = 0xf4f0d8;
constexpr unsigned kAmberLens = 0xffb020;
constexpr unsigned kRedLens = 0xf03020;

constexpr Key kLights[7] = {
    {"HOLD", nullptr, 39, 66, 37, 35, kWhiteLens},    {"REMOTE", nullptr, 85, 66, 36, 35, kWhiteLens},
    {"INSERT", nullptr, 142, 66, 54, 35, kWhiteLens}, {"ALERT", nullptr, 215, 66, 36, 35, kAmberLens},
    {"BAT", nullptr, 258, 66, 36, 35, kAmberLens},    {"WARN", nullptr, 301, 66, 36, 35, kRedLens},
    {"WYPT", "CHG", 172, 162, 35, 35, kWhiteLens},
};

constexpr Key kKeypad[11] = {
    {"1", nullptr, 214, 113, 36, 35, 0}, {"2", "N", 258, 113, 36, 35, 0},   {"3", "FRQ", 301, 113, 36, 35, 0},
    {"4", "W", 214, 156, 36, 35, 0},     {"5", nullptr, 258, 156, 36, 35, 0}, {"6", "E", 301, 156, 36, 35, 0},
    {"7", "L/L", 214, 201, 36, 35, 0},   {"8", "S", 258, 201, 36, 35, 0},   {"9", "DME", 301, 201, 36, 35, 0},
    {"0", nullptr, 214, 245, 36, 35, 0}, {"CLEAR", nullptr, 273, 245, 55, 35, 0},
};

void keyFace(cairo_t* cr, double x, double y, double w, double h, unsigned face) {
    roundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 3);
    colour(cr, face);
    cairo_fill_preserve(cr);
    colour(cr, 0x15161a);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    roundedRect(cr, x + 2.5, y + 2.5, w - 5, h - 5, 2);
    colour(cr, 0xffffff, 0.08);
    cairo_stroke(cr);
}

void lightLegend(cairo_t* cr, const Key& k, double x, double y, unsigned rgb) {
    if (k.line2 == nullptr) {
        text(cr, k.line1, x + k.w / 2, y + k.h / 2 + 3, 7.5, rgb);
    } else {
        text(cr, k.line1, x + k.w / 2, y + k.h / 2 - 1.5, 7, rgb);
        text(cr, k.line2, x + k.w / 2, y + k.h / 2 + 8, 7, rgb);
    }
}

void keypadLegend(cairo_t* cr, const Key& k, double x, double y, unsigned rgb) {
    if (k.line2 == nullptr) {
        text(cr, k.line1, x + k.w / 2, y + k.h / 2 + (k.w > 40 ? 3 : 5), k.w > 40 ? 8.5 : 14, rgb);
    } else {
        text(cr, k.line1, x + k.w / 2, y + k.h / 2 + 2, 13, rgb);
        text(cr, k.line2, x + k.w / 2, y + k.h - 5, 6.5, rgb);
    }
}

// Images 0..3: the unlit key with its legend backlit at dimmer levels 1..4;
// image 4: the lit lens.
template <int Light, int Image>
void drawLight(cairo_t* cr, int, int) {
    const Key& k = kLights[Light];
    if (Image == 4) {
        keyFace(cr, 0, 0, k.w, k.h, k.lit);
        cairo_pattern_t* glow = cairo_pattern_create_radial(k.w / 2, k.h / 2, 1, k.w / 2, k.h / 2, k.w * 0.7);
        cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 0.45);
        cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0.0);
        roundedRect(cr, 1, 1, k.w - 2, k.h - 2, 3);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
        lightLegend(cr, k, 0, 0, 0x201a10);
        return;
    }
    keyFace(cr, 0, 0, k.w, k.h, kKeyFace);
    lightLegend(cr, k, 0, 0, mix(kKeyDark, 0xfff6c8, (Image + 1) / 4.0));
}

// --- the panel ---------------------------------------------------------------

constexpr double kKnobX = 26, kKnobY = 177;  // the data selector's element
constexpr double kKnobCx = 74 - kKnobX, kKnobCy = 217 - kKnobY;  // its centre, in the element
constexpr const char* kSelectorLabels[8] = {"TK/GS", "HDG/DA", "XTK/TKE", "POS",
                                            "WAYPT", "DIS/TIME", "WIND", "DSRTK/STS"};

// Position p of the data selector, clockwise from straight up.
double selectorAngle(int p) { return (-135.0 + p * (270.0 / 7.0)) * kPi / 180.0; }

// The selector's scale, its skirt with the pointer at position p, and the
// dimmer knob in its middle, in element pixels.
void dataSelector(cairo_t* cr, int position) {
    // A filled rectangle, not a paint: the panel draws this at its place.
    cairo_rectangle(cr, 0, 0, 112, 84);
    colour(cr, kPanel);
    cairo_fill(cr);
    for (int p = 0; p < 8; ++p) {
        const double a = selectorAngle(p), s = std::sin(a), c = std::cos(a);
        colour(cr, kLegend);
        cairo_set_line_width(cr, 1.2);
        cairo_move_to(cr, kKnobCx + 29 * s, kKnobCy - 29 * c);
        cairo_line_to(cr, kKnobCx + 33 * s, kKnobCy - 33 * c);
        cairo_stroke(cr);
        text(cr, kSelectorLabels[p], kKnobCx + 45 * s, kKnobCy - 37 * c + 2, 5.2, kLegend);
    }
    circle(cr, kKnobCx, kKnobCy, 27);
    cairo_pattern_t* skirt = cairo_pattern_create_linear(kKnobCx - 27, kKnobCy - 27, kKnobCx + 27, kKnobCy + 27);
    cairo_pattern_add_color_stop_rgb(skirt, 0, 0.36, 0.38, 0.41);
    cairo_pattern_add_color_stop_rgb(skirt, 1, 0.10, 0.11, 0.12);
    cairo_set_source(cr, skirt);
    cairo_fill(cr);
    cairo_pattern_destroy(skirt);
    // The pointer.
    const double a = selectorAngle(position);
    colour(cr, 0xf4f4ee);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, kKnobCx + 17 * std::sin(a), kKnobCy - 17 * std::cos(a));
    cairo_line_to(cr, kKnobCx + 26 * std::sin(a), kKnobCy - 26 * std::cos(a));
    cairo_stroke(cr);
    // The dimmer in the middle: its upper half brightens, its lower half dims.
    circle(cr, kKnobCx, kKnobCy, 14);
    colour(cr, 0x1a1c1f);
    cairo_fill_preserve(cr);
    colour(cr, 0x70747a);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    text(cr, "BRT", kKnobCx, kKnobCy - 3, 5.5, kLegend);
    text(cr, "DIM", kKnobCx, kKnobCy + 8, 5.5, kLegend);
}

template <int Position>
void drawDataSelector(cairo_t* cr, int, int) {
    dataSelector(cr, Position);
}

// The AUTO/MAN/TEST switch: legends above a lever at AUTO (left) or MAN
// (right), in the switch element's pixels.
void autoManSwitch(cairo_t* cr, bool manual) {
    constexpr double cx = 33, cy = 38;
    text(cr, "AUTO", 11, 14, 5.8, kLegend);
    text(cr, "TEST", 33, 14, 5.8, kLegend);
    text(cr, "MAN", 56, 14, 5.8, kLegend);
    circle(cr, cx, cy, 10);
    colour(cr, 0x1a1c1f);
    cairo_fill(cr);
    const double a = (manual ? 40.0 : -40.0) * kPi / 180.0;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, a);
    roundedRect(cr, -4, -22, 8, 26, 3.5);
    colour(cr, 0xc8ccd0);
    cairo_fill_preserve(cr);
    colour(cr, 0x202226);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawSwitchInMan(cairo_t* cr, int, int) {
    colour(cr, kPanel);
    cairo_paint(cr);
    autoManSwitch(cr, true);
}

void displayWindow(cairo_t* cr, double x, double y, double w, double h) {
    roundedRect(cr, x - 2, y - 2, w + 4, h + 4, 3);
    colour(cr, 0x0b0b0c);
    cairo_fill(cr);
    roundedRect(cr, x, y, w, h, 2);
    colour(cr, 0x181210);
    cairo_fill(cr);
}

// The waypoint window: a digit on the wheel's rim.
void waypointDigit(cairo_t* cr, int digit) {
    colour(cr, 0x101012);
    cairo_paint(cr);
    const char s[2] = {static_cast<char>('0' + digit), '\0'};
    text(cr, s, 6.5, 12, 12, 0xf0f0ea);
}

template <int Digit>
void drawWaypointDigit(cairo_t* cr, int, int) {
    waypointDigit(cr, Digit);
}

// The thumbwheel's edge: its ribs move by a third of their pitch per step.
template <int Phase>
void drawThumbwheel(cairo_t* cr, int width, int height) {
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgb(shade, 0, 0.12, 0.12, 0.13);
    cairo_pattern_add_color_stop_rgb(shade, 0.5, 0.45, 0.46, 0.48);
    cairo_pattern_add_color_stop_rgb(shade, 1, 0.12, 0.12, 0.13);
    cairo_set_source(cr, shade);
    cairo_paint(cr);
    cairo_pattern_destroy(shade);
    colour(cr, 0x0c0c0d);
    cairo_set_line_width(cr, 1.4);
    for (double x = Phase * 2.0; x < width; x += 6.0) {
        cairo_move_to(cr, x + 0.5, 1);
        cairo_line_to(cr, x + 0.5, height - 1);
    }
    cairo_stroke(cr);
}

void drawCduPanel(cairo_t* cr, int width, int height) {
    roundedRect(cr, 0.5, 0.5, width - 1, height - 1, 6);
    colour(cr, kPanel);
    cairo_fill_preserve(cr);
    colour(cr, 0x7a7f86);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);

    // The display band: the two numeric displays with room for their
    // letters, and the keyboard lamp's dark lens at the left.
    roundedRect(cr, 28, 10, 324, 50, 4);
    colour(cr, 0x141518);
    cairo_fill(cr);
    displayWindow(cr, 40, 20, 113, 33);
    displayWindow(cr, 187, 20, 136, 33);
    roundedRect(cr, 7, 11, 11, 7, 2);
    colour(cr, 0x1c2a1e);
    cairo_fill(cr);
    text(cr, "K", 12.5, 28, 6, kLegend);
    text(cr, "B", 12.5, 35, 6, kLegend);
    text(cr, "D", 12.5, 42, 6, kLegend);

    for (const Key& k : kLights) {
        keyFace(cr, k.x, k.y, k.w, k.h, kKeyFace);
        lightLegend(cr, k, k.x, k.y, kKeyDark);
    }
    for (const Key& k : kKeypad) {
        keyFace(cr, k.x, k.y, k.w, k.h, kKeyFace);
        keypadLegend(cr, k, k.x, k.y, kKeyDark);
    }

    // The waypoint thumbwheel and its window, and the FROM-TO display.
    text(cr, "WPT / DME", 82, 109, 5.5, kLegend);
    displayWindow(cr, 75, 111, 13, 14);
    roundedRect(cr, 61, 123, 49, 17, 2);
    colour(cr, 0x0b0b0c);
    cairo_fill(cr);
    text(cr, "FROM   TO", 171.5, 116, 5.5, kLegend);
    displayWindow(cr, 153, 120, 37, 28);

    // The data selector at TK/GS and the switch at AUTO, where the icons
    // draw over them.
    cairo_save(cr);
    cairo_translate(cr, kKnobX, kKnobY);
    dataSelector(cr, 0);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, 131, 251);
    autoManSwitch(cr, false);
    cairo_restore(cr);

    text(cr, "C/DU", 355, 290, 7, 0xb8bcc2);
}

// The keypad's legends lit from behind, on the keypad element's pixels;
// everything else stays transparent so the key faces show through.
void drawLitKeypad(cairo_t* cr, int, int) {
    for (const Key& k : kKeypad) keypadLegend(cr, k, k.x - 211, k.y - 109, 0xfff2b0);
}

void drawKeyboardLamp(cairo_t* cr, int width, int height) {
    roundedRect(cr, 0, 0, width, height, 2);
    colour(cr, 0x40f070);
    cairo_fill(cr);
}

constexpr ArtPiece kCduPieces[] = {
    {6000, 379, 300, BmpFormat::KeyedRgb24, drawCduPanel},
    {6005, 37, 35, BmpFormat::KeyedRgb24, drawLight<0, 0>},
    {6006, 37, 35, BmpFormat::KeyedRgb24, drawLight<0, 1>},
    {6007, 37, 35, BmpFormat::KeyedRgb24, drawLight<0, 2>},
    {6008, 37, 35, BmpFormat::KeyedRgb24, drawLight<0, 3>},
    {6009, 37, 35, BmpFormat::KeyedRgb24, drawLight<0, 4>},
    {6010, 36, 35, BmpFormat::KeyedRgb24, drawLight<1, 0>},
    {6011, 36, 35, BmpFormat::KeyedRgb24, drawLight<1, 1>},
    {6012, 36, 35, BmpFormat::KeyedRgb24, drawLight<1, 2>},
    {6013, 36, 35, BmpFormat::KeyedRgb24, drawLight<1, 3>},
    {6014, 36, 35, BmpFormat::KeyedRgb24, drawLight<1, 4>},
    {6015, 54, 35, BmpFormat::KeyedRgb24, drawLight<2, 0>},
    {6016, 54, 35, BmpFormat::KeyedRgb24, drawLight<2, 1>},
    {6017, 54, 35, BmpFormat::KeyedRgb24, drawLight<2, 2>},
    {6018, 54, 35, BmpFormat::KeyedRgb24, drawLight<2, 3>},
    {6019, 54, 35, BmpFormat::KeyedRgb24, drawLight<2, 4>},
    {6020, 36, 35, BmpFormat::KeyedRgb24, drawLight<3, 0>},
    {6021, 36, 35, BmpFormat::KeyedRgb24, drawLight<3, 1>},
    {6022, 36, 35, BmpFormat::KeyedRgb24, drawLight<3, 2>},
    {6023, 36, 35, BmpFormat::KeyedRgb24, drawLight<3, 3>},
    {6024, 36, 35, BmpFormat::KeyedRgb24, drawLight<3, 4>},
    {6025, 36, 35, BmpFormat::KeyedRgb24, drawLight<4, 0>},
    {6026, 36, 35, BmpFormat::KeyedRgb24, drawLight<4, 1>},
    {6027, 36, 35, BmpFormat::KeyedRgb24, drawLight<4, 2>},
    {6028, 36, 35, BmpFormat::KeyedRgb24, drawLight<4, 3>},
    {6029, 36, 35, BmpFormat::KeyedRgb24, drawLight<4, 4>},
    {6100, 36, 35, BmpFormat::KeyedRgb24, drawLight<5, 0>},
    {6101, 36, 35, BmpFormat::KeyedRgb24, drawLight<5, 1>},
    {6102, 36, 35, BmpFormat::KeyedRgb24, drawLight<5, 2>},
    {6103, 36, 35, BmpFormat::KeyedRgb24, drawLight<5, 3>},
    {6104, 36, 35, BmpFormat::KeyedRgb24, drawLight<5, 4>},
    {6105, 35, 35, BmpFormat::KeyedRgb24, drawLight<6, 0>},
    {6106, 35, 35, BmpFormat::KeyedRgb24, drawLight<6, 1>},
    {6107, 35, 35, BmpFormat::KeyedRgb24, drawLight<6, 2>},
    {6108, 35, 35, BmpFormat::KeyedRgb24, drawLight<6, 3>},
    {6109, 35, 35, BmpFormat::KeyedRgb24, drawLight<6, 4>},
    {6110, 112, 84, BmpFormat::KeyedRgb24, drawDataSelector<0>},
    {6111, 112, 84, BmpFormat::KeyedRgb24, drawDataSelector<1>},
    {6112, 112, 84, BmpFormat::KeyedRgb24, drawDataSelector<2>},
    {6113, 112, 84, BmpFormat::KeyedRgb24, drawDataSelector<3>},
    {6114, 112, 84, BmpFormat::KeyedRgb24, drawDataSelector<4>},
    {6115, 112, 84, BmpFormat::KeyedRgb24, drawDataSelector<5>},
    {6116, 112, 84, BmpFormat::KeyedRgb24, drawDataSelector<6>},
    {6117, 112, 84, BmpFormat::KeyedRgb24, drawDataSelector<7>},
    {6118, 13, 14, BmpFormat::KeyedRgb24, drawWaypointDigit<0>},
    {6119, 13, 14, BmpFormat::KeyedRgb24, drawWaypointDigit<1>},
    {6120, 13, 14, BmpFormat::KeyedRgb24, drawWaypointDigit<2>},
    {6121, 13, 14, BmpFormat::KeyedRgb24, drawWaypointDigit<3>},
    {6122, 13, 14, BmpFormat::KeyedRgb24, drawWaypointDigit<4>},
    {6123, 13, 14, BmpFormat::KeyedRgb24, drawWaypointDigit<5>},
    {6124, 13, 14, BmpFormat::KeyedRgb24, drawWaypointDigit<6>},
    {6125, 13, 14, BmpFormat::KeyedRgb24, drawWaypointDigit<7>},
    {6126, 13, 14, BmpFormat::KeyedRgb24, drawWaypointDigit<8>},
    {6127, 13, 14, BmpFormat::KeyedRgb24, drawWaypointDigit<9>},
    {6128, 45, 13, BmpFormat::KeyedRgb24, drawThumbwheel<0>},
    {6129, 45, 13, BmpFormat::KeyedRgb24, drawThumbwheel<1>},
    {6130, 45, 13, BmpFormat::KeyedRgb24, drawThumbwheel<2>},
    {6206, 66, 49, BmpFormat::KeyedRgb24, drawSwitchInMan},
    {6207, 127, 174, BmpFormat::KeyedRgb24, drawLitKeypad},
    {6208, 11, 7, BmpFormat::KeyedRgb24, drawKeyboardLamp},
};

}  // namespace

std::span<const ArtPiece> cduArtPieces() { return kCduPieces; }
