/*
 * Builds, at compile time, the element and mouse records of every CDU gauge, one CduRecords value
 * per gauge header. Small constexpr helpers make icons, texts, dots, letters and three-row
 * clickable areas. cduRecords assembles them and links the element lists through pointers into the
 * very set being built, so each call needs the address of its own array slot. The mouse list comes
 * from expanding an index sequence over the area table, and cduRecordSets is constinit, so every
 * pointer is fixed before any code runs.
 */
#include "ins/cdu/cdu_records.h"

#include <iterator>
#include <utility>

#include "ins/frame/gauge_table.h"

namespace ins {
namespace {

// Taken by the seven lights, the lit legends and the keyboard lamp; the waypoint number,
// thumbwheel, data selector and switch icons take kCduImageFlags instead.
constexpr uint32_t kCduLightFlags = 7;
constexpr uint32_t kCduImageFlags = 2;
// Every text element made through cduText shares these flags, this format and both colours, so a
// change here reaches all fifteen texts of every set.
constexpr uint32_t kCduTextFlags = 0x87;
constexpr uint32_t kCduTextFormat = 0x225;
constexpr uint32_t kCduTextColour = 0xA0F0;
constexpr uint32_t kCduTransparentColour = 0xDC00;

// Both list pointers of the header stay null, so nothing is chained under an icon; frames is
// passed through unchanged as the count that follows the header.
constexpr IconElement cduIcon(int32_t bitmap, int32_t frames, int32_t x, int32_t y, uint32_t flags, GaugeHeader* gauge,
                              ElementValueCallback callback) {
    return {{ELEMENT_ICON, bitmap, {x, y}, flags, 0, nullptr, nullptr, gauge}, frames, 0, {0, 0, 0.0}, callback};
}

// The element writes into text[slot] and lastText[slot] of the set self points at, so slot must
// lie in 0..kTexts-1 and be given to one element only. next is left null except for the two main
// displays, which chain their dots and letters through it.
constexpr TextElement cduText(CduRecords* self, int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h,
                              int32_t chars, const char* font, GaugeHeader* gauge, ElementValueCallback callback,
                              ElementHeader** next = nullptr) {
    return {{ELEMENT_TEXT, 0, {x, y}, kCduTextFlags, 0, next, nullptr, gauge},
            {w, h}, chars, 400, 1, kCduTextFormat, kCduTextColour, kCduTransparentColour, font,
            self->text[slot], self->lastText[slot], callback};
}

// Used for the two main displays and the FROM-TO text; the dots and letters use kMarkFont.
constexpr const char* kDisplayFont = "Orva Gauge Font";
constexpr const char* kMarkFont = "Arial Black";

// A dot is a one-character 15 by 15 text cell; a letter, below, differs only by being 16 by 16.
constexpr TextElement cduDot(CduRecords* self, int32_t slot, int32_t x, int32_t y, GaugeHeader* gauge,
                             ElementValueCallback callback) {
    return cduText(self, slot, x, y, 15, 15, 1, kMarkFont, gauge, callback);
}

constexpr TextElement cduLetter(CduRecords* self, int32_t slot, int32_t x, int32_t y, GaugeHeader* gauge,
                                ElementValueCallback callback) {
    return cduText(self, slot, x, y, 16, 16, 1, kMarkFont, gauge, callback);
}

// A clickable area is a tooltip rectangle holding a child of the same size
// that calls back, so that three rows go into the list for each.
struct CduArea {
    // tip opens a parent carrying the tooltip, click is the same-sized child that calls back, end
    // closes the parent.
    MouseRect tip, click, end;
};

// Only the child carries cursor, events and callback; the parent has no callback and the closing
// row is all zero apart from its type.
constexpr CduArea cduArea(int32_t x, int32_t y, int32_t w, int32_t h, const char* tooltip, int32_t cursor,
                          uint32_t events, MouseCallback callback) {
    return {{MOUSE_PARENT, CURSOR_NONE, x, y, w, h, 0, 0, tooltip, nullptr},
            {MOUSE_CHILD, cursor, x, y, w, h, events, 0, nullptr, callback},
            {MOUSE_PARENT_END, CURSOR_NONE, 0, 0, 0, 0, 0, 0, nullptr, nullptr}};
}

// Most keypad digits and HOLD react to both buttons; the other areas take only a left click.
constexpr uint32_t kLeftAndRight = MOUSE_LEFTSINGLE | MOUSE_RIGHTSINGLE;
// The TEST position is the only area that also receives drag and release, so its callback can
// follow a held press.
constexpr uint32_t kTestEvents = MOUSE_LEFTSINGLE | MOUSE_LEFTDRAG | MOUSE_LEFTRELEASE;

// The order here is the order of the mouse list. 25 areas give 75 rows, and with the opening
// parent, the four tooltips, the parent end and the list end that is 82, the size of
// CduRecords::mouse; adding an area means growing that array.
constexpr CduArea kCduAreas[25] = {
    cduArea(214, 245, 36, 35, "Numeric Keypad: Digit 0", CURSOR_HAND, kLeftAndRight, Digit0Mcb),
    cduArea(214, 113, 36, 35, "Numeric Keypad: Digit 1", CURSOR_HAND, kLeftAndRight, Digit1Mcb),
    cduArea(258, 113, 36, 35, "Numeric Keypad: Digit 2", CURSOR_HAND, kLeftAndRight, Digit2Mcb),
    cduArea(301, 113, 36, 35, "Numeric Keypad: Digit 3", CURSOR_HAND, kLeftAndRight, Digit3Mcb),
    cduArea(214, 156, 36, 35, "Numeric Keypad: Digit 4", CURSOR_HAND, kLeftAndRight, Digit4Mcb),
    cduArea(258, 156, 36, 35, "Numeric Keypad: Digit 5", CURSOR_HAND, kLeftAndRight, Digit5Mcb),
    cduArea(301, 156, 36, 35, "Numeric Keypad: Digit 6", CURSOR_HAND, kLeftAndRight, Digit6Mcb),
    cduArea(214, 201, 36, 35, "Numeric Keypad: Digit 7", CURSOR_HAND, kLeftAndRight, Digit7Mcb),
    cduArea(258, 201, 36, 35, "Numeric Keypad: Digit 8", CURSOR_HAND, kLeftAndRight, Digit8Mcb),
    cduArea(301, 201, 36, 35, "Numeric Keypad: Digit 9", CURSOR_HAND, kLeftAndRight, Digit9Mcb),
    cduArea(273, 245, 55, 35, "CLEAR Key: Clears current input", CURSOR_HAND, MOUSE_LEFTSINGLE, ClearMcb),
    cduArea(39, 66, 36, 35, "HOLD Switch/Light", CURSOR_HAND, kLeftAndRight, HoldMcb),
    cduArea(84, 66, 36, 35, "REMOTE Switch/Light", CURSOR_HAND, MOUSE_LEFTSINGLE, RemoteMcb),
    cduArea(141, 66, 55, 35, "INSERT Switch/Light", CURSOR_HAND, MOUSE_LEFTSINGLE, InsertMcb),
    cduArea(171, 162, 36, 35, "Waypoint Change Key: Officializes a new Leg", CURSOR_HAND, MOUSE_LEFTSINGLE, WpChgMcb),
    cduArea(31, 111, 51, 34, "Decrease Current Waypoint Number", CURSOR_DOWNARROW, MOUSE_LEFTSINGLE,
            WpDmeNumDecrMcb),
    cduArea(82, 111, 51, 34, "Increase Current Waypoint Number", CURSOR_UPARROW, MOUSE_LEFTSINGLE, WpDmeNumIncrMcb),
    cduArea(59, 184, 29, 33, "Increase Lights/Displays Brightness", CURSOR_UPARROW, MOUSE_LEFTSINGLE, DimIncrMcb),
    cduArea(59, 218, 29, 33, "Decrease Lights/Displays Brightness", CURSOR_DOWNARROW, MOUSE_LEFTSINGLE, DimDecrMcb),
    cduArea(31, 184, 28, 67, "Decrement DataSelector Knob", CURSOR_HAND, MOUSE_LEFTSINGLE, DataSelDecrMcb),
    cduArea(89, 184, 28, 67, "Increment DataSelector Knob", CURSOR_HAND, MOUSE_LEFTSINGLE, DataSelIncrMcb),
    cduArea(122, 246, 22, 53, "Set Leg Switching Mode to AUTOMATIC", CURSOR_DOWNARROW, MOUSE_LEFTSINGLE,
            AutoManIncrMcb),
    cduArea(145, 246, 20, 53, "Test & Action/Malfunction Codes Visualization/Clearing", CURSOR_HAND, kTestEvents,
            AutoManTestMcb),
    cduArea(165, 246, 22, 53, "Set Leg Switching Mode to MANUAL", CURSOR_UPARROW, MOUSE_LEFTSINGLE, AutoManDecrMcb),
    cduArea(4, 6, 18, 41, "Toggle ON/OFF PC Keyboard Mode", CURSOR_HAND, MOUSE_LEFTSINGLE, KbdActivateMcb),
};

// A child with a tooltip but no cursor, events or callback, for lights and displays that only
// explain themselves.
constexpr MouseRect cduTooltip(int32_t x, int32_t y, int32_t w, int32_t h, const char* tooltip) {
    return {MOUSE_CHILD, CURSOR_NONE, x, y, w, h, 0, 0, tooltip, nullptr};
}

template <std::size_t... I>
constexpr CduRecords cduRecords(CduRecords* self, GaugeHeader* gauge, std::index_sequence<I...>) {
    // The area rows, flattened: tip, click, end of each area in list order.
    constexpr auto row = [](std::size_t i) {
        // i = 7 gives area 2 (Digit 2), and 7 % 3 = 1 picks its click row.
        const CduArea& a = kCduAreas[i / 3];
        return i % 3 == 0 ? a.tip : i % 3 == 1 ? a.click : a.end;
    };
    // The initializers follow the field order of CduRecords. Texts use slots 0..2 for the
    // displays, 3..8 for the left marks and 9..14 for the right ones. onBackground lists the
    // sixteen elements drawn on the background plus a null terminator (17 entries), and each
    // display list holds its six marks plus null (7 entries), so the lists point back into this
    // same set. The text buffers start zero-filled, and the mouse list opens with the whole-gauge
    // tooltip before the area rows.
    return {
        {{ELEMENT_STATIC_IMAGE, 6000, {0, 0}, IMAGE_USE_TRANSPARENCY, 0, self->onBackground, nullptr, gauge}},
        cduText(self, 0, 40, 20, 113, 33, 5, kDisplayFont, gauge, LDispStringCb, self->onLeftDisplay),
        cduText(self, 1, 187, 20, 136, 33, 6, kDisplayFont, gauge, RDispStringCb, self->onRightDisplay),
        cduText(self, 2, 153, 120, 37, 28, 2, kDisplayFont, gauge, FromToStringCb),
        {
            cduIcon(6005, 5, 39, 66, kCduLightFlags, gauge, HoldIconCb),
            cduIcon(6010, 5, 85, 66, kCduLightFlags, gauge, RemoteIconCb),
            cduIcon(6015, 5, 142, 66, kCduLightFlags, gauge, InsertIconCb),
            cduIcon(6020, 5, 215, 66, kCduLightFlags, gauge, AlertIconCb),
            cduIcon(6025, 5, 258, 66, kCduLightFlags, gauge, BatIconCb),
            cduIcon(6100, 5, 301, 66, kCduLightFlags, gauge, WarnIconCb),
            cduIcon(6105, 5, 172, 162, kCduLightFlags, gauge, WpChgIconCb),
        },
        cduIcon(6118, 10, 75, 111, kCduImageFlags, gauge, WpDmeNumIconCb),
        cduIcon(6128, 3, 63, 125, kCduImageFlags, gauge, WpDmeWheelIconCb),
        cduIcon(6110, 8, 26, 177, kCduImageFlags, gauge, DataSelIconCb),
        cduIcon(6206, 1, 131, 251, kCduImageFlags, gauge, AutoManIconCb),
        cduIcon(6207, 1, 211, 109, kCduLightFlags, gauge, DigitsIconCb),
        cduIcon(6208, 1, 7, 11, kCduLightFlags, gauge, KbdAcquiredIconCb),
        {
            cduDot(self, 3, 147, 17, gauge, LDispUDot1Cb),
            cduDot(self, 4, 82, 17, gauge, LDispUDot2Cb),
            cduDot(self, 5, 123, 39, gauge, LDispLDot1Cb),
            cduDot(self, 6, 98, 39, gauge, LDispLDot2Cb),
            cduLetter(self, 7, 159, 16, gauge, LDispUIconCb),
            cduLetter(self, 8, 159, 34, gauge, LDispLIconCb),
        },
        {
            cduDot(self, 9, 316, 17, gauge, RDispUDot1Cb),
            cduDot(self, 10, 249, 17, gauge, RDispUDot2Cb),
            cduDot(self, 11, 291, 39, gauge, RDispLDot1Cb),
            cduDot(self, 12, 269, 39, gauge, RDispLDot2Cb),
            cduLetter(self, 13, 326, 17, gauge, RDispUIconCb),
            cduLetter(self, 14, 326, 34, gauge, RDispLIconCb),
        },
        {&self->leftDisplay.header, &self->rightDisplay.header, &self->fromTo.header, &self->lights[0].header,
         &self->lights[1].header, &self->lights[2].header, &self->lights[3].header, &self->lights[4].header,
         &self->lights[5].header, &self->lights[6].header, &self->waypointNumber.header, &self->thumbwheel.header,
         &self->dataSelector.header, &self->autoManSwitch.header, &self->litLegends.header,
         &self->keyboardLamp.header, nullptr},
        {&self->leftMarks[0].header, &self->leftMarks[1].header, &self->leftMarks[2].header,
         &self->leftMarks[3].header, &self->leftMarks[4].header, &self->leftMarks[5].header, nullptr},
        {&self->rightMarks[0].header, &self->rightMarks[1].header, &self->rightMarks[2].header,
         &self->rightMarks[3].header, &self->rightMarks[4].header, &self->rightMarks[5].header, nullptr},
        {},
        {},
        {
            {MOUSE_PARENT, CURSOR_NONE, 0, 0, 0, 0, 0, 0, "C/DU - Control/Display Unit", nullptr},
            row(I)...,
            cduTooltip(215, 64, 36, 35, "ALERT Light"),
            cduTooltip(258, 64, 36, 35, "BATTERY Light"),
            cduTooltip(302, 64, 36, 35, "WARNING Light"),
            cduTooltip(143, 109, 57, 45, "FROM-TO Display"),
            {MOUSE_PARENT_END, CURSOR_NONE, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
            {MOUSE_LIST_END, CURSOR_NONE, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
        },
    };
}

// The sequence length is three rows for each area, which keeps the expansion in step with
// kCduAreas.
constexpr CduRecords cduRecords(CduRecords* self, GaugeHeader* gauge) {
    return cduRecords(self, gauge, std::make_index_sequence<3 * std::size(kCduAreas)>{});
}

}  // namespace

// In gauge-table order: CDU1, CDU2, CDU3, CDU11, CDU21, CDU31, CDU12, CDU22,
// CDU32.
constinit CduRecords cduRecordSets[kCduGaugeCount] = {
    cduRecords(&cduRecordSets[0], &gaugeHeaders[kGaugeCdu1]),  cduRecords(&cduRecordSets[1], &gaugeHeaders[kGaugeCdu2]),
    cduRecords(&cduRecordSets[2], &gaugeHeaders[kGaugeCdu3]),  cduRecords(&cduRecordSets[3], &gaugeHeaders[kGaugeCdu11]),
    cduRecords(&cduRecordSets[4], &gaugeHeaders[kGaugeCdu21]), cduRecords(&cduRecordSets[5], &gaugeHeaders[kGaugeCdu31]),
    cduRecords(&cduRecordSets[6], &gaugeHeaders[kGaugeCdu12]), cduRecords(&cduRecordSets[7], &gaugeHeaders[kGaugeCdu22]),
    cduRecords(&cduRecordSets[8], &gaugeHeaders[kGaugeCdu32]),
};

}  // namespace ins
