// The keypad entry states, the whole of an entry's life: the entry a key
// starts, the handler of each state for the keys that follow, and the end
// (inserted, cleared or cancelled).
#pragma once

#include <cstdint>

#include "ins/unit/unit_record.h"

namespace ins {

// The digit windows an entry types into.
enum EntryField : int32_t {
    kLatitudeField,     // five digits and a sign
    kLongitudeField,    // six digits and a sign
    kElevationField,    // two digits, thousands of feet
    kStatusInputField,  // six digits without a sign
};

// Sets an entry's buffer up afresh for the field: zeros in the window,
// nothing typed and no sign; the sign key comes first unless the field has
// none.
void setUpEntryBuffer(EntryBuffer& buffer, EntryField field);

// Starts the entry the key opens, given the data selector, the knob, HOLD
// and DME mode (WPT CHG opens a leg or station change); nothing when the key
// opens none.
void startEntry(UnitRecord& unit, int32_t key);

// Hands a key to the handler of the unit's entryState (not 0). A key no
// handler accepts is ignored.
void handleEntryKey(UnitRecord& unit, int32_t key, bool fromKeyboard);

// Ends the entry in progress (inserted, cleared or cancelled) and brings
// back the page of the data selector.
void endEntry(UnitRecord& unit);

}  // namespace ins
