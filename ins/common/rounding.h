// Conversions from double to whole numbers. Every place that turns a
// computed or host value into an integer goes through these, so that a NaN or
// an out-of-range value (which the language leaves undefined) can never reach
// the conversion itself.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace ins {

// Half away from zero, as the displays round: add 0.5 to a non-negative
// value, subtract 0.5 from a negative one, truncate. Deliberately not
// std::round: the sum rounds 0.49999999999999994 up to 1, and the displays
// follow the sum.
inline double roundHalfAway(double x) {
    return x >= 0.0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
}

// A whole double into int32: NaN gives 0, values beyond the range give the
// nearest limit.
inline int32_t clampToInt32(double whole) {
    if (std::isnan(whole)) return 0;
    if (whole >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (whole <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(whole);
}

// The display rounding as an integer.
inline int32_t roundToInt(double x) { return clampToInt32(roundHalfAway(x)); }

// Host values are truncated when they become integers.
inline int32_t truncateToInt(double x) { return clampToInt32(std::trunc(x)); }

}  // namespace ins
