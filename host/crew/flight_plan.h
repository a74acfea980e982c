// Flight plans in the simulator's own INI-style .pln format, as the crew
// flies them:
//
//   [flightplan]
//   title=EINN to CYQX
//   cruising_altitude=35000
//   departure_id=EINN, N52* 42.12', W8* 55.49', +000046.00
//   destination_id=CYQX, N48* 56.20', W54* 34.06', +000461.00
//   waypoint.0=, EINN, , EINN, A, N52* 42.12', W8* 55.49', +000046.00,
//   waypoint.1=, 5315N, , 5315N, I, N53* 0.00', W15* 0.00', +000000.00,
//   ...
//
// A coordinate is a hemisphere letter, whole degrees, '*', minutes with
// decimals and a closing quote (the simulator writes N51* 28.65'); minutes
// may be followed by seconds (N51* 28' 39.00"). waypoint.N lines run from 0
// without a gap: the first is the departure airport, the last the
// destination. Other keys and sections are kept out of the way.
//
// Everything in the file is checked before use; a fault throws PlanError
// with "FILE:LINE: what is wrong".
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/navaids.h"

namespace crew {

struct PlanError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PlanPoint {
    std::string ident;
    host::LatLon position;
    double elevationFeet = 0.0;
    int line = 0;  // where the file gives it, for messages
};

struct FlightPlan {
    std::string title;
    PlanPoint departure;
    PlanPoint destination;
    double cruiseAltitudeFeet = 35000.0;
    // waypoint.0 .. waypoint.N in order: the departure airport first, the
    // destination last.
    std::vector<PlanPoint> waypoints;

    // The points the navigation units fly to: every waypoint after the
    // departure airport, the destination included.
    std::vector<PlanPoint> route() const;

    // Walks the route from the departure along its legs' great circles in
    // steps of at most `stepNm`, calling `at` with each point and how far
    // along the route it is (the departure first, at 0).
    void walk(double stepNm, const std::function<void(host::LatLon, double alongNm)>& at) const;
};

// The most route points one flight log (and so one crew) handles: each is
// written down, loaded and reloaded by hand.
inline constexpr int kMaxRoutePoints = 99;

// How far apart departure_id and the first waypoint (destination_id and the
// last) may be: the simulator writes both from one airport, to rounding.
inline constexpr double kAirportAgreementNm = 1.0;

FlightPlan readFlightPlan(const std::filesystem::path& file);
FlightPlan parseFlightPlan(const std::string& text, const std::string& nameForErrors);

// One coordinate in the simulator's notation; false when it is not one.
// `latitude` chooses N/S (at most 90) or E/W (at most 180).
bool parsePlanCoordinate(const std::string& text, bool latitude, double& degrees);

// The notation back, with minutes to two decimals: as plans write it
// (N51* 28.65', N51* 5.00'), or to be shown, with the degree sign and two
// digits of minutes (N51\u00b0 05.00').
enum class CoordinateStyle { plan, shown };
std::string formatPlanCoordinate(double degrees, bool latitude, CoordinateStyle style = CoordinateStyle::plan);

}  // namespace crew
