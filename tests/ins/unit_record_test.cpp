#include "ins/unit/unit_record.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstring>

namespace ins {
namespace {

TEST(UnitRecord, LookupByNumberOnlyForUnitsOneToThree) {
    struct Case {
        int32_t number;
        UnitRecord* expected;
    };
    const Case cases[] = {
        {1, &units[0]}, {2, &units[1]}, {3, &units[2]},
        {0, nullptr},   {4, nullptr},   {-1, nullptr},
        {INT32_MIN, nullptr}, {INT32_MAX, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unitByNumber(c.number), c.expected) << "number " << c.number;
        if (c.expected) {
            EXPECT_EQ(unitByNumber(c.number)->unitNumber, c.number);
        }
    }
}

// Each test runs in a fresh process, so this sees the records as loaded.
TEST(UnitRecord, RecordsAreZeroAtLoadExceptTheUnitNumber) {
    for (int32_t n = 1; n <= kUnitCount; ++n) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(unitByNumber(n));
        EXPECT_EQ(unitByNumber(n)->unitNumber, n);
        std::size_t firstNonZero = sizeof(UnitRecord);
        for (std::size_t i = sizeof(int32_t); i < sizeof(UnitRecord); ++i) {
            if (bytes[i] != 0) {
                firstNonZero = i;
                break;
            }
        }
        EXPECT_EQ(firstNonZero, sizeof(UnitRecord)) << "unit " << n;
    }
}

TEST(UnitRecord, InitUnitNumbersRestoresTheNumbers) {
    for (UnitRecord& unit : units) unit.unitNumber = 0;
    initUnitNumbers();
    for (int32_t n = 1; n <= kUnitCount; ++n) EXPECT_EQ(unitByNumber(n)->unitNumber, n);
}

}  // namespace
}  // namespace ins
