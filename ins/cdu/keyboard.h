// PC keyboard mode: the pilot types into one unit's CDU with the PC keyboard.
//
// A click on the keyboard-mode area of a CDU gauge gives the keyboard to that
// gauge's unit or takes it away; while the mode is on, every step of a unit
// polls the keyboard's buffered events and turns key releases into the CDU's
// key operations for the unit that acquired the keyboard.
#pragma once

#include <cstdint>

#include "ins/unit/unit_record.h"

namespace ins {

struct KeyboardState {
    // Unit number (1..3) whose CDU holds keyboard mode; 0 = mode off. The
    // CDU's indicator lamp follows it.
    int32_t keyboardUnit = 0;

    // Unit number of the last successful acquisition, 0 after a successful
    // unacquisition: the unit that receives the keys.
    int32_t keyboardAcquiredUnit = 0;

    // 1 when all five set-up steps of the keyboard device succeeded.
    int32_t keyboardReady = 0;

    void reset() { *this = KeyboardState{}; }
};
extern KeyboardState keyboardState;

// Events read per poll, and so the device's buffer size.
constexpr uint32_t kKeyboardBufferEvents = 16;

// At process attach: creates the keyboard device. The first failing step
// stores code 8-90 in all three units and leaves the mode without effect.
void openKeyboard();

// At process detach: releases whatever openKeyboard created.
void closeKeyboard();

// 1 when the device was acquired for unit u (which then receives the keys);
// 0 when it is not ready, or acquiring failed (code 8-91 in unit u).
int32_t acquireKeyboard(int32_t u);

// 1 when the device was unacquired; 0 when not ready or it failed.
int32_t unacquireKeyboard();

// The keyboard-mode click on a CDU of unit u: switches the mode off when u
// holds it, otherwise moves it to u.
void toggleKeyboardMode(int32_t u);

// Reads the buffered events and acts on each key release. Called by the unit
// step at its start while keyboardState.keyboardUnit is nonzero.
void pollKeyboard();

// The power-off of a unit: when it holds keyboard mode, the mode ends.
void leaveKeyboardMode(UnitRecord& unit);

}  // namespace ins
