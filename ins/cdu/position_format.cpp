#include "ins/cdu/position_format.h"

#include <cmath>
#include <cstdio>

#include "ins/common/rounding.h"

namespace ins {
namespace {

struct DegreesMinutesTenths {
    int32_t degrees;
    int32_t minutes;
    int32_t tenths;
};

// Minutes and tenths are cut off, never rounded: 36.49 minutes must not show
// as 36.5, or a position typed back in from the display would move.
DegreesMinutesTenths split(double magnitude) {
    const double whole = std::trunc(magnitude);
    const double minutes = (magnitude - whole) * 60.0;
    const double wholeMinutes = std::trunc(minutes);
    return {truncateToInt(whole), truncateToInt(wholeMinutes), truncateToInt((minutes - wholeMinutes) * 10.0)};
}

void show(DisplayField& field, double degrees, int32_t noLetter, const char* format) {
    // -0.0 counts as north or east, as x >= 0 says.
    const bool negative = degrees < 0.0;
    field.sign = noLetter != 0 ? 0 : (negative ? 2 : 1);
    const DegreesMinutesTenths parts = split(negative ? -degrees : degrees);
    std::snprintf(field.text, sizeof field.text, format, parts.degrees, parts.minutes, parts.tenths);
    bumpChangeCounts(field.changeCount);
}

}  // namespace

void showLatitude(UnitRecord& unit, double degrees, int32_t noLetter) {
    show(unit.leftDisplay, degrees, noLetter, "%02.2d%02.2d%01.1d");
}

void showLongitude(UnitRecord& unit, double degrees, int32_t noLetter) {
    show(unit.rightDisplay, degrees, noLetter, "%03.3d%02.2d%01.1d");
}

}  // namespace ins
