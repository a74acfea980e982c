#include "ins/cdu/cdu_gauge.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "ins/cdu/keyboard.h"
#include "ins/cdu/cdu_records.h"
#include "ins/cdu/keypad.h"
#include "ins/frame/callback_guard.h"
#include "ins/frame/gauge_table.h"
#include "ins/frame/module_state.h"
#include "ins/unit/code_store.h"
#include "ins/unit/unit_record.h"
#include "ins/unit/unit_step.h"
#include "platform/clock.h"

namespace ins {

constinit CduGaugesState cduGaugesState;

void setDisplayColours() {
    constexpr uint32_t kColours[kDimmerLevels] = {0x3C78, 0x5AAA, 0x8CC8, 0xB4FF, 0x50D2FF};
    for (int32_t level = 0; level < kDimmerLevels; ++level) cduGaugesState.displayColours[level] = kColours[level];
}

namespace {

// Which record the FROM-TO display showed last; a change of source always
// rewrites it, so neither a lamp test's "88" nor an edit copy outlives its
// reason.
enum FromToSource : int32_t { kFromToNormal, kFromToEdit, kFromToLampTest };

constexpr FLOAT64 kLit = 4.0;
constexpr FLOAT64 kDark = -1.0;
constexpr char kBullet[] = "\x95";

// What each dot or letter shows when it is shown, by Mark.
constexpr const char* kMarkGlyphs[kMarkCount] = {kBullet, kBullet, kBullet, kBullet, "N", "S",
                                                 kBullet, kBullet, kBullet, kBullet, "E", "W"};

// The per-gauge state of a CDU gauge; null for any other header.
CduGaugeState* stateOf(const GaugeHeader* gauge) {
    const int32_t slot = cduGaugeSlot(gauge);
    return slot >= 0 ? &cduGaugesState.cduGaugeStates[slot] : nullptr;
}

// What an element of the CDU records belongs to, found from the element's
// address (cduElementSlot): its gauge's unit and per-gauge state, both null
// for any other element or a gauge that names no unit.
struct ElementOwner {
    UnitRecord* unit;
    CduGaugeState* state;
};

ElementOwner ownerOf(const ElementHeader* element) {
    const int32_t slot = cduElementSlot(element);
    if (slot < 0) return {nullptr, nullptr};
    UnitRecord* unit = unitOf(&gaugeHeaders[kGaugeCdu1 + slot]);
    return {unit, unit != nullptr ? &cduGaugesState.cduGaugeStates[slot] : nullptr};
}

// The display gate: without supply and power the CDU is dark.
bool gate(const UnitRecord& unit) { return unit.supplyState == 1 && unit.powered == 1; }

int32_t dimmer(const UnitRecord& unit) {
    if (unit.dimmerLevel < 0) return 0;
    return unit.dimmerLevel >= kDimmerLevels ? kDimmerLevels - 1 : unit.dimmerLevel;
}

// Unlit keys show their backlight at the dimmer's level; at level 0 the
// background's own unlit key shows.
FLOAT64 backlit(const UnitRecord& unit) { return dimmer(unit) - 1; }

FLOAT64 keyLight(const UnitRecord& unit, bool on) {
    if (!gate(unit)) return kDark;
    return on ? kLit : backlit(unit);
}

template <typename Frame>
FLOAT64 imageCallback(const char* name, FLOAT64 preset, ElementHeader* element, Frame frame) {
    return guardValueCallback(name, preset, [element, frame](volatile FLOAT64& result) {
        if (const UnitRecord* unit = ownerOf(element).unit) result = frame(*unit);
    });
}

bool batteryPowersLamps(const UnitRecord& unit) { return unit.acPowerAvailable != 0 || unit.batteryVoltage >= 6.0; }

// The WARNING light has its own rules: it also shows a failed unit that is
// switched on but cannot run, so it does not use the display gate.
FLOAT64 warningLight(const UnitRecord& unit) {
    if (unit.mode == kModeOff) {
        const bool failed = unit.supplyState == -1 && unit.knobPosition != kModeOff;
        return failed && batteryPowersLamps(unit) ? kLit : kDark;
    }
    if (!batteryPowersLamps(unit)) return kDark;
    if ((unit.warningLamp != 0 || unit.lampTest != 0) && unit.powered != 0) return kLit;
    if (unit.batteryLowLamp != 0) {
        // Unit 3's battery is not its own while it is paralleled to unit 1's.
        return unit.unitNumber == 3 && frameState.batteryParallel != 0 ? kDark : kLit;
    }
    return unit.powered != 0 ? backlit(unit) : kDark;
}

TextElement* textOf(ElementHeader* element) { return reinterpret_cast<TextElement*>(element); }

// Every write sets the colour of the dimmer level, so a level change shows
// with the next write.
void writeText(TextElement& text, uint32_t colour, const char* value) {
    text.text_colour = colour;
    if (text.string == nullptr || text.max_chars < 0) return;
    // A bounded copy: at most max_chars bytes and the terminator. Every dot
    // and letter comes through here at every evaluation, so no formatting.
    std::size_t length = 0;
    for (; length < static_cast<std::size_t>(text.max_chars) && value[length] != '\0'; ++length)
        text.string[length] = value[length];
    text.string[length] = '\0';
}

// The host redraws a text when it differs from what it drew last; a
// one-character stand-in that differs from the new text makes sure.
void writeDisplayText(TextElement& text, const UnitRecord& unit, const char* value, const char* emptyStandIn) {
    writeText(text, cduGaugesState.displayColours[dimmer(unit)], value);
    if (text.last_string != nullptr) std::strcpy(text.last_string, text.string[0] == '\0' ? emptyStandIn : "");
}

// A display field's text right-aligned in `width` cells, as "%*s" gives it
// (a longer text is kept whole). Written at the first draw after every step
// that changes the field, so by hand rather than through the formatter, whose
// code a frame would otherwise bring into the caches only for this.
template <std::size_t N>
void rightAligned(char (&out)[N], const char (&text)[sizeof DisplayField::text], std::size_t width) {
    static_assert(N > sizeof text, "room for the whole field and its terminator");
    const void* end = std::memchr(text, '\0', sizeof text);
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : sizeof text;
    const std::size_t padding = width > length ? std::min(width, N - 1) - length : 0;
    std::memset(out, ' ', padding);
    std::memcpy(out + padding, text, length);
    out[padding + length] = '\0';
}

// The two numeric displays: rewritten only when the page changed the field
// since this gauge last drew it.
void numericDisplay(ElementHeader* element, const DisplayField UnitRecord::*field, int32_t CduGaugeState::*rendered,
                    std::size_t width, const char* emptyStandIn, volatile FLOAT64& result) {
    const auto [unit, state] = ownerOf(element);
    if (state == nullptr) return;
    TextElement& text = *textOf(element);
    const DisplayField& display = unit->*field;
    const int32_t count = display.changeCount[state->connectIndex];
    if (!gate(*unit)) {
        writeDisplayText(text, *unit, "", emptyStandIn);
        // Counters only move forwards, so one behind never matches again:
        // the text comes back as soon as the gate opens.
        state->*rendered = staleChangeCount(count);
    } else if (count != state->*rendered) {
        char value[16];
        rightAligned(value, display.text, width);
        writeDisplayText(text, *unit, value, emptyStandIn);
        state->*rendered = count;
    }
    result = state->*rendered;
}

bool inEditEntry(const UnitRecord& unit) {
    return unit.entryState == kEntryWaypointChange || unit.entryState == kEntryStationChange;
}

void fromToDisplay(ElementHeader* element, volatile FLOAT64& result) {
    const auto [unit, state] = ownerOf(element);
    if (state == nullptr) return;
    TextElement& text = *textOf(element);
    if (!gate(*unit)) {
        writeDisplayText(text, *unit, "", "0");
        // As for the numeric displays: the text comes back with the gate.
        state->fromToSource = -1;
    } else if (unit->lampTest != 0) {
        if (state->fromToSource != kFromToLampTest) writeDisplayText(text, *unit, "88", "0");
        state->fromToSource = kFromToLampTest;
    } else {
        const bool edit = inEditEntry(*unit);
        const FromToRecord& record = edit ? unit->fromToEdit : unit->fromTo;
        const int32_t source = edit ? kFromToEdit : kFromToNormal;
        const int32_t count = record.changeCount[state->connectIndex];
        if (source != state->fromToSource || count != state->fromToRendered) {
            const bool blanked = record.blinkOn != 0 && record.blinkPhase != 0;
            char value[sizeof record.text + 1] = {};
            std::memcpy(value, record.text, sizeof record.text);
            writeDisplayText(text, *unit, blanked ? "" : value, "0");
            state->fromToSource = source;
            state->fromToRendered = count;
        }
    }
    result = state->fromToRendered;
}

// Whether the page sets dot 0..3 or letter 4 (upper, sign 1) or 5 (lower,
// sign 2) of a display.
bool pageSets(const DisplayField& field, int32_t index) {
    return index < 4 ? field.dots[index] != 0 : field.sign == index - 3;
}

void workOutMarks(const UnitRecord& unit, CduMarks& marks) {
    marks.colour = cduGaugesState.displayColours[dimmer(unit)];
    // A dot or letter is shown while the gate is open and the page sets it,
    // or during the lamp test.
    const bool open = gate(unit);
    const bool test = unit.lampTest != 0;
    constexpr int32_t kPerDisplay = kRightUpperDot1;
    for (int32_t i = 0; i < kPerDisplay; ++i) {
        marks.shown[i] = open && (test || pageSets(unit.leftDisplay, i)) ? 1 : 0;
        marks.shown[kPerDisplay + i] = open && (test || pageSets(unit.rightDisplay, i)) ? 1 : 0;
    }
    const auto light = [&unit, test](bool on) { return static_cast<int8_t>(keyLight(unit, on || test)); };
    marks.keyLights[kHoldLight] = light(unit.holdOn != 0);
    marks.keyLights[kRemoteLight] = light(unit.remoteOn != 0);
    marks.keyLights[kInsertLight] = light(unit.insertLamp != 0);
    marks.keyLights[kWptChgLight] = light(unit.wptChgLamp != 0);
    marks.keyLights[kAlertLight] = light(unit.alertLamp != 0);
    marks.keyLights[kBatteryLight] = light(unit.onBattery != 0 || unit.batteryTestLamp != 0);
    marks.worked = 1;
}

// The marks of a unit record as unitOf gives it: one of the three.
const CduMarks& marksOf(const UnitRecord& unit) {
    CduMarks& marks = cduGaugesState.cduMarks.of(unit.unitNumber);
    if (marks.worked == 0) workOutMarks(unit, marks);
    return marks;
}

// A dot or letter beside a display. Rewritten on every call.
FLOAT64 markCallback(const char* name, ElementHeader* element, Mark mark) {
    return guardValueCallback(name, kValuePreset, [element, mark](volatile FLOAT64& result) {
        const auto [unit, state] = ownerOf(element);
        if (state == nullptr) return;
        const CduMarks& marks = marksOf(*unit);
        writeText(*textOf(element), marks.colour, marks.shown[mark] != 0 ? kMarkGlyphs[mark] : "");
        result = ++state->markCalls[mark];
    });
}

FLOAT64 keyLightCallback(const char* name, ElementHeader* element, KeyLight light) {
    return guardValueCallback(name, kLampIconPreset, [element, light](volatile FLOAT64& result) {
        if (const UnitRecord* unit = ownerOf(element).unit) result = marksOf(*unit).keyLights[light];
    });
}

template <typename Action>
int32_t keyCallback(const char* name, GaugeHeader* gauge, Action action) {
    return guardMouseCallback(name, [gauge, action] {
        if (UnitRecord* unit = unitOf(gauge)) action(*unit);
    });
}

// A digit key: the left click types the digit; a right click is the
// alternate action, which only 3, 7 and 9 have.
int32_t digitKey(const char* name, GaugeHeader* gauge, uint32_t flags, int32_t digit) {
    return keyCallback(name, gauge, [flags, digit](UnitRecord& unit) {
        if ((flags & MOUSE_LEFTSINGLE) != 0) {
            pressKey(unit, digit, 0);
        } else if ((flags & MOUSE_RIGHTSINGLE) != 0 && (digit == 3 || digit == 7 || digit == 9)) {
            latchDigit(unit, digit);
        }
    });
}

void bumpDisplayCounts(UnitRecord& unit) {
    bumpChangeCount(unit.leftDisplay.changeCount[cduGaugesState.cduConnectIndex]);
    bumpChangeCount(unit.rightDisplay.changeCount[cduGaugesState.cduConnectIndex]);
    bumpChangeCount(unit.fromTo.changeCount[cduGaugesState.cduConnectIndex]);
}

void connect(UnitRecord& unit, CduGaugeState& state) {
    cduGaugesState.cduConnectIndex = unit.cduConnectCount < 2 ? unit.cduConnectCount : 2;
    ++unit.cduConnectCount;
    // A counter of another index says nothing about this one: draw afresh.
    state.connectIndex = cduGaugesState.cduConnectIndex;
    state.leftRendered = staleChangeCount(unit.leftDisplay.changeCount[cduGaugesState.cduConnectIndex]);
    state.rightRendered = staleChangeCount(unit.rightDisplay.changeCount[cduGaugesState.cduConnectIndex]);
    state.fromToSource = -1;
}

// The TEST position: the press acts at once; the release that follows ends
// a lamp test, unless it comes with the press itself (the host reports both
// at the same local time then).
void testSwitch(GaugeHeader* gauge, uint32_t flags) {
    UnitRecord* unit = unitOf(gauge);
    CduGaugeState* state = unit != nullptr ? stateOf(gauge) : nullptr;
    if (state == nullptr) return;
    HostLocalTime now = {};
    platform::localTime(&now);
    if ((flags & MOUSE_LEFTSINGLE) != 0) {
        state->testSecond = now.second;
        state->testMillisecond = now.millisecond;
        testPressed(*unit);
    } else if ((flags & (MOUSE_LEFTDRAG | MOUSE_LEFTRELEASE)) != 0 && unit->lampTest != 0) {
        if (now.second == state->testSecond && now.millisecond == state->testMillisecond) return;
        releaseTest(*unit);
    }
}

}  // namespace

void workOutCduMarks() {
    for (int32_t n = 1; n <= kUnitCount; ++n) workOutMarks(*unitByNumber(n), cduGaugesState.cduMarks.of(n));
}

void forgetCduMarks() {
    for (int32_t n = 1; n <= kUnitCount; ++n) cduGaugesState.cduMarks.of(n).worked = 0;
}

void CduGcb(GaugeHeader* gauge, int32_t service, uintptr_t) {
    guardGaugeCallback("CduGcb", [gauge, service] {
        UnitRecord* unit = unitOf(gauge);
        CduGaugeState* state = unit != nullptr ? stateOf(gauge) : nullptr;
        if (state == nullptr) return;
        switch (service) {
        case PANEL_SERVICE_POST_INSTALL:
            bumpDisplayCounts(*unit);
            break;
        case PANEL_SERVICE_CONNECT_TO_WINDOW:
            connect(*unit, *state);
            break;
        case PANEL_SERVICE_DISCONNECT:
            unit->cduConnectCount = 0;
            break;
        default:
            break;
        }
    });
}

// --- icons -------------------------------------------------------------------

FLOAT64 HoldIconCb(ElementHeader* element) { return keyLightCallback("HoldIconCb", element, kHoldLight); }
FLOAT64 RemoteIconCb(ElementHeader* element) { return keyLightCallback("RemoteIconCb", element, kRemoteLight); }
FLOAT64 InsertIconCb(ElementHeader* element) { return keyLightCallback("InsertIconCb", element, kInsertLight); }
FLOAT64 WpChgIconCb(ElementHeader* element) { return keyLightCallback("WpChgIconCb", element, kWptChgLight); }
FLOAT64 AlertIconCb(ElementHeader* element) { return keyLightCallback("AlertIconCb", element, kAlertLight); }
FLOAT64 BatIconCb(ElementHeader* element) { return keyLightCallback("BatIconCb", element, kBatteryLight); }

FLOAT64 WarnIconCb(ElementHeader* element) {
    return imageCallback("WarnIconCb", kLampIconPreset, element, warningLight);
}

FLOAT64 WpDmeNumIconCb(ElementHeader* element) {
    return imageCallback("WpDmeNumIconCb", kValuePreset, element,
                         [](const UnitRecord& u) -> FLOAT64 { return u.waypointSelector; });
}

FLOAT64 WpDmeWheelIconCb(ElementHeader* element) {
    return imageCallback("WpDmeWheelIconCb", kValuePreset, element,
                         [](const UnitRecord& u) -> FLOAT64 { return u.waypointSelector % 3; });
}

FLOAT64 DataSelIconCb(ElementHeader* element) {
    return imageCallback("DataSelIconCb", kValuePreset, element,
                         [](const UnitRecord& u) -> FLOAT64 { return u.dataSelector; });
}

// The panel shows the switch at AUTO; the image shows it at MAN.
FLOAT64 AutoManIconCb(ElementHeader* element) {
    return imageCallback("AutoManIconCb", kValuePreset, element,
                         [](const UnitRecord& u) -> FLOAT64 { return u.legSwitchManual - 1; });
}

FLOAT64 DigitsIconCb(ElementHeader* element) {
    return imageCallback("DigitsIconCb", kLampIconPreset, element,
                         [](const UnitRecord& u) { return gate(u) ? u.powered - 1 : kDark; });
}

FLOAT64 KbdAcquiredIconCb(ElementHeader* element) {
    return imageCallback("KbdAcquiredIconCb", kLampIconPreset, element,
                         [](const UnitRecord& u) { return keyboardState.keyboardUnit == u.unitNumber ? 0.0 : kDark; });
}

// --- displays ----------------------------------------------------------------

FLOAT64 LDispStringCb(ElementHeader* element) {
    return guardValueCallback("LDispStringCb", kValuePreset, [element](volatile FLOAT64& result) {
        numericDisplay(element, &UnitRecord::leftDisplay, &CduGaugeState::leftRendered, 5, "0", result);
    });
}

FLOAT64 RDispStringCb(ElementHeader* element) {
    return guardValueCallback("RDispStringCb", kValuePreset, [element](volatile FLOAT64& result) {
        numericDisplay(element, &UnitRecord::rightDisplay, &CduGaugeState::rightRendered, 6, "W", result);
    });
}

FLOAT64 FromToStringCb(ElementHeader* element) {
    return guardValueCallback("FromToStringCb", kValuePreset,
                              [element](volatile FLOAT64& result) { fromToDisplay(element, result); });
}

FLOAT64 LDispUDot1Cb(ElementHeader* e) { return markCallback("LDispUDot1Cb", e, kLeftUpperDot1); }
FLOAT64 LDispUDot2Cb(ElementHeader* e) { return markCallback("LDispUDot2Cb", e, kLeftUpperDot2); }
FLOAT64 LDispLDot1Cb(ElementHeader* e) { return markCallback("LDispLDot1Cb", e, kLeftLowerDot1); }
FLOAT64 LDispLDot2Cb(ElementHeader* e) { return markCallback("LDispLDot2Cb", e, kLeftLowerDot2); }
FLOAT64 RDispUDot1Cb(ElementHeader* e) { return markCallback("RDispUDot1Cb", e, kRightUpperDot1); }
FLOAT64 RDispUDot2Cb(ElementHeader* e) { return markCallback("RDispUDot2Cb", e, kRightUpperDot2); }
FLOAT64 RDispLDot1Cb(ElementHeader* e) { return markCallback("RDispLDot1Cb", e, kRightLowerDot1); }
FLOAT64 RDispLDot2Cb(ElementHeader* e) { return markCallback("RDispLDot2Cb", e, kRightLowerDot2); }
FLOAT64 LDispUIconCb(ElementHeader* e) { return markCallback("LDispUIconCb", e, kLeftUpperLetter); }
FLOAT64 LDispLIconCb(ElementHeader* e) { return markCallback("LDispLIconCb", e, kLeftLowerLetter); }
FLOAT64 RDispUIconCb(ElementHeader* e) { return markCallback("RDispUIconCb", e, kRightUpperLetter); }
FLOAT64 RDispLIconCb(ElementHeader* e) { return markCallback("RDispLIconCb", e, kRightLowerLetter); }

// --- mouse -------------------------------------------------------------------

int32_t Digit0Mcb(GaugeHeader* g, uint32_t f) { return digitKey("Digit0Mcb", g, f, 0); }
int32_t Digit1Mcb(GaugeHeader* g, uint32_t f) { return digitKey("Digit1Mcb", g, f, 1); }
int32_t Digit2Mcb(GaugeHeader* g, uint32_t f) { return digitKey("Digit2Mcb", g, f, 2); }
int32_t Digit3Mcb(GaugeHeader* g, uint32_t f) { return digitKey("Digit3Mcb", g, f, 3); }
int32_t Digit4Mcb(GaugeHeader* g, uint32_t f) { return digitKey("Digit4Mcb", g, f, 4); }
int32_t Digit5Mcb(GaugeHeader* g, uint32_t f) { return digitKey("Digit5Mcb", g, f, 5); }
int32_t Digit6Mcb(GaugeHeader* g, uint32_t f) { return digitKey("Digit6Mcb", g, f, 6); }
int32_t Digit7Mcb(GaugeHeader* g, uint32_t f) { return digitKey("Digit7Mcb", g, f, 7); }
int32_t Digit8Mcb(GaugeHeader* g, uint32_t f) { return digitKey("Digit8Mcb", g, f, 8); }
int32_t Digit9Mcb(GaugeHeader* g, uint32_t f) { return digitKey("Digit9Mcb", g, f, 9); }

int32_t ClearMcb(GaugeHeader* g, uint32_t) {
    return keyCallback("ClearMcb", g, [](UnitRecord& u) { pressKey(u, kKeyClear, 0); });
}

// A right click on HOLD is HOLD for every computing unit, given out by the
// next unit step.
int32_t HoldMcb(GaugeHeader* g, uint32_t f) {
    return keyCallback("HoldMcb", g, [f](UnitRecord& u) {
        if ((f & MOUSE_LEFTSINGLE) != 0) {
            pressKey(u, kKeyHold, 0);
        } else {
            unitStepState.broadcastKeyRequest = 1;
        }
    });
}

int32_t RemoteMcb(GaugeHeader* g, uint32_t) {
    return keyCallback("RemoteMcb", g, [](UnitRecord& u) { pressKey(u, kKeyRemote, 0); });
}
int32_t InsertMcb(GaugeHeader* g, uint32_t) {
    return keyCallback("InsertMcb", g, [](UnitRecord& u) { pressKey(u, kKeyInsert, 0); });
}
int32_t WpChgMcb(GaugeHeader* g, uint32_t) {
    return keyCallback("WpChgMcb", g, [](UnitRecord& u) { pressKey(u, kKeyWptChg, 0); });
}
int32_t WpDmeNumIncrMcb(GaugeHeader* g, uint32_t) {
    return keyCallback("WpDmeNumIncrMcb", g, [](UnitRecord& u) { stepWaypointSelector(u, +1); });
}
int32_t WpDmeNumDecrMcb(GaugeHeader* g, uint32_t) {
    return keyCallback("WpDmeNumDecrMcb", g, [](UnitRecord& u) { stepWaypointSelector(u, -1); });
}
int32_t DimIncrMcb(GaugeHeader* g, uint32_t) {
    return keyCallback("DimIncrMcb", g, [](UnitRecord& u) { stepDimmer(u, +1); });
}
int32_t DimDecrMcb(GaugeHeader* g, uint32_t) {
    return keyCallback("DimDecrMcb", g, [](UnitRecord& u) { stepDimmer(u, -1); });
}
int32_t DataSelIncrMcb(GaugeHeader* g, uint32_t) {
    return keyCallback("DataSelIncrMcb", g, [](UnitRecord& u) { stepDataSelector(u, +1); });
}
int32_t DataSelDecrMcb(GaugeHeader* g, uint32_t) {
    return keyCallback("DataSelDecrMcb", g, [](UnitRecord& u) { stepDataSelector(u, -1); });
}
int32_t AutoManIncrMcb(GaugeHeader* g, uint32_t) {
    return keyCallback("AutoManIncrMcb", g, [](UnitRecord& u) { setLegSwitching(u, +1); });
}
int32_t AutoManDecrMcb(GaugeHeader* g, uint32_t) {
    return keyCallback("AutoManDecrMcb", g, [](UnitRecord& u) { setLegSwitching(u, -1); });
}

int32_t AutoManTestMcb(GaugeHeader* g, uint32_t f) {
    return guardMouseCallback("AutoManTestMcb", [g, f] { testSwitch(g, f); });
}

int32_t KbdActivateMcb(GaugeHeader* g, uint32_t) {
    return keyCallback("KbdActivateMcb", g, [](UnitRecord& u) { toggleKeyboardMode(u.unitNumber); });
}

}  // namespace ins
