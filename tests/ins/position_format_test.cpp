// The latitude and longitude display form: truncated minutes and tenths,
// the sign only in the letter.
#include "ins/cdu/position_format.h"

#include <gtest/gtest.h>

#include <string>

namespace ins {
namespace {

enum Axis { kLatitude, kLongitude };

// Sign is 1 for N or E, 2 for S or W, and 0 when the letter is suppressed. The text holds degrees,
// whole minutes and tenths, with 2 degree digits for latitude and 3 for longitude.
struct FormatCase {
    const char* what;
    Axis axis;
    double degrees;
    int32_t noLetter;
    const char* text;
    int32_t sign;
};

TEST(PositionFormat, WritesTheMagnitudeAndLetsTheLetterTellTheSign) {
    // -47.6083 is 47 degrees and 0.6083 × 60 = 36.498 minutes, written "47364" with sign 2.
    // 9.99999 gives 59.9994 minutes, cut to "09599" rather than rounded up into 10 degrees.
    const FormatCase cases[] = {
        {"south latitude", kLatitude, -47.6083, 0, "47364", 2},
        {"zero is north", kLatitude, 0.0, 0, "00000", 1},
        {"negative zero is north", kLatitude, -0.0, 0, "00000", 1},
        {"36.5 minutes typed back", kLatitude, 47.0 + 36.5 / 60.0, 0, "47365", 1},
        {"36.5 minutes as the keypad sums them", kLatitude, 47.0 + (36.0 + 5 * 0.1) * (1.0 / 60.0), 0, "47365", 1},
        {"tenths cut, not rounded", kLatitude, 47.6099, 0, "47365", 1},
        {"minutes cut, not rounded", kLatitude, 9.99999, 0, "09599", 1},
        {"pole", kLatitude, 90.0, 0, "90000", 1},
        {"west longitude", kLongitude, -(122.0 + 18.4 / 60.0), 0, "122184", 2},
        {"antimeridian", kLongitude, 180.0, 0, "180000", 1},
        {"small east longitude", kLongitude, 7.5, 0, "007300", 1},
        {"no letter, south", kLatitude, -47.6083, 1, "47364", 0},
        {"no letter, west", kLongitude, -122.3067, 1, "122184", 0},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.what);
        UnitRecord unit{};
        // Latitude writes the left display and longitude the right.
        DisplayField& field = c.axis == kLatitude ? unit.leftDisplay : unit.rightDisplay;
        if (c.axis == kLatitude)
            showLatitude(unit, c.degrees, c.noLetter);
        else
            showLongitude(unit, c.degrees, c.noLetter);
        EXPECT_EQ(std::string(field.text), c.text);
        EXPECT_EQ(field.sign, c.sign);
    }
}

TEST(PositionFormat, RewritesOnlyItsOwnDisplayAndLeavesTheDots) {
    UnitRecord unit{};
    unit.leftDisplay.dots[1] = 1;
    unit.leftDisplay.changeCount[2] = 41;
    showLatitude(unit, 12.25, 0);
    EXPECT_EQ(std::string(unit.leftDisplay.text), "12150");
    EXPECT_EQ(unit.leftDisplay.dots[1], 1);
    // Each write bumps the display's change counters by one, here 0 to 1 and 41 to 42.
    EXPECT_EQ(unit.leftDisplay.changeCount[0], 1);
    EXPECT_EQ(unit.leftDisplay.changeCount[2], 42);
    EXPECT_EQ(unit.rightDisplay.text[0], '\0');
    EXPECT_EQ(unit.rightDisplay.changeCount[0], 0);

    // Half a degree west gives 0 degrees 30.0 minutes, and the W sign survives although the
    // degrees are zero.
    showLongitude(unit, -0.5, 0);
    EXPECT_EQ(std::string(unit.rightDisplay.text), "000300");
    EXPECT_EQ(unit.rightDisplay.sign, 2);
    EXPECT_EQ(unit.leftDisplay.changeCount[0], 1);
}

}  // namespace
}  // namespace ins
