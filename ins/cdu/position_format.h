// A latitude or longitude in the CDU's display form: degrees, minutes and
// tenths of a minute, all truncated. The digits are always the magnitude;
// only the letter beside the display tells north from south and east from
// west, and with noLetter nothing tells it.
#pragma once

#include <cstdint>

#include "ins/unit/unit_record.h"

namespace ins {

// DDMMt into leftDisplay, letter N (1) or S (2) unless noLetter.
void showLatitude(UnitRecord& unit, double degrees, int32_t noLetter);

// DDDMMt into rightDisplay, letter E (1) or W (2) unless noLetter.
void showLongitude(UnitRecord& unit, double degrees, int32_t noLetter);

}  // namespace ins
