// The handlers of the keypad entry states, behind the dispatcher.
#pragma once

#include <cstdint>

#include "ins/unit/unit_record.h"

namespace ins {

// Hands a key to the handler of the unit's entryState (not 0). A key no
// handler accepts is ignored.
void handleEntryKey(UnitRecord& unit, int32_t key, bool fromKeyboard);

}  // namespace ins
