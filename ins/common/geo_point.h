// A position on the navigation sphere: latitude then longitude, degrees,
// north and east positive. Every stored position of a unit has this form.
#pragma once

namespace ins {

struct GeoPoint {
    double latitude;
    double longitude;
};

static_assert(sizeof(GeoPoint) == 2 * sizeof(double), "GeoPoint is two packed doubles");

}  // namespace ins
