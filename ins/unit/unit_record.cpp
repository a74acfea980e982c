#include "ins/unit/unit_record.h"

namespace ins {

namespace {

constexpr UnitRecord numberedUnit(int32_t n) {
    UnitRecord unit{};
    unit.unitNumber = n;
    return unit;
}

}  // namespace

// constinit: the records are zero with their numbers set before any code of
// the module runs, whichever order the loader initialises things in.
constinit UnitRecord units[kUnitCount] = {numberedUnit(1), numberedUnit(2), numberedUnit(3)};

void initUnitNumbers() {
    for (int32_t i = 0; i < kUnitCount; ++i) units[i].unitNumber = i + 1;
}

void resetUnitRecords() {
    for (UnitRecord& unit : units) unit = UnitRecord{};
    initUnitNumbers();
}

}  // namespace ins
