// The fields of one unit's block in the state file, by name, for printing,
// setting and comparing. Names follow the unit-record fields they are loaded
// into; array entries carry their index: "dmeStations[3].latitude",
// "dmeStationElevation[3]".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ins/persist/state_record.h"

namespace statefile {

// One value of a unit, pointing into a RetainedUnit.
struct Field {
    std::string name;
    int32_t* int32 = nullptr;
    int8_t* int8 = nullptr;
    uint8_t* uint8 = nullptr;
    double* float64 = nullptr;

    // The value as text: whole numbers in decimal, doubles exactly ("%.17g").
    std::string text() const;
    // Sets the value from text; false when the text is not a number of the
    // field's type and range.
    bool set(const std::string& value);
    // True when both hold the same bits.
    bool sameAs(const Field& other) const;
};

// Every field of the unit, in file order.
std::vector<Field> unitFields(ins::RetainedUnit& unit);

}  // namespace statefile
