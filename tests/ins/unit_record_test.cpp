/*
 * Checks the unit records against their helpers. unitByNumber maps numbers 1 to 3 onto units[0] to
 * units[2] and gives null for every other number. The records load zeroed apart from their unit
 * numbers, and initUnitNumbers writes those numbers back. The change counters wrap from INT32_MAX
 * to INT32_MIN, and a stale count is one bump behind the value it was made from.
 */
#include "ins/unit/unit_record.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstring>

namespace ins {
namespace {

// Zero, four, minus one and both 32-bit extremes must all give null. A non-null record must also
// carry the number it was looked up by.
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
        // The scan skips the first int32 of the record, the only bytes allowed to be non-zero
        // here. firstNonZero stays at sizeof(UnitRecord) when every later byte is zero.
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

// The gauges compare counters for equality only, so a counter must go on
// changing (and stay defined) past the largest value.
TEST(UnitRecord, ChangeCountersWrapAtTheLimit) {
    int32_t counts[3] = {INT32_MAX, -1, 41};
    bumpChangeCounts(counts);
    EXPECT_EQ(counts[0], INT32_MIN);
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(counts[2], 42);
    // The stale value crosses the wrap as well: staleChangeCount(INT32_MIN), bumped once, must
    // give INT32_MIN again.
    for (const int32_t count : {INT32_MIN, INT32_MAX, 0}) {
        int32_t moved = count;
        const int32_t stale = staleChangeCount(count);
        EXPECT_NE(stale, count);
        bumpChangeCount(moved);
        EXPECT_NE(moved, count);
        int32_t caughtUp = stale;
        bumpChangeCount(caughtUp);
        EXPECT_EQ(caughtUp, count) << "stale value one behind " << count;
    }
}

}  // namespace
}  // namespace ins
