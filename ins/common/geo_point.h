// A position on the navigation sphere: latitude then longitude, degrees,
// north and east positive. Every stored position of a unit has this form.
#pragma once

#include <bit>
#include <cstdint>

namespace ins {

struct GeoPoint {
    double latitude;
    double longitude;
};

static_assert(sizeof(GeoPoint) == 2 * sizeof(double), "GeoPoint is two packed doubles");

// The same bits: what a value worked out from these inputs before may be
// used again (0 and -0 differ, NaN equals itself).
inline bool sameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
inline bool sameBits(GeoPoint a, GeoPoint b) {
    return sameBits(a.latitude, b.latitude) && sameBits(a.longitude, b.longitude);
}

}  // namespace ins
