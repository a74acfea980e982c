// The CDU's keys and switches: the keypad entry state machine through which
// the crew types the present position, waypoints, DME stations and their
// elevations, a HOLD position update, a new leg, a DME station change and a
// status input; the HOLD, REMOTE and WPT CHG keys; the waypoint selector, the
// data selector, the dimmer, the AUTO/MAN/TEST switch and the two-key
// combinations. Everything here acts at once inside the caller (a gauge mouse
// callback, the PC keyboard or the unit step); what depends on time follows
// in later unit steps.
#pragma once

#include <cstdint>

#include "ins/unit/unit_record.h"

namespace ins {

// Key codes handed to pressKey.
enum KeyCode : int32_t {
    kKeyClear = 20,
    kKeyHold = 30,
    kKeyRemote = 31,
    kKeyInsert = 32,
    kKeyWptChg = 33,
    kKeyBroadcastHold = 34,  // HOLD set for every unit by one right click
};

// Keys 0..9 are the digit keys.
inline bool isDigitKey(int32_t key) { return key >= 0 && key <= 9; }

// The dispatcher of every key: the CDU mouse areas call it with fromKeyboard
// 0, the PC keyboard with 1 (its numeric pad has 8 at the top, so 2 and 8
// mean south and north there), the unit step with key 34 and 0.
void pressKey(UnitRecord& unit, int32_t key, int32_t fromKeyboard);

// The waypoint thumbwheel, +1 or -1, wrapping 9 <-> 0.
void stepWaypointSelector(UnitRecord& unit, int32_t delta);

// DIM keys: brightness within 0..4.
void stepDimmer(UnitRecord& unit, int32_t delta);

// The data selector, within 0..7 without wrapping; cancels an entry.
void stepDataSelector(UnitRecord& unit, int32_t delta);

// AUTO (+1) or MAN (-1) leg switching.
void setLegSwitching(UnitRecord& unit, int32_t delta);

// The AUTO/MAN/TEST switch leaving TEST: ends a lamp test.
void releaseTest(UnitRecord& unit);

// The alternate action of digit keys 3, 7 and 9 (keys held together): two
// latched digits form a key combination, 3+9 arms the DME station elevation,
// 7+9 switches DME mode on.
void latchDigit(UnitRecord& unit, int32_t digit);

// Forgets every latched digit; any key or switch other than the waypoint
// selector does this first.
void clearDigitLatches(UnitRecord& unit);

// Freezes the positions HOLD shows (or clears them when HOLD is off).
void refreshHeldPositions(UnitRecord& unit);

}  // namespace ins
