// The "QUADRAX" gauge: four throttle lever handles and two side scales, all
// moved by the host from the variables named in the element records, and six
// mouse areas that send key events.
#include <cstdint>

#include "quadrax/quadrax.h"

namespace quadrax {
namespace {

// Bitmap resources.
constexpr int32_t QUADRANT_BITMAP = 256;
constexpr int32_t SCALE_STRIP_BITMAP = 4608;
constexpr int32_t SCALE_WINDOW_BITMAP = 4609;
constexpr int32_t LEVER_LEFT_BITMAP = 4864;
constexpr int32_t LEVER_INNER_BITMAP = 5120;
constexpr int32_t LEVER_RIGHT_BITMAP = 5376;

// Every element is drawn with black keyed out; the other bits are carried
// for the host as they are.
constexpr uint32_t ELEMENT_IMAGE_FLAGS = 0x83;

// Variable tokens: both side scales follow one variable; engine n's lever
// follows 128 + 35 * (n - 1).
constexpr int32_t SCALE_TOKEN = 783;
constexpr int32_t leverToken(int engine) { return 128 + 35 * (engine - 1); }

// A full lever value of 16384 lifts a handle 173 pixels, from y 193 to y 20.
constexpr double LEVER_PIXELS_PER_UNIT = -173.0 / 16384.0;
// The scale value at which the strip shows its start (first bound) and its
// end (second bound) in the window.
constexpr double SCALE_FIRST_BOUND = 0.42;
constexpr double SCALE_SECOND_BOUND = -0.42;

// Key events, each sent with value 0.
constexpr int32_t SCALE_LOWER_EVENT = 0x1004F;
constexpr int32_t SCALE_UPPER_EVENT = 0x10047;
constexpr int32_t LEVER_LOWER_EVENT_ENGINE1 = 0x101AE;
constexpr int32_t LEVER_UPPER_EVENT_ENGINE1 = 0x101AC;
constexpr int32_t LEVER_EVENT_STEP = 5;  // from one engine's event to the next one's

constexpr int32_t SCALE_LOWER_EVENTS[] = {SCALE_LOWER_EVENT};
constexpr int32_t SCALE_UPPER_EVENTS[] = {SCALE_UPPER_EVENT};
constexpr int32_t LEVER_LOWER_EVENTS[] = {
    LEVER_LOWER_EVENT_ENGINE1, LEVER_LOWER_EVENT_ENGINE1 + LEVER_EVENT_STEP,
    LEVER_LOWER_EVENT_ENGINE1 + 2 * LEVER_EVENT_STEP, LEVER_LOWER_EVENT_ENGINE1 + 3 * LEVER_EVENT_STEP};
constexpr int32_t LEVER_UPPER_EVENTS[] = {
    LEVER_UPPER_EVENT_ENGINE1, LEVER_UPPER_EVENT_ENGINE1 + LEVER_EVENT_STEP,
    LEVER_UPPER_EVENT_ENGINE1 + 2 * LEVER_EVENT_STEP, LEVER_UPPER_EVENT_ENGINE1 + 3 * LEVER_EVENT_STEP};

// Left single click plus bit 21, which the host defines; every event the
// host delivers under this mask triggers the area's whole row of events.
constexpr uint32_t CLICK_MASK = MOUSE_LEFTSINGLE | MOUSE_BIT21;

// ---------------------------------------------------------------------------
// Elements, in drawing order; each one's next-element list names the one
// drawn after it.

extern StaticImageElement quadrant;
extern MovingImageElement leftScale;
extern MovingImageElement rightScale;
extern SliderElement leverEngine1;
extern SliderElement leverEngine2;
extern SliderElement leverEngine3;
extern SliderElement leverEngine4;

ElementHeader* afterQuadrant[] = {&leftScale.header, nullptr};
ElementHeader* afterLeftScale[] = {&rightScale.header, nullptr};
ElementHeader* afterRightScale[] = {&leverEngine1.header, nullptr};
ElementHeader* afterLever1[] = {&leverEngine2.header, nullptr};
ElementHeader* afterLever2[] = {&leverEngine3.header, nullptr};
ElementHeader* afterLever3[] = {&leverEngine4.header, nullptr};

// The value callbacks pass on what the host filled in for their own element:
// horizontal axes have no variable (0), vertical ones their token's value.
template <MovingImageElement* element>
FLOAT64 scaleHorizontalValue(ElementHeader*) { return element->x.variable.value; }
template <MovingImageElement* element>
FLOAT64 scaleVerticalValue(ElementHeader*) { return element->y.variable.value; }
template <SliderElement* element>
FLOAT64 leverHorizontalValue(ElementHeader*) { return element->x.variable.value; }
template <SliderElement* element>
FLOAT64 leverVerticalValue(ElementHeader*) { return element->y.variable.value; }

constexpr ElementHeader elementHead(int32_t kind, int32_t bitmap, int32_t x, int32_t y, ElementHeader** next) {
    return {kind, bitmap, {x, y}, ELEMENT_IMAGE_FLAGS, 0, next, nullptr, &throttleGauge};
}

constexpr MovingImageElement scaleElement(int32_t x, ElementHeader** next, ElementValueCallback horizontal,
                                ElementValueCallback vertical) {
    return {elementHead(ELEMENT_MOVING_IMAGE, SCALE_STRIP_BITMAP, x, 60, next),
            SCALE_WINDOW_BITMAP,
            0,
            {0, 0, 0.0, 0.0, {0, 0, 0.0}, horizontal},
            {SCALE_TOKEN, 0, SCALE_FIRST_BOUND, SCALE_SECOND_BOUND, {SCALE_TOKEN, 0, 0.0}, vertical}};
}

constexpr SliderElement leverElement(int engine, int32_t bitmap, int32_t x, ElementHeader** next,
                           ElementValueCallback horizontal, ElementValueCallback vertical) {
    const int32_t token = leverToken(engine);
    return {elementHead(ELEMENT_SLIDER, bitmap, x, 193, next),
            {0, 0, 0.0, {0, 0, 0.0}, horizontal},
            {token, 0, LEVER_PIXELS_PER_UNIT, {token, 0, 0.0}, vertical}};
}

constinit StaticImageElement quadrant = {elementHead(ELEMENT_STATIC_IMAGE, QUADRANT_BITMAP, 0, 0, afterQuadrant)};
constinit MovingImageElement leftScale = scaleElement(11, afterLeftScale, scaleHorizontalValue<&leftScale>,
                                            scaleVerticalValue<&leftScale>);
constinit MovingImageElement rightScale = scaleElement(234, afterRightScale, scaleHorizontalValue<&rightScale>,
                                             scaleVerticalValue<&rightScale>);
constinit SliderElement leverEngine1 = leverElement(1, LEVER_LEFT_BITMAP, 50, afterLever1, leverHorizontalValue<&leverEngine1>,
                                          leverVerticalValue<&leverEngine1>);
constinit SliderElement leverEngine2 = leverElement(2, LEVER_INNER_BITMAP, 92, afterLever2,
                                          leverHorizontalValue<&leverEngine2>, leverVerticalValue<&leverEngine2>);
constinit SliderElement leverEngine3 = leverElement(3, LEVER_INNER_BITMAP, 130, afterLever3,
                                          leverHorizontalValue<&leverEngine3>, leverVerticalValue<&leverEngine3>);
constinit SliderElement leverEngine4 = leverElement(4, LEVER_RIGHT_BITMAP, 169, nullptr, leverHorizontalValue<&leverEngine4>,
                                          leverVerticalValue<&leverEngine4>);

// ---------------------------------------------------------------------------
// Mouse areas. Both arguments are ignored: whatever the host delivers for the
// area's mask sends the whole row.

int32_t LeftScaleLowerMcb(GaugeHeader*, uint32_t) {
    sendKeyEvents(SCALE_LOWER_EVENTS);
    return 0;
}

int32_t RightScaleLowerMcb(GaugeHeader*, uint32_t) {
    sendKeyEvents(SCALE_LOWER_EVENTS);
    return 0;
}

int32_t LeftScaleUpperMcb(GaugeHeader*, uint32_t) {
    sendKeyEvents(SCALE_UPPER_EVENTS);
    return 0;
}

int32_t RightScaleUpperMcb(GaugeHeader*, uint32_t) {
    sendKeyEvents(SCALE_UPPER_EVENTS);
    return 0;
}

int32_t LeverLowerMcb(GaugeHeader*, uint32_t) {
    sendKeyEvents(LEVER_LOWER_EVENTS);
    return 0;
}

int32_t LeverUpperMcb(GaugeHeader*, uint32_t) {
    sendKeyEvents(LEVER_UPPER_EVENTS);
    return 0;
}

constexpr MouseRect area(int32_t cursor, int32_t x, int32_t y, int32_t width, int32_t height, MouseCallback callback) {
    return {MOUSE_CHILD, cursor, x, y, width, height, CLICK_MASK, 0, nullptr, callback};
}

MouseRect throttleMouse[] = {
    {MOUSE_PARENT, CURSOR_NONE, 0, 0, 0, 0, 0, 0, nullptr, nullptr},  // the whole gauge
    area(CURSOR_UPARROW, 7, 182, 28, 92, LeftScaleLowerMcb),
    area(CURSOR_UPARROW, 230, 178, 26, 92, RightScaleLowerMcb),
    area(CURSOR_DOWNARROW, 6, 69, 28, 97, LeftScaleUpperMcb),
    area(CURSOR_DOWNARROW, 229, 66, 28, 101, RightScaleUpperMcb),
    area(CURSOR_DOWNARROW, 65, 133, 139, 89, LeverLowerMcb),
    area(CURSOR_UPARROW, 63, 8, 134, 75, LeverUpperMcb),
    {MOUSE_PARENT_END, CURSOR_NONE, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
    {MOUSE_LIST_END, CURSOR_NONE, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
};

// ---------------------------------------------------------------------------

void ThrottleGcb(GaugeHeader*, int32_t service, uintptr_t) {
    switch (service) {
    case PANEL_SERVICE_PRE_INITIALIZE:
        soundPreInitialise();
        break;
    case PANEL_SERVICE_PRE_UPDATE:
        soundPreUpdate();
        break;
    case PANEL_SERVICE_PRE_KILL:
        soundPreKill();
        break;
    default:
        break;
    }
}

}  // namespace

// The seven element routines stay null: the host walks this gauge's element
// list by itself.
constinit GaugeHeader throttleGauge = {
    GAUGE_HEADER_VERSION,
    GAUGE_DEFAULT_WIDTH_MM,
    "QUADRAX",
    &quadrant.header,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    throttleMouse,
    ThrottleGcb,
    0,
    nullptr,
    nullptr,
};

}  // namespace quadrax
