// Arithmetic on the units' whole-second clocks. The simulator time and the
// wall clock, and every time taken from them, may hold any int32 the host
// hands over (a clock near the end of the range, one that jumps back), so a
// difference is worked out in 64 bits and a deadline or a running total is
// held at the ends of the range instead of wrapping.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace ins {

// Seconds from `then` to `now`; negative when the clock went back.
constexpr int64_t secondsSince(int32_t then, int32_t now) { return int64_t{now} - then; }

// A 64-bit count of seconds held within the int32 range.
constexpr int32_t saturateSeconds(int64_t seconds) {
    return static_cast<int32_t>(std::clamp<int64_t>(seconds, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
}

// The time `seconds` after `now`, held at the ends of the range.
constexpr int32_t secondsAfter(int32_t now, int64_t seconds) { return saturateSeconds(int64_t{now} + seconds); }

}  // namespace ins
