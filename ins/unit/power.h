// A navigation unit's power: its own battery with charging and discharging,
// the battery lamps and codes, the loss and return of supply with the forced
// shutdowns, and the accounting of powered and NAV time.
#pragma once

#include <cstdint>

#include "ins/unit/unit_record.h"

namespace ins {

struct PowerState {
    // One flag per unit, set at load: the first discharge update after the
    // load only clears it.
    PerUnit<int32_t> skipDischarge = {{1, 1, 1}};

    void reset() { *this = PowerState{}; }
};
extern PowerState powerState;

// Once per unit step: battery, battery lamps, supply loss and return. May
// change the mode.
void updateSupply(UnitRecord& unit);

void openPoweredPeriod(UnitRecord& unit);
void closePoweredPeriod(UnitRecord& unit);
void closeNavPeriod(UnitRecord& unit);

}  // namespace ins
