// Typing digits into an entry buffer and reading a typed coordinate back as
// degrees that the display shows exactly as typed.
#pragma once

#include <cstdint>

#include "ins/unit/unit_record.h"

namespace ins {

// Shifts one typed digit into the buffer's fixed-width window and shows the
// window on the display. Digits beyond the buffer's size are ignored.
void shiftDigit(EntryBuffer& buffer, int32_t digit, DisplayField& display);

// A typed DDMMt (limit 90) or DDDMMt (limit 180) as degrees. Minutes 60..99
// roll over into the next degree. The result is the smallest value, in steps
// of 0.0001 degree from the exact one, that the truncating display shows
// again as the digits typed. False when the value is beyond the limit.
bool parseCoordinate(int32_t limit, const char* text, double& degrees);

}  // namespace ins
