// The route map: the flight on real coastlines (GMT with the GSHHG shore
// lines), a projection chosen for the route, the planned route, the true
// track and each unit's track, DME updating and the triple mix along the
// track, waypoints and DME stations named; and maps of the departure and
// the arrival, where DME updating acts, at a scale that shows the units'
// errors.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/crew/flight_log.h"
#include "host/crew/flight_plan.h"
#include "host/navaids.h"

namespace crew {

// A flat picture of the sphere for one map: an azimuthal equidistant
// projection about the route's middle, or a polar stereographic one about
// the pole for a route that goes above 70 degrees of latitude. Coordinates
// are on the unit sphere: x east, y north at the centre (for the polar
// one: the central meridian runs down from the pole).
struct MapProjection {
    enum class Kind { azimuthalEquidistant, polarStereographic } kind = Kind::azimuthalEquidistant;
    host::LatLon centre;  // polar: the pole, with the central meridian as longitude
    struct Point {
        double x = 0.0, y = 0.0;
    };
    Point forward(host::LatLon p) const;
    host::LatLon inverse(Point q) const;
    // GMT's -J option for a map `widthCm` wide.
    std::string gmtOption(double widthCm) const;
    std::string describe() const;  // for the title: "azimuthal equidistant about N50° 12.3' W30° 00.0'"
};

// Above this latitude a route is drawn about its pole.
inline constexpr double kPolarMapLatitude = 70.0;

MapProjection projectionForRoute(const FlightPlan& plan, const FlightLog& log);

// Longitudes made continuous along a path: each point's longitude within
// 180 degrees of the one before it (so 179.9 then -179.9 becomes 179.9 then
// 180.1), the first brought within 180 degrees of `nearLongitude`.
std::vector<host::LatLon> continuousLongitudes(const std::vector<host::LatLon>& path, double nearLongitude);

// "N53° 04.90'" / "W8° 55.48'": a coordinate as a reader expects it.
std::string coordinateText(double degrees, bool latitude);

// Writes map.png (the whole flight), map-departure.png and
// map-arrival.png into `dir`, and the data GMT draws them from into
// dir/map-data (map-track.txt and the like: "longitude latitude" a line,
// '>' between stretches, longitudes continuous). Throws host::HostError
// when GMT is missing (gmtMissing() says why) or fails.
inline constexpr const char* kMapDataFolder = "map-data";
void drawRouteMaps(const FlightPlan& plan, const std::vector<host::Navaid>& navaids, const FlightLog& log,
                   const std::filesystem::path& dir);

}  // namespace crew
