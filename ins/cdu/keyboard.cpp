#include "ins/cdu/keyboard.h"

#include "ins/cdu/keypad.h"
#include "ins/frame/module_state.h"
#include "ins/unit/code_store.h"
#include "platform/keyboard.h"

namespace ins {

constinit KeyboardState keyboardState;

namespace {

constexpr int32_t kKeyboardGroup = 8;
constexpr int32_t kCodeSetupFailed = 90;
constexpr int32_t kCodeAcquireFailed = 91;

enum class KeyAction : uint8_t { Key, LegSwitching, Dimmer, DataSelector, WaypointSelector, LeaveMode };

struct KeyBinding {
    uint8_t scanCode;
    KeyAction action;
    int8_t argument;  // the CDU key code, or the step's delta
};

// The PC keys the CDU answers to (scan codes of the keyboard device); every
// other key is ignored. Digits pass fromKeyboard = 1, so 8 is north on the
// numeric pad, where it sits at the top.
constexpr KeyBinding kKeyTable[] = {
    {0x02, KeyAction::Key, 1},  {0x03, KeyAction::Key, 2},  {0x04, KeyAction::Key, 3},
    {0x05, KeyAction::Key, 4},  {0x06, KeyAction::Key, 5},  {0x07, KeyAction::Key, 6},
    {0x08, KeyAction::Key, 7},  {0x09, KeyAction::Key, 8},  {0x0A, KeyAction::Key, 9},
    {0x0B, KeyAction::Key, 0},
    {0x47, KeyAction::Key, 7},  {0x48, KeyAction::Key, 8},  {0x49, KeyAction::Key, 9},
    {0x4B, KeyAction::Key, 4},  {0x4C, KeyAction::Key, 5},  {0x4D, KeyAction::Key, 6},
    {0x4F, KeyAction::Key, 1},  {0x50, KeyAction::Key, 2},  {0x51, KeyAction::Key, 3},
    {0x52, KeyAction::Key, 0},
    {0x4A, KeyAction::LegSwitching, +1},  // numeric minus: AUTO
    {0x4E, KeyAction::LegSwitching, -1},  // numeric plus: MAN
    {0x53, KeyAction::Key, kKeyClear},    // numeric point
    {0x9C, KeyAction::Key, kKeyInsert},   // numeric Enter
    {0xC9, KeyAction::Key, kKeyInsert},   // Page Up
    {0xB5, KeyAction::LeaveMode, 0},      // numeric slash
    {0xC7, KeyAction::Key, kKeyRemote},   // Home
    {0xD2, KeyAction::Key, kKeyHold},     // Insert
    {0xD1, KeyAction::Key, kKeyWptChg},   // Page Down
    {0xC8, KeyAction::Dimmer, +1},        // Up
    {0xD0, KeyAction::Dimmer, -1},        // Down
    {0xCB, KeyAction::DataSelector, -1},  // Left
    {0xCD, KeyAction::DataSelector, +1},  // Right
    {0xCF, KeyAction::WaypointSelector, +1},  // End
    {0xD3, KeyAction::WaypointSelector, -1},  // Delete
};

const KeyBinding* findBinding(uint32_t scanCode) {
    for (const KeyBinding& binding : kKeyTable)
        if (binding.scanCode == scanCode) return &binding;
    return nullptr;
}

void perform(const KeyBinding& binding, UnitRecord& unit) {
    switch (binding.action) {
    case KeyAction::Key: pressKey(unit, binding.argument, 1); break;
    case KeyAction::LegSwitching: setLegSwitching(unit, binding.argument); break;
    case KeyAction::Dimmer: stepDimmer(unit, binding.argument); break;
    case KeyAction::DataSelector: stepDataSelector(unit, binding.argument); break;
    case KeyAction::WaypointSelector: stepWaypointSelector(unit, binding.argument); break;
    case KeyAction::LeaveMode:
        unacquireKeyboard();
        keyboardState.keyboardUnit = 0;
        break;
    }
}

// The device's buffer, read whole at every poll; static like all module state.
platform::KeyEvent keyEvents[kKeyboardBufferEvents];

int32_t readKeyEvents(uint32_t& count) {
    count = kKeyboardBufferEvents;
    return platform::keyboardGetDeviceData(keyEvents, &count);
}

}  // namespace

void openKeyboard() {
    bool ok = platform::keyboardCreateInput(frameState.moduleInstance) == 0 && platform::keyboardCreateDevice() == 0 &&
              platform::keyboardSetDataFormat() == 0 && platform::keyboardSetCooperativeLevel() == 0 &&
              platform::keyboardSetBufferSize(kKeyboardBufferEvents) == 0;
    if (ok) {
        keyboardState.keyboardReady = 1;
        return;
    }
    // What was created stays until closeKeyboard releases it.
    for (UnitRecord& unit : units) storeCode(unit, kCodeEnded, kKeyboardGroup, kCodeSetupFailed);
}

void closeKeyboard() {
    if (platform::keyboardHasDevice()) {
        platform::keyboardUnacquire();
        platform::keyboardReleaseDevice();
    }
    if (platform::keyboardHasInput()) platform::keyboardReleaseInput();
    keyboardState.keyboardReady = 0;
}

int32_t acquireKeyboard(int32_t u) {
    if (keyboardState.keyboardReady == 0) return 0;
    if (platform::keyboardAcquire() == 0) {
        keyboardState.keyboardAcquiredUnit = u;
        return 1;
    }
    if (UnitRecord* unit = unitByNumber(u)) storeCode(*unit, kCodeEnded, kKeyboardGroup, kCodeAcquireFailed);
    return 0;
}

int32_t unacquireKeyboard() {
    if (keyboardState.keyboardReady == 0) return 0;
    if (platform::keyboardUnacquire() != 0) return 0;
    keyboardState.keyboardAcquiredUnit = 0;
    return 1;
}

void toggleKeyboardMode(int32_t u) {
    int32_t previous = keyboardState.keyboardUnit;
    if (previous != 0) {
        unacquireKeyboard();
        keyboardState.keyboardUnit = 0;
    }
    if (previous != u) {
        // The lamp shows the mode even when acquiring fails; code 8-91 then
        // tells the crew why no key arrives.
        keyboardState.keyboardUnit = u;
        acquireKeyboard(u);
    }
}

void pollKeyboard() {
    // A device whose set-up failed is never read; the mode only lights the lamp.
    if (keyboardState.keyboardReady == 0) return;
    uint32_t count = 0;
    if (readKeyEvents(count) != 0) {
        // A lost device (the main window left the foreground) comes back by
        // acquiring it again; an overflow or a device that stays lost ends
        // the poll with its events dropped.
        if (platform::keyboardAcquire() != 0 || readKeyEvents(count) != 0) return;
    }
    UnitRecord* receiver = unitByNumber(keyboardState.keyboardAcquiredUnit);
    if (receiver == nullptr) return;
    if (count > kKeyboardBufferEvents) count = kKeyboardBufferEvents;
    // Keys act when released, so a key held down does nothing yet. After the
    // slash key the rest of the batch still goes to the same unit.
    for (uint32_t i = 0; i < count; ++i) {
        const platform::KeyEvent& event = keyEvents[i];
        if ((event.data & platform::kKeyPressedBit) != 0) continue;
        if (const KeyBinding* binding = findBinding(event.scanCode)) perform(*binding, *receiver);
    }
}

void leaveKeyboardMode(UnitRecord& unit) {
    if (keyboardState.keyboardUnit != unit.unitNumber) return;
    unacquireKeyboard();
    keyboardState.keyboardUnit = 0;
}

}  // namespace ins
