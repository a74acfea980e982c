// The element and mouse records of the coupling selectors, the DME-update
// indicators and the battery-parallel switch. Each gauge has its own set,
// because an element belongs to one gauge. None of the areas has a tooltip;
// every clickable one shows the hand.
#include "ins/frame/config_gauges.h"
#include "ins/frame/element_records.h"
#include "ins/frame/gauge_table.h"
#include "ins/unit/unit_record.h"

namespace ins {
namespace {

// The whole gauge as the one level the click areas sit in.
constexpr MouseRect kGaugeArea = {MOUSE_PARENT, CURSOR_NONE, 0, 0, 0, 0, 0, 0, nullptr, nullptr};
constexpr MouseRect kGaugeAreaEnd = {MOUSE_PARENT_END, CURSOR_NONE, 0, 0, 0, 0, 0, 0, nullptr, nullptr};
constexpr MouseRect kListEnd = {MOUSE_LIST_END, CURSOR_NONE, 0, 0, 0, 0, 0, 0, nullptr, nullptr};

constexpr MouseRect clickArea(int32_t x, int32_t y, int32_t w, int32_t h, MouseCallback callback) {
    return {MOUSE_CHILD, CURSOR_HAND, x, y, w, h, MOUSE_LEFTSINGLE, 0, nullptr, callback};
}

// --- the coupling selectors ---------------------------------------------------

// Buttons of units 1, 2, 3 stand side by side, 48 pixels apart.
constexpr int32_t kButtonX[kUnitCount] = {12, 60, 108};
constexpr int32_t kButtonY = 33;
constexpr int32_t kButtonW = 30, kButtonH = 55;
constexpr int32_t kButtonBitmap = 6213;  // frame 1 is 6214, the lit button
constexpr ElementValueCallback kButtonIcon[kUnitCount] = {NavModeButton1Icon, NavModeButton2Icon,
                                                          NavModeButton3Icon};
constexpr MouseCallback kButtonClick[kUnitCount] = {NavModeButton1Mcb, NavModeButton2Mcb, NavModeButton3Mcb};

template <int32_t Units>
struct NavModeButtons {
    IconElement button[Units];
    ElementHeader* list[Units + 1];
};

template <int32_t Units, std::size_t... I>
constexpr NavModeButtons<Units> navModeButtons(NavModeButtons<Units>* self, GaugeHeader* gauge,
                                               std::index_sequence<I...>) {
    return {{icon(kButtonBitmap, 2, kButtonX[I], kButtonY, gauge, kButtonIcon[I])...},
            {&self->button[I].header..., nullptr}};
}

template <int32_t Units>
constexpr NavModeButtons<Units> navModeButtons(NavModeButtons<Units>* self, GaugeHeader* gauge) {
    return navModeButtons<Units>(self, gauge, std::make_index_sequence<Units>{});
}

template <int32_t Units, std::size_t... I>
constexpr NavModeMouse<Units> navModeMouse(std::index_sequence<I...>) {
    return {{kGaugeArea, clickArea(kButtonX[I], kButtonY, kButtonW, kButtonH, kButtonClick[I])..., kGaugeAreaEnd,
             kListEnd}};
}

template <int32_t Units>
constexpr NavModeMouse<Units> navModeMouse() {
    return navModeMouse<Units>(std::make_index_sequence<Units>{});
}

constinit NavModeButtons<1> singleButtons = navModeButtons<1>(&singleButtons, &gaugeHeaders[kGaugeNavModeSingle]);
constinit NavModeButtons<2> dualButtons = navModeButtons<2>(&dualButtons, &gaugeHeaders[kGaugeNavModeDual]);
constinit NavModeButtons<3> tripleButtons = navModeButtons<3>(&tripleButtons, &gaugeHeaders[kGaugeNavModeTriple]);

// --- the DME-update indicators --------------------------------------------------

constinit IconElement updateIndicators[2] = {
    icon(6221, 2, 56, 56, &gaugeHeaders[kGaugeUpdateFlags], UpdateFlags1Icon),
    icon(6223, 2, 139, 56, &gaugeHeaders[kGaugeUpdateFlags], UpdateFlags2Icon),
};
constinit ElementHeader* onUpdateFlags[] = {&updateIndicators[0].header, &updateIndicators[1].header, nullptr};

// --- the battery-parallel switch ----------------------------------------------

// The switch's frames are pictures of the whole gauge: guard closed (the
// background itself), lifted with the switch off, lifted with it on.
constinit IconElement batParallelSwitch = icon(6300, 3, 0, 0, &gaugeHeaders[kGaugeBatParallel], BatParallelSwitchIcon);
constinit ElementHeader* onBatParallel[] = {&batParallelSwitch.header, nullptr};

}  // namespace

constinit StaticImageElement navModeSingleBackground = {
    element(ELEMENT_STATIC_IMAGE, 6210, 0, 0, &gaugeHeaders[kGaugeNavModeSingle], singleButtons.list)};
constinit StaticImageElement navModeDualBackground = {
    element(ELEMENT_STATIC_IMAGE, 6211, 0, 0, &gaugeHeaders[kGaugeNavModeDual], dualButtons.list)};
constinit StaticImageElement navModeTripleBackground = {
    element(ELEMENT_STATIC_IMAGE, 6212, 0, 0, &gaugeHeaders[kGaugeNavModeTriple], tripleButtons.list)};

constinit NavModeMouse<1> navModeSingleMouse = navModeMouse<1>();
constinit NavModeMouse<2> navModeDualMouse = navModeMouse<2>();
constinit NavModeMouse<3> navModeTripleMouse = navModeMouse<3>();

constinit StaticImageElement updateFlagsBackground = {
    element(ELEMENT_STATIC_IMAGE, 6220, 0, 0, &gaugeHeaders[kGaugeUpdateFlags], onUpdateFlags)};

constinit StaticImageElement batParallelBackground = {
    element(ELEMENT_STATIC_IMAGE, 6300, 0, 0, &gaugeHeaders[kGaugeBatParallel], onBatParallel)};

constinit MouseRect batParallelMouse[5] = {
    kGaugeArea,
    clickArea(19, 60, 43, 41, BatParallelGuardMcb),
    clickArea(19, 103, 43, 65, BatParallelSwitchMcb),
    kGaugeAreaEnd,
    kListEnd,
};

}  // namespace ins
